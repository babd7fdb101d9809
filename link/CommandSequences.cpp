#include "CommandSequences.h"


#include <cstring>

#include "BatchRefusal.h"
#include "ChangeSync.h"
#include "Frame.h"
#include "UnitView.h"
#include "UnreadRecords.h"
#include "WholeDeviceRead.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "model/RecordCodec.h"
#include "model/LogCategories.h"

namespace {

constexpr int kConnectSystemReads[] = {SOFTWARE_VERSION, SOFTWARE_PASSWORD, SYSTEM_SUPER_PASSWORD, INPUT_SOURCE_DATA,
                                       CUR_PROGRAM_INFO, MASTER_DATA, SPEAKER_TYPE_1_8, SPEAKER_TYPE_9_16,
                                       AUX_SOURCE_DATA};

int inputs() { return qMin(int(gMac.inputCount), kChannelSlots); }
int outputs() { return qMin(int(gMac.outputCount), kChannelSlots); }

bool validGroup(int group)
{
    if (group >= 0 && group < kGroupSlots)
        return true;
    qCDebug(lcLink).noquote() << "用户数据组号超出范围:" << group;
    return false;
}

void writeSystem(int userId, int cmd, int dataLen) REQUIRES(gMac.modelMutex) { queueFrame(FT_WRITE, userId, DT_SYSTEM, cmd, 0, dataLen); }

void readGroupNames(int groups) REQUIRES(gMac.modelMutex)
{
    for (int g = 1; g <= groups; ++g)
        queueFrame(FT_READ, g, DT_SYSTEM, USER_GROUP_NAME, 0, 0);
}

// Counts of a loaded whole-device file, bounded by what the model and the amplifier have.
int fileGroups() REQUIRES(gMac.modelMutex)
{
    return qBound(0, gMac.sceneComplete.fileGroupCount, qMin(int(gMac.groupCount) + 1, kGroupSlots));
}

int slotOutputs(int group) REQUIRES(gMac.modelMutex) { return qBound(0, gMac.sceneComplete.presets[group].outputCount, outputs()); }

// The live settings of a loaded file (slot 0) into data, every record of it,
// also those the amplifier is not sent.
void decodeLiveSlot() REQUIRES(gMac.modelMutex)
{
    const SceneGroup &live = gMac.sceneComplete.presets[0];
    const uint8_t *block = gMac.sceneComplete.sysImage;
    for (int cmd : kSystemImageBlocks) {
        decodeRecord(DT_SYSTEM, cmd, block, kSystemBlockLen);
        block += kSystemBlockLen;
    }
    for (int c = 0; c < kChannelSlots; ++c)
        decodeRecord(DT_INPUT, c, bytesOf(&live.input[c]), DT_INPUT_LEN_Q7M2);
    for (int c = 0; c < kChannelSlots; ++c)
        decodeRecord(DT_OUTPUT, c, bytesOf(&live.output[c]), DT_OUTPUT_LEN);
}

QByteArray recordBytes(const void *record, int len) { return QByteArray(static_cast<const char *>(record), len); }

// Each slot's records as the file holds them, then its name, as a store
// writes them: a load cut before a name leaves that preset's old name.
void writeFileSlots(int groups) REQUIRES(gMac.modelMutex)
{
    for (int g = 0; g < groups; ++g) {
        const SceneGroup &slot = gMac.sceneComplete.presets[g];
        for (int c = 0; c < inputs(); ++c)
            queueWrite(g, DT_INPUT, c, 0, recordBytes(&slot.input[c], DT_INPUT_LEN_Q7M2));
        for (int c = 0; c < slotOutputs(g); ++c)
            queueWrite(g, DT_OUTPUT, c, 0, recordBytes(&slot.output[c], DT_OUTPUT_LEN));
        if (g == 0)
            continue;
        std::memcpy(gMac.data.groupNameBytes[g], slot.name, kGroupNameLen);
        gMac.data.groupName[g] = gbkText(gMac.data.groupNameBytes[g], kGroupNameLen);
        writeSystem(g, USER_GROUP_NAME, kGroupNameLen);
    }
}

// The master block as data holds it, muted, in its wire form.
QByteArray mutedMaster() REQUIRES(gMac.modelMutex)
{
    MasterBlock muted = gMac.data.masterData;
    muted.masterOn = 0;
    QByteArray wire(kSystemBlockLen, '\0');
    blockToWire(MASTER_DATA, bytesOf(&muted), reinterpret_cast<uint8_t *>(wire.data()));
    return wire;
}

} // namespace

QByteArray &buildStatusPoll(QByteArray &out)
{
    setTxHead(FT_READ, 0, DT_SYSTEM, LED_DATA, 0, 0);
    return buildFrame(out, true);
}

void sendFactoryReset()
{
    gMac.var.isRestartPending = true;
    writeSystem(0, RESTORE_FACTORY_DEVICE, 0);
}

void clearPreset(int group)
{
    if (!validGroup(group))
        return;
    std::memset(gMac.data.groupNameBytes[group], 0, kGroupNameLen);
    gMac.data.groupName[group].clear();
    writeSystem(group, USER_GROUP_NAME, kGroupNameLen);
}

