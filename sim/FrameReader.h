#pragma once

#include <cstdint>
#include <vector>

#include "Frame.h"

namespace sim {

// Reassembles frames from the bytes of output reports, one byte at a time.
// Bytes outside a frame (report padding) are skipped while hunting for the sync.
class FrameReader {
public:
    enum class Result { Pending, Good, Bad };

    Result feed(uint8_t byte);
    // The last good frame; valid after feed returned Good.
    const Frame &frame() const { return m_frame; }
    void reset();

private:
    enum class State { Hunting, InFrame };

    Result finishFrame();

    State m_state = State::Hunting;
    int m_syncSeen = 0;
    uint16_t m_dataLen = 0;
    std::vector<uint8_t> m_bytes;  // header, payload, checksum, tail
    Frame m_frame;
};

} // namespace sim
