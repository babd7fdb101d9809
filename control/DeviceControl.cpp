#include "DeviceControl.h"

#include "base/LangTable.h"
#include "control/MessageKind.h"
#include "link/BatchRefusal.h"
#include "link/COMThread.h"
#include "link/ChangeSync.h"
#include "link/CommandSequences.h"
#include "link/FirmwareUpgrade.h"
#include "link/Frame.h"
#include "link/USBThread.h"
#include "link/UsbDevTable.h"
#include "link/WholeDeviceRead.h"
#include "model/DataLock.h"
#include "model/LogCategories.h"
#include "model/MacState.h"
#include "model/RecordHelpers.h"
#include "model/WireIds.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr uint8_t kThreadStartTick = 10;
constexpr uint8_t kReconnectTicks = 30;
constexpr int kItemLen = 8;
constexpr char kSettingRefusedText[] = "放大器拒绝了该设置！";
// A refused read-back, said once while its record stays unread: the link asks it again.
constexpr char kReadBackRefusedText[] = "功放没有回报该设置，显示的是上次读取的值，稍后会再次读取！";
// Locked data refuse the reset; the overlay's own words would not say so.
constexpr char kResetLockedText[] = "数据已加密，恢复出厂设置被拒绝，请先解密！";

int queuedFrames()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.sendQueue.size();
}

// The source the amplifier reports replaces data's, unless the user chose one
// the amplifier has not yet acknowledged: the report may be older than that choice.
// The mirror takes it too: the amplifier plays it already, so nothing is sent
// back that could undo a later front-panel choice.
bool takeReportedSource()
{
    MutexLock lock(gMac.modelMutex);
    uint8_t &source = gMac.data.inputSourceData.inputSource;
    const uint8_t reported = uint8_t(gMac.var.deviceSource & 0xFF);
    if (source == reported || isSystemBlockPending(INPUT_SOURCE_DATA))
        return false;
    source = reported;
    gMac.dataSent.inputSourceData.inputSource = reported;
    return true;
}

// The unit may refuse the lock item or a read may come first: the mirror
// takes it only from the unit's answer, like a name.
void queueLockItem() REQUIRES(gMac.modelMutex)
{
    queueDataLockChange();
    gMac.var.isEncrypted = isDataLocked(gMac.data);
}

void queueDeviceLockCode() REQUIRES(gMac.modelMutex)
{
    queueFrame(FT_WRITE, 0, DT_SYSTEM, SYSTEM_SUPER_PASSWORD, 0, kItemLen);
}

void queueConnectRead()
{
    MutexLock lock(gMac.modelMutex);
    queueConnectSync();
}

// The commands of one frame the unit answers itself (their texts: control/BatchReport.h).
struct OneFrameCommand {
    ushort channelId;
    DeviceControl::Command command;
};
constexpr OneFrameCommand kOneFrameCommands[] = {
    {RESTORE_FACTORY_DEVICE, DeviceControl::Command::FactoryReset},
    {SYSTEM_SUPER_PASSWORD, DeviceControl::Command::DeviceLock},
};

// What restarts the unit once it took it; once the restarted unit has been
// read again, the window says so (its text: control/BatchReport.h).
struct AskedRestart {
    ushort channelId;
    RestartWait::Cause cause;
    DeviceControl::Command command;
};
constexpr AskedRestart kAskedRestarts[] = {
    {RESTORE_FACTORY_DEVICE, RestartWait::Cause::FactoryReset, DeviceControl::Command::FactoryReset},
    {IAP_END, RestartWait::Cause::Upgrade, DeviceControl::Command::Upgrade},
};

const OneFrameCommand *oneFrameCommand(ushort frameType, ushort dataType, ushort channelId)
{
    if (dataType != DT_SYSTEM || (frameType != FT_ACK && frameType != FT_ERROR))
        return nullptr;
    for (const OneFrameCommand &command : kOneFrameCommands) {
        if (command.channelId == channelId)
            return &command;
    }
    return nullptr;
}

QList<CommandEnding> takeEndings()
{
    MutexLock lock(gMac.modelMutex);
    return takeCommandEndings();
}

} // namespace

DeviceControl::DeviceControl(QObject *parent)
    : QObject(parent),
      scenes({[this](int type, const QString &, const QString &text) { emit refused(sceneCommand, type, text); },
              [this](int, const QString &, const QString &text) { emit done(sceneCommand, text); },
              [this](int type, const QString &title, const QString &text) {
                  emit failed(sceneCommand, type, title, text);
              }}),
      restart(new RestartWait(this))
{
    connect(restart, &RestartWait::notRestarted, this, &DeviceControl::unitNotRestarted);
}

