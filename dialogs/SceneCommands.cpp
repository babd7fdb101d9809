#include "SceneCommands.h"

#include "base/LangTable.h"
#include "dialogs/DialogLook.h"
#include "link/CommandSequences.h"
#include "model/MacState.h"
#include "link/SceneApply.h"
#include "scene/SceneFormat.h"
#include "scene/SceneWriter.h"
#include "model/LogCategories.h"


#include <mutex>

SceneCommands::SceneCommands(ShowMsg show, ChooseFile choose) : show(std::move(show)), choose(std::move(choose))
{
}

bool SceneCommands::refuseWhenDisconnected() const
{
    if (gMac.var.isConnected)
        return false;
    show(kMsgConnection, langText("提示"), langText("设备未连接！"));
    return true;
}

// The firmware stream must not be cut by frames of another command.
bool SceneCommands::refuseWhileUpgrading() const
{
    if (!gMac.var.isUpgrading)
        return false;
    show(kMsgResult, langText("提示"), langText("升级时间较长，请勿断电！"));
    return true;
}

// A scene file is never read or written while a batch runs: the progress
// overlay is up or a whole-device read goes on. The few writes the change sync
// queued are no batch (the queue is first in, first out, so a read queued after
// them reads what they wrote), nor is a queue left behind by a lost link.
bool SceneCommands::refuseDuringBatch() const
{
    if (!gMac.isProgressShown && !gMac.isReadAllGroups)
        return false;
    show(kMsgResult, langText("提示"), langText("数据传输中，请稍后再试！"));
    return true;
}

bool SceneCommands::refuseWithoutFirmware() const
{
    if (!gMac.var.isFirmwareNeeded)
        return false;
    show(kMsgResult, langText("提示"), langText(kFirmwareNeededText));
    return true;
}

bool SceneCommands::refuseScene(bool needsConnection) const
{
    return refuseWhileUpgrading() || (needsConnection && refuseWhenDisconnected()) || refuseWithoutFirmware()
           || refuseDuringBatch();
}

// Before a file is asked for; the apply checks the lock once more, as it may
// have come with a connection while the file dialog was open.
bool SceneCommands::refuseWhileLocked() const
{
    if (!gMac.var.isEncrypted)
        return false;
    showDataLocked();
    return true;
}

void SceneCommands::showDataLocked() const
{
    show(kMsgResult, langText("提示"), langText("数据已加密，请先解密再加载场景文件！"));
}

void SceneCommands::showOpenFailure() const
{
    show(kMsgResult, langText("打开失败"), langText("抱歉!未能打开此文件, 这可能是由于没有足够的权限造成的。"));
}

bool SceneCommands::load(SceneKind kind, const Queued &queued)
{
    if (refuseWhileLocked())
        return false;
    const bool single = kind == SceneKind::Single;
    const QString path = choose(FileChoice::Open, single ? "加载本地场景" : "加载整机场景",
                                single ? kSceneExtSingle : kSceneExtComplete);
    if (path.isEmpty())
        return false;
    if (single)
        qCDebug(lcDialogs).noquote() << "filename->" << path;
    QByteArray plain;
    switch (loadSceneFile(path, kind, plain)) {
    case SceneLoad::Loaded:
        break;
    case SceneLoad::TooLarge:
        show(kMsgResult, langText("提示"), langText("加载失败！"));
        return false;
    case SceneLoad::CannotOpen:
        showOpenFailure();
        return false;
    }
    SceneApplied applied;
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        applied = applySceneText(kind, plain);
        if (applied == SceneApplied::Applied && queued)
            queued();
    }
    switch (applied) {
    case SceneApplied::Applied:
        return true;
    case SceneApplied::DataLocked:
        showDataLocked();
        return false;
    case SceneApplied::NotAScene:
        break;
    }
    show(kMsgResult, langText("提示"), langText("加载失败！"));
    return false;
}

void SceneCommands::saveSingle()
{
    const QString path = choose(FileChoice::Save, "保存本地场景", kSceneExtSingle);
    if (path.isEmpty())
        return;
    qCDebug(lcDialogs).noquote() << "保存本地场景:" << path;
    bool written;
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        written = writeSingleScene(path);
    }
    if (written)
        show(kMsgResult, langText("提示"), langText("保存成功！"));
    else
        showOpenFailure();
}

bool SceneCommands::startWholeSave(const Queued &queued)
{
    const QString path = choose(FileChoice::Save, "保存整机场景", kSceneExtComplete);
    if (path.isEmpty())
        return false;
    qCDebug(lcDialogs).noquote() << "保存整机场景:" << path;
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        gMac.completeFilePath = path;
        readAllGroups();
        if (queued)
            queued();
    }
    isWholeSaveWatched = true;
    return true;
}

// The receiving thread writes the whole-device file after the last reply.
void SceneCommands::reportWholeSave()
{
    if (!isWholeSaveWatched)
        return;
    // A read that failed with the link is told after the window has shown the lost
    // link, so that the reason stays on screen.
    if (gMac.var.isConnected && gMac.var.isLinkLost)
        return;
    switch (gMac.wholeDeviceSave.load()) {
    case WholeDeviceSave::Pending:
        return;
    case WholeDeviceSave::Written:
        show(kMsgResult, langText("提示"), langText("保存成功！"));
        break;
    case WholeDeviceSave::Failed:
        showOpenFailure();
        break;
    case WholeDeviceSave::ReadFailed:
        show(kMsgConnection, langText("提示"), langText("读取功放数据失败，未生成文件！"));
        break;
    case WholeDeviceSave::LinkLost:
        show(kMsgConnection, langText("提示"), langText("连接已断开，未生成文件！"));
        break;
    case WholeDeviceSave::None:
        break;
    }
    isWholeSaveWatched = false;
}
