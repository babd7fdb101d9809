#include "ChangeSync.h"

#include <cstring>

#include "Frame.h"
#include "model/MacState.h"
#include "model/RecordCodec.h"

namespace {

constexpr int kSyncedBlocks[] = {INPUT_SOURCE_DATA, MASTER_DATA, SPEAKER_TYPE_1_8, SPEAKER_TYPE_9_16, AUX_SOURCE_DATA};
constexpr int kOutputFirstExtraItem = kBandSlots;

void syncItem(bool send, uint8_t *sent, const uint8_t *now, int dataType, int ch, int dataId)
{
    if (std::memcmp(sent, now, kItemSize) == 0)
        return;
    std::memcpy(sent, now, kItemSize);
    if (send)
        queueFrame(FT_WRITE, 0, dataType, ch, dataId, kItemSize);
}

void syncBlocks(bool send)
{
    for (int cmd : kSyncedBlocks)
        syncItem(send, systemBlockBytes(gMac.dataSent, cmd), systemBlockBytes(gMac.data, cmd), DT_SYSTEM, cmd, 0);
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
