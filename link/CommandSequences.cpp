#include "CommandSequences.h"


#include <cstring>

#include "ChangeSync.h"
#include "Frame.h"
#include "WholeDeviceRead.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "model/RecordCodec.h"
#include "model/LogCategories.h"

namespace {

constexpr int kSystemImageBlocks[] = {INPUT_SOURCE_DATA, MASTER_DATA, SPEAKER_TYPE_1_8, SPEAKER_TYPE_9_16, AUX_SOURCE_DATA};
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

void copyBlockToMirror(int cmd) REQUIRES(gMac.modelMutex)
{
    std::memcpy(systemBlockBytes(gMac.dataSent, cmd), systemBlockBytes(gMac.data, cmd), kSystemBlockLen);
}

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
// also those the amplifier is not sent; the mirror follows without sending.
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
    syncChangedParams(false);
}

void writeFileSlots(int groups) REQUIRES(gMac.modelMutex)
{
    for (int g = 1; g < groups; ++g) {
        std::memcpy(gMac.data.groupNameBytes[g], gMac.sceneComplete.presets[g].name, kGroupNameLen);
        gMac.data.groupName[g] = gbkText(gMac.data.groupNameBytes[g], kGroupNameLen);
        writeSystem(g, USER_GROUP_NAME, kGroupNameLen);
    }
    for (int g = 0; g < groups; ++g) {
        for (int c = 0; c < inputs(); ++c) {
            decodeRecordToMirror(DT_INPUT, c, bytesOf(&gMac.sceneComplete.presets[g].input[c]), DT_INPUT_LEN_Q7M2);
            queueFrame(FT_WRITE, g, DT_INPUT, c, 0, DT_INPUT_LEN_Q7M2);
        }
    }
    for (int g = 0; g < groups; ++g) {
        for (int c = 0; c < slotOutputs(g); ++c) {
            decodeRecordToMirror(DT_OUTPUT, c, bytesOf(&gMac.sceneComplete.presets[g].output[c]), DT_OUTPUT_LEN);
            queueFrame(FT_WRITE, g, DT_OUTPUT, c, 0, DT_OUTPUT_LEN);
        }
    }
}

} // namespace

QByteArray &buildStatusPoll(QByteArray &out)
{
    setTxHead(FT_READ, 0, DT_SYSTEM, LED_DATA, 0, 0);
    return buildFrame(out, true);
}

void sendFactoryReset()
{
    gMac.var.isFactoryResetPending = true;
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
    // Edits not yet sent go to the live settings first; the preset then replaces them.
    syncChangedParams(true);
    gMac.var.isSyncDone = false;
    // Muted while the preset is read, then back as data holds it.
    const MasterBlock held = gMac.dataSent.masterData;
    copyBlockToMirror(MASTER_DATA);
    gMac.dataSent.masterData.masterOn = 0;
    writeSystem(0, MASTER_DATA, kSystemBlockLen);
    for (int c = 0; c < inputs(); ++c)
        queueFrame(FT_READ, group, DT_INPUT, c, 0, 0);
    for (int c = 0; c < outputs(); ++c)
        queueFrame(FT_READ, group, DT_OUTPUT, c, 0, 0);
    copyBlockToMirror(MASTER_DATA);
    writeSystem(0, MASTER_DATA, kSystemBlockLen);
    // A unit in its boot loader refuses the batch unsent: a master edit it
    // carried must not pass for sent, so that the refusal gives it back.
    if (gMac.var.isFirmwareNeeded)
        gMac.dataSent.masterData = held;
}

void storePreset(int group)
{
    if (!gMac.var.isConnected || !validGroup(group))
        return;
    // The records come from the mirror: bring it up to the latest edits first,
    // sending them to the live settings ahead of the preset.
    syncChangedParams(true);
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
    readGroupNames(r.groups);
    for (int g = 1; g <= r.groups; ++g) {
        for (int c = 0; c < r.inputs; ++c)
            queueFrame(FT_READ, g, DT_INPUT, c, DATA_ID_ALL, 0);
    }
    for (int g = 1; g <= r.groups; ++g) {
        for (int c = 0; c < r.outputs; ++c)
            queueFrame(FT_READ, g, DT_OUTPUT, c, DATA_ID_ALL, 0);
    }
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
    writeFileSlots(groups);
    // The mirror held every slot in turn; give it the live settings again.
    decodeLiveSlot();
    for (int cmd : kSystemImageBlocks)
        writeSystem(0, cmd, kSystemBlockLen);
}

void queueConnectSync()
{
    failWholeDeviceRead("connection restarted");
    gMac.sendQueue.clear();
    // What was edited without a unit, and the names and codes of commands
    // dropped with the queue, never reached a unit: they go back, so that a
    // unit whose read is refused (its boot loader) is shown as last read.
    // Edits made while the read runs are kept and sent after it.
    revertUnsentEdits();
    gMac.var.isSyncDone = false;
    gMac.var.isVersionOk = true;
    // The read is the batch now that a reset waits for.
    gMac.var.isFactoryResetPending = false;
    // The version read tells again whether the unit runs its program.
    gMac.var.isFirmwareNeeded = false;
    for (int cmd : kConnectSystemReads)
        queueFrame(FT_READ, 0, DT_SYSTEM, cmd, 0, kSystemBlockLen);
    for (int c = 0; c < inputs(); ++c)
        queueFrame(FT_READ, 0, DT_INPUT, c, DATA_ID_ALL, 0);
    readGroupNames(gMac.groupCount);
    for (int c = 0; c < outputs(); ++c)
        queueFrame(FT_READ, 0, DT_OUTPUT, c, DATA_ID_ALL, 0);
    qCDebug(lcLink).noquote() << "同步初始化列表命令 OutMaxCh:" << gMac.outputCount << ",Total Cmd:" << gMac.sendQueue.size();
}

void queueDataLockChange()
{
    for (int ch = 0; ch < kPasswordOutputs; ++ch) {
        if (std::memcmp(outputItem(gMac.dataSent.output[ch], kPasswordPairItem),
                        outputItem(gMac.data.output[ch], kPasswordPairItem), kItemSize) != 0)
            queueFrame(FT_WRITE, 0, DT_OUTPUT, ch, kPasswordPairItem, kItemSize);
    }
    queueFrame(FT_WRITE, 0, DT_OUTPUT, 0, kLockItem, kItemSize);
    queueFrame(FT_READ, 0, DT_OUTPUT, 0, DATA_ID_ALL, 0);
}

void sendInputSourceData()
{
    copyBlockToMirror(INPUT_SOURCE_DATA);
    writeSystem(0, INPUT_SOURCE_DATA, kSystemBlockLen);
}

void sendMasterData()
{
    copyBlockToMirror(MASTER_DATA);
    writeSystem(0, MASTER_DATA, kSystemBlockLen);
}
