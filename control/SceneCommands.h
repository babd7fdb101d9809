#pragma once

#include <QString>

#include <functional>

#include "control/CommandRefusal.h"
#include "control/FileChoice.h"
#include "scene/SceneReader.h"

// The scene-file commands of the controller: the refusals, reading, parsing
// and applying a file, the single save and the start and outcome of a
// whole-device save. The screen that asked picks the file; what happened is
// told through `Report`.
class SceneCommands {
public:
    using ShowMsg = std::function<void(int type, const QString &title, const QString &text)>;
    // Where a refusal, a success and a failure are said.
    struct Report {
        ShowMsg refused;
        ShowMsg done;
        ShowMsg failed;
    };
    // A path, or empty when the user cancelled; `caption` is untranslated.
    using ChooseFile = std::function<QString(FileChoice choice, const char *caption, const char *suffix)>;
    // Runs in the hold of gMac.modelMutex that queued the frames.
    using Queued = std::function<void()>;

    explicit SceneCommands(Report report);

    // Says why the command cannot run now (the shared rule, in the order a user meets it), or returns false.
    bool refuseScene(bool needsConnection, CommandKind kind = CommandKind::Ordinary) const;
    void showOpenFailure() const;
    void showSaveFailure(FileWriteError why) const;

    // Chooses, reads, parses and applies a scene file; false, with the
    // message said, when the data are locked, cancelled, unreadable or no
    // scene of that kind. The saves are refused while the data are locked.
    bool load(SceneKind kind, const ChooseFile &choose, const Queued &queued = {});
    void saveSingle(const ChooseFile &choose);
    // False when cancelled; the outcome is said by reportWholeSave.
    bool startWholeSave(const ChooseFile &choose, const Queued &queued = {});
    // Call from the housekeeping tick: says once what became of the whole-device save.
    void reportWholeSave();

private:
    // Says `lockedText` (or an earlier reason of the rule) while the data are locked.
    bool refuseWhileLocked(const char *lockedText) const;

    Report report;
    bool isWholeSaveWatched = false;
};
