#include "ChangeSync.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

#include "Frame.h"
#include "FrameHeader.h"
#include "model/DataLock.h"
#include "model/ItemFields.h"
#include "model/MacState.h"
#include "model/RecordCodec.h"

namespace {

constexpr int kSyncedBlocks[] = {INPUT_SOURCE_DATA, MASTER_DATA, SPEAKER_TYPE_1_8, SPEAKER_TYPE_9_16, AUX_SOURCE_DATA};
constexpr int kOutputFirstExtraItem = kBandSlots;

// What is done with an item of data that differs from dataSent.
enum class Difference { Mirror, Send, Revert };

// Returns whether the item differed.
bool syncItem(Difference mode, uint8_t *sent, uint8_t *now, int dataType, int ch, int dataId) REQUIRES(gMac.modelMutex)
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

bool syncBlocks(Difference mode) REQUIRES(gMac.modelMutex)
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
    const FrameHeader h = readFrameHeader(frame);
    return frame.size() >= kFrameOverhead && h.frameType == FT_WRITE && h.dataType == dataType
        && h.channelId == channelId;
}

const uint8_t *payloadOf(const QByteArray &frame) { return reinterpret_cast<const uint8_t *>(frame.constData()) + kPayloadOffset; }

bool syncInputs(Difference mode) REQUIRES(gMac.modelMutex)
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

