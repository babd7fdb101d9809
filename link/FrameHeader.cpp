/*
 * Reads the header fields of a frame by their wire position, checking only that the bytes reach
 * past the header.
 */
#include "FrameHeader.h"

#include "Frame.h"

FrameHeader readFrameHeader(const QByteArray &frame)
{
    FrameHeader h;
    if (frame.size() < kPayloadOffset)
        return h;
    const auto at = [&frame](int field) { return uint8_t(frame[kSyncCount + 1 + field]); };
    h.valid = true;
    h.frameType = at(HeadFrameType);
    h.deviceId = at(HeadDeviceId);
    h.userId = at(HeadUserId);
    h.dataType = at(HeadDataType);
    h.channelId = at(HeadChannelId);
    h.dataId = at(HeadDataId);
    // Low byte first: F4 01 gives 0x01F4, 500.
    h.dataLen = at(HeadDataLen) | at(HeadDataLen + 1) << 8;
    return h;
}
