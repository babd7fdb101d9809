#include "BatchWatch.h"

#include "Frame.h"
#include "model/MacState.h"

uint32_t BatchWatch::keyOf(int userId, int dataType, int channelId, int dataId)
{
    return uint32_t(uint8_t(userId)) << 24 | uint32_t(uint8_t(dataType)) << 16 | uint32_t(uint8_t(channelId)) << 8
           | uint32_t(uint8_t(dataId));
}

bool BatchWatch::reached(const FramePlace &place, uint32_t key) const
{
    return place.key == key && answered >= place.answered;
}

void BatchWatch::start(Kind kind)
{
    end();
    running = kind;
    for (const QByteArray &frame : qAsConst(gMac.sendQueue)) {
        const FrameHead h = frameHeadOf(frame);
        if (!h.valid)
            continue;
        lastFrame = {keyOf(h.userId, h.dataType, h.channelId, h.dataId), lastFrame.answered + 1};
        // A whole-device load writes the live settings too; a store's change sync is no part of it.
        if (h.isWrite() && (h.userId != 0 || kind == Kind::WholeLoad))
            lastWrite[h.userId] = lastFrame;
    }
}

// Every answered frame counts, an error answer too; only an acknowledgement
// finishes a write, and only the data a read asked for finishes it.
bool BatchWatch::noteReply(int frameType, int userId, int dataType, int channelId, int dataId)
{
    if (running == Kind::None)
        return false;
    ++answered;
    if (frameType != FT_ACK && frameType != FT_DATA)
        return false;
    const uint32_t key = keyOf(userId, dataType, channelId, dataId);
    const auto preset = lastWrite.find(userId);
    if (frameType == FT_ACK && preset != lastWrite.end() && reached(preset.value(), key))
        lastWrite.erase(preset);
    if (!reached(lastFrame, key))
        return false;
    end();
    return true;
}
