#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Protocol.h"

namespace sim {

struct FrameHeader {
    uint8_t frameType = 0;
    uint8_t deviceId = 0;
    uint8_t userId = 0;
    uint8_t dataType = 0;
    uint8_t channelId = 0;
    uint8_t dataId = 0;
    uint8_t reserved6 = 0;
    uint8_t reserved7 = 0;
    uint16_t dataLen = 0;
};

struct Frame {
    FrameHeader header;
    std::vector<uint8_t> payload;
};

using Report = std::array<uint8_t, kReportSize>;

// XOR of the ten header bytes and the payload.
uint8_t frameChecksum(const uint8_t *bytes, size_t count);

// The frame on the wire; DataLen is taken from the payload, not from the header.
std::vector<uint8_t> encodeFrame(const Frame &frame);

// Cuts wire bytes into 64-byte reports, the last one padded with zeros.
std::vector<Report> splitIntoReports(const std::vector<uint8_t> &bytes);

bool isWakePacket(const Report &report);

} // namespace sim