DeviceControl::~DeviceControl()
{
    if (!comThread)
        return;
    comThread->stop();
    comThread->wait();
    comThread->usb()->wait();
}

void DeviceControl::openLink()
{
    comThread = new COMThread(this);
    connect(comThread, &COMThread::update, this, &DeviceControl::linkEvent);
    connect(comThread, &COMThread::usb_connect, this, &DeviceControl::usbConnected);
    connect(comThread, &COMThread::usb_disconnect, this, &DeviceControl::usbDisconnected);
    connect(comThread, &COMThread::usb_send_error, this, &DeviceControl::usbSendError);
    threadStartTicks = 1;
}

void DeviceControl::tick()
{
    if (threadStartTicks != 0 && ++threadStartTicks > kThreadStartTick) {
        threadStartTicks = 0;
        comThread->start();
    }
    if (comThread && !gMac.var.isConnected && gMac.var.isLinkLost && gMac.var.isSyncNotify
        && ++reconnectTicks > kReconnectTicks) {
        comThread->openUsb();
        reconnectTicks = 0;
    }
    // A tick may come while a file chooser of another scene command is open.
    const Command asked = sceneCommand;
    sceneCommand = Command::WholeSave;
    scenes.reportWholeSave();
    sceneCommand = asked;
}

DeviceControl::Say DeviceControl::refusedAs(Command command, const Say &say)
{
    if (say)
        return say;
    return [this, command](int type, const QString &, const QString &text) { emit refused(command, type, text); };
}

// A command that sends to the unit: refused while upgrading, disconnected,
// while the unit needs its firmware or while another batch runs.
bool DeviceControl::refuse(Command command, const Say &say)
{
    return refuseCommandWith(refusedAs(command, say), true,
                             command == Command::Store ? CommandKind::PresetStore : CommandKind::Ordinary);
}

bool DeviceControl::askWith(Command command, const Ask &ask, const char *lockedText, const Say &say)
{
    return askCommandWith(refusedAs(command, say), ask, true, lockedText);
}

// The queued commands whose endings the controller says; the whole-device
// read and the upgrade have their own reports.
DeviceControl::Command DeviceControl::commandOf(QueuedBatch kind)
{
    switch (kind) {
    case QueuedBatch::Store:
        return Command::Store;
    case QueuedBatch::SingleLoad:
        return Command::SingleLoad;
    case QueuedBatch::WholeLoad:
        return Command::WholeLoad;
    case QueuedBatch::Recall:
        return Command::Recall;
    case QueuedBatch::DataLock:
        return Command::DataLock;
    default:
        break;
    }
    return Command::Sync;
}

// The link says how each command ended, once: turned here into its one text.
void DeviceControl::sayEndings(const QList<CommandEnding> &endings)
{
    for (const CommandEnding &ending : endings) {
        const Command command = commandOf(ending.kind);
        if (command == Command::Sync)
            continue;
        const CommandEndText said = commandEndText(ending, isDataLocked());
        if (ending.outcome == CommandOutcome::Cut)
            emit cut(command, said.text);
        else if (said.isDone)
            emit done(command, said.text);
        else
            emit refused(command, kMsgResult, said.text);
        // A recall that did not end whole: the recall dialog shows the preset the unit plays.
        if (command == Command::Recall && !said.isDone)
            emit playingPresetChanged();
    }
}

// --- progress of a batch

// Called in the same hold of the lock that queued the frames: the sending
// thread takes none before the transfer is marked, so even a transfer that
// ends at once reports its progress and frees the screens.
void DeviceControl::markProgress()
{
    if (gMac.var.isConnected)
        gMac.isProgressShown = true;
    gMac.var.cmdTotal = gMac.sendQueue.size();
}

void DeviceControl::beginProgress()
{
    bool drained;
    {
        MutexLock lock(gMac.modelMutex);
        markProgress();
        drained = gMac.sendQueue.isEmpty();
    }
    emit batchStarted();
    // A batch sent before the screens heard of it reports no progress: it is done.
    if (drained)
        endProgress();
}

void DeviceControl::endProgress()
{
    gMac.isProgressShown = false;
    emit batchEnded();
}

