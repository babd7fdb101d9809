#include "ChangeSync.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

#include "Frame.h"
#include "UnitView.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "model/RecordCodec.h"

// Everything here compares data with the unit view (link/UnitView.h):
//   unit view = acknowledged mirror + queued writes.

namespace {

constexpr int kSyncedBlocks[] = {INPUT_SOURCE_DATA, MASTER_DATA, SPEAKER_TYPE_1_8, SPEAKER_TYPE_9_16, AUX_SOURCE_DATA};
constexpr int kOutputFirstExtraItem = kBandSlots;

// What is done with an item of data that differs from the unit view.
enum class Difference { Send, GiveBack };

// The bytes of an item a write of it sets: of the lock item only the flag,
// the unit reports the password its pairs hold in the rest.
int sentBytes(int dataType, int ch, int dataId)
{
    return dataType == DT_OUTPUT && ch == 0 && dataId == kLockItem ? kLockReportAt : kItemSize;
}

// Returns whether the item differed.
bool syncItem(Difference mode, const uint8_t *held, uint8_t *now, int dataType, int ch, int dataId) REQUIRES(gMac.modelMutex)
{
    const int compared = mode == Difference::Send ? sentBytes(dataType, ch, dataId) : kItemSize;
    if (std::memcmp(held, now, size_t(compared)) == 0)
        return false;
    if (mode == Difference::GiveBack)
        std::memcpy(now, held, kItemSize);
    else
        queueFrame(FT_WRITE, 0, dataType, ch, dataId, kItemSize);
    return true;
}

// A block is compared in its wire form: a byte that never travels is the program's own.
bool syncBlock(Difference mode, const MacData &view, int cmd) REQUIRES(gMac.modelMutex)
{
    uint8_t held[kSystemBlockLen];
    uint8_t now[kSystemBlockLen];
    systemBlockToWire(view, cmd, held);
    systemBlockToWire(gMac.data, cmd, now);
    if (std::memcmp(held, now, kSystemBlockLen) == 0)
        return false;
    if (mode == Difference::GiveBack) {
        systemBlockFromWire(gMac.data, cmd, held);
        return true;
    }
    queueFrame(FT_WRITE, 0, DT_SYSTEM, cmd, 0, kSystemBlockLen);
    // A source report read before this write is out of date: once the write
    // is acknowledged the amplifier plays what it carries. The window knows
    // that source now, so a later report of any other one shows.
    if (cmd == INPUT_SOURCE_DATA) {
        gMac.var.deviceSource = gMac.data.inputSourceData.inputSource;
        gMac.var.lastSource = gMac.var.deviceSource;
    }
    return true;
}

bool syncBlocks(Difference mode, const MacData &view) REQUIRES(gMac.modelMutex)
{
    bool differed = false;
    for (int cmd : kSyncedBlocks)
        differed |= syncBlock(mode, view, cmd);
    return differed;
}

bool syncInputs(Difference mode, const MacData &view) REQUIRES(gMac.modelMutex)
{
    bool differed = false;
    const int inputs = qMin(int(gMac.inputCount), kChannelSlots);
    for (int c = 0; c < inputs; ++c) {
        for (int id = 0; id < kInputWireItems; ++id)
            differed |= syncItem(mode, inputItem(view.input[c], id), inputItem(gMac.data.input[c], id), DT_INPUT, c, id);
    }
    return differed;
}

bool syncOutputs(Difference mode, const MacData &view) REQUIRES(gMac.modelMutex)
{
    bool differed = false;
    const int outputs = qMin(int(gMac.outputCount), kChannelSlots);
    const int bands = qMin(int(gMac.outputBandCount), kBandSlots);
    const auto sync = [mode, &view, &differed](int c, int id) REQUIRES(gMac.modelMutex) {
        differed |= syncItem(mode, outputItem(view.output[c], id), outputItem(gMac.data.output[c], id), DT_OUTPUT, c, id);
    };
    for (int c = 0; c < outputs; ++c) {
        for (int b = 0; b < bands; ++b)
            sync(c, b);
        for (int id = kOutputFirstExtraItem; id < kOutputItems; ++id)
            sync(c, id);
    }
    return differed;
}

bool syncAll(Difference mode, const MacData &view) REQUIRES(gMac.modelMutex)
{
    const bool blocks = syncBlocks(mode, view);
    const bool inputs = syncInputs(mode, view);
    const bool outputs = syncOutputs(mode, view);
    return blocks || inputs || outputs;
}

bool giveBackBytes(uint8_t *now, const uint8_t *held, size_t len)
{
    if (std::memcmp(now, held, len) == 0)
        return false;
    std::memcpy(now, held, len);
    return true;
}

bool giveBackName(const MacData &view, int group) REQUIRES(gMac.modelMutex)
{
    if (!giveBackBytes(gMac.data.groupNameBytes[group], view.groupNameBytes[group], kGroupNameLen))
        return false;
    refreshNameText(gMac.data, group);
    return true;
}

// The fields only commands write: preset names and the two codes.
bool giveBackCommandFields(const MacData &view) REQUIRES(gMac.modelMutex)
{
    MacData &d = gMac.data;
    bool changed = giveBackBytes(d.softwarePassword, view.softwarePassword, sizeof d.softwarePassword);
    changed |= giveBackBytes(d.deviceLockCode, view.deviceLockCode, sizeof d.deviceLockCode);
    for (int g = 0; g < kGroupSlots; ++g)
        changed |= giveBackName(view, g);
    return changed;
}


FrameHead answerHead(int dataType, int ch, int len)
{
    FrameHead h = frameHeadOfFields(gMac.var.rxHead);
    h.frameType = FT_DATA;
    h.dataType = dataType;
    h.channelId = ch;
    h.dataLen = len;
    return h;
}

} // namespace

