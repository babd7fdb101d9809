#include "ModelFixture.h"
#include "TestWaits.h"
#include "UnitCheck.h"
#include "UnitKeptCheck.h"
#include "base/LangTable.h"
#include "control/DeviceControl.h"
#include "control/MessageKind.h"
#include "link/COMThread.h"
#include "link/UsbDevTable.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "model/RecordCodec.h"
#include "model/WireIds.h"
#include "scene/SceneReader.h"
#include "sim/Amplifier.h"
#include "sim/SimControl.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>

Q_DECLARE_METATYPE(DeviceControl::Command)

namespace {

using Command = DeviceControl::Command;
using Ask = DeviceControl::Ask;
using ChooseFile = DeviceControl::ChooseFile;

const QByteArray kFirmwareImage = QByteArray::fromHex("574D435508005000") + QByteArray(100, 'x');

QList<QByteArray> queuedFrames()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.sendQueue;
}

// The sending thread takes frames from the head meanwhile: what is left is the
// tail of what was queued, and nothing was added after it.
bool onlyTailOf(const QList<QByteArray> &before, const QList<QByteArray> &now)
{
    return now.size() <= before.size() && before.mid(before.size() - now.size()) == now;
}

// One command as a screen starts it: with its question (`ask`) or its file chooser.
struct CommandCase {
    const char *name;
    Command command;
    bool needsUnit;  // refused without a connected unit
    bool asks;       // puts a question or opens a file chooser first
    std::function<bool(DeviceControl &, const Ask &, const ChooseFile &)> run;
    bool fromLocked = false;  // runs on a unit whose data and device are locked: the lock rows unlock
};

const CommandCase kCommands[] = {
    {"recall, last preset", Command::Recall, true, false, [](DeviceControl &c, const Ask &, const ChooseFile &) { return c.recall(6); }},
    {"store, first preset", Command::Store, true, false, [](DeviceControl &c, const Ask &, const ChooseFile &) { return c.store(1); }},
    {"delete, last preset", Command::Delete, true, true, [](DeviceControl &c, const Ask &ask, const ChooseFile &) { return c.deletePreset(6, ask); }},
    {"factory reset", Command::FactoryReset, true, true, [](DeviceControl &c, const Ask &ask, const ChooseFile &) { return c.factoryReset(ask); }},
    {"data lock", Command::DataLock, true, true, [](DeviceControl &c, const Ask &ask, const ChooseFile &) { return c.changeDataLock(ask); }},
    {"device lock", Command::DeviceLock, true, true, [](DeviceControl &c, const Ask &ask, const ChooseFile &) { return c.changeDeviceLock(ask); }},
    {"data unlock", Command::DataLock, true, true, [](DeviceControl &c, const Ask &ask, const ChooseFile &) { return c.changeDataLock(ask); }, true},
    {"device unlock", Command::DeviceLock, true, true,
     [](DeviceControl &c, const Ask &ask, const ChooseFile &) { return c.changeDeviceLock(ask); }, true},
    {"single load", Command::SingleLoad, false, true,
     [](DeviceControl &c, const Ask &, const ChooseFile &choose) { return c.loadScene(SceneKind::Single, choose); }},
    {"whole load", Command::WholeLoad, true, true,
     [](DeviceControl &c, const Ask &, const ChooseFile &choose) { return c.loadScene(SceneKind::Complete, choose); }},
    {"single save", Command::SingleSave, false, true, [](DeviceControl &c, const Ask &, const ChooseFile &choose) { return c.saveSingleScene(choose); }},
    {"whole save", Command::WholeSave, true, true, [](DeviceControl &c, const Ask &, const ChooseFile &choose) { return c.saveWholeScene(choose); }},
    {"upgrade", Command::Upgrade, true, false, [](DeviceControl &c, const Ask &, const ChooseFile &) { return c.startUpgrade(kFirmwareImage); }},
};

int rowOf(const char *name)
{
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [name](const CommandCase &c) { return std::strcmp(c.name, name) == 0; });
    return int(found - std::begin(kCommands));
}

// A unit locked on its own (its front panel, another program): the data lock
// flag with its password and the device lock code, as the unit reports them.
void lockOnTheUnit(sim::UnitState &unit)
{
    const char password[] = "135790";
    sim::OutputRecord &lockRecord = unit.live.output[0];
    lockRecord[sim::kLockFlagAt] = 0;
    std::copy_n(password, sim::kPasswordLen, lockRecord.begin() + sim::kPasswordAt);
    for (int ch = 0; ch < kPasswordOutputs; ++ch) {
        unit.live.output[size_t(ch)][sim::kPasswordPairAt] = uint8_t(password[2 * ch]);
        unit.live.output[size_t(ch)][sim::kPasswordPairAt + 1] = uint8_t(password[2 * ch + 1]);
    }
    std::copy_n("246802", kLockPasswordLen, unit.superPassword.begin());
}

bool deviceCodeCleared(const sim::UnitState &unit)
{
    return std::all_of(unit.superPassword.begin(), unit.superPassword.begin() + kLockPasswordLen,
                       [](uint8_t b) { return b == 0; });
}

// The lock dialog a confirmed question runs: what it commits, in one hold
// with its change. An unlock clears what the deciphering dialog clears.
Ask lockDialog(DeviceControl &control, Command command, bool unlocking)
{
    return [&control, command, unlocking](const CommandConfirm &confirm) {
        if (!confirm())
            return false;
        MutexLock lock(gMac.modelMutex);
        if (command == Command::DataLock) {
            if (unlocking)
                unlockData();
            else
                lockData(QStringLiteral("123456"));
            control.queueLockChange(DeviceControl::LockChange::DataLock);
        } else if (command == Command::DeviceLock) {
            if (unlocking)
                std::memset(gMac.data.deviceLockCode, 0, kLockPasswordLen);
            else
                std::memcpy(gMac.data.deviceLockCode, "654321", 6);
            control.queueLockChange(DeviceControl::LockChange::DeviceLock);
        }
        return true;
    };
}

// Where in a command's frames the unit refuses one.
enum class At { First, Middle, Last };
// The commands a refusal ends, each a kind of batch.
enum class Batch { Store, Recall, WholeLoad, SingleLoad, WholeSave, DataLock, DataUnlock, Upgrade };

// A record or a name a store or a scene load writes, in the order it writes them.
struct Written {
    int slot;  // 0: the live settings
    UnitArea area;
    int index;
};

QVector<Written> recordsOf(int slot, bool named)
{
    QVector<Written> order;
    for (int c = 0; c < gMac.inputCount; ++c)
        order.append({slot, UnitArea::Input, c});
    for (int c = 0; c < gMac.outputCount; ++c)
        order.append({slot, UnitArea::Output, c});
    if (named)
        order.append({slot, UnitArea::Name, slot});
    return order;
}

QVector<Written> wholeLoadOrder()
{
    QVector<Written> order;
    for (int g = 0; g <= gMac.groupCount; ++g)
        order += recordsOf(g, g != 0);
    return order;
}

sim::FrameFilter writeOf(const Written &w)
{
    if (w.area == UnitArea::Name)
        return {FT_WRITE, w.slot, DT_SYSTEM, USER_GROUP_NAME, -1};
    return {FT_WRITE, w.slot, w.area == UnitArea::Input ? DT_INPUT : DT_OUTPUT, w.index, -1};
}

sim::Settings &slotOf(sim::UnitState &s, int slot)
{
    return slot == 0 ? s.live : s.preset[size_t(slot)];
}

// `w` of `to` as `from` holds it at `fromSlot`.
void copyWritten(sim::UnitState &to, const Written &w, const sim::UnitState &from, int fromSlot)
{
    if (w.area == UnitArea::Name)
        to.name[size_t(w.slot)] = from.name[size_t(w.slot)];
    else if (w.area == UnitArea::Input)
        slotOf(to, w.slot).input[size_t(w.index)] = slotOf(const_cast<sim::UnitState &>(from), fromSlot).input[size_t(w.index)];
    else
        slotOf(to, w.slot).output[size_t(w.index)] = slotOf(const_cast<sim::UnitState &>(from), fromSlot).output[size_t(w.index)];
}

// Every record and name a command could write differs from what it writes.
void markRecords(sim::UnitState &s, uint8_t mark)
{
    for (int slot = 0; slot <= sim::kPresets; ++slot) {
        sim::Settings &set = slotOf(s, slot);
        for (size_t c = 0; c < size_t(sim::kChannels); ++c) {
            set.input[c][2] = uint8_t(mark + c);
            set.output[c][250] = uint8_t(mark + c);
        }
        if (slot != 0)
            s.name[size_t(slot)] = {'M', uint8_t('0' + mark % 10), uint8_t('A' + slot)};
    }
}

void addCommandRows(bool unitOnly)
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(kCommands)); ++i) {
        if (!unitOnly || kCommands[i].needsUnit)
            QTest::newRow(kCommands[i].name) << i;
    }
}

} // namespace

