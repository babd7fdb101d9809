/*
 * Finds frames in a byte stream: feed hunts for the sync run and start byte, then collects header,
 * payload, checksum and tail, and finishFrame checks them and fills the frame.
 */
#include "FrameReader.h"

#include <algorithm>

namespace sim {

FrameReader::Result FrameReader::feed(uint8_t byte)
{
    if (m_state == State::Hunting) {
        if (byte == kSyncByte) {
            // The count stops at kSyncCount, so extra sync bytes do no harm.
            m_syncSeen = std::min(m_syncSeen + 1, kSyncCount);
        } else if (byte == kStartByte && m_syncSeen == kSyncCount) {
            m_state = State::InFrame;
            m_bytes.clear();
            m_syncSeen = 0;
        } else {
            m_syncSeen = 0;
        }
        return Result::Pending;
    }

    m_bytes.push_back(byte);
    if (m_bytes.size() == kHeaderLen) {
        m_dataLen = static_cast<uint16_t>(m_bytes[8] | (m_bytes[9] << 8));
        // Refused before any payload is collected; hunting resumes with the next byte.
        if (m_dataLen > kMaxDataLen) {
            reset();
            return Result::Bad;
        }
    }
    // The two extra bytes are checksum and tail. A length left from an earlier frame cannot match
    // before the header is complete.
    if (m_bytes.size() == size_t(kHeaderLen) + m_dataLen + 2)
        return finishFrame();
    return Result::Pending;
}

FrameReader::Result FrameReader::finishFrame()
{
    const size_t bodyLen = size_t(kHeaderLen) + m_dataLen;
    const bool good = m_bytes[bodyLen + 1] == kTailByte
                      && frameChecksum(m_bytes.data(), bodyLen) == m_bytes[bodyLen];
    m_state = State::Hunting;
    // m_frame still holds the last good frame.
    if (!good)
        return Result::Bad;

    FrameHeader &h = m_frame.header;
    h.frameType = m_bytes[0];
    h.deviceId = m_bytes[1];
    h.userId = m_bytes[2];
    h.dataType = m_bytes[3];
    h.channelId = m_bytes[4];
    h.dataId = m_bytes[5];
    h.reserved6 = m_bytes[6];
    h.reserved7 = m_bytes[7];
    h.dataLen = m_dataLen;
    m_frame.payload.assign(m_bytes.begin() + kHeaderLen, m_bytes.begin() + static_cast<std::ptrdiff_t>(bodyLen));
    return Result::Good;
}

void FrameReader::reset()
{
    m_state = State::Hunting;
    m_syncSeen = 0;
    m_dataLen = 0;
    m_bytes.clear();
}

} // namespace sim
