#include "UnitView.h"

#include <cstring>

#include "BatchRefusal.h"
#include "model/DataLock.h"
#include "model/ItemFields.h"
#include "model/MacState.h"
#include "model/RecordCodec.h"

namespace {

constexpr int kInputItem7Wire = kInputWireBands * kItemSize;


// Offsets are the same in every MacData; the global serves as the layout.
// Takes the address of a field inside gMac.data; reads and writes no value, so it needs no lock.
int offsetOf(const void *p) NO_THREAD_SAFETY_ANALYSIS { return int(static_cast<const uint8_t *>(p) - bytesOf(&gMac.data)); }

void addItem(CarriedFields &out, int at, const ItemFields &fields, const uint8_t *value)
{
    int off = 0;
    for (int i = 0; i < kMaxItemFields && fields.width[i] != 0; off += fields.width[i++]) {
        CarriedField f{at + off, fields.width[i], {}};
        std::memcpy(f.value, value + off, size_t(f.len));
        out.append(f);
    }
}

void addInput(CarriedFields &out, int ch, int dataId, const uint8_t *bytes, int len) NO_THREAD_SAFETY_ANALYSIS  // field addresses in gMac.data only, no value
{
    InputChannel &in = gMac.data.input[ch];
    if (len == DT_INPUT_LEN_Q7M2) {
        for (int id = 0; id < kInputWireItems; ++id) {
            const int wireAt = id < kInputWireBands ? id * kItemSize : kInputItem7Wire + (id - 7) * kItemSize;
            addItem(out, offsetOf(inputItem(in, id)), inputItemFields(id), bytes + wireAt);
        }
    } else if (len == kItemSize && dataId >= 0 && dataId < kInputWireItems) {
        addItem(out, offsetOf(inputItem(in, dataId)), inputItemFields(dataId), bytes);
    }
}

void addOutput(CarriedFields &out, int ch, int dataId, const uint8_t *bytes, int len) NO_THREAD_SAFETY_ANALYSIS  // field addresses in gMac.data only, no value
{
    OutputChannel &o = gMac.data.output[ch];
    if (len == DT_OUTPUT_LEN) {
        for (int id = 0; id < kOutputItems; ++id)
            addItem(out, offsetOf(outputItem(o, id)), outputItemFields(id), bytes + id * kItemSize);
    } else if (len == kItemSize && dataId >= 0 && dataId < kOutputItems) {
        addItem(out, offsetOf(outputItem(o, dataId)), outputItemFields(dataId), bytes);
    }
}

const uint8_t *wireOrderOf(int cmd)
{
    return cmd == MASTER_DATA ? kMasterWireOrder : cmd == AUX_SOURCE_DATA ? kAuxWireOrder : nullptr;
}

// Only the fields whose every byte a wire position names: the others never travel.
void addBlock(CarriedFields &out, int cmd, const uint8_t *wire) NO_THREAD_SAFETY_ANALYSIS  // field addresses in gMac.data only, no value
{
    const uint8_t *order = wireOrderOf(cmd);
    uint8_t block[kSystemBlockLen] = {};
    bool carried[kSystemBlockLen] = {};
    // In wire order, so a block byte that travels twice takes the later wire byte.
    for (int i = 0; i < kSystemBlockLen; ++i) {
        const int b = order ? order[i] : i;
        block[b] = wire[i];
        carried[b] = true;
    }
    const ItemFields &fields = systemBlockFields(cmd);
    const int at = offsetOf(systemBlockBytes(gMac.data, cmd));
    int off = 0;
    for (int i = 0; i < kMaxItemFields && fields.width[i] != 0; off += fields.width[i++]) {
        bool whole = true;
        for (int b = off; b < off + fields.width[i]; ++b)
            whole = whole && carried[b];
        if (!whole)
            continue;
        CarriedField f{at + off, fields.width[i], {}};
        std::memcpy(f.value, block + off, size_t(f.len));
        out.append(f);
    }
}

void addBytes(CarriedFields &out, const void *field, int size, const uint8_t *bytes, int len)
{
    CarriedField f{offsetOf(field), size, {}};
    std::memcpy(f.value, bytes, size_t(qBound(0, len, size)));
    out.append(f);
}

void addSystem(CarriedFields &out, const FrameHead &h, const uint8_t *bytes, int len) NO_THREAD_SAFETY_ANALYSIS  // field addresses in gMac.data only, no value
{
    MacData &d = gMac.data;
    const int cmd = h.channelId;
    if (systemBlockBytes(d, cmd)) {
        if (len >= kSystemBlockLen)
            addBlock(out, cmd, bytes);
    } else if (cmd == USER_GROUP_NAME && h.userId < kGroupSlots) {
        addBytes(out, d.groupNameBytes[h.userId], kGroupNameLen, bytes, len);
    } else if (cmd == SOFTWARE_PASSWORD && len >= int(sizeof d.softwarePassword)) {
        addBytes(out, d.softwarePassword, sizeof d.softwarePassword, bytes, len);
    } else if (cmd == SYSTEM_SUPER_PASSWORD && len >= int(sizeof d.deviceLockCode)) {
        addBytes(out, d.deviceLockCode, sizeof d.deviceLockCode, bytes, len);
    }
}

// A write of a preset's record changes only that preset; a read of one with
// DataID 0 recalls it, and its answer is what the unit now plays.
bool carriesLiveRecord(const FrameHead &h)
{
    return isChannelIndex(h.channelId) && (h.userId == 0 || (h.frameType == FT_DATA && h.dataId != DATA_ID_ALL));
}

bool isLockItemWrite(const FrameHead &h)
{
    return h.dataType == DT_OUTPUT && h.userId == 0 && h.channelId == 0 && h.dataId == kLockItem
        && h.dataLen == kItemSize;
}

} // namespace