// --- the link

void DeviceControl::setConnected()
{
    gMac.var.isConnected = true;
    gMac.var.isLinkLost = false;
    emit connectionChanged(true);
}

void DeviceControl::setDisconnected()
{
    if (comThread)
        comThread->pauseReading();
    gMac.isProgressShown = false;
    gMac.var.isConnected = false;
    gMac.var.isSyncDone = false;
    emit connectionChanged(false);
}

// A read of every preset cut by the link's loss writes no file and says so.
void DeviceControl::linkLostWithCut()
{
    QList<CommandEnding> endings;
    {
        MutexLock lock(gMac.modelMutex);
        if (gMac.isReadAllGroups)
            failWholeDeviceRead("连接已断开", WholeDeviceSave::LinkLost);
        endQueuedBatch();
        endings = takeCommandEndings();
    }
    sayEndings(endings);
    emit modelChanged();  // the writes the lost link dropped were given back
}

void DeviceControl::batchCut()
{
    gMac.isProgressShown = false;
    linkLostWithCut();
}

// The read at connection gives back what never reached a unit: shown as it was read last, until the read ends.
void DeviceControl::readUnit()
{
    restart->unitFound();
    unreadAtConnection = false;
    queueConnectRead();
    // A command the new read replaced is cut.
    sayEndings(takeEndings());
    emit modelChanged();
    beginProgress();
}

void DeviceControl::usbConnected(QString dev_str)
{
    qCDebug(lcWindow).noquote() << "MainWindow USB连接成功：" << dev_str;
    setConnected();
    if (gMac.var.isUpgrading)
        return;
    readUnit();
}

void DeviceControl::usbSendError()
{
    qCDebug(lcWindow).noquote() << "4：写入USB设备数据失败";
    sayLinkLost();
    setDisconnected();
    gMac.var.isLinkPaused = false;
    linkLostWithCut();
    qCDebug(lcWindow).noquote() << "USB发送失败";
}

void DeviceControl::usbDisconnected()
{
    qCDebug(lcWindow).noquote() << "3：读取USB设备数据失败";
    sayLinkLost();
    setDisconnected();
    gMac.var.isLinkPaused = false;
    linkLostWithCut();
}

bool DeviceControl::sayLinkLost()
{
    if (gMac.var.isConnected && !restart->unitWent())
        emit linkLost();
    return restart->isWaiting();
}

bool DeviceControl::isRestarting() const
{
    return restart->isWaiting();
}

// The unit acknowledged what restarts it and was not back within the bound.
// The commands it held back are taken again (at once, or once the unit still
// linked has been read). After an upgrade that is the lost link not said when
// it dropped; after a reset it is said as such.
void DeviceControl::unitNotRestarted(RestartWait::Cause cause)
{
    bool reading;
    {
        MutexLock lock(gMac.modelMutex);
        reading = RestartWait::endWait();
    }
    if (reading)
        beginProgress();
    if (cause != RestartWait::Cause::FactoryReset) {
        if (!gMac.var.isConnected)
            emit linkLost();
        return;
    }
    emit failed(Command::FactoryReset, kMsgResult, langText("提示"), langText(kResetNotRestartedText));
}

// Before a refusal of the read: the message the installer sees last says what did not happen.
void DeviceControl::sayRestartedUnitBack()
{
    const RestartWait::Cause cause = restart->unitRead();
    for (const AskedRestart &asked : kAskedRestarts) {
        if (asked.cause == cause)
            emit restarted(asked.command, langText(restartedText(asked.channelId)));
    }
}

void DeviceControl::noteRestart(ushort frameType, ushort dataType, ushort channelId)
{
    if (dataType != DT_SYSTEM || frameType != FT_ACK)
        return;
    for (const AskedRestart &asked : kAskedRestarts) {
        if (asked.channelId == channelId)
            restart->acknowledged(asked.cause);
    }
}

void DeviceControl::noteReply(ushort frameType, ushort dataType, ushort channelId)
{
    if (const OneFrameCommand *command = oneFrameCommand(frameType, dataType, channelId)) {
        const char *text = oneFrameReplyText(channelId, frameType == FT_ACK);
        if (frameType == FT_ERROR) {
            emit refused(command->command, kMsgResult, langText(text));
            // A field the unit did not take was given back: show it as the unit holds it.
            emit modelChanged();
        } else {
            emit done(command->command, text ? langText(text) : QString());
        }
    }
    // A unit given its program again is no longer shown as needing it.
    if (dataType == DT_SYSTEM && frameType == FT_ACK && channelId == IAP_END)
        emit modelChanged();
}