bool syncOutputs(Difference mode) REQUIRES(gMac.modelMutex)
{
    bool differed = false;
    const int outputs = qMin(int(gMac.outputCount), kChannelSlots);
    const int bands = qMin(int(gMac.outputBandCount), kBandSlots);
    const auto sync = [mode, &differed](int c, int id) REQUIRES(gMac.modelMutex) {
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

bool syncAll(Difference mode) REQUIRES(gMac.modelMutex)
{
    const bool blocks = syncBlocks(mode);
    const bool inputs = syncInputs(mode);
    const bool outputs = syncOutputs(mode);
    return blocks || inputs || outputs;
}

// A stretch of MacData by byte offset, the same in data and dataSent, and its fields.
struct Span {
    int at;
    int len;
    const ItemFields *fields;
};
using Spans = QVarLengthArray<Span, kOutputItems>;

uint8_t *base(MacData &d) { return reinterpret_cast<uint8_t *>(&d); }
int offsetIn(MacData &d, const uint8_t *p) { return int(p - base(d)); }

// The fields a command writes outside the change sync (preset names, device
// lock code, software password): the mirror takes them only once the unit has
// answered their write, or read them.
Spans commandFields(int cmd, int group) REQUIRES(gMac.modelMutex)
{
    MacData &d = gMac.data;
    Spans spans;
    if (cmd == USER_GROUP_NAME && group >= 0 && group < kGroupSlots)
        spans.append({offsetIn(d, d.groupNameBytes[group]), kGroupNameLen, &kNameFields});
    else if (cmd == SOFTWARE_PASSWORD)
        spans.append({offsetIn(d, d.softwarePassword), int(sizeof d.softwarePassword), &kPasswordFields});
    else if (cmd == SYSTEM_SUPER_PASSWORD)
        spans.append({offsetIn(d, d.deviceLockCode), int(sizeof d.deviceLockCode), &kPasswordFields});
    return spans;
}

// What a reply of one record or system command carries that the mirror keeps.
Spans replySpans(int dataType, int ch, int group) REQUIRES(gMac.modelMutex)
{
    MacData &d = gMac.data;
    Spans spans;
    if (dataType == DT_INPUT && isChannelIndex(ch)) {
        for (int id = 0; id < kInputWireItems; ++id)
            spans.append({offsetIn(d, inputItem(d.input[ch], id)), kItemSize, &inputItemFields(id)});
    } else if (dataType == DT_OUTPUT && isChannelIndex(ch)) {
        for (int id = 0; id < kOutputItems; ++id)
            spans.append({offsetIn(d, outputItem(d.output[ch], id)), kItemSize, &outputItemFields(id)});
    } else if (dataType == DT_SYSTEM) {
        if (const uint8_t *block = systemBlockBytes(d, ch))
            spans.append({offsetIn(d, block), kSystemBlockLen, &systemBlockFields(ch)});
        spans.append(commandFields(ch, group).constData(), commandFields(ch, group).size());
    }
    return spans;
}

bool differs(const Span &s) REQUIRES(gMac.modelMutex) { return std::memcmp(base(gMac.data) + s.at, base(gMac.dataSent) + s.at, s.len) != 0; }

// The fields of `spans` the user changed since the mirror took them.
Spans editedFields(const Spans &spans) REQUIRES(gMac.modelMutex)
{
    Spans edited;
    for (const Span &s : spans) {
        int at = s.at;
        for (int i = 0; i < kMaxItemFields && s.fields->width[i] != 0; ++i) {
            const Span field{at, s.fields->width[i], s.fields};
            if (differs(field))
                edited.append(field);
            at += field.len;
        }
    }
    return edited;
}

// Names are kept as text beside their bytes.
void refreshNameTexts(int group)
{
    for (MacData *d : {&gMac.data, &gMac.dataSent})
        d->groupName[group] = gbkText(d->groupNameBytes[group], kGroupNameLen);
}

// Output 0's lock item was set or opened and the unit has not answered it yet.
bool isLockItemPending() REQUIRES(gMac.modelMutex)
{
    return std::memcmp(outputItem(gMac.data.output[0], kLockItem), outputItem(gMac.dataSent.output[0], kLockItem),
                       kItemSize) != 0;
}

// The payload of a system write of `cmd` for `group`; null for any other frame.
const uint8_t *systemWritePayload(const QByteArray &frame, int cmd, int group, int &carried)
{
    if (!isWriteOf(frame, DT_SYSTEM, cmd) || readFrameHeader(frame).userId != group)
        return nullptr;
    carried = frame.size() - kFrameOverhead;
    return payloadOf(frame);
}

// Gives data back what the unit will hold in one command's fields: what the
// last write of them still queued carries, else the mirror's. A write out or
// queued belongs to a command that was taken; whether they differed.
bool revertFields(int cmd, int group) REQUIRES(gMac.modelMutex)
{
    const uint8_t *queued = nullptr;
    int carried = 0;
    for (auto f = gMac.sendQueue.crbegin(); f != gMac.sendQueue.crend() && !queued; ++f)
        queued = systemWritePayload(*f, cmd, group, carried);
    bool reverted = false;
    for (const Span &s : commandFields(cmd, group)) {
        uint8_t *now = base(gMac.data) + s.at;
        const uint8_t *held = queued ? queued : base(gMac.dataSent) + s.at;
        const int len = queued ? qMin(s.len, carried) : s.len;
        if (std::memcmp(now, held, len) != 0) {
            std::memcpy(now, held, len);
            reverted = true;
        }
    }
    if (reverted && cmd == USER_GROUP_NAME)
        refreshNameTexts(group);
    return reverted;
}

bool revertCommandFields() REQUIRES(gMac.modelMutex)
{
    bool reverted = revertFields(SOFTWARE_PASSWORD, 0);
    reverted |= revertFields(SYSTEM_SUPER_PASSWORD, 0);
    for (int g = 0; g < kGroupSlots; ++g)
        reverted |= revertFields(USER_GROUP_NAME, g);
    return reverted;
}

} // namespace

void syncChangedParams(bool send)
{
    // A unit in its boot loader takes no edit: none may pass for sent, so that
    // the refusal of the batch can give them back.
    if (send && gMac.var.isFirmwareNeeded)
        return;
    syncAll(send ? Difference::Send : Difference::Mirror);
}

bool revertUnsentEdits()
{
    const bool lockPending = isLockItemPending();
    const bool items = syncAll(Difference::Revert);
    const bool fields = revertCommandFields();
    if (lockPending)
        noteEncryption();
    return items || fields;
}

bool revertUnsentCommandFields() { return revertCommandFields(); }

bool revertCommandField(int cmd, int group) { return revertFields(cmd, group); }

bool decodeKeepingEdits(int dataType, int ch, const uint8_t *bytes, int len)
{
    const int group = gMac.var.rxHead[HeadUserId];
    const Spans spans = replySpans(dataType, ch, group);
    const Spans edited = editedFields(spans);
    QVarLengthArray<uint8_t, DT_OUTPUT_LEN> edits;
    for (const Span &s : edited)
        edits.append(base(gMac.data) + s.at, s.len);
    if (!decodeRecord(dataType, ch, bytes, len))
        return false;
    for (const Span &s : spans)
        std::memcpy(base(gMac.dataSent) + s.at, base(gMac.data) + s.at, s.len);
    const uint8_t *edit = edits.constData();
    for (const Span &s : edited) {
        std::memcpy(base(gMac.data) + s.at, edit, s.len);
        edit += s.len;
    }
    if (dataType == DT_SYSTEM && ch == USER_GROUP_NAME && group >= 0 && group < kGroupSlots)
        refreshNameTexts(group);
    // A lock set or opened meanwhile holds, with its password.
    if (dataType == DT_OUTPUT && ch == 0 && isLockItemPending())
        noteEncryption();
    return true;
}

void mirrorAcceptedWrite(const QByteArray &frame)
{
    const FrameHeader h = readFrameHeader(frame);
    if (frame.size() >= kFrameOverhead && h.frameType == FT_WRITE && h.dataType == DT_OUTPUT) {
        const int ch = h.channelId;
        const int dataId = h.dataId;
        if (frame.size() - kFrameOverhead == kItemSize && isLockWrite(ch, dataId))
            std::memcpy(outputItem(gMac.dataSent.output[ch], dataId), payloadOf(frame), kItemSize);
        return;
    }
    if (frame.size() < kFrameOverhead || h.dataType != DT_SYSTEM)
        return;
    const int cmd = h.channelId;
    const int group = h.userId;
    int carried = 0;
    const uint8_t *payload = systemWritePayload(frame, cmd, group, carried);
    if (!payload)
        return;
    for (const Span &s : commandFields(cmd, group))
        std::memcpy(base(gMac.dataSent) + s.at, payload, qMin(s.len, carried));
    if (cmd == USER_GROUP_NAME && group < kGroupSlots)
        gMac.dataSent.groupName[group] = gbkText(gMac.dataSent.groupNameBytes[group], kGroupNameLen);
}

void revertRefusedWrite(const QByteArray &frame)
{
    const FrameHeader h = readFrameHeader(frame);
    if (!h.valid || h.frameType != FT_WRITE || h.dataType != DT_SYSTEM)
        return;
    const int cmd = h.channelId;
    const int group = h.userId;
    const uint8_t *refused = reinterpret_cast<const uint8_t *>(frame.constData()) + kPayloadOffset;
    // A later change of the same field, still queued, is not this write's to undo.
    for (const Span &s : commandFields(cmd, group)) {
        uint8_t *now = base(gMac.data) + s.at;
        if (frame.size() - kFrameOverhead >= s.len && std::memcmp(now, refused, s.len) == 0)
            std::memcpy(now, base(gMac.dataSent) + s.at, s.len);
    }
    if (cmd == USER_GROUP_NAME && group < kGroupSlots)
        refreshNameTexts(group);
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