class TestControl : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusedWhileABatchRuns_data();
    void refusedWhileABatchRuns();
    void refusedWhenTheQuestionReturnsAfterTheLinkWent_data();
    void refusedWhenTheQuestionReturnsAfterTheLinkWent();
    void connectRefusedWhileUpgrading();
    void connectRefusedWithoutAUnit();
    void commandsSayTheirOutcome_data();
    void commandsSayTheirOutcome();
    void connectPausesAndReadsAgain();
    void storeCutByTheLinkSaysWhatItLeft();
    void batchCutByTheLinkSaysWhatItLeft_data();
    void batchCutByTheLinkSaysWhatItLeft();
    void batchPausedWithConnectIsCutAsByAnUnplug_data();
    void batchPausedWithConnectIsCutAsByAnUnplug();
    void sceneCommandLockedWithoutAUnitSaysTheFirstReason_data();
    void sceneCommandLockedWithoutAUnitSaysTheFirstReason();
    void refusalByTheUnitReachesTheScreens_data();
    void refusalByTheUnitReachesTheScreens();
    void refusalEndsItsBatch_data();
    void refusalEndsItsBatch();
    void commandEndsAsItsOwnWhateverWaitsAround_data();
    void commandEndsAsItsOwnWhateverWaitsAround();
    void refusedBatchLeavesNothingForALaterCut();
    void refusedReadsAtConnectionAreSaidOnce();
    void unreportedSettingsAreSaidOncePerConnection();
    void refusedReadBackIsSaidOnceAndAskedAgainUntilAnswered();
    void copyOfUnreadSettingsIsRefusedUntilTheyAreRead_data();
    void copyOfUnreadSettingsIsRefusedUntilTheyAreRead();
    void firmwareNeededWithoutAnUpgradeEndsWhenTheProgramAnswers_data();
    void firmwareNeededWithoutAnUpgradeEndsWhenTheProgramAnswers();
    void wrongFirmwareIsActedOnOnce();

private:
    // Runs row `row` of kCommands.
    bool run(int row, const Ask &ask, const ChooseFile &choose);
    // A path in the test's folder, remembered for the next command.
    ChooseFile chooser(const QString &name, const std::function<void()> &meanwhile = {});
    bool waitForOutcome(QSignalSpy &spy, Command command);
    // Locks the unit and reads it again, for a row that runs from a locked unit.
    bool startFromRow(int row);
    // Saves the whole device to `name`, for a load of it.
    bool saveWholeDevice(const QString &name);
    // Pauses the link and connects again: the model reads the unit anew.
    bool readAgain();
    // Every message the controller gives the screens, in order.
    void recordMessages(QStringList &said);

    std::unique_ptr<DeviceControl> control;
    QTemporaryDir dir;
    int asked = 0;
};

void TestControl::initTestCase()
{
    qRegisterMetaType<DeviceControl::Command>();
}

// A fresh amplifier, read once the controller's link has started.
void TestControl::init()
{
    sim::reset(1);
    sim::setTiming(sim::Timing::ideal());
    resetModel();
    gMac.var.language = 1;
    asked = 0;
    control = std::make_unique<DeviceControl>();
    QSignalSpy synced(control.get(), &DeviceControl::synced);
    control->openLink();
    for (int i = 0; i < 10 && !control->link()->isRunning(); ++i)
        control->tick();
    QVERIFY(control->link()->isRunning());
    QVERIFY(synced.wait(kLinkWaitMs));
    QVERIFY(waitFor([] { return !gMac.isProgressShown; }));
}

void TestControl::cleanup()
{
    control.reset();
    gMac.var.isUpgrading = false;
}

bool TestControl::run(int row, const Ask &ask, const ChooseFile &choose)
{
    return kCommands[row].run(*control, ask, choose);
}

ChooseFile TestControl::chooser(const QString &name, const std::function<void()> &meanwhile)
{
    const QString path = dir.filePath(name);
    return [this, path, meanwhile](FileChoice, const char *, const char *) {
        ++asked;
        if (meanwhile)
            meanwhile();
        return path;
    };
}

bool TestControl::waitForOutcome(QSignalSpy &spy, Command command)
{
    return waitFor([&spy, command] {
        for (const QList<QVariant> &args : spy) {
            if (args.at(0).value<Command>() == command)
                return true;
        }
        return false;
    });
}

bool TestControl::startFromRow(int row)
{
    if (!kCommands[row].fromLocked)
        return true;
    sim::editState(0, lockOnTheUnit);
    return readAgain() && DeviceControl::isDataLocked() && DeviceControl::isDeviceLocked() && gMac.var.isEncrypted;
}

bool TestControl::readAgain()
{
    QSignalSpy synced(control.get(), &DeviceControl::synced);
    return control->pressConnect() == DeviceControl::ConnectStep::Paused
        && control->pressConnect() == DeviceControl::ConnectStep::Resumed && synced.wait(kLinkWaitMs)
        && waitFor([] { return !gMac.isProgressShown; }) && waitForLinkIdle();
}

void TestControl::recordMessages(QStringList &said)
{
    DeviceControl *c = control.get();
    connect(c, &DeviceControl::refused, c, [&said](Command, int, const QString &text) { said << text; });
    connect(c, &DeviceControl::done, c, [&said](Command, const QString &text) {
        if (!text.isEmpty())
            said << text;
    });
    connect(c, &DeviceControl::failed, c, [&said](Command, int, const QString &, const QString &text) { said << text; });
    connect(c, &DeviceControl::cut, c, [&said](Command, const QString &text) {
        if (!text.isEmpty())
            said << text;
    });
}

bool TestControl::saveWholeDevice(const QString &name)
{
    QSignalSpy saved(control.get(), &DeviceControl::done);
    const QString path = dir.filePath(name);
    return control->saveWholeScene(chooser(name)) && waitFor([&] {
               control->tick();
               return QFile::exists(path) && !saved.isEmpty();
           }) && waitFor([] { return !gMac.isProgressShown; }) && waitForLinkIdle();
}

void TestControl::refusedWhileABatchRuns_data()
{
    addCommandRows(false);
}

// A recall is still going out: every command, a second recall among them, is
// refused before its question or file chooser, and queues nothing.
void TestControl::refusedWhileABatchRuns()
{
    QFETCH(int, row);
    QVERIFY(startFromRow(row));
    // Slow answers keep the recall's frames queued while the command is tried,
    // however long the busy machine keeps this thread from looking.
    sim::Faults slow;
    slow.replyDelayMs = 300;
    sim::setFaults(0, slow);
    QVERIFY(control->recall(2));
    const QList<QByteArray> before = queuedFrames();
    QVERIFY(!before.isEmpty());
    QSignalSpy refused(control.get(), &DeviceControl::refused);
    const Ask ask = [this](const CommandConfirm &confirm) {
        ++asked;
        return confirm();
    };
    QVERIFY(!run(row, ask, chooser("busy.qfxs")));
    QCOMPARE(asked, 0);
    QVERIFY(onlyTailOf(before, queuedFrames()));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused[0].at(0).value<Command>(), kCommands[row].command);
    QCOMPARE(refused[0].at(2).toString(), langText("数据传输中，请稍后再试！"));
    sim::setFaults(0, {});
    QVERIFY(waitFor([] { return !gMac.isProgressShown; }));
}

void TestControl::refusedWhenTheQuestionReturnsAfterTheLinkWent_data()
{
    addCommandRows(true);
}

// The unit is unplugged while the question or the file chooser is open (a
// command without either is asked after the screen's own question): the
// confirmation is refused and nothing is queued.
void TestControl::refusedWhenTheQuestionReturnsAfterTheLinkWent()
{
    QFETCH(int, row);
    QVERIFY(startFromRow(row));
    QList<QByteArray> queuedAtLoss;
    const auto unplug = [&queuedAtLoss] {
        sim::detach(0);
        QVERIFY(waitFor([] { return !gMac.var.isConnected; }));
        queuedAtLoss = queuedFrames();
    };
    const Ask ask = [this, &unplug](const CommandConfirm &confirm) {
        ++asked;
        unplug();
        return confirm();
    };
    QSignalSpy refused(control.get(), &DeviceControl::refused);
    QSignalSpy linkLost(control.get(), &DeviceControl::linkLost);
    const ChooseFile choose = chooser("gone.qfxa", unplug);
    const bool asks = kCommands[row].asks;
    if (!asks)
        unplug();
    QVERIFY(!run(row, ask, choose));
    QCOMPARE(asked, asks ? 1 : 0);
    QCOMPARE(linkLost.count(), 1);
    QVERIFY(onlyTailOf(queuedAtLoss, queuedFrames()));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused[0].at(0).value<Command>(), kCommands[row].command);
    QCOMPARE(refused[0].at(1).toInt(), kMsgConnection);
    QCOMPARE(refused[0].at(2).toString(), langText("设备未连接！"));
}

void TestControl::connectRefusedWhileUpgrading()
{
    QVERIFY(control->startUpgrade(kFirmwareImage));
    QSignalSpy refused(control.get(), &DeviceControl::refused);
    QCOMPARE(control->pressConnect(), DeviceControl::ConnectStep::Refused);
    QVERIFY(gMac.var.isConnected);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused[0].at(0).value<Command>(), Command::Connect);
    QCOMPARE(refused[0].at(2).toString(), langText("固件升级中，命令被拒绝，请在升级结束后再试！"));
    QVERIFY(waitFor([] { return !gMac.var.isUpgrading; }));
}

void TestControl::commandsSayTheirOutcome_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    const char *texts[] = {"", "", "", "恢复出厂设置成功！功放正在重启，程序会自动重新连接！", "", "", "", "", "加载成功！", "", "保存成功！",
                           "保存成功！", "升级时间较长，请勿断电！"};
    static_assert(std::size(texts) == std::size(kCommands));
    for (int i = 0; i < int(std::size(kCommands)); ++i)
        QTest::newRow(kCommands[i].name) << i << QString(texts[i]);
}

