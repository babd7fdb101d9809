/*
 * Tracks a read of the presets' names and channel records and turns its completion into a scene
 * file. Starting resets the receipt and marks the save pending; each new reply sets one flag, and
 * once the count reaches the expected total the scene is copied into a snapshot for the write step
 * to save. noteWholeDeviceReply indexes the receipt straight from the header, so
 * isWholeDeviceReply must have accepted the frame first.
 */
#include "WholeDeviceRead.h"

#include "Frame.h"
#include "scene/SceneWriter.h"
#include "model/LogCategories.h"

namespace {

bool &receiptOf(WholeDeviceReceipt &r, int dataType, int group, int ch)
{
    if (dataType == DT_INPUT)
        return r.input[group][ch];
    if (dataType == DT_OUTPUT)
        return r.output[group][ch];
    return r.name[group];
}

// One name plus all channel records per preset: 10 presets with 4 inputs and 8 outputs need 10 *
// 13 = 130 replies.
int expectedReplies(const WholeDeviceReceipt &r) { return r.groups * (1 + r.inputs + r.outputs); }

WholeDeviceSnapshot takeSnapshot() REQUIRES(gMac.modelMutex)
{
    // Ends the read, so later frames no longer match and a late failure call changes nothing; the
    // save stays pending until the snapshot is written.
    gMac.isReadAllGroups = false;
    qCDebug(lcLink).noquote() << "读取整机文件同步完成！";
    putLiveSettingsInSlot0();
    WholeDeviceSnapshot snapshot;
    snapshot.scene = std::make_unique<SceneComplete>(gMac.sceneComplete);
    snapshot.path = gMac.completeFilePath;
    return snapshot;
}

// Whether a frame of this UserID, DataType, ChannelID and DataID belongs to a running read.
bool isWholeDeviceFrame(int group, int dataType, int ch, int dataId) REQUIRES(gMac.modelMutex)
{
    if (!gMac.isReadAllGroups)
        return false;
    const WholeDeviceReceipt &r = gMac.wholeDeviceReceipt;
    if (group < 1 || group > r.groups)
        return false;
    switch (dataType) {
    case DT_SYSTEM:
        return ch == USER_GROUP_NAME;
    case DT_INPUT:
        return dataId == DATA_ID_ALL && ch >= 0 && ch < r.inputs;
    case DT_OUTPUT:
        return dataId == DATA_ID_ALL && ch >= 0 && ch < r.outputs;
    default:
        return false;
    }
}

} // namespace

void startWholeDeviceRead()
{
    WholeDeviceReceipt &r = gMac.wholeDeviceReceipt;
    r = WholeDeviceReceipt();
    r.groups = qMin(int(gMac.groupCount), kGroupSlots - 1);
    r.inputs = qMin(int(gMac.inputCount), kChannelSlots);
    r.outputs = qMin(int(gMac.outputCount), kChannelSlots);
    gMac.isReadAllGroups = true;
    gMac.wholeDeviceSave = WholeDeviceSave::Pending;
    // With no presets no reply can match, so the read would otherwise stay pending forever.
    if (r.groups == 0)
        failWholeDeviceRead("no presets to read");
}

bool isWholeDeviceReply()
{
    const int32_t *h = gMac.var.rxHead;
    return isWholeDeviceFrame(h[HeadUserId], h[HeadDataType], h[HeadChannelId], h[HeadDataId]);
}

WholeDeviceSnapshot noteWholeDeviceReply(bool stored)
{
    const int32_t *h = gMac.var.rxHead;
    WholeDeviceReceipt &r = gMac.wholeDeviceReceipt;
    if (!stored) {
        failWholeDeviceRead("reply not stored");
        return {};
    }
    bool &seen = receiptOf(r, h[HeadDataType], h[HeadUserId], h[HeadChannelId]);
    // A repeated reply counts once; otherwise duplicates could reach the total while a record is
    // still missing.
    if (!seen) {
        seen = true;
        ++r.received;
    }
    if (r.received == expectedReplies(r))
        return takeSnapshot();
    // The last frame of the read was answered, but something before it is missing.
    if (h[HeadDataType] == DT_OUTPUT && h[HeadUserId] == r.groups && h[HeadChannelId] == r.outputs - 1)
        failWholeDeviceRead("replies missing");
    return {};
}

void failWholeDeviceRead(const char *why, WholeDeviceSave outcome)
{
    // The exchange lets one call end a running read; after completion or an earlier failure the
    // recorded outcome stays.
    if (!gMac.isReadAllGroups.exchange(false))
        return;
    gMac.wholeDeviceSave = outcome;
    qCDebug(lcLink).noquote() << "读取整机文件失败！" << why;
}

void writeWholeDeviceSnapshot(WholeDeviceSnapshot &snapshot)
{
    if (!snapshot.scene)
        return;
    FileWriteError why = FileWriteError::None;
    const bool written = writeCompleteSceneCopy(*snapshot.scene, snapshot.path, &why);
    snapshot.scene.reset();
    if (!written)
        qCDebug(lcLink).noquote() << "保存整机文件失败:" << snapshot.path;
    gMac.wholeDeviceSaveError = why;
    gMac.wholeDeviceSave = written ? WholeDeviceSave::Written : WholeDeviceSave::Failed;
}
