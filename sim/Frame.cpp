/*
 * Turns frames into wire bytes and cuts those into fixed-size reports, keeping no state between
 * calls. encodeFrame puts the sync bytes and start byte in front and the checksum and tail behind.
 */
#include "Frame.h"

#include <algorithm>

namespace sim {

// Bytes 0x12 and 0x34 give 0x26; no bytes give 0.
uint8_t frameChecksum(const uint8_t *bytes, size_t count)
{
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum ^= bytes[i];
    return sum;
}

std::vector<uint8_t> encodeFrame(const Frame &frame)
{
    const FrameHeader &h = frame.header;
    const auto len = static_cast<uint16_t>(frame.payload.size());
    std::vector<uint8_t> out(kSyncCount, kSyncByte);
    out.push_back(kStartByte);
    // The checksum starts here, leaving out the sync and start bytes.
    const size_t headerAt = out.size();
    // The length goes low byte first: 300 is sent as 0x2C, 0x01.
    out.insert(out.end(), {h.frameType, h.deviceId, h.userId, h.dataType, h.channelId, h.dataId,
                           h.reserved6, h.reserved7, static_cast<uint8_t>(len & 0xFF),
                           static_cast<uint8_t>(len >> 8)});
    out.insert(out.end(), frame.payload.begin(), frame.payload.end());
    out.push_back(frameChecksum(out.data() + headerAt, out.size() - headerAt));
    out.push_back(kTailByte);
    return out;
}

std::vector<Report> splitIntoReports(const std::vector<uint8_t> &bytes)
{
    std::vector<Report> reports;
    // 100 bytes make two reports, the second with 36 bytes and 28 zeros.
    for (size_t at = 0; at < bytes.size(); at += kReportSize) {
        Report r{};
        const size_t n = std::min<size_t>(kReportSize, bytes.size() - at);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, r.begin());
        reports.push_back(r);
    }
    return reports;
}

bool isWakePacket(const Report &report)
{
    for (size_t i = 0; i < report.size(); ++i) {
        if (report[i] != kWakePair[i % 2])
            return false;
    }
    return true;
}

} // namespace sim