// Each command, confirmed, runs on the amplifier and says it is done once it
// is: a batch when the unit answered its last frame, a save once the file is
// written, a reset when the unit took it.
void TestControl::commandsSayTheirOutcome()
{
    QFETCH(int, row);
    QFETCH(QString, text);
    QVERIFY(startFromRow(row));
    const Command command = kCommands[row].command;
    const QString single = dir.filePath("one.qfxs");
    const QString whole = dir.filePath("all.qfxa");
    if (command == Command::SingleLoad || command == Command::WholeLoad) {
        // The file to load is one the controller saved, from a model edited since.
        QSignalSpy saved(control.get(), &DeviceControl::done);
        const bool isSingle = command == Command::SingleLoad;
        QVERIFY(isSingle ? control->saveSingleScene(chooser("one.qfxs")) : control->saveWholeScene(chooser("all.qfxa")));
        QVERIFY(waitFor([&] {
            control->tick();
            return QFile::exists(isSingle ? single : whole) && !saved.isEmpty();
        }));
        QVERIFY(waitFor([] { return !gMac.isProgressShown; }));
        QVERIFY(waitForLinkIdle());
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[3].volume = 321;
    }
    const Ask ask = lockDialog(*control, command, kCommands[row].fromLocked);
    QSignalSpy done(control.get(), &DeviceControl::done);
    QSignalSpy refused(control.get(), &DeviceControl::refused);
    QSignalSpy failed(control.get(), &DeviceControl::failed);
    QSignalSpy upgradeFailed(control.get(), &DeviceControl::upgradeFailed);
    QVERIFY(run(row, ask, chooser(command == Command::SingleLoad || command == Command::SingleSave ? "one.qfxs" : "all.qfxa")));
    QVERIFY(waitFor([&] {
        control->tick();
        return !done.isEmpty();
    }));
    QCOMPARE(done[0].at(0).value<Command>(), command);
    QCOMPARE(done[0].at(1).toString(), text.isEmpty() ? QString() : langText(text.toUtf8().constData()));
    QVERIFY(waitFor([] { return !gMac.isProgressShown && !gMac.var.isUpgrading; }));
    QVERIFY(refused.isEmpty());
    QVERIFY(failed.isEmpty());
    QVERIFY(upgradeFailed.isEmpty());
    switch (command) {
    case Command::Recall:
        QCOMPARE(int(sim::state(0).currentPreset), 6);
        break;
    case Command::SingleLoad:
    case Command::WholeLoad:
        // The edit made after the save is undone on the unit too.
        QVERIFY(waitFor([] { return (sim::state(0).live.output[3][250] | sim::state(0).live.output[3][251] << 8) != 321; }));
        break;
    case Command::SingleSave:
        QVERIFY(QFileInfo(single).size() > 0);
        break;
    case Command::WholeSave:
        QVERIFY(QFileInfo(whole).size() > 0);
        break;
    default:
        break;
    }
    // The reset restarts the unit and the upgrade its program: no idle link to compare with.
    if (command == Command::FactoryReset || command == Command::Upgrade)
        return;
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    if (!kCommands[row].fromLocked)
        return;
    // The unlock opened the unit (and the pages), and the mirror took what it acknowledged.
    const sim::UnitState unit = sim::state(0);
    if (command == Command::DataLock) {
        QVERIFY(!sim::isLocked(unit));
        QVERIFY(!pageEditsLocked());
    } else {
        QVERIFY(deviceCodeCleared(unit));
    }
    QVERIFY_MIRROR_MATCHES_UNIT();
}

void TestControl::connectPausesAndReadsAgain()
{
    QSignalSpy linkLost(control.get(), &DeviceControl::linkLost);
    QSignalSpy connected(control.get(), &DeviceControl::connectionChanged);
    QSignalSpy synced(control.get(), &DeviceControl::synced);
    QCOMPARE(control->pressConnect(), DeviceControl::ConnectStep::Paused);
    QVERIFY(!gMac.var.isConnected);
    QCOMPARE(linkLost.count(), 1);
    QCOMPARE(connected.count(), 1);
    QCOMPARE(connected[0].at(0).toBool(), false);
    QCOMPARE(control->pressConnect(), DeviceControl::ConnectStep::Resumed);
    QVERIFY(gMac.var.isConnected);
    QVERIFY(synced.wait(kLinkWaitMs));
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
}

// The replies to the store's output records are lost: the link gives up, and
// the controller names the preset that may hold part of its old settings.
void TestControl::storeCutByTheLinkSaysWhatItLeft()
{
    sim::Faults unanswered;
    unanswered.dropReplies = 6;
    unanswered.target = {FT_WRITE, 6, DT_OUTPUT, -1, -1};
    sim::setFaults(0, unanswered);
    QSignalSpy cut(control.get(), &DeviceControl::cut);
    QSignalSpy linkLost(control.get(), &DeviceControl::linkLost);
    QVERIFY(control->store(6));
    QVERIFY(cut.wait(kLinkWaitMs));
    QCOMPARE(cut[0].at(0).value<Command>(), Command::Store);
    QCOMPARE(cut[0].at(1).toString(), langText("连接已断开，预设 %1 未保存完成，可能仍保留部分旧设置！").arg(6));
    QCOMPARE(linkLost.count(), 1);
    QVERIFY(!gMac.var.isConnected);
    QVERIFY(!gMac.isProgressShown);
}

// The unit was unplugged and the link's search found none since: the button
// opens nothing and the screens are told why.
void TestControl::connectRefusedWithoutAUnit()
{
    QVERIFY(sim::detach(0));
    QVERIFY(waitFor([] { return !gMac.var.isConnected; }));
    QVERIFY(waitFor([] {
        MutexLock lock(gMac.modelMutex);
        return usbDevCount == 0;
    }));
    QSignalSpy refused(control.get(), &DeviceControl::refused);
    QSignalSpy connected(control.get(), &DeviceControl::connectionChanged);
    QCOMPARE(control->pressConnect(), DeviceControl::ConnectStep::Refused);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused[0].at(0).value<Command>(), Command::Connect);
    QCOMPARE(refused[0].at(1).toInt(), kMsgConnection);
    QCOMPARE(refused[0].at(2).toString(), langText("未连接设备!"));
    QVERIFY(connected.isEmpty());
    QVERIFY(!gMac.var.isConnected);
}

namespace {
// Which presets a cut batch names as left part old.
enum class Left { None, EveryPreset, LastPreset };
}

void TestControl::batchCutByTheLinkSaysWhatItLeft_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("frameType");
    QTest::addColumn<int>("userId");  // -1: the last preset
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("left");
    // The live system blocks go out last: a whole load cut before them leaves the live settings mixed.
    const int recall = rowOf("recall, last preset");
    const int whole = rowOf("whole load");
    QTest::newRow("recall, at the preset's outputs")
        << recall << int(FT_READ) << 6 << int(DT_OUTPUT) << QString("连接已断开，预设调用未完成！") << int(Left::None);
    QTest::newRow("whole load, at the live outputs")
        << whole << int(FT_WRITE) << 0 << int(DT_OUTPUT)
        << QString("连接已断开，整机场景未加载完成，当前设置可能混合了新旧设置，预设 %1 可能仍保留部分旧设置！")
        << int(Left::EveryPreset);
    QTest::newRow("whole load, at the last preset's outputs")
        << whole << int(FT_WRITE) << -1 << int(DT_OUTPUT)
        << QString("连接已断开，整机场景未加载完成，当前设置可能混合了新旧设置，预设 %1 可能仍保留部分旧设置！")
        << int(Left::LastPreset);
    QTest::newRow("whole load, at the live system blocks")
        << whole << int(FT_WRITE) << 0 << int(DT_SYSTEM)
        << QString("连接已断开，整机场景未加载完成，当前设置可能混合了新旧设置！") << int(Left::None);
}

// The replies to one frame of the batch are lost: the link gives up, and the
// controller says what the batch left on the unit.
void TestControl::batchCutByTheLinkSaysWhatItLeft()
{
    QFETCH(int, row);
    QFETCH(int, frameType);
    QFETCH(int, userId);
    QFETCH(int, dataType);
    QFETCH(QString, text);
    QFETCH(int, left);
    const Command command = kCommands[row].command;
    if (command == Command::WholeLoad)
        QVERIFY(saveWholeDevice("all.qfxa"));
    int lastPreset;
    {
        MutexLock lock(gMac.modelMutex);
        lastPreset = gMac.groupCount;
    }
    sim::Faults unanswered;
    unanswered.dropReplies = kSendsPerFrame;
    unanswered.target = {frameType, userId < 0 ? lastPreset : userId, dataType, -1, -1};
    sim::setFaults(0, unanswered);
    QSignalSpy cut(control.get(), &DeviceControl::cut);
    QSignalSpy linkLost(control.get(), &DeviceControl::linkLost);
    QVERIFY(run(row, {}, chooser("all.qfxa")));
    // The cut is said as the loss is.
    QVERIFY(waitFor([&linkLost] { return !linkLost.isEmpty(); }));
    QStringList presets;
    for (int p = 1; p <= lastPreset; ++p) {
        if (Left(left) == Left::EveryPreset || (Left(left) == Left::LastPreset && p == lastPreset))
            presets << QString::number(p);
    }
    const QString said = langText(text.toUtf8().constData());
    QCOMPARE(cut.count(), 1);
    QCOMPARE(cut[0].at(0).value<Command>(), command);
    QCOMPARE(cut[0].at(1).toString(), presets.isEmpty() ? said : said.arg(presets.join(", ")));
    QCOMPARE(linkLost.count(), 1);
    QVERIFY(!gMac.var.isConnected);
}

