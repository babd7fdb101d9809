#include "ReplyDispatch.h"


#include <cstring>

#include "ChangeSync.h"
#include "FirmwareUpgrade.h"
#include "Frame.h"
#include "UnreadRecords.h"
#include "model/MacState.h"
#include "model/RecordCodec.h"
#include "model/LogCategories.h"

namespace {

struct AckLog {
    uint8_t cmd;
    const char *text;
    bool endsUpgrade;
};

constexpr AckLog kUpgradeAcks[] = {
    {IAP_ENTER, "请求申请进入IAP程序回复正确!", false},
    {IAP_ERASE, "请求擦除FLASH回复正确!，开始编程...", false},
    {IAP_PACKAGE, "编程包回复", false},
    {IAP_END, "升级结束包回复OK!，编程完成！", true},
    {DSP_UPGRADE, "DSP请求程序升级回复正确!，开始编程......", false},
    {DSP_PACKAGE, "DSP编程包回复", false},
    {DSP_END, "DSP升级结束包回复OK!，编程完成！", true},
};

const int32_t *head() { return gMac.var.rxHead; }

void handleStatusReply() REQUIRES(gMac.modelMutex)
{
    if (head()[HeadFrameType] == FT_DATA)
        decodeRecord(DT_SYSTEM, LED_DATA, gMac.var.rxData, head()[HeadDataLen]);
    else if (head()[HeadFrameType] == FT_ERROR)
        qCDebug(lcLink).noquote() << "错误回应！";
}

void logReply()
{
    const int32_t *h = head();
    const int ft = h[HeadFrameType];
    if (ft != FT_ACK && ft != FT_ERROR && ft != FT_DATA)
        qCDebug(lcLink).noquote() << "# 未知数据类型" << ft;
    qCDebug(lcLink).noquote() << "#REC GP:" << h[HeadUserId] << ",dt:" << h[HeadDataType] << ",ch:" << h[HeadChannelId]
                       << ",id:" << h[HeadDataId] << ",len:" << h[HeadDataLen];
}

bool hasRecordLength(int dataType, int len)
{
    if (dataType == DT_INPUT && len != DT_INPUT_LEN_Q7M2) {
        qCDebug(lcLink).noquote() << "读取输入数据长度出错！ DT_INPUT_LEN_Q7M2:" << len;
        return false;
    }
    if (dataType == DT_OUTPUT && len != DT_OUTPUT_LEN) {
        qCDebug(lcLink).noquote() << "读取输出数据长度出错！:" << len;
        return false;
    }
    return true;
}

// A preset record for the whole-device scene buffers, into slot UserID.
bool copyIntoSceneSlot(int dataType, int group, int ch) REQUIRES(gMac.modelMutex)
{
    if (group >= kGroupSlots || !isChannelIndex(ch)) {
        qCDebug(lcLink).noquote() << "整机数据索引超出范围: 组" << group << "通道" << ch;
        return false;
    }
    SceneGroup &slot = gMac.sceneComplete.presets[group];
    if (dataType == DT_INPUT)
        std::memcpy(&slot.input[ch], gMac.var.rxData, DT_INPUT_LEN_Q7M2);
    else
        std::memcpy(&slot.output[ch], gMac.var.rxData, DT_OUTPUT_LEN);
    return true;
}

// The answer to a read of the live settings: the record is the unit's again.
bool mergeLiveAnswer() REQUIRES(gMac.modelMutex)
{
    const int32_t *h = head();
    if (!mergeReadAnswer(h[HeadDataType], h[HeadChannelId], gMac.var.rxData, h[HeadDataLen]))
        return false;
    noteReported(frameHeadOfFields(h));
    return true;
}

bool storeRecordReply(int dataType) REQUIRES(gMac.modelMutex)
{
    const int32_t *h = head();
    if (!hasRecordLength(dataType, h[HeadDataLen]))
        return false;
    if (h[HeadUserId] != 0 && h[HeadDataId] == DATA_ID_ALL)
        return copyIntoSceneSlot(dataType, h[HeadUserId], h[HeadChannelId]);
    // A preset's record read into the live settings: the unit plays that preset now.
    if (h[HeadUserId] != 0)
        gMac.var.curGroup = h[HeadUserId];
    return mergeLiveAnswer();
}

// Stores a data reply; false when nothing of it could be kept.
bool storeDataReply() REQUIRES(gMac.modelMutex)
{
    const int32_t *h = head();
    switch (h[HeadDataType]) {
    case DT_INPUT:
    case DT_OUTPUT:
        return storeRecordReply(h[HeadDataType]);
    case DT_SYSTEM:
        return mergeLiveAnswer();
    default:
        return false;
    }
}

void handleAck() REQUIRES(gMac.modelMutex)
{
    if (head()[HeadDataType] != DT_SYSTEM)
        return;
    const int cmd = head()[HeadChannelId];
    for (const AckLog &ack : kUpgradeAcks) {
        if (ack.cmd != cmd)
            continue;
        qCDebug(lcLink).noquote() << ack.text;
        if (ack.endsUpgrade)
            gMac.var.isUpgrading = false;
        // The unit starts the program it was given: it restarts, and the
        // commands wait for it as after a factory reset.
        if (cmd == IAP_END) {
            gMac.var.isFirmwareNeeded = false;
            gMac.var.isRestartPending = true;
        }
        if (cmd == DSP_UPGRADE)
            syncProgramPackage(DSP_PACKAGE);
        return;
    }
}

} // namespace

WholeDeviceSnapshot handleReplyFrame()
{
    const int32_t *h = head();
    if (h[HeadDataType] == DT_SYSTEM && h[HeadChannelId] == LED_DATA) {
        handleStatusReply();
        return {};
    }
    logReply();
    const bool forWholeDevice = isWholeDeviceReply();
    switch (h[HeadFrameType]) {
    case FT_DATA: {
        const bool stored = storeDataReply();
        if (forWholeDevice)
            return noteWholeDeviceReply(stored);
        return {};
    }
    case FT_ERROR:
        // The frame is sent again; the sending thread ends its batch if the last send is refused too.
        qCDebug(lcLink).noquote() << "错误回应！";
        // A refused reset restarts nothing: commands need not wait for it.
        if (h[HeadDataType] == DT_SYSTEM && h[HeadChannelId] == RESTORE_FACTORY_DEVICE)
            gMac.var.isRestartPending = false;
        return {};
    case FT_ACK:
        handleAck();
        return {};
    default:
        return {};
    }
}
