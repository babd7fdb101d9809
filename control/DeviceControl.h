#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

#include "control/BatchReport.h"
#include "control/CommandRefusal.h"
#include "control/SceneCommands.h"
#include "link/RestartWait.h"
#include "model/MacState.h"

class COMThread;

// What the overlay says over locked data.
inline constexpr char kDataLockedText[] = "数据已加密!";

// The one place that acts on the amplifier. It owns the link threads and
// every command; a command asks the command rule before it runs and again
// when the screen's question returns, the link says once how its frames
// ended, and what happened is told through the signals.
// The screens put the questions, choose the files and show the messages.
class DeviceControl : public QObject {
    Q_OBJECT

public:
    enum class Command {
        Connect, Recall, Store, Delete, FactoryReset, DataLock, DeviceLock,
        SingleLoad, WholeLoad, SingleSave, WholeSave, Upgrade, UnitSetting,
        Sync,  // no command: the change sync or the read at connection
    };
    Q_ENUM(Command)

    // What the connect button did; ChooseDevice: the screen lets the user pick a unit.
    enum class ConnectStep { Refused, Paused, Resumed, Opening, ChooseDevice };

    // The screen's question (a confirmation, a password): returns whether it
    // was confirmed, calling `confirm()` at that moment, before anything changes.
    using Ask = std::function<bool(const CommandConfirm &confirm)>;
    using ChooseFile = SceneCommands::ChooseFile;
    // A dialog that asks a command over the window shows its refusal and outcome
    // itself; without one they go out as the signals.
    using Say = SceneCommands::ShowMsg;

    explicit DeviceControl(QObject *parent = nullptr);
    ~DeviceControl() override;

    // Makes the link threads: the receiving thread starts at once, the sending
    // thread on the tenth tick, as the window comes up first.
    void openLink();
    COMThread *link() const { return comThread; }
    // The 100 ms housekeeping of the owner's timer: starts the sending thread,
    // retries a lost link, says what became of a whole-device save.
    void tick();

    // An upgrade or a batch runs: a screen takes no command and no edit meanwhile.
    static bool isBusy() { return gMac.var.isUpgrading || gMac.isProgressShown; }
    // The unit restarts as the program asked, or is read after it: what it
    // showed before the restart stays over that read.
    bool isRestarting() const;
    // Asks the rule for `command` and says a refusal; true when refused.
    bool refuse(Command command, const Say &say = {});

    ConnectStep pressConnect();
    // The user picked a unit in the device chooser.
    void openChosenDevice();
    bool recall(int preset);
    // A name the screen gave the preset in the model goes back when the store is refused.
    bool store(int preset);
    bool deletePreset(int preset, const Ask &ask, const Say &say = {});
    bool factoryReset(const Ask &ask);
    // `ask` runs the lock dialog, whose change is queued by queueLockChange.
    bool changeDataLock(const Ask &ask);
    bool changeDeviceLock(const Ask &ask);
    // `watchProgress`: the single load holds the screen's progress until the unit took it.
    bool loadScene(SceneKind kind, const ChooseFile &choose, bool watchProgress = false);
    bool saveSingleScene(const ChooseFile &choose);
    bool saveWholeScene(const ChooseFile &choose);
    // The upgrade dialog opens only when one could start, or to show the one running.
    bool refuseUpgrade();
    // `watchProgress`: the screen follows the upgrade on the batch's progress.
    // `say` hears only a refusal: a dialog that passes it says the start notice
    // (kUpgradeStartedText) itself once this returned true.
    bool startUpgrade(const QByteArray &image, bool watchProgress = false, const Say &say = {});
    // The shutdown delay is the unit's: it needs a unit that runs its program.
    bool refuseUnitSetting();
    // Puts the outputs back to their defaults, sends them and stores them as preset 0.
    void clearLockedTuning();

    // What the lock dialogs commit, in the same hold of gMac.modelMutex as their change.
    enum class LockChange { DataLock, DeviceLock };
    void queueLockChange(LockChange change) REQUIRES(gMac.modelMutex);
    static bool isDataLocked();
    static bool isDeviceLocked();

    // Marks a batch just queued and tells the screens; ends it at once when it was sent already.
    void beginProgress();
    void endProgress();
    // The link was lost: ends the batch and says what it left.
    void batchCut();

public slots:
    // An event of the sending thread.
    void linkEvent(ushort type, ushort frameType, ushort userId, ushort dataType, ushort channelId, ushort dataId);

signals:
    // A command did not run (or its batch was refused); `text` says why, translated.
    void refused(DeviceControl::Command command, int msgType, const QString &text);
    // A command has done what it was asked; `text` is what the user is told, or empty.
    void done(DeviceControl::Command command, const QString &text);
    void failed(DeviceControl::Command command, int msgType, const QString &title, const QString &text);
    // A batch cut by the lost link, and what it left (empty: nothing to say).
    void cut(DeviceControl::Command command, const QString &text);
    void linkLost();
    // The unit restarted as the program asked and has been read again; `text` says so, with what restarted it.
    void restarted(DeviceControl::Command command, const QString &text);
    // The read of the unit has ended.
    void synced();
    void connectionChanged(bool connected);
    void batchStarted();
    void progress(int percent);
    void batchEnded();
    // The model changed under the screens: show it again.
    void modelChanged();
    // The recall dialog shows the preset the unit plays.
    void playingPresetChanged();
    void sourceChanged();
    // The unit answers as its boot loader: connected for the upgrade alone.
    void firmwareNeeded();
    // A reply of the running upgrade, for its dialog.
    void upgradeReply(ushort type, ushort frameType, ushort userId, ushort dataType, ushort channelId, ushort dataId);
    void upgradeFailed();

private slots:
    void usbConnected(QString dev_str);
    void usbDisconnected();
    void usbSendError();

private:
    void setConnected();
    void setDisconnected();
    void readUnit();
    void linkLostWithCut();
    // Says the lost link, unless it is the restart the program asked for; true while that restart is awaited.
    bool sayLinkLost();
    void unitNotRestarted(RestartWait::Cause cause);
    void sayRestartedUnitBack();
    // The unit took what restarts it.
    void noteRestart(ushort frameType, ushort dataType, ushort channelId);
    void noteReply(ushort frameType, ushort dataType, ushort channelId);
    void batchRefused(ushort frameType, ushort userId, ushort dataType, ushort channelId, ushort dataId);
    // Shows the progress overlay over the batch, in the hold of gMac.modelMutex that queued it.
    static void markProgress() REQUIRES(gMac.modelMutex);
    void sayEndings(const QList<CommandEnding> &endings);
    bool askWith(Command command, const Ask &ask, const char *lockedText = nullptr, const Say &say = {});
    Say refusedAs(Command command, const Say &say = {});
    static Command commandOf(QueuedBatch kind);

    COMThread *comThread = nullptr;
    SceneCommands scenes;
    RestartWait *restart = nullptr;
    Command sceneCommand = Command::SingleLoad;
    // The unit refused a read of the one at connection.
    bool unreadAtConnection = false;
    uint8_t reconnectTicks = 0;
    uint8_t threadStartTicks = 0;
};