void syncChangedParams()
{
    // The idle pass runs this every few milliseconds, mostly with nothing queued.
    if (gMac.sendQueue.isEmpty())
        syncAll(Difference::Send, gMac.dataSent);
    else
        syncAll(Difference::Send, unitView());
}

bool giveBackUnsent()
{
    const MacData view = unitView();
    const bool items = syncAll(Difference::GiveBack, view);
    const bool fields = giveBackCommandFields(view);
    if (items)
        noteEncryption();
    return items || fields;
}

bool giveBackPresetName(int group)
{
    return group >= 0 && group < kGroupSlots && giveBackName(unitView(), group);
}

bool mergeReadAnswer(int dataType, int ch, const uint8_t *bytes, int len)
{
    const CarriedFields theirs = carriedFields(answerHead(dataType, ch, len), bytes, len);
    if (theirs.isEmpty())
        return decodeRecord(dataType, ch, bytes, len);
    // Three ways per field: where data holds what the unit was to hold, it
    // takes the answer with the writes still queued laid over it; elsewhere
    // the installer's value stays, to be sent.
    const MacData before = unitView();
    QVarLengthArray<bool, 256> mine;
    QVarLengthArray<uint8_t, DT_OUTPUT_LEN> kept;
    const int reported = int(gMac.data.output[0].encryptBytes + kLockReportAt - bytesOf(&gMac.data));
    for (const CarriedField &f : theirs) {
        const uint8_t *now = bytesOf(&gMac.data) + f.at;
        // No write sets the password the lock item reports: the unit's always holds.
        mine.append(f.at != reported && std::memcmp(now, bytesOf(&before) + f.at, size_t(f.len)) != 0);
        if (mine.last())
            kept.append(now, f.len);
    }
    if (!decodeRecord(dataType, ch, bytes, len))
        return false;
    for (const CarriedField &f : theirs)
        std::memcpy(bytesOf(&gMac.dataSent) + f.at, f.value, size_t(f.len));
    const MacData after = unitView();
    const uint8_t *edit = kept.constData();
    for (int i = 0; i < theirs.size(); ++i) {
        const CarriedField &f = theirs[i];
        const uint8_t *from = mine[i] ? edit : bytesOf(&after) + f.at;
        std::memcpy(bytesOf(&gMac.data) + f.at, from, size_t(f.len));
        if (mine[i])
            edit += f.len;
    }
    const int group = gMac.var.rxHead[HeadUserId];
    if (dataType == DT_SYSTEM && ch == USER_GROUP_NAME && group >= 0 && group < kGroupSlots) {
        refreshNameText(gMac.data, group);
        refreshNameText(gMac.dataSent, group);
    }
    if (dataType == DT_OUTPUT && ch == 0)
        noteEncryption();
    return true;
}

void acknowledgeWrite(const QByteArray &frame)
{
    applyWrite(gMac.dataSent, frame);
    const FrameHead h = frameHeadOf(frame);
    if (h.is(DT_SYSTEM, USER_GROUP_NAME) && h.userId < kGroupSlots)
        refreshNameText(gMac.dataSent, h.userId);
}

bool isSystemBlockPending(int cmd)
{
    uint8_t held[kSystemBlockLen];
    uint8_t now[kSystemBlockLen];
    if (!systemBlockToWire(gMac.dataSent, cmd, held) || !systemBlockToWire(gMac.data, cmd, now))
        return false;
    if (std::memcmp(held, now, kSystemBlockLen) != 0)
        return true;
    return std::any_of(gMac.sendQueue.cbegin(), gMac.sendQueue.cend(), [cmd](const QByteArray &frame) {
        const FrameHead h = frameHeadOf(frame);
        return h.isWrite() && h.is(DT_SYSTEM, cmd);
    });
}
