#include "ChangeSync.h"

#include <algorithm>
#include <cstring>

#include "Frame.h"
#include "model/MacState.h"
#include "model/RecordCodec.h"

namespace {

constexpr int kSyncedBlocks[] = {INPUT_SOURCE_DATA, MASTER_DATA, SPEAKER_TYPE_1_8, SPEAKER_TYPE_9_16, AUX_SOURCE_DATA};
constexpr int kOutputFirstExtraItem = kBandSlots;

// What is done with an item of data that differs from dataSent.
enum class Difference { Mirror, Send, Revert };

// Returns whether the item differed.
bool syncItem(Difference mode, uint8_t *sent, uint8_t *now, int dataType, int ch, int dataId)
{
    if (std::memcmp(sent, now, kItemSize) == 0)
        return false;
    if (mode == Difference::Revert) {
        std::memcpy(now, sent, kItemSize);
        return true;
    }
    std::memcpy(sent, now, kItemSize);
    if (mode == Difference::Send)
        queueFrame(FT_WRITE, 0, dataType, ch, dataId, kItemSize);
    return true;
}

bool syncBlocks(Difference mode)
{
    bool differed = false;
    for (int cmd : kSyncedBlocks) {
        const bool changed = syncItem(mode, systemBlockBytes(gMac.dataSent, cmd), systemBlockBytes(gMac.data, cmd),
                                      DT_SYSTEM, cmd, 0);
        differed |= changed;
        // A source report read before this write is out of date: once the
        // write is acknowledged the amplifier plays what it carries. The window
        // knows that source now, so a later report of any other one shows.
        if (changed && mode == Difference::Send && cmd == INPUT_SOURCE_DATA) {
            gMac.var.deviceSource = gMac.dataSent.inputSourceData.inputSource;
            gMac.var.lastSource = gMac.var.deviceSource;
        }
    }
    return differed;
}

bool isWriteOf(const QByteArray &frame, int dataType, int channelId)
{
    constexpr int head = kSyncCount + 1;
    return frame.size() > head + HeadChannelId && uint8_t(frame[head + HeadFrameType]) == FT_WRITE
        && uint8_t(frame[head + HeadDataType]) == dataType && uint8_t(frame[head + HeadChannelId]) == channelId;
}

bool syncInputs(Difference mode)
{
    bool differed = false;
    const int inputs = qMin(int(gMac.inputCount), kChannelSlots);
    for (int c = 0; c < inputs; ++c) {
        for (int id = 0; id < kInputWireItems; ++id)
            differed |= syncItem(mode, inputItem(gMac.dataSent.input[c], id), inputItem(gMac.data.input[c], id),
                                 DT_INPUT, c, id);
    }
    return differed;
}

bool syncOutputs(Difference mode)
{
    bool differed = false;
    const int outputs = qMin(int(gMac.outputCount), kChannelSlots);
    const int bands = qMin(int(gMac.outputBandCount), kBandSlots);
    const auto sync = [mode, &differed](int c, int id) {
        differed |= syncItem(mode, outputItem(gMac.dataSent.output[c], id), outputItem(gMac.data.output[c], id),
                             DT_OUTPUT, c, id);
    };
    for (int c = 0; c < outputs; ++c) {
        for (int b = 0; b < bands; ++b)
            sync(c, b);
        for (int id = kOutputFirstExtraItem; id < kOutputItems; ++id)
            sync(c, id);
    }
    return differed;
}

bool syncAll(Difference mode)
{
    const bool blocks = syncBlocks(mode);
    const bool inputs = syncInputs(mode);
    const bool outputs = syncOutputs(mode);
    return blocks || inputs || outputs;
}

} // namespace

void syncChangedParams(bool send)
{
    syncAll(send ? Difference::Send : Difference::Mirror);
}

bool revertUnsentEdits()
{
    return syncAll(Difference::Revert);
}

bool isSystemBlockPending(int cmd)
{
    const uint8_t *now = systemBlockBytes(gMac.data, cmd);
    if (!now)
        return false;
    if (std::memcmp(now, systemBlockBytes(gMac.dataSent, cmd), kItemSize) != 0)
        return true;
    return std::any_of(gMac.sendQueue.cbegin(), gMac.sendQueue.cend(),
                       [cmd](const QByteArray &frame) { return isWriteOf(frame, DT_SYSTEM, cmd); });
}