CarriedFields carriedFields(const FrameHead &h, const uint8_t *bytes, int len)
{
    CarriedFields out;
    if (h.dataType == DT_INPUT && carriesLiveRecord(h))
        addInput(out, h.channelId, h.dataId, bytes, len);
    else if (h.dataType == DT_OUTPUT && carriesLiveRecord(h))
        addOutput(out, h.channelId, h.dataId, bytes, len);
    else if (h.dataType == DT_SYSTEM)
        addSystem(out, h, bytes, len);
    return out;
}

void applyWrite(MacData &unit, const QByteArray &frame)
{
    const FrameHead h = frameHeadOf(frame);
    if (!h.isWrite())
        return;
    for (const CarriedField &f : carriedFields(h, framePayload(frame), h.dataLen))
        std::memcpy(bytesOf(&unit) + f.at, f.value, size_t(f.len));
    // Of the lock item the unit takes only the flag; it reports the password its pairs hold.
    if (isLockItemWrite(h))
        reportPasswordPairs(unit);
}

MacData unitView()
{
    MacData view = gMac.dataSent;
    for (const QByteArray &frame : qAsConst(gMac.sendQueue))
        applyWrite(view, frame);
    return view;
}

bool giveBack(const QList<QByteArray> &dropped)
{
    const MacData view = unitView();
    bool changed = false;
    for (const QByteArray &frame : dropped) {
        const FrameHead h = frameHeadOf(frame);
        if (!h.isWrite())
            continue;
        for (const CarriedField &f : carriedFields(h, framePayload(frame), h.dataLen)) {
            uint8_t *now = bytesOf(&gMac.data) + f.at;
            const uint8_t *held = bytesOf(&view) + f.at;
            if (std::memcmp(now, f.value, size_t(f.len)) != 0 || std::memcmp(now, held, size_t(f.len)) == 0)
                continue;
            std::memcpy(now, held, size_t(f.len));
            changed = true;
        }
        if (h.is(DT_SYSTEM, USER_GROUP_NAME) && h.userId < kGroupSlots)
            refreshNameText(gMac.data, h.userId);
    }
    // The lock flag may be among them; the page lock follows it.
    if (changed)
        noteEncryption();
    return changed;
}

bool dropQueue()
{
    const QList<QByteArray> dropped = gMac.sendQueue;
    gMac.sendQueue.clear();
    endQueuedBatch();
    return giveBack(dropped);
}

void refreshNameText(MacData &d, int group)
{
    d.groupName[group] = gbkText(d.groupNameBytes[group], kGroupNameLen);
}