void TestControl::batchPausedWithConnectIsCutAsByAnUnplug_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("unplugged");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("preset");  // 0: the text names none
    const int recall = rowOf("recall, last preset");
    const int store = rowOf("store, first preset");
    const QString recallCut("连接已断开，预设调用未完成！");
    const QString storeCut("连接已断开，预设 %1 未保存完成，可能仍保留部分旧设置！");
    QTest::newRow("recall, unplugged") << recall << true << recallCut << 0;
    QTest::newRow("recall, paused with the Connect button") << recall << false << recallCut << 0;
    QTest::newRow("store, unplugged") << store << true << storeCut << 1;
    QTest::newRow("store, paused with the Connect button") << store << false << storeCut << 1;
}

// The Connect button pauses the link while a recall or store goes out: what
// the batch left is said once, as for an unplugged unit, and the unit read
// again once the link is back shows what it holds.
void TestControl::batchPausedWithConnectIsCutAsByAnUnplug()
{
    QFETCH(int, row);
    QFETCH(bool, unplugged);
    QFETCH(QString, text);
    QFETCH(int, preset);
    // Slow answers keep the batch's frames queued until the link goes.
    sim::Faults slow;
    slow.replyDelayMs = 300;
    sim::setFaults(0, slow);
    QSignalSpy cut(control.get(), &DeviceControl::cut);
    QSignalSpy linkLost(control.get(), &DeviceControl::linkLost);
    QVERIFY(run(row, {}, {}));
    QVERIFY(!queuedFrames().isEmpty());
    if (unplugged)
        QVERIFY(sim::detach(0));
    else
        QCOMPARE(control->pressConnect(), DeviceControl::ConnectStep::Paused);
    QVERIFY(waitFor([&linkLost] { return !linkLost.isEmpty(); }));
    QVERIFY(deliverPostedEvents());
    QCOMPARE(cut.count(), 1);
    QCOMPARE(cut[0].at(0).value<Command>(), kCommands[row].command);
    const QString said = langText(text.toUtf8().constData());
    QCOMPARE(cut[0].at(1).toString(), preset == 0 ? said : said.arg(preset));

    sim::setFaults(0, {});
    QSignalSpy synced(control.get(), &DeviceControl::synced);
    if (unplugged)
        QVERIFY(sim::reattach(0));
    else
        QCOMPARE(control->pressConnect(), DeviceControl::ConnectStep::Resumed);
    QVERIFY(waitFor([&] {
        control->tick();
        return !synced.isEmpty();
    }));
    QVERIFY(waitFor([] { return !gMac.isProgressShown; }));
    QVERIFY(waitForLinkIdle());
    QCOMPARE(cut.count(), 1);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
}

void TestControl::sceneCommandLockedWithoutAUnitSaysTheFirstReason_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("msgType");
    QTest::addColumn<QString>("text");
    // A file command of the model alone meets the lock; one that needs the unit meets its absence first.
    QTest::newRow("single load") << rowOf("single load") << int(kMsgResult)
                                 << QString("数据已加密，请先解密再加载场景文件！");
    QTest::newRow("whole load") << rowOf("whole load") << int(kMsgConnection) << QString("设备未连接！");
    QTest::newRow("single save") << rowOf("single save") << int(kMsgResult)
                                 << QString("数据已加密，请先解密再保存场景文件！");
    QTest::newRow("whole save") << rowOf("whole save") << int(kMsgConnection) << QString("设备未连接！");
}

// The data were locked on the unit, and the unit is gone: each scene command
// is refused once, with the reason the installer meets first, before a file is asked for.
void TestControl::sceneCommandLockedWithoutAUnitSaysTheFirstReason()
{
    QFETCH(int, row);
    QFETCH(int, msgType);
    QFETCH(QString, text);
    sim::editState(0, lockOnTheUnit);
    QVERIFY(readAgain());
    QVERIFY(sim::detach(0));
    QVERIFY(waitFor([] { return !gMac.var.isConnected; }));
    QVERIFY(pageEditsLocked());
    QSignalSpy refused(control.get(), &DeviceControl::refused);
    run(row, {}, chooser("locked.qfxa"));
    QCOMPARE(asked, 0);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused[0].at(0).value<Command>(), kCommands[row].command);
    QCOMPARE(refused[0].at(1).toInt(), msgType);
    QCOMPARE(refused[0].at(2).toString(), langText(text.toUtf8().constData()));
    QVERIFY(queuedFrames().isEmpty());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
}

void TestControl::refusalByTheUnitReachesTheScreens_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("channelId");
    QTest::addColumn<QString>("text");
    QTest::newRow("factory reset") << rowOf("factory reset") << int(RESTORE_FACTORY_DEVICE)
                                   << QString("放大器拒绝了恢复出厂设置！");
    QTest::newRow("device lock code") << rowOf("device lock") << int(SYSTEM_SUPER_PASSWORD)
                                      << QString("放大器没有接受该密码！");
}

// The unit answers the command's write with an error frame: the screens are
// told it was refused, and the model shows the unit as it stayed.
void TestControl::refusalByTheUnitReachesTheScreens()
{
    QFETCH(int, row);
    QFETCH(int, channelId);
    QFETCH(QString, text);
    const Command command = kCommands[row].command;
    sim::Faults refusing;
    refusing.refusedFrames = 1;
    refusing.target = {FT_WRITE, 0, DT_SYSTEM, channelId, -1};
    sim::setFaults(0, refusing);
    QSignalSpy refused(control.get(), &DeviceControl::refused);
    QSignalSpy failed(control.get(), &DeviceControl::failed);
    QVERIFY(run(row, lockDialog(*control, command, false), {}));
    // Idle past the refused write, and its answer handed to the controller.
    QVERIFY(waitFor([channelId] { return sim::framesReceived(0, {FT_WRITE, 0, DT_SYSTEM, channelId, -1}) > 0; }));
    QVERIFY(waitForLinkIdle());
    QVERIFY(deliverPostedEvents());
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused[0].at(0).value<Command>(), command);
    QCOMPARE(refused[0].at(1).toInt(), kMsgResult);
    QCOMPARE(refused[0].at(2).toString(), langText(text.toUtf8().constData()));
    QVERIFY(failed.isEmpty());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
}

void TestControl::refusalEndsItsBatch_data()
{
    QTest::addColumn<int>("batch");
    QTest::addColumn<int>("at");
    const std::pair<const char *, Batch> batches[] = {
        {"store", Batch::Store}, {"recall", Batch::Recall}, {"whole load", Batch::WholeLoad},
        {"single load", Batch::SingleLoad}, {"whole save", Batch::WholeSave}, {"data lock", Batch::DataLock},
        {"data unlock", Batch::DataUnlock}, {"upgrade", Batch::Upgrade},
    };
    const std::pair<const char *, At> places[] = {{"first", At::First}, {"middle", At::Middle}, {"last", At::Last}};
    for (const auto &b : batches) {
        for (const auto &p : places) {
            // An unlock sends the lock item and reads it back: no frame between.
            if (b.second == Batch::DataUnlock && p.second == At::Middle)
                continue;
            QTest::newRow(qPrintable(QString("%1, %2 frame").arg(b.first, p.first))) << int(b.second) << int(p.second);
        }
    }
}