void recallPreset(int group)
{
    if (!gMac.var.isConnected)
        return;
    const int from = gMac.sendQueue.size();
    // Edits not yet sent go to the live settings first; the preset then replaces them.
    syncChangedParams();
    gMac.var.isSyncDone = false;
    // Muted while the preset is read, then back as data holds it.
    queueWrite(0, DT_SYSTEM, MASTER_DATA, 0, mutedMaster());
    const int mute = gMac.sendQueue.size() - 1 - from;
    for (int c = 0; c < inputs(); ++c)
        queueFrame(FT_READ, group, DT_INPUT, c, 0, 0);
    for (int c = 0; c < outputs(); ++c)
        queueFrame(FT_READ, group, DT_OUTPUT, c, 0, 0);
    writeSystem(0, MASTER_DATA, kSystemBlockLen);
    // Once the mute was sent the unmute goes out, whatever the unit refused.
    markQueuedCommand(QueuedBatch::Recall, from, mute);
}

void storePreset(int group)
{
    if (!gMac.var.isConnected || !validGroup(group))
        return;
    const int from = gMac.sendQueue.size();
    // The records go as data holds them; the latest edits go to the live settings first.
    syncChangedParams();
    writePresetRecords(group);
    markQueuedCommand(QueuedBatch::Store, from);
}

void writePresetRecords(int group)
{
    if (!gMac.var.isConnected || !validGroup(group))
        return;
    for (int c = 0; c < inputs(); ++c)
        queueFrame(FT_WRITE, group, DT_INPUT, c, 0, DT_INPUT_LEN_Q7M2);
    for (int c = 0; c < outputs(); ++c)
        queueFrame(FT_WRITE, group, DT_OUTPUT, c, 0, DT_OUTPUT_LEN);
    // Last: a store cut before its end leaves the old name over part-old records.
    writeSystem(group, USER_GROUP_NAME, kGroupNameLen);
}

void readAllGroups()
{
    if (!gMac.var.isConnected)
        return;
    startWholeDeviceRead();
    if (!gMac.isReadAllGroups)
        return;
    // The same counts the replies are checked against.
    const WholeDeviceReceipt &r = gMac.wholeDeviceReceipt;
    const int from = gMac.sendQueue.size();
    readGroupNames(r.groups);
    for (int g = 1; g <= r.groups; ++g) {
        for (int c = 0; c < r.inputs; ++c)
            queueFrame(FT_READ, g, DT_INPUT, c, DATA_ID_ALL, 0);
    }
    for (int g = 1; g <= r.groups; ++g) {
        for (int c = 0; c < r.outputs; ++c)
            queueFrame(FT_READ, g, DT_OUTPUT, c, DATA_ID_ALL, 0);
    }
    markQueuedCommand(QueuedBatch::WholeRead, from);
}

void applyCompleteFile()
{
    const int groups = fileGroups();
    if (groups == 0) {
        qCDebug(lcLink).noquote() << "整机文件没有数据组:" << gMac.sceneComplete.fileGroupCount;
        return;
    }
    decodeLiveSlot();
    if (!gMac.var.isConnected)
        return;
    qCDebug(lcLink).noquote() << "maxGroup:" << groups;
    const int from = gMac.sendQueue.size();
    writeFileSlots(groups);
    for (int cmd : kSystemImageBlocks)
        writeSystem(0, cmd, kSystemBlockLen);
    markQueuedCommand(QueuedBatch::WholeLoad, from);
}

void queueConnectSync()
{
    failWholeDeviceRead("connection restarted");
    // What was queued and what was edited without a unit never reached one:
    // it goes back, so that a unit whose read is refused (its boot loader) is
    // shown as last read. Edits made while the read runs are kept and sent after it.
    dropQueue();
    giveBackUnsent();
    gMac.var.isSyncDone = false;
    gMac.var.isVersionOk = true;
    // The read is the batch now that a restart waits for.
    gMac.var.isRestartPending = false;
    // The version read tells again whether the unit runs its program.
    gMac.var.isFirmwareNeeded = false;
    forgetUnread();
    for (int cmd : kConnectSystemReads)
        queueFrame(FT_READ, 0, DT_SYSTEM, cmd, 0, kSystemBlockLen);
    for (int c = 0; c < inputs(); ++c)
        queueFrame(FT_READ, 0, DT_INPUT, c, DATA_ID_ALL, 0);
    readGroupNames(gMac.groupCount);
    for (int c = 0; c < outputs(); ++c)
        queueFrame(FT_READ, 0, DT_OUTPUT, c, DATA_ID_ALL, 0);
    markConnectRead(0);
    qCDebug(lcLink).noquote() << "同步初始化列表命令 OutMaxCh:" << gMac.outputCount << ",Total Cmd:" << gMac.sendQueue.size();
}

void queueDataLockChange()
{
    const int from = gMac.sendQueue.size();
    const MacData view = unitView();
    for (int ch = 0; ch < kPasswordOutputs; ++ch) {
        if (std::memcmp(outputItem(view.output[ch], kPasswordPairItem),
                        outputItem(gMac.data.output[ch], kPasswordPairItem), kItemSize) != 0)
            queueFrame(FT_WRITE, 0, DT_OUTPUT, ch, kPasswordPairItem, kItemSize);
    }
    queueFrame(FT_WRITE, 0, DT_OUTPUT, 0, kLockItem, kItemSize);
    queueFrame(FT_READ, 0, DT_OUTPUT, 0, DATA_ID_ALL, 0);
    // A refused pair stops the lock item: the unit would lock with a password nobody chose.
    markQueuedCommand(QueuedBatch::DataLock, from);
    // Its outcome is said from the lock the unit then reports against the one asked.
    gMac.queuedBatch.ending.locking = isDataLocked(gMac.data);
}

void sendInputSourceData() { writeSystem(0, INPUT_SOURCE_DATA, kSystemBlockLen); }

void sendMasterData() { writeSystem(0, MASTER_DATA, kSystemBlockLen); }