// The unit refused a frame of the running command: the link dropped the rest
// of it, and says its ending once what the unit holds is read back. The
// upgrade's dialog says its own.
void DeviceControl::batchRefused(ushort frameType, ushort userId, ushort dataType, ushort channelId, ushort dataId)
{
    if (isUpgradeStep(dataType, channelId)) {
        emit upgradeReply(UPDATE_BATCH_REFUSED, frameType, userId, dataType, channelId, dataId);
        return;
    }
    // What the command changed in the model went back: show it as the unit holds it.
    emit modelChanged();
}

void DeviceControl::linkEvent(ushort type, ushort frameType, ushort userId, ushort dataType, ushort channelId,
                              ushort dataId)
{
    switch (type) {
    case UPDATE_COMM_FAILED:
        qCDebug(lcWindow).noquote() << "2：通信失败";
        // A failed upgrade is reported on its own (UPDATE_UPGRADE_FAILED); the failure
        // of a frame of an earlier batch must not end one.
        if (gMac.var.isUpgrading)
            return;
        // The unit that restarts is searched for at once, also when a late failure
        // of the link comes after it went; after any other failure the tick retries.
        gMac.var.isLinkPaused = !sayLinkLost();
        setDisconnected();
        linkLostWithCut();
        break;
    case UPDATE_CONNECTED:
        setConnected();
        break;
    case UPDATE_SYNC_DONE:
        qCDebug(lcWindow).noquote() << "数据同步完成!";
        gMac.isProgressShown = false;
        gMac.var.isEncrypted = isDataLocked();
        sayRestartedUnitBack();
        if (unreadAtConnection) {
            unreadAtConnection = false;
            emit refused(Command::Sync, kMsgResult, langText("功放没有回报部分设置，这些设置显示的是上次读取的值！"));
        }
        emit synced();
        break;
    case UPDATE_REPLY:
        // Before anything is shown: the upgrade dialog's box runs a loop of its own, in which the drop may come.
        noteRestart(frameType, dataType, channelId);
        // The receiving thread clears isUpgrading on the end reply, possibly before
        // the step replies queued ahead of it reach here: forward those by their id.
        if (gMac.var.isUpgrading || isUpgradeStep(dataType, channelId))
            emit upgradeReply(type, frameType, userId, dataType, channelId, dataId);
        noteReply(frameType, dataType, channelId);
        break;
    case UPDATE_PROGRESS:
        if (frameType == 0) {
            endProgress();
        } else if (gMac.var.cmdTotal != 0) {
            const double sent = double(gMac.var.cmdTotal - queuedFrames()) / gMac.var.cmdTotal * 100.0;
            emit progress(qBound(0, int(sent), 100));
        }
        break;
    case UPDATE_SOURCE_CHANGED:
        if (takeReportedSource())
            emit sourceChanged();
        break;
    case UPDATE_FIRMWARE_MISMATCH:
        qCDebug(lcWindow).noquote() << "5：固件版本不对通信失败";
        // A running upgrade does not depend on the version check.
        if (gMac.var.isUpgrading)
            return;
        gMac.var.isLinkPaused = true;
        setDisconnected();
        emit linkLost();
        linkLostWithCut();
        break;
    case UPDATE_UPGRADE_FAILED:
        qCDebug(lcWindow).noquote() << "本次升级失败！";
        emit upgradeFailed();
        gMac.var.isUpgrading = false;
        break;
    case UPDATE_FIRMWARE_NEEDED:
        qCDebug(lcWindow).noquote() << "设备需要重新加载固件";
        endProgress();
        setConnected();
        emit firmwareNeeded();
        break;
    case UPDATE_COMMAND_REFUSED:
        // The refusal ends its batch; an undone edit is shown as it is again.
        endProgress();
        {
            // The command the unit's boot loader cut is refused with that reason; one ended before is said as it ended.
            QList<CommandEnding> endings = takeEndings();
            Command running = Command::Sync;
            for (auto it = endings.begin(); it != endings.end();) {
                if (it->outcome != CommandOutcome::Cut) {
                    ++it;
                    continue;
                }
                running = commandOf(it->kind);
                it = endings.erase(it);
            }
            sayEndings(endings);
            emit refused(running, kMsgResult, langText(kFirmwareNeededText));
        }
        emit modelChanged();
        emit playingPresetChanged();
        break;
    case UPDATE_WRITE_REFUSED:
        // The setting went back to what the unit holds.
        emit refused(Command::Sync, kMsgResult, langText(kSettingRefusedText));
        emit modelChanged();
        break;
    case UPDATE_BATCH_REFUSED:
        batchRefused(frameType, userId, dataType, channelId, dataId);
        break;
    case UPDATE_COMMAND_ENDED:
        sayEndings(takeEndings());
        break;
    case UPDATE_READ_BACK:
        emit modelChanged();
        break;
    case UPDATE_READ_REFUSED:
        // Said once, when the read has ended.
        unreadAtConnection = true;
        break;
    case UPDATE_READ_BACK_REFUSED:
        emit refused(Command::Sync, kMsgResult, langText(kReadBackRefusedText));
        break;
    case UPDATE_PROGRAM_ANSWERED:
        // Read as at a connection: the window shows the unit's normal state again.
        qCDebug(lcWindow).noquote() << "设备程序已回应，重新读取";
        readUnit();
        break;
    default:
        break;
    }
}