// The unit refuses one frame of a command on every send: what depends on it
// is not sent, the command ends with one message for the whole of it, which
// stays the last one said, the link stays up, and model, mirror and unit agree
// on what the unit took.
void TestControl::refusalEndsItsBatch()
{
    QFETCH(int, batch);
    QFETCH(int, at);
    const Batch kind = Batch(batch);
    const At place = At(at);
    const int groups = gMac.groupCount;
    const int outputs = gMac.outputCount;
    sim::UnitState file;  // what a scene file holds, where the command loads one
    if (kind == Batch::WholeLoad)
        QVERIFY(saveWholeDevice("all.qfxa"));
    if (kind == Batch::SingleLoad) {
        QVERIFY(control->saveSingleScene(chooser("one.qfxs")));
        QVERIFY(waitForLinkIdle());
    }
    file = sim::state(0);
    if (kind == Batch::DataUnlock)
        sim::editState(0, lockOnTheUnit);
    sim::editState(0, [](sim::UnitState &s) { markRecords(s, 0x30); });
    QVERIFY(readAgain());
    const sim::UnitState before = sim::state(0);
    UnitKeptCheck kept;

    // The frame refused, and what the unit holds once the command ended.
    sim::FrameFilter target;
    QVector<Written> order;
    int refusedAt = 0;
    if (kind == Batch::Store || kind == Batch::WholeLoad || kind == Batch::SingleLoad) {
        order = kind == Batch::Store ? recordsOf(6, true) : kind == Batch::WholeLoad ? wholeLoadOrder() : recordsOf(0, true);
        refusedAt = place == At::First ? 0 : place == At::Middle ? order.size() / 2 : order.size() - 1;
        target = writeOf(order[refusedAt]);
        // The whole load's last frame is its last system block, after every record.
        if (kind == Batch::WholeLoad && place == At::Last) {
            refusedAt = order.size();
            target = {FT_WRITE, 0, DT_SYSTEM, AUX_SOURCE_DATA, -1};
        }
        kept.expect([&](sim::UnitState &s) {
            for (int i = 0; i < refusedAt; ++i)
                copyWritten(s, order[i], kind == Batch::Store ? before : file, kind == Batch::Store ? 0 : order[i].slot);
        });
    } else if (kind == Batch::Recall) {
        const sim::FrameFilter master{FT_WRITE, 0, DT_SYSTEM, MASTER_DATA, -1};
        target = place == At::Middle ? sim::FrameFilter{FT_READ, 6, DT_OUTPUT, 2, -1} : master;
        if (place != At::First) {
            kept.expect([&](sim::UnitState &s) {
                for (int c = 0; c < gMac.inputCount; ++c)
                    s.live.input[size_t(c)] = s.preset[6].input[size_t(c)];
                const int played = place == At::Middle ? 2 : outputs;
                for (int c = 0; c < played; ++c) {
                    sim::OutputRecord &live = s.live.output[size_t(c)];
                    const sim::OutputRecord held = live;
                    live = s.preset[6].output[size_t(c)];
                    if (c == 0)
                        std::copy(held.begin() + sim::kLockFlagAt, held.end(), live.begin() + sim::kLockFlagAt);
                }
                s.currentPreset = 6;
            });
        }
        // Still muted after a refused unmute: the model shows it, as the unit holds it.
        if (place == At::Last)
            kept.editedWhole(UnitArea::Block, MASTER_DATA);
    } else if (kind == Batch::WholeSave) {
        target = place == At::First  ? sim::FrameFilter{FT_READ, 1, DT_SYSTEM, USER_GROUP_NAME, -1}
                 : place == At::Middle ? sim::FrameFilter{FT_READ, groups / 2, DT_INPUT, 1, -1}
                                       : sim::FrameFilter{FT_READ, groups, DT_OUTPUT, outputs - 1, -1};
    } else if (kind == Batch::DataLock || kind == Batch::DataUnlock) {
        const sim::FrameFilter lockItem{FT_WRITE, 0, DT_OUTPUT, 0, kLockItem};
        target = place == At::Last        ? sim::FrameFilter{FT_READ, 0, DT_OUTPUT, 0, -1}
                 : kind == Batch::DataUnlock || place == At::Middle ? lockItem
                                                                    : sim::FrameFilter{FT_WRITE, 0, DT_OUTPUT, 0, kPasswordPairItem};
        // The pairs the unit took before a refused lock item lock nothing.
        for (int ch = 0; ch < kPasswordOutputs; ++ch)
            kept.edited(UnitArea::Output, ch, sim::kPasswordPairAt, 2);
        if (place == At::Last)
            kept.edited(UnitArea::Output, 0, sim::kLockFlagAt, sim::kOutputRecordLen - sim::kLockFlagAt);
    } else {
        target = {FT_WRITE, 0, DT_SYSTEM, place == At::First ? IAP_ENTER : place == At::Middle ? IAP_PACKAGE : IAP_END, -1};
    }

    // An upgrade step is never sent twice: its one refusal counts.
    const int sends = kind == Batch::Upgrade ? 1 : kSendsPerFrame;
    sim::Faults refusing;
    refusing.refusedFrames = sends;
    refusing.target = target;
    // The recall's mute and unmute are alike: the mute is answered, the unmute refused.
    if (kind == Batch::Recall && place == At::Last)
        refusing.sequence = {sim::ReplyFault::None};
    sim::setFaults(0, refusing);
    const int sentBefore = sim::framesReceived(0, target);
    QStringList said;
    recordMessages(said);
    QSignalSpy linkLost(control.get(), &DeviceControl::linkLost);
    QSignalSpy upgradeReply(control.get(), &DeviceControl::upgradeReply);
    QSignalSpy firmwareNeeded(control.get(), &DeviceControl::firmwareNeeded);
    const QString savedPath = dir.filePath("refused.qfxa");
    switch (kind) {
    case Batch::Store: {
        MutexLock lock(gMac.modelMutex);
        std::memcpy(gMac.data.groupNameBytes[6], "STORED6", 8);
        gMac.data.groupName[6] = "STORED6";
    }
        QVERIFY(control->store(6));
        break;
    case Batch::Recall:
        QVERIFY(control->recall(6));
        break;
    case Batch::WholeLoad:
        QVERIFY(control->loadScene(SceneKind::Complete, chooser("all.qfxa")));
        break;
    case Batch::SingleLoad:
        QVERIFY(control->loadScene(SceneKind::Single, chooser("one.qfxs")));
        break;
    case Batch::WholeSave:
        QVERIFY(control->saveWholeScene(chooser("refused.qfxa")));
        break;
    case Batch::DataLock:
    case Batch::DataUnlock:
        QVERIFY(control->changeDataLock(lockDialog(*control, Command::DataLock, kind == Batch::DataUnlock)));
        break;
    case Batch::Upgrade:
        QVERIFY(control->startUpgrade(kFirmwareImage));
        break;
    }
    QVERIFY(waitFor([&] { return sim::framesReceived(0, target) - sentBefore >= sends; }));
    QVERIFY(waitFor([&] {
        control->tick();
        return !gMac.isProgressShown && !gMac.var.isUpgrading && gMac.wholeDeviceSave != WholeDeviceSave::Pending;
    }));
    QVERIFY(waitForLinkIdle());
    QVERIFY(deliverPostedEvents());
    control->tick();
    sim::setFaults(0, {});
    QVERIFY(linkLost.isEmpty());
    QVERIFY(gMac.var.isConnected);
    // Refused on every send, and not sent again after.
    // The recall's mute and unmute are alike: once the mute was sent, the unmute follows it.
    QCOMPARE(sim::framesReceived(0, target) - sentBefore, sends + (kind == Batch::Recall && place != At::Middle ? 1 : 0));

    QString last;
    switch (kind) {
    case Batch::Store:
        last = langText("功放拒绝了部分设置，预设 %1 未保存完成，可能仍保留部分旧设置！请检查功放的连接后重新保存。").arg(6);
        break;
    case Batch::Recall:
        last = langText(place == At::First    ? "功放拒绝了预设调用，预设未调用！"
                        : place == At::Middle ? "功放拒绝了部分预设调用，当前设置可能混合了该预设和原来的设置！请检查功放的连接后重新调用。"
                                              : "预设已调用，但功放拒绝了取消静音，功放仍处于静音状态！");
        break;
    case Batch::WholeLoad: {
        QStringList left;
        for (int g = place == At::Last ? groups + 1 : std::max(1, order[refusedAt].slot); g <= groups; ++g)
            left << QString::number(g);
        last = left.isEmpty()
                   ? langText("功放拒绝了部分设置，整机场景未加载完成，当前设置可能混合了新旧设置！请检查功放的连接后重新加载。")
                   : langText("功放拒绝了部分设置，整机场景未加载完成，当前设置可能混合了新旧设置，预设 %1 可能仍保留部分旧设置！请检查功放的连接后重新加载。")
                         .arg(left.join(", "));
        break;
    }
    case Batch::SingleLoad:
        last = langText("功放拒绝了部分设置，场景文件未加载完成！请检查功放的连接后重新加载。");
        break;
    case Batch::WholeSave:
        last = langText("读取功放数据失败，未生成文件！");
        QVERIFY(!QFile::exists(savedPath));
        break;
    case Batch::DataLock:
    case Batch::DataUnlock:
        last = langText(place == At::Last ? "数据锁已更改，但功放没有回报其状态！"
                        : kind == Batch::DataLock ? "功放拒绝了数据锁，数据未加密！"
                                                  : "功放拒绝了解除数据锁，数据仍被加密！");
        // Locked as the unit is, and the page lock follows it.
        QCOMPARE(sim::isLocked(sim::state(0)), (kind == Batch::DataLock) == (place == At::Last));
        QCOMPARE(pageEditsLocked(), sim::isLocked(sim::state(0)));
        break;
    case Batch::Upgrade: {
        // The dialog says the upgrade's outcome from the refused step; a unit
        // that took the request to enter its boot loader needs its firmware.
        const auto refusedStep = std::find_if(upgradeReply.begin(), upgradeReply.end(), [](const QList<QVariant> &a) {
            return a.at(0).toInt() == UPDATE_BATCH_REFUSED;
        });
        QVERIFY(refusedStep != upgradeReply.end());
        QCOMPARE(refusedStep->at(4).toInt(), target.channelId);
        QCOMPARE(firmwareNeeded.count(), place == At::First ? 0 : 1);
        QCOMPARE(bool(gMac.var.isFirmwareNeeded), place != At::First);
        QCOMPARE(sim::framesReceived(0, {FT_WRITE, 0, DT_SYSTEM, IAP_ERASE, -1}), place == At::First ? 0 : 1);
        QCOMPARE(sim::framesReceived(0, {FT_WRITE, 0, DT_SYSTEM, IAP_PACKAGE, -1}),
                 place == At::First ? 0 : place == At::Middle ? 1 : (kFirmwareImage.size() + 47) / 48);
        QCOMPARE(sim::framesReceived(0, {FT_WRITE, 0, DT_SYSTEM, IAP_END, -1}), place == At::Last ? 1 : 0);
        QVERIFY(said.isEmpty() || said.last() != langText("升级成功！"));
        if (place != At::First)
            return;  // a unit in its boot loader has no settings to compare
        QCOMPARE(sim::state(0).mode, sim::Mode::Application);
        break;
    }
    }
    if (!last.isEmpty()) {
        // Translated: a row of the language table holds the text.
        QVERIFY2(!last.contains(QRegularExpression("[\\x{4e00}-\\x{9fff}]")), qPrintable(last));
        QVERIFY2(!said.isEmpty(), "nothing said");
        QCOMPARE(said.last(), last);
        QCOMPARE(said.count(last), 1);
    }
    QVERIFY(!said.contains(langText("加载成功！")));
    if (kind == Batch::Recall) {
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(int(gMac.data.masterData.masterOn), place == At::Last ? 0 : 1);
    }
    if (kind == Batch::Store) {
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(gMac.data.groupName[6], gbkText(before.name[6].data(), sim::kNameLen));
    }
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

namespace {

int queuedFrameCount()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.sendQueue.size();
}

// What waits close to a command the unit refuses part of, or how the unit answers it.
enum class Around {
    StoreBehindLock,       // a store asked at once behind a data lock whose pair is refused
    StoreBehindSingleLoad, // a store asked at once behind a single load whose record is refused
    LockBehindStore,       // a data lock asked at once behind a store whose record is refused
    EditAnswerInFlight,    // a recall asked while an edit's answer is on its way, its unmute refused
    RefusedReadBackAhead,  // a store, then a recall, asked while a refused read-back waits ahead of them
    EditRefusedAhead,      // a store asked while an edit it waits behind is refused
    LockItemCarriedOut,    // the unit locks and answers the lock item with an error
    UnlockCarriedOut,      // the unit unlocks and answers the lock item with an error
    MuteCarriedOut,        // the unit mutes and answers the recall's mute with an error
};

// The message said, with the command it ends and how: "refused", "done" or "cut".
QString saidAs(Command command, const char *how, const QString &text)
{
    return QString("%1 %2: %3").arg(QMetaEnum::fromType<Command>().valueToKey(int(command)), how, text);
}

} // namespace

