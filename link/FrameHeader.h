#pragma once

#include <QByteArray>

#include <cstdint>

#include "model/WireIds.h"

// The header of a whole frame (sync and start bytes first), read in one
// place: its type, the ids a reply repeats and the payload's length. A frame
// too short to hold its header reads as not valid, every field 0.
struct FrameHeader {
    bool valid = false;
    uint8_t frameType = 0;
    uint8_t deviceId = 0;
    uint8_t userId = 0;
    uint8_t dataType = 0;
    uint8_t channelId = 0;
    uint8_t dataId = 0;
    int dataLen = 0;

    // A frame of the system command `cmd`.
    bool isSystem(int cmd) const { return valid && dataType == DT_SYSTEM && channelId == cmd; }
};

FrameHeader readFrameHeader(const QByteArray &frame);
