#include "SceneCommands.h"

#include "base/LangTable.h"
#include "control/BatchReport.h"
#include "control/MessageKind.h"
#include "link/CommandSequences.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "link/SceneApply.h"
#include "scene/SceneFormat.h"
#include "scene/SceneWriter.h"
#include "model/LogCategories.h"

#include <mutex>

SceneCommands::SceneCommands(Report report) : report(std::move(report)) {}

bool SceneCommands::refuseScene(bool needsConnection, CommandKind kind) const
{
    return refuseCommandWith(report.refused, needsConnection, kind);
}

namespace {
// The data lock hides the tuning: no file replaces it or takes a copy of it.
constexpr char kLoadLockedText[] = "数据已加密，请先解密再加载场景文件！";
constexpr char kSaveLockedText[] = "数据已加密，请先解密再保存场景文件！";
} // namespace

bool SceneCommands::refuseWhileLocked(const char *lockedText) const
{
    return pageEditsLocked() && refuseCommandWith(report.refused, false, CommandKind::Ordinary, lockedText);
}

void SceneCommands::showOpenFailure() const
{
    report.failed(kMsgResult, langText("打开失败"), langText("抱歉!未能打开此文件, 这可能是由于没有足够的权限造成的。"));
}

// Before a file is asked for; the apply checks the lock once more, as it may
// have come with a connection while the file dialog was open.
bool SceneCommands::load(SceneKind kind, const ChooseFile &choose, const Queued &queued)
{
    if (refuseWhileLocked(kLoadLockedText))
        return false;
    const bool single = kind == SceneKind::Single;
    const QString path = choose(FileChoice::Open, single ? "加载本地场景" : "加载整机场景",
                                single ? kSceneExtSingle : kSceneExtComplete);
    if (path.isEmpty())
        return false;
    // The unit may have come back while the file dialog was open: a read then
    // runs, or it needs its firmware, and the scene must wait like any command.
    if (refuseScene(!single))
        return false;
    if (single)
        qCDebug(lcDialogs).noquote() << "filename->" << path;
    QByteArray plain;
    switch (loadSceneFile(path, kind, plain)) {
    case SceneLoad::Loaded:
        break;
    case SceneLoad::TooLarge:
        report.failed(kMsgResult, langText("提示"), langText("加载失败！"));
        return false;
    case SceneLoad::CannotOpen:
        showOpenFailure();
        return false;
    }
    // Parsed before the lock: the receiving thread decodes meanwhile.
    const ParsedScene scene = parseScene(kind, plain);
    SceneApplied applied;
    {
        MutexLock lock(gMac.modelMutex);
        applied = applyParsedScene(scene);
        if (applied == SceneApplied::Applied && queued)
            queued();
    }
    switch (applied) {
    case SceneApplied::Applied:
        return true;
    case SceneApplied::DataLocked:
        report.refused(kMsgResult, langText("提示"), langText(kLoadLockedText));
        return false;
    case SceneApplied::NotAScene:
        break;
    }
    report.failed(kMsgResult, langText("提示"), langText("加载失败！"));
    return false;
}

// Asked before the file and again after it: a connection made while the file
// dialog was open may have read a locked unit.
void SceneCommands::saveSingle(const ChooseFile &choose)
{
    if (refuseWhileLocked(kSaveLockedText))
        return;
    const QString path = choose(FileChoice::Save, "保存本地场景", kSceneExtSingle);
    if (path.isEmpty() || refuseWhileLocked(kSaveLockedText))
        return;
    qCDebug(lcDialogs).noquote() << "保存本地场景:" << path;
    SceneSingle scene;
    {
        MutexLock lock(gMac.modelMutex);
        scene = takeSingleScene();
    }
    FileWriteError why = FileWriteError::None;
    if (writeSingleSceneCopy(scene, path, &why))
        report.done(kMsgResult, langText("提示"), langText(kSavedText));
    else
        showSaveFailure(why);
}

namespace {

struct WriteErrorText {
    FileWriteError why;
    const char *text;
};

constexpr WriteErrorText kWriteErrorTexts[] = {
    {FileWriteError::NoSpace, "保存失败：磁盘空间不足！"},
    {FileWriteError::NoPermission, "保存失败：没有写入权限！"},
    {FileWriteError::NotFound, "保存失败：找不到该文件夹！"},
};

} // namespace

// Names the cause the system gave; a cause it did not name keeps the general text.
void SceneCommands::showSaveFailure(FileWriteError why) const
{
    for (const WriteErrorText &entry : kWriteErrorTexts) {
        if (entry.why == why) {
            report.failed(kMsgResult, langText("提示"), langText(entry.text));
            return;
        }
    }
    showOpenFailure();
}

bool SceneCommands::startWholeSave(const ChooseFile &choose, const Queued &queued)
{
    if (refuseWhileLocked(kSaveLockedText))
        return false;
    const QString path = choose(FileChoice::Save, "保存整机场景", kSceneExtComplete);
    // The unit may have gone while the file dialog was open: no read would run,
    // and the outcome of an earlier save would be said for this one.
    if (path.isEmpty() || refuseScene(true, CommandKind::SceneSave) || refuseWhileLocked(kSaveLockedText))
        return false;
    qCDebug(lcDialogs).noquote() << "保存整机场景:" << path;
    {
        MutexLock lock(gMac.modelMutex);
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
    const WholeDeviceSave outcome = gMac.wholeDeviceSave.load();
    switch (outcome) {
    case WholeDeviceSave::Pending:
        return;
    case WholeDeviceSave::Written:
        report.done(kMsgResult, langText("提示"), langText(kSavedText));
        break;
    case WholeDeviceSave::Failed:
        showSaveFailure(gMac.wholeDeviceSaveError);
        break;
    case WholeDeviceSave::ReadFailed:
    case WholeDeviceSave::LinkLost:
        report.failed(kMsgConnection, langText("提示"), langText(wholeSaveFailedText(outcome)));
        break;
    case WholeDeviceSave::None:
        break;
    }
    isWholeSaveWatched = false;
}