void TestControl::commandEndsAsItsOwnWhateverWaitsAround_data()
{
    QTest::addColumn<int>("around");
    QTest::newRow("store behind a data lock") << int(Around::StoreBehindLock);
    QTest::newRow("store behind a single load") << int(Around::StoreBehindSingleLoad);
    QTest::newRow("data lock behind a store") << int(Around::LockBehindStore);
    QTest::newRow("an edit's answer in flight") << int(Around::EditAnswerInFlight);
    QTest::newRow("a refused read-back ahead") << int(Around::RefusedReadBackAhead);
    QTest::newRow("an edit refused just ahead") << int(Around::EditRefusedAhead);
    QTest::newRow("lock item carried out, error") << int(Around::LockItemCarriedOut);
    QTest::newRow("unlock carried out, error") << int(Around::UnlockCarriedOut);
    QTest::newRow("recall's mute carried out, error") << int(Around::MuteCarriedOut);
}

// A command is counted where its frames leave the queue: a second command
// waits until it has ended, frames ahead of it and answers in flight are no
// part of it, and its outcome is what the unit then reports. One message
// ends it, no success follows a refusal, and model, mirror and unit agree.
void TestControl::commandEndsAsItsOwnWhateverWaitsAround()
{
    QFETCH(int, around);
    const Around row = Around(around);
    const int outputs = gMac.outputCount;
    const bool unlocking = row == Around::UnlockCarriedOut;
    if (row == Around::StoreBehindSingleLoad) {
        QVERIFY(control->saveSingleScene(chooser("one.qfxs")));
        QVERIFY(waitForLinkIdle());
    }
    const sim::UnitState file = sim::state(0);
    if (unlocking)
        sim::editState(0, lockOnTheUnit);
    sim::editState(0, [](sim::UnitState &s) { markRecords(s, 0x40); });
    QVERIFY(readAgain());
    const sim::UnitState before = sim::state(0);
    UnitKeptCheck kept;

    QStringList said;
    DeviceControl *c = control.get();
    connect(c, &DeviceControl::refused, c, [&said](Command k, int, const QString &t) { said << saidAs(k, "refused", t); });
    connect(c, &DeviceControl::done, c, [&said](Command k, const QString &t) { said << saidAs(k, "done", t); });
    connect(c, &DeviceControl::cut, c, [&said](Command k, const QString &t) { said << saidAs(k, "cut", t); });
    QSignalSpy linkLost(c, &DeviceControl::linkLost);

    const sim::FrameFilter master{FT_WRITE, 0, DT_SYSTEM, MASTER_DATA, -1};
    const sim::FrameFilter lockItem{FT_WRITE, 0, DT_OUTPUT, 0, kLockItem};
    const QVector<Written> single = recordsOf(0, true);
    const QVector<Written> stored = recordsOf(6, true);
    sim::Faults faults;
    faults.target = row == Around::StoreBehindLock                                       ? sim::FrameFilter{FT_WRITE, 0, DT_OUTPUT, 1, kPasswordPairItem}
                    : row == Around::StoreBehindSingleLoad                               ? writeOf(single[single.size() / 2])
                    : row == Around::LockBehindStore                                     ? writeOf(stored[stored.size() / 2])
                    : row == Around::EditAnswerInFlight || row == Around::MuteCarriedOut ? master
                    : row == Around::RefusedReadBackAhead                                ? sim::FrameFilter{-1, 0, DT_OUTPUT, 2, -1}
                    : row == Around::EditRefusedAhead                                    ? sim::FrameFilter{FT_WRITE, 0, DT_OUTPUT, 2, -1}
                                                                                         : lockItem;
    if (row == Around::LockItemCarriedOut || row == Around::UnlockCarriedOut || row == Around::MuteCarriedOut)
        faults.errorReplies = kSendsPerFrame;
    else
        faults.refusedFrames = row == Around::RefusedReadBackAhead ? 2 * kSendsPerFrame : kSendsPerFrame;
    // The edit and the mute are answered; the unmute is refused.
    if (row == Around::EditAnswerInFlight)
        faults.sequence = {sim::ReplyFault::None, sim::ReplyFault::None};
    if (row == Around::RefusedReadBackAhead || row == Around::EditRefusedAhead)
        faults.replyDelayMs = 150;
    // The command asked at once finds the first one's frames still waiting, however late the test runs.
    if (row == Around::StoreBehindLock || row == Around::StoreBehindSingleLoad || row == Around::LockBehindStore)
        faults.replyDelayMs = 300;
    sim::setFaults(0, faults);

    QString last;
    switch (row) {
    case Around::StoreBehindLock:
    case Around::LockItemCarriedOut:
    case Around::UnlockCarriedOut:
        QVERIFY(control->changeDataLock([&](const CommandConfirm &confirm) {
            if (!confirm())
                return false;
            MutexLock lock(gMac.modelMutex);
            if (unlocking)
                unlockData();
            else
                lockData(QStringLiteral("246813"));
            control->queueLockChange(DeviceControl::LockChange::DataLock);
            return true;
        }));
        if (row == Around::StoreBehindLock) {
            {
                MutexLock lock(gMac.modelMutex);
                std::memcpy(gMac.data.groupNameBytes[2], "STORED2", 8);
                gMac.data.groupName[2] = "STORED2";
            }
            QVERIFY(!control->store(2));
            QVERIFY(said.contains(saidAs(Command::Store, "refused", langText("数据传输中，请稍后再试！"))));
            last = saidAs(Command::DataLock, "refused", langText("功放拒绝了数据锁，数据未加密！"));
        } else {
            last = saidAs(Command::DataLock, "done", QString());
        }
        break;
    case Around::StoreBehindSingleLoad:
        QVERIFY(control->loadScene(SceneKind::Single, chooser("one.qfxs")));
        QVERIFY(!control->store(2));
        last = saidAs(Command::SingleLoad, "refused",
                      langText("功放拒绝了部分设置，场景文件未加载完成！请检查功放的连接后重新加载。"));
        kept.expect([&](sim::UnitState &s) {
            for (int i = 0; i < single.size() / 2; ++i)
                copyWritten(s, single[i], file, 0);
        });
        break;
    case Around::LockBehindStore:
        QVERIFY(control->store(6));
        QVERIFY(!control->changeDataLock(lockDialog(*control, Command::DataLock, false)));
        last = saidAs(Command::Store, "refused",
                      langText("功放拒绝了部分设置，预设 %1 未保存完成，可能仍保留部分旧设置！请检查功放的连接后重新保存。").arg(6));
        kept.expect([&](sim::UnitState &s) {
            for (int i = 0; i < stored.size() / 2; ++i)
                copyWritten(s, stored[i], before, 0);
        });
        break;
    case Around::EditAnswerInFlight: {
        const int sent = sim::framesReceived(0, master);
        {
            MutexLock lock(gMac.modelMutex);
            gMac.data.masterData.masterVolume = uint16_t(gMac.data.masterData.masterVolume == 20 ? 21 : 20);
        }
        // The edit answered and out of the queue, its answer not yet handed to the controller.
        QElapsedTimer waited;
        waited.start();
        while (sim::framesReceived(0, master) <= sent || queuedFrameCount() != 0) {
            QVERIFY(waited.elapsed() < kLinkWaitMs);
            QThread::yieldCurrentThread();
        }
        QVERIFY(control->recall(6));
        last = saidAs(Command::Recall, "refused", langText("预设已调用，但功放拒绝了取消静音，功放仍处于静音状态！"));
        kept.expectRecall(6);
        kept.editedWhole(UnitArea::Block, MASTER_DATA);
        break;
    }
    case Around::RefusedReadBackAhead:
    case Around::EditRefusedAhead: {
        const sim::FrameFilter waited = row == Around::RefusedReadBackAhead ? sim::FrameFilter{FT_READ, 0, DT_OUTPUT, 2, -1}
                                                                            : sim::FrameFilter{FT_WRITE, 0, DT_OUTPUT, 2, -1};
        const int sent = sim::framesReceived(0, waited);
        {
            MutexLock lock(gMac.modelMutex);
            gMac.data.output[2].volume = uint16_t(gMac.data.output[2].volume == 300 ? 301 : 300);
        }
        QVERIFY(waitFor([&] { return sim::framesReceived(0, waited) > sent; }));
        // What the link said so far is heard before the command is asked.
        QVERIFY(deliverPostedEvents());
        if (row == Around::RefusedReadBackAhead) {
            // The record the store would copy is being read, or was not reported: it copies nothing.
            QVERIFY(!control->store(3));
            QVERIFY2(said.contains(saidAs(Command::Store, "refused", langText("数据传输中，请稍后再试！")))
                         || said.contains(saidAs(Command::Store, "refused",
                                                 langText("功放没有回报部分设置，请先重新读取功放（连接）！"))),
                     qPrintable(said.join('\n')));
            QVERIFY(control->recall(6));
            last = saidAs(Command::Recall, "done", QString());
            kept.expectRecall(6);
            break;
        }
        QVERIFY(control->store(3));
        last = saidAs(Command::Store, "done", QString());
        // The edit went back; the store took the records as they were when it was asked.
        kept.edited(UnitArea::Output, 2, 0, sim::kOutputRecordLen, 3);
        kept.expect([&](sim::UnitState &s) {
            for (int c = 0; c < gMac.inputCount; ++c)
                s.preset[3].input[size_t(c)] = s.live.input[size_t(c)];
            for (int c = 0; c < outputs; ++c) {
                if (c != 2)
                    s.preset[3].output[size_t(c)] = s.live.output[size_t(c)];
            }
            s.name[3] = before.name[3];
        });
        break;
    }
    case Around::MuteCarriedOut:
        QVERIFY(control->recall(6));
        last = saidAs(Command::Recall, "refused", langText("功放拒绝了预设调用，预设未调用！"));
        break;
    }
    QVERIFY2(waitFor([&] { return !said.isEmpty() && said.last() == last; }), qPrintable(said.join('\n')));
    QVERIFY(waitForLinkIdle());
    QVERIFY(deliverPostedEvents());
    sim::setFaults(0, {});
    QVERIFY(linkLost.isEmpty());
    QCOMPARE(said.last(), last);
    QCOMPARE(said.count(last), 1);
    // Nothing of the command is said after it ended.
    const QString ended = last.left(last.indexOf(':'));
    const QString command = ended.left(ended.indexOf(' '));
    for (int i = said.indexOf(last) + 1; i < said.size(); ++i)
        QVERIFY2(!said.at(i).startsWith(command + ' '), qPrintable(said.at(i)));
    QVERIFY(!said.contains(saidAs(Command::SingleLoad, "done", langText("加载成功！"))));

    const sim::UnitState unit = sim::state(0);
    switch (row) {
    case Around::StoreBehindLock:
    case Around::LockBehindStore:
        // Nothing locked, and no password nobody typed.
        QVERIFY(!sim::isLocked(unit));
        for (int ch = 0; ch < kPasswordOutputs; ++ch)
            kept.edited(UnitArea::Output, ch, sim::kPasswordPairAt, 2);
        QVERIFY(unit.preset[2].input == before.preset[2].input && unit.preset[2].output == before.preset[2].output);
        QCOMPARE(unit.name[2], before.name[2]);
        {
            MutexLock lock(gMac.modelMutex);
            QCOMPARE(gMac.data.groupName[2], gbkText(before.name[2].data(), sim::kNameLen));
        }
        break;
    case Around::LockItemCarriedOut:
    case Around::UnlockCarriedOut:
        // Said from what the unit reports: locked as it is, and the pages follow it.
        QCOMPARE(sim::isLocked(unit), !unlocking);
        QCOMPARE(DeviceControl::isDataLocked(), !unlocking);
        QCOMPARE(pageEditsLocked(), !unlocking);
        for (int ch = 0; ch < kPasswordOutputs; ++ch)
            kept.edited(UnitArea::Output, ch, sim::kPasswordPairAt, 2);
        kept.edited(UnitArea::Output, 0, sim::kLockFlagAt, sim::kOutputRecordLen - sim::kLockFlagAt);
        break;
    case Around::StoreBehindSingleLoad:
        QVERIFY(unit.preset[2].input == before.preset[2].input && unit.preset[2].output == before.preset[2].output);
        break;
    case Around::EditAnswerInFlight:
    case Around::MuteCarriedOut: {
        // The unmute follows a mute that was sent; a refused unmute leaves the unit muted.
        const bool muted = row == Around::EditAnswerInFlight;
        QCOMPARE(sim::framesReceived(0, {FT_READ, 6, DT_INPUT, -1, -1}), muted ? gMac.inputCount : 0);
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(int(gMac.data.masterData.masterOn), muted ? 0 : 1);
        break;
    }
    case Around::RefusedReadBackAhead:
    case Around::EditRefusedAhead: {
        QCOMPARE(unit.name[3], before.name[3]);
        // Ended: a later unplug cuts nothing of it.
        QVERIFY_MODEL_MATCHES_UNIT();
        QVERIFY_MIRROR_MATCHES_UNIT();
        QVERIFY_UNIT_KEPT_UNEDITED(kept);
        said.clear();
        QVERIFY(sim::detach(0));
        QVERIFY(linkLost.wait(kLinkWaitMs));
        QVERIFY(deliverPostedEvents());
        QVERIFY2(!std::any_of(said.begin(), said.end(), [](const QString &t) { return t.contains(" cut: "); }),
                 qPrintable(said.join('\n')));
        return;
    }
    }
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// A store whose name the unit refused has ended: a later unplug cuts nothing of it.
void TestControl::refusedBatchLeavesNothingForALaterCut()
{
    sim::Faults refusing;
    refusing.refusedFrames = kSendsPerFrame;
    refusing.target = {FT_WRITE, 2, DT_SYSTEM, USER_GROUP_NAME, -1};
    sim::setFaults(0, refusing);
    QSignalSpy refused(control.get(), &DeviceControl::refused);
    QVERIFY(control->store(2));
    QVERIFY(refused.wait(kLinkWaitMs));
    QVERIFY(waitFor([] { return !gMac.isProgressShown; }));
    QVERIFY(waitForLinkIdle());
    QSignalSpy cut(control.get(), &DeviceControl::cut);
    QSignalSpy linkLost(control.get(), &DeviceControl::linkLost);
    QVERIFY(sim::detach(0));
    QVERIFY(linkLost.wait(kLinkWaitMs));
    QVERIFY(deliverPostedEvents());
    QVERIFY(cut.isEmpty());
}

// The unit will not report two of its records: the link stays up, the rest of
// the read goes on, and the installer is told once, when the read has ended.
void TestControl::refusedReadsAtConnectionAreSaidOnce()
{
    sim::Faults refusing;
    refusing.refusedFrames = 2 * kSendsPerFrame;
    refusing.target = {FT_READ, 0, DT_OUTPUT, -1, -1};
    sim::setFaults(0, refusing);
    QCOMPARE(control->pressConnect(), DeviceControl::ConnectStep::Paused);
    QSignalSpy refused(control.get(), &DeviceControl::refused);
    QSignalSpy linkLost(control.get(), &DeviceControl::linkLost);
    QSignalSpy synced(control.get(), &DeviceControl::synced);
    QCOMPARE(control->pressConnect(), DeviceControl::ConnectStep::Resumed);
    QVERIFY(synced.wait(kLinkWaitMs));
    QVERIFY(waitForLinkIdle());
    QVERIFY(deliverPostedEvents());
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused[0].at(0).value<Command>(), Command::Sync);
    QCOMPARE(refused[0].at(2).toString(), langText("功放没有回报部分设置，这些设置显示的是上次读取的值！"));
    QVERIFY(linkLost.isEmpty());
    QVERIFY(gMac.var.isConnected);
    // Every other output was read.
    QCOMPARE(sim::framesReceived(0, {FT_READ, 0, DT_OUTPUT, gMac.outputCount - 1, -1}), 2);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
}

