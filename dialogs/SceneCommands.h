#pragma once

#include <QString>

#include <functional>

#include "common/FileChooser.h"
#include "dialogs/CommandRefusal.h"
#include "scene/SceneReader.h"

// The scene-file commands the main window and the system page share: the
// refusals, choosing, reading, parsing and applying a file, the single save
// and the start and outcome of a whole-device save. The host shows the
// messages, picks the file dialog and runs its own progress.
class SceneCommands {
public:
    using ShowMsg = std::function<void(int type, const QString &title, const QString &text)>;
    // A path, or empty when the user cancelled; `caption` is untranslated.
    using ChooseFile = std::function<QString(FileChoice choice, const char *caption, const char *suffix)>;
    // Runs in the hold of gMac.modelMutex that queued the frames.
    using Queued = std::function<void()>;

    SceneCommands(ShowMsg show, ChooseFile choose);

    // Each says why the command cannot run now, or returns false.
    bool refuseWhenDisconnected() const;
    bool refuseWhileUpgrading() const;
    // A unit in its boot loader takes nothing but a firmware upgrade.
    bool refuseWithoutFirmware() const;
    // The refusals of a command, in the order a user meets them.
    bool refuseScene(bool needsConnection) const;
    bool refuseCommand() const { return refuseScene(true); }
    void showOpenFailure() const;
    void showSaveFailure(FileWriteError why) const;

    // Chooses, reads, parses and applies a scene file; false, with the
    // message said, when the data are locked, cancelled, unreadable or no
    // scene of that kind.
    bool load(SceneKind kind, const Queued &queued = {});
    void saveSingle();
    // False when cancelled; the outcome is said by reportWholeSave.
    bool startWholeSave(const Queued &queued = {});
    // Call from the host's timer: says once what became of the whole-device save.
    void reportWholeSave();

private:
    // A scene file would open the data lock without the password.
    bool refuseWhileLocked() const;
    void showDataLocked() const;

    ShowMsg show;
    ChooseFile choose;
    bool isWholeSaveWatched = false;
};
