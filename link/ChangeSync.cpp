#include "ChangeSync.h"

#include <algorithm>
#include <cstring>

#include "Frame.h"
#include "model/MacState.h"
#include "model/RecordCodec.h"

namespace {

constexpr int kSyncedBlocks[] = {INPUT_SOURCE_DATA, MASTER_DATA, SPEAKER_TYPE_1_8, SPEAKER_TYPE_9_16, AUX_SOURCE_DATA};
constexpr int kOutputFirstExtraItem = kBandSlots;

bool syncItem(bool send, uint8_t *sent, const uint8_t *now, int dataType, int ch, int dataId)
{
    if (std::memcmp(sent, now, kItemSize) == 0)
        return false;
    std::memcpy(sent, now, kItemSize);
    if (send)
        queueFrame(FT_WRITE, 0, dataType, ch, dataId, kItemSize);
    return true;
}

void syncBlocks(bool send)
{
    for (int cmd : kSyncedBlocks) {
        const bool queued = syncItem(send, systemBlockBytes(gMac.dataSent, cmd), systemBlockBytes(gMac.data, cmd),
                                     DT_SYSTEM, cmd, 0) && send;
        // A source report read before this write is out of date: once the
        // write is acknowledged the amplifier plays what it carries. The window
        // knows that source now, so a later report of any other one shows.
        if (queued && cmd == INPUT_SOURCE_DATA) {
            gMac.var.deviceSource = gMac.dataSent.inputSourceData.inputSource;
            gMac.var.lastSource = gMac.var.deviceSource;
        }
    }
}

bool isWriteOf(const QByteArray &frame, int dataType, int channelId)
{
    constexpr int head = kSyncCount + 1;
    return frame.size() > head + HeadChannelId && uint8_t(frame[head + HeadFrameType]) == FT_WRITE
        && uint8_t(frame[head + HeadDataType]) == dataType && uint8_t(frame[head + HeadChannelId]) == channelId;
}

void syncInputs(bool send)
{
    const int inputs = qMin(int(gMac.inputCount), kChannelSlots);
    for (int c = 0; c < inputs; ++c) {
        for (int id = 0; id < kInputWireItems; ++id)
            syncItem(send, inputItem(gMac.dataSent.input[c], id), inputItem(gMac.data.input[c], id), DT_INPUT, c, id);
    }
}

void syncOutputs(bool send)
{
    const int outputs = qMin(int(gMac.outputCount), kChannelSlots);
    const int bands = qMin(int(gMac.outputBandCount), kBandSlots);
    const auto sync = [send](int c, int id) {
        syncItem(send, outputItem(gMac.dataSent.output[c], id), outputItem(gMac.data.output[c], id), DT_OUTPUT, c, id);
    };
    for (int c = 0; c < outputs; ++c) {
        for (int b = 0; b < bands; ++b)
            sync(c, b);
        for (int id = kOutputFirstExtraItem; id < kOutputItems; ++id)
            sync(c, id);
    }
}

} // namespace

void syncChangedParams(bool send)
{
    syncBlocks(send);
    syncInputs(send);
    syncOutputs(send);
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
