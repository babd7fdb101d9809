#pragma once

#include <QString>

#include "model/MacState.h"

// The one table of the texts that end a command: how a queued command ended
// as the link says it (done, refused, cut), what a unit answers to a command
// of one frame, the whole-device save's outcome, the upgrade's start and outcome, and the
// reset that did not come back. Untranslated keys, said through langText.

// What the user is told of a command's ending (empty: nothing), and whether
// it did what it was asked.
struct CommandEndText {
    bool isDone = false;
    QString text;
};

// `reportsLocked`: the data lock as the unit reports it now, its read-back in.
CommandEndText commandEndText(const CommandEnding &ending, bool reportsLocked);

// The text of a command of one frame the unit answered (`taken`: acknowledged);
// null when the frame is no such command or its success needs no words.
const char *oneFrameReplyText(int channelId, bool taken);

// What is said once the unit that took `channelId` (a reset, an upgrade's
// end) has restarted and been read again.
const char *restartedText(int channelId);

// A whole-device save that ended without a file because its read did not
// end; null for any other outcome.
const char *wholeSaveFailedText(WholeDeviceSave outcome);

inline constexpr char kSavedText[] = "保存成功！";
inline constexpr char kLoadedText[] = "加载成功！";
inline constexpr char kUpgradeStartedText[] = "升级时间较长，请勿断电！";
// The upgrade's outcome: done (and the unit restarts into its new program),
// failed once it had started, refused at its start; the system page's own word for done.
inline constexpr char kUpgradeDoneText[] = "升级成功！";
inline constexpr char kUpgradeRestartingText[] = "功放正在重启，程序会自动重新连接……";
inline constexpr char kUpgradeFailedText[] = "本次升级失败！";
inline constexpr char kUpgradeNotStartedText[] = "功放拒绝了升级，升级没有开始，功放仍运行原来的程序！";
inline constexpr char kUpgradeFinishedText[] = "升级完成！";
// An acknowledged factory reset whose unit was not back within its bound.
inline constexpr char kResetNotRestartedText[] = "恢复出厂设置后功放没有重新启动！";