// A unit that never reports output 1: the connection says so once, the
// paced asks of it since say nothing, and the next connection says it again.
void TestControl::unreportedSettingsAreSaidOncePerConnection()
{
    const sim::FrameFilter read{FT_READ, 0, DT_OUTPUT, 1, -1};
    sim::Faults refusing;
    refusing.refusedFrames = 1000000;
    refusing.target = read;
    sim::setFaults(0, refusing);
    const UnitKeptCheck kept;
    QStringList said;
    recordMessages(said);
    const QString text = langText("功放没有回报部分设置，这些设置显示的是上次读取的值！");
    QStringList expected;
    for (int connection = 1; connection <= 2; ++connection) {
        expected << text;
        QVERIFY(readAgain());
        const int asked = sim::framesReceived(0, read);
        // An ask at an idle point, refused on every send, is the marker.
        QVERIFY(waitFor([&] { return sim::framesReceived(0, read) >= asked + kSendsPerFrame; }));
        QVERIFY(waitForLinkIdle());
        QVERIFY(deliverPostedEvents());
        QCOMPARE(said, expected);
        QVERIFY(gMac.var.isConnected);
    }
    // The unit's output 1 never changed: shown as last read, it is what the unit holds.
    sim::setFaults(0, {});
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// Output 2's edit is carried out, answered with an error on every send, and
// its read-back refused: said once, and output 2 asked again at idle points,
// with polls between, until the unit answers; then the model shows its value.
void TestControl::refusedReadBackIsSaidOnceAndAskedAgainUntilAnswered()
{
    const sim::FrameFilter read{FT_READ, 0, DT_OUTPUT, 2, -1};
    const int gainAt = int(offsetof(OutputChannel, band) + 5 * sizeof(EqBand) + offsetof(EqBand, gain));
    UnitKeptCheck kept;
    kept.edited(UnitArea::Output, 2, gainAt, 2);
    sim::Faults failing;
    failing.errorReplies = 1000000;
    failing.target = {-1, 0, DT_OUTPUT, 2, -1};
    sim::setFaults(0, failing);
    QStringList said;
    recordMessages(said);
    QSignalSpy linkLost(control.get(), &DeviceControl::linkLost);
    const int readsBefore = sim::framesReceived(0, read);
    uint16_t shown;
    {
        MutexLock lock(gMac.modelMutex);
        shown = gMac.data.output[2].band[5].gain;
        gMac.data.output[2].band[5].gain = 324;
    }
    // The read-back and two asks since, each refused on every send.
    QVERIFY(waitFor([&] { return sim::framesReceived(0, read) >= readsBefore + 3 * kSendsPerFrame; }));
    QVERIFY(deliverPostedEvents());
    QCOMPARE(said, (QStringList{langText("放大器拒绝了该设置！"),
                                langText("功放没有回报该设置，显示的是上次读取的值，稍后会再次读取！")}));
    QVERIFY(linkLost.isEmpty());
    QVERIFY(gMac.var.isConnected);
    {
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(gMac.data.output[2].band[5].gain, shown);
    }
    // The asks are paced: the status polls go on between them.
    const sim::LinkStats stats = sim::stats(0);
    QVector<int> pollsBetween;
    int polls = 0;
    int reads = 0;
    for (const sim::FrameHeader &f : stats.frames) {
        if (f.dataType == DT_SYSTEM && f.channelId == LED_DATA) {
            ++polls;
        } else if (f.frameType == FT_READ && f.dataType == DT_OUTPUT && f.channelId == 2 && f.userId == 0) {
            if (++reads > 1 && (reads - 2) % kSendsPerFrame == 0)
                pollsBetween.append(polls);
            polls = 0;
        }
    }
    QVERIFY(pollsBetween.size() >= 3);
    for (int i = 1; i < pollsBetween.size(); ++i)
        QVERIFY2(pollsBetween[i] >= kUnreadAskPasses - 1, qPrintable(QString::number(pollsBetween[i])));

    sim::setFaults(0, sim::Faults());
    QVERIFY(waitFor([] {
        MutexLock lock(gMac.modelMutex);
        return gMac.data.output[2].band[5].gain == 324;
    }));
    QVERIFY(waitForLinkIdle());
    QVERIFY(deliverPostedEvents());
    QCOMPARE(said.size(), 2);
    QCOMPARE(int(sim::state(0).live.output[2][size_t(gainAt)] | sim::state(0).live.output[2][size_t(gainAt) + 1] << 8), 324);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestControl::copyOfUnreadSettingsIsRefusedUntilTheyAreRead_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("store") << rowOf("store, first preset");
    QTest::newRow("single save") << rowOf("single save");
    QTest::newRow("whole save") << rowOf("whole save");
}

// Output 1 changed on the unit and was not reported at the next connection:
// a store or a scene save is refused with why, writes nothing, and runs once
// the unit has answered an ask of output 1, copying the unit's value.
void TestControl::copyOfUnreadSettingsIsRefusedUntilTheyAreRead()
{
    QFETCH(int, row);
    const CommandCase &command = kCommands[row];
    constexpr int kMarkAt = 250;
    constexpr uint8_t kUnitValue = 0x5A;
    sim::editState(0, [](sim::UnitState &s) { s.live.output[1][kMarkAt] = kUnitValue; });
    const sim::FrameFilter read{FT_READ, 0, DT_OUTPUT, 1, -1};
    sim::Faults refusing;
    refusing.refusedFrames = 1000000;
    refusing.target = read;
    sim::setFaults(0, refusing);
    QVERIFY(readAgain());
    UnitKeptCheck kept;
    const sim::UnitState before = sim::state(0);
    const QString name = QStringLiteral("unread-%1").arg(row);
    const QString path = dir.filePath(name);
    QSignalSpy refused(control.get(), &DeviceControl::refused);
    refused.clear();
    const Ask yes = [](const CommandConfirm &confirm) { return confirm(); };
    QVERIFY(!run(row, yes, chooser(name)));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused[0].at(0).value<Command>(), command.command);
    QCOMPARE(refused[0].at(2).toString(), langText("功放没有回报部分设置，请先重新读取功放（连接）！"));
    QVERIFY(waitForLinkIdle());
    QVERIFY(!QFile::exists(path));
    QVERIFY(sim::state(0).preset[1].output == before.preset[1].output);

    // The unit answers the next ask: output 1 is the unit's again.
    sim::setFaults(0, sim::Faults());
    QVERIFY(waitFor([] {
        MutexLock lock(gMac.modelMutex);
        return reinterpret_cast<const uint8_t *>(&gMac.data.output[1])[kMarkAt] == kUnitValue;
    }));
    // The answer is merged before its read leaves the queue: until then the command waits for it.
    QVERIFY(waitForLinkIdle());
    QSignalSpy done(control.get(), &DeviceControl::done);
    QVERIFY(run(row, yes, chooser(name)));
    if (command.command == Command::Store) {
        kept.expectStore(1);
        QVERIFY(waitFor([] { return !gMac.isProgressShown; }));
        QCOMPARE(sim::state(0).preset[1].output[1][kMarkAt], kUnitValue);
    } else {
        QVERIFY(waitFor([&] {
            control->tick();
            return QFile::exists(path) && !done.isEmpty();
        }));
        const SceneKind kind = command.command == Command::SingleSave ? SceneKind::Single : SceneKind::Complete;
        QByteArray plain;
        QVERIFY(loadSceneFile(path, kind, plain) == SceneLoad::Loaded);
        const ParsedScene scene = parseScene(kind, plain);
        const SceneGroup &live = kind == SceneKind::Single ? scene.single->preset : scene.complete->presets[0];
        QCOMPARE(reinterpret_cast<const uint8_t *>(&live.output[1])[kMarkAt], kUnitValue);
    }
    QVERIFY(waitFor([] { return !gMac.isProgressShown; }));
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestControl::firmwareNeededWithoutAnUpgradeEndsWhenTheProgramAnswers_data()
{
    QTest::addColumn<bool>("programAnswers");
    QTest::newRow("program answers again") << true;
    QTest::newRow("boot loader keeps refusing") << false;
}

// A unit whose program refused its version read at connection is taken for
// its boot loader and asked its version again now and then: once its program
// answers, it is read again and leaves the firmware state; a boot loader
// stays in it, said once.
void TestControl::firmwareNeededWithoutAnUpgradeEndsWhenTheProgramAnswers()
{
    QFETCH(bool, programAnswers);
    const sim::FrameFilter version{FT_READ, 0, DT_SYSTEM, SOFTWARE_VERSION, -1};
    sim::Faults refusing;
    refusing.refusedFrames = kSendsPerFrame;
    refusing.target = version;
    if (programAnswers)
        sim::setFaults(0, refusing);
    else
        sim::editState(0, [](sim::UnitState &s) { s.mode = sim::Mode::BootLoader; });
    QSignalSpy needed(control.get(), &DeviceControl::firmwareNeeded);
    QSignalSpy synced(control.get(), &DeviceControl::synced);
    QSignalSpy linkLost(control.get(), &DeviceControl::linkLost);
    const int readsBefore = sim::framesReceived(0, version);
    QCOMPARE(control->pressConnect(), DeviceControl::ConnectStep::Paused);
    linkLost.clear();
    QCOMPARE(control->pressConnect(), DeviceControl::ConnectStep::Resumed);
    QVERIFY(needed.wait(kLinkWaitMs));
    QVERIFY(gMac.var.isFirmwareNeeded);
    if (programAnswers) {
        QVERIFY(synced.wait(kLinkWaitMs));
        QVERIFY(!gMac.var.isFirmwareNeeded);
        QVERIFY(waitFor([] { return !gMac.isProgressShown; }));
        QVERIFY(waitForLinkIdle());
        // The version read that answered, and the read of the whole unit after it.
        QCOMPARE(sim::framesReceived(0, version), readsBefore + kSendsPerFrame + 2);
        QVERIFY_MODEL_MATCHES_UNIT();
        QVERIFY_MIRROR_MATCHES_UNIT();
    } else {
        // Two asks since, each refused on every send.
        QVERIFY(waitFor([&] { return sim::framesReceived(0, version) >= readsBefore + 3 * kSendsPerFrame; }));
        QVERIFY(waitForLinkIdle());
        QVERIFY(gMac.var.isFirmwareNeeded);
        QVERIFY(synced.isEmpty());
    }
    QVERIFY(deliverPostedEvents());
    QCOMPARE(needed.count(), 1);
    QVERIFY(linkLost.isEmpty());
    QVERIFY(gMac.var.isConnected);
}

// A unit with other firmware is said once, however many frames it answered
// before the link paused; and again once at the next connection.
void TestControl::wrongFirmwareIsActedOnOnce()
{
    sim::setVersionText(0, "OTHER-FIRMWARE");
    for (int connection = 0; connection < 2; ++connection) {
        QSignalSpy linkLost(control.get(), &DeviceControl::linkLost);
        QSignalSpy connected(control.get(), &DeviceControl::connectionChanged);
        if (connection == 0) {
            QCOMPARE(control->pressConnect(), DeviceControl::ConnectStep::Paused);
            linkLost.clear();
            connected.clear();
        }
        QCOMPARE(control->pressConnect(), DeviceControl::ConnectStep::Resumed);
        QVERIFY(linkLost.wait(kLinkWaitMs));
        // Nothing of the read is left to answer or to fail.
        QVERIFY(waitFor([] { return queuedFrames().isEmpty(); }));
        QVERIFY(deliverPostedEvents());
        QCOMPARE(linkLost.count(), 1);
        QCOMPARE(connected.count(), 2);  // connected, then the one pause
        QVERIFY(!gMac.var.isConnected);
    }
}

QTEST_GUILESS_MAIN(TestControl)
#include "tst_control.moc"