// --- commands

DeviceControl::ConnectStep DeviceControl::pressConnect()
{
    if (gMac.var.isUpgrading && refuseCommandWith(refusedAs(Command::Connect), false))
        return ConnectStep::Refused;
    if (gMac.var.isConnected) {
        gMac.var.isLinkPaused = true;
        setDisconnected();
        emit linkLost();
        linkLostWithCut();
        return ConnectStep::Paused;
    }
    if (gMac.var.isLinkPaused) {
        comThread->resumeReading();
        gMac.var.isLinkPaused = false;
        setConnected();
        readUnit();
        return ConnectStep::Resumed;
    }
    int found;
    {
        MutexLock lock(gMac.modelMutex);
        found = usbDevCount;
    }
    if (found == 0) {
        emit refused(Command::Connect, kMsgConnection, langText("未连接设备!"));
        return ConnectStep::Refused;
    }
    if (found > 1)
        return ConnectStep::ChooseDevice;
    comThread->openUsb();
    return ConnectStep::Opening;
}

void DeviceControl::openChosenDevice()
{
    QString path;
    {
        MutexLock lock(gMac.modelMutex);
        if (usbDevIndex < 0 || usbDevIndex >= usbDevCount)
            return;
        path = QString::fromLocal8Bit(usbDevTable[usbDevIndex].path);
    }
    qCDebug(lcWindow).noquote() << "USB选择连接 curPath：" << path;
    comThread->openUsb();
}

bool DeviceControl::recall(int preset)
{
    if (refuse(Command::Recall)) {
        emit playingPresetChanged();
        return false;
    }
    {
        MutexLock lock(gMac.modelMutex);
        recallPreset(preset);
        markProgress();
    }
    beginProgress();
    return true;
}

bool DeviceControl::store(int preset)
{
    if (refuse(Command::Store)) {
        // The screen has named the preset in the model already; other
        // commands' names and codes still on their way stay.
        MutexLock lock(gMac.modelMutex);
        giveBackPresetName(preset);
        return false;
    }
    {
        MutexLock lock(gMac.modelMutex);
        storePreset(preset);
        markProgress();
    }
    beginProgress();
    return true;
}

bool DeviceControl::deletePreset(int preset, const Ask &ask, const Say &say)
{
    if (!askWith(Command::Delete, ask, nullptr, say))
        return false;
    {
        MutexLock lock(gMac.modelMutex);
        clearPreset(preset);
    }
    emit done(Command::Delete, QString());
    return true;
}

// A reset would open the data lock and drop the tuning it keeps; the rule is
// asked again when the question returns, as the unit may have come back locked.
bool DeviceControl::factoryReset(const Ask &ask)
{
    if (!askWith(Command::FactoryReset, ask, kResetLockedText))
        return false;
    MutexLock lock(gMac.modelMutex);
    sendFactoryReset();
    return true;
}

// Done once the unit took the lock item and reported the lock.
bool DeviceControl::changeDataLock(const Ask &ask)
{
    return askWith(Command::DataLock, ask);
}

// The code goes to the unit at once: without one it would be dropped at the
// next connection. Done once the unit took it.
bool DeviceControl::changeDeviceLock(const Ask &ask)
{
    return askWith(Command::DeviceLock, ask);
}

