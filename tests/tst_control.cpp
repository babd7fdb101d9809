#include "ModelFixture.h"
#include "TestWaits.h"
#include "UnitCheck.h"
#include "base/LangTable.h"
#include "control/DeviceControl.h"
#include "control/MessageKind.h"
#include "link/COMThread.h"
#include "link/UsbDevTable.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "sim/Amplifier.h"
#include "sim/SimControl.h"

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
Ask lockDialog(Command command, bool unlocking)
{
    return [command, unlocking](const CommandConfirm &confirm) {
        if (!confirm())
            return false;
        MutexLock lock(gMac.modelMutex);
        if (command == Command::DataLock) {
            if (unlocking)
                unlockData();
            else
                std::memcpy(gMac.data.output[0].encryptBytes, "123456", 6);
            DeviceControl::queueLockChange(DeviceControl::LockChange::DataLock);
        } else if (command == Command::DeviceLock) {
            if (unlocking)
                std::memset(gMac.data.deviceLockCode, 0, kLockPasswordLen);
            else
                std::memcpy(gMac.data.deviceLockCode, "654321", 6);
            DeviceControl::queueLockChange(DeviceControl::LockChange::DeviceLock);
        }
        return true;
    };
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
    void refusalByTheUnitReachesTheScreens_data();
    void refusalByTheUnitReachesTheScreens();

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
    QSignalSpy synced(control.get(), &DeviceControl::synced);
    if (control->pressConnect() != DeviceControl::ConnectStep::Paused
        || control->pressConnect() != DeviceControl::ConnectStep::Resumed || !synced.wait(kLinkWaitMs)
        || !waitFor([] { return !gMac.isProgressShown; }) || !waitForLinkIdle())
        return false;
    return DeviceControl::isDataLocked() && DeviceControl::isDeviceLocked() && gMac.var.isEncrypted;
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
    const char *texts[] = {"", "", "", "恢复出厂设置成功！等待重启，重新连接！", "", "", "", "", "加载成功！", "", "保存成功！",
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
    const Ask ask = lockDialog(command, kCommands[row].fromLocked);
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
    QVERIFY(run(row, lockDialog(command, false), {}));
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

QTEST_GUILESS_MAIN(TestControl)
#include "tst_control.moc"
