#include "CommandRefusal.h"

#include "MessageKind.h"
#include "link/BatchRefusal.h"
#include "link/UnreadRecords.h"
#include "model/DataLock.h"
#include "model/MacState.h"

namespace {

bool framesQueued()
{
    MutexLock lock(gMac.modelMutex);
    return !gMac.sendQueue.isEmpty();
}

// The unit's copy would hold what it did not report, or what it is asked for
// now; offline the model is no one's but the program's.
bool copiesLive(CommandKind kind, bool (*inDoubt)(LiveCopy))
{
    if (!gMac.var.isConnected || (kind != CommandKind::PresetStore && kind != CommandKind::SceneSave))
        return false;
    MutexLock lock(gMac.modelMutex);
    return inDoubt(kind == CommandKind::PresetStore ? LiveCopy::PresetRecords : LiveCopy::SceneFile);
}

// The link counts one command at a time: a second one waits until the first has ended.
bool commandWaits()
{
    MutexLock lock(gMac.modelMutex);
    return commandRunning() != QueuedBatch::None;
}

struct Reason {
    bool (*applies)(bool needsConnection, CommandKind kind);
    int msgType;
    const char *text;
};

// The firmware stream must not be cut by frames of another command. A batch
// runs while the progress overlay is up, a command's frames wait in the queue
// (its read-backs too) or a whole-device read goes on; the few writes of the
// change sync are no batch (the queue is first in, first out, so what is
// queued after them reads what they wrote).
// A factory reset and an upgrade's end last until the restarted unit has been read again.
constexpr Reason kReasons[] = {
    {[](bool, CommandKind) { return bool(gMac.var.isUpgrading); }, kMsgResult,
     "固件升级中，命令被拒绝，请在升级结束后再试！"},
    {[](bool needsConnection, CommandKind) { return needsConnection && !gMac.var.isConnected; }, kMsgConnection,
     "设备未连接！"},
    {[](bool, CommandKind kind) { return kind != CommandKind::Upgrade && gMac.var.isFirmwareNeeded; }, kMsgResult,
     kFirmwareNeededText},
    {[](bool, CommandKind) {
         return gMac.isProgressShown || commandWaits() || gMac.isReadAllGroups || gMac.var.isRestartPending;
     },
     kMsgResult, "数据传输中，请稍后再试！"},
    // The upgrade goes behind nothing: the boot loader would take another command's frames for its own.
    {[](bool, CommandKind kind) { return kind == CommandKind::Upgrade && framesQueued(); }, kMsgResult,
     "数据传输中，请稍后再试！"},
    {[](bool, CommandKind kind) { return copiesLive(kind, liveCopyBeingRead); }, kMsgResult,
     "数据传输中，请稍后再试！"},
    {[](bool, CommandKind kind) { return copiesLive(kind, liveCopyUnread); }, kMsgResult,
     "功放没有回报部分设置，请先重新读取功放（连接）！"},
};

} // namespace

CommandDenial commandRefusal(bool needsConnection, CommandKind kind, const char *lockedText)
{
    for (const Reason &reason : kReasons) {
        if (reason.applies(needsConnection, kind))
            return {reason.msgType, reason.text};
    }
    if (lockedText && pageEditsLocked())
        return {kMsgResult, lockedText};
    return {};
}