// Queued in the same hold as the lock dialog's change, so the change sync
// sends none of its items: the lock item goes out once, after the pairs.
void DeviceControl::queueLockChange(LockChange change)
{
    if (change == LockChange::DeviceLock) {
        queueDeviceLockCode();
        return;
    }
    queueLockItem();
}

bool DeviceControl::isDataLocked()
{
    MutexLock lock(gMac.modelMutex);
    return ::isDataLocked(gMac.data);
}

// The device lock is the code of SYSTEM_SUPER_PASSWORD; set while any of its
// bytes is. (Byte 7 of the master block holds the shutdown delay, so no flag goes there.)
bool DeviceControl::isDeviceLocked()
{
    MutexLock lock(gMac.modelMutex);
    const uint8_t *code = gMac.data.deviceLockCode;
    return std::any_of(code, code + kLockPasswordLen, [](uint8_t b) { return b != 0; });
}

// Offline a single load ends with the model; a unit says it is done by answering its writes.
bool DeviceControl::loadScene(SceneKind kind, const ChooseFile &choose, bool watchProgress)
{
    const bool single = kind == SceneKind::Single;
    sceneCommand = single ? Command::SingleLoad : Command::WholeLoad;
    bool queued = false;
    const auto watch = [single, watchProgress, &queued]() REQUIRES(gMac.modelMutex) {
        queued = commandRunning() != QueuedBatch::None;
        if (!single || watchProgress)
            markProgress();
    };
    if (scenes.refuseScene(!single) || !scenes.load(kind, choose, watch))
        return false;
    emit modelChanged();
    if (!single)
        beginProgress();
    if (single && !queued)
        emit done(Command::SingleLoad, langText(kLoadedText));
    return true;
}

bool DeviceControl::saveSingleScene(const ChooseFile &choose)
{
    sceneCommand = Command::SingleSave;
    if (scenes.refuseScene(false, CommandKind::SceneSave))
        return false;
    scenes.saveSingle(choose);
    return true;
}

bool DeviceControl::saveWholeScene(const ChooseFile &choose)
{
    sceneCommand = Command::WholeSave;
    if (scenes.refuseScene(true, CommandKind::SceneSave)
        || !scenes.startWholeSave(choose, []() REQUIRES(gMac.modelMutex) { markProgress(); }))
        return false;
    beginProgress();
    return true;
}

bool DeviceControl::refuseUpgrade()
{
    return !gMac.var.isUpgrading && refuseCommandWith(refusedAs(Command::Upgrade), true, CommandKind::Upgrade);
}

// The upgrade replaces the queue: refused like any command while another
// (a second upgrade among them) runs.
bool DeviceControl::startUpgrade(const QByteArray &image, bool watchProgress, const Say &say)
{
    const Say tell = refusedAs(Command::Upgrade, say);
    if (refuseCommandWith(tell, true, CommandKind::Upgrade))
        return false;
    bool started;
    {
        MutexLock lock(gMac.modelMutex);
        gMac.var.firmwareData = image;
        started = syncProgramPackage(IAP_PACKAGE);
        if (started && watchProgress)
            markProgress();
    }
    // An edit queued since the rule was asked goes first.
    if (!started) {
        tell(kMsgResult, langText("提示"), langText("数据传输中，请稍后再试！"));
        return false;
    }
    // A dialog that passed `say` shows the start notice itself, for its reading time.
    emit done(Command::Upgrade, say ? QString() : langText(kUpgradeStartedText));
    return true;
}

bool DeviceControl::refuseUnitSetting()
{
    if (!gMac.var.isConnected && refuseCommandWith(refusedAs(Command::UnitSetting)))
        return true;
    return gMac.var.isFirmwareNeeded && refuseCommandWith(refusedAs(Command::UnitSetting), false);
}

void DeviceControl::clearLockedTuning()
{
    qCDebug(lcWindow).noquote() << "清除加密数据，配置默认";
    {
        MutexLock lock(gMac.modelMutex);
        for (int ch = 0; ch < gMac.outputCount && ch < kChannelSlots; ++ch)
            gMac.data.output[ch] = gMac.dataDefault.output[ch];
    }
    gMac.var.isEncrypted = false;
    emit modelChanged();
    store(0);
}

// Its meta-object here, not in the core's shared moc file: a program that links no link threads needs none.
#include "moc_DeviceControl.cpp"
