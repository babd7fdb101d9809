#include "ModelFixture.h"
#include "TestWaits.h"
#include "UnitCheck.h"
#include "base/LangTable.h"
#include "control/DeviceControl.h"
#include "control/MessageKind.h"
#include "link/COMThread.h"
#include "model/MacState.h"
#include "sim/SimControl.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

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
};

const CommandCase kCommands[] = {
    {"recall, last preset", Command::Recall, true, false, [](DeviceControl &c, const Ask &, const ChooseFile &) { return c.recall(6); }},
    {"store, first preset", Command::Store, true, false, [](DeviceControl &c, const Ask &, const ChooseFile &) { return c.store(1); }},
    {"delete, last preset", Command::Delete, true, true, [](DeviceControl &c, const Ask &ask, const ChooseFile &) { return c.deletePreset(6, ask); }},
    {"factory reset", Command::FactoryReset, true, true, [](DeviceControl &c, const Ask &ask, const ChooseFile &) { return c.factoryReset(ask); }},
    {"data lock", Command::DataLock, true, true, [](DeviceControl &c, const Ask &ask, const ChooseFile &) { return c.changeDataLock(ask); }},
    {"device lock", Command::DeviceLock, true, true, [](DeviceControl &c, const Ask &ask, const ChooseFile &) { return c.changeDeviceLock(ask); }},
    {"single load", Command::SingleLoad, false, true,
     [](DeviceControl &c, const Ask &, const ChooseFile &choose) { return c.loadScene(SceneKind::Single, choose); }},
    {"whole load", Command::WholeLoad, true, true,
     [](DeviceControl &c, const Ask &, const ChooseFile &choose) { return c.loadScene(SceneKind::Complete, choose); }},
    {"single save", Command::SingleSave, false, true, [](DeviceControl &c, const Ask &, const ChooseFile &choose) { return c.saveSingleScene(choose); }},
    {"whole save", Command::WholeSave, true, true, [](DeviceControl &c, const Ask &, const ChooseFile &choose) { return c.saveWholeScene(choose); }},
    {"upgrade", Command::Upgrade, true, false, [](DeviceControl &c, const Ask &, const ChooseFile &) { return c.startUpgrade(kFirmwareImage); }},
};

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
    void commandsSayTheirOutcome_data();
    void commandsSayTheirOutcome();
    void connectPausesAndReadsAgain();
    void storeCutByTheLinkSaysWhatItLeft();

private:
    // Runs row `row` of kCommands.
    bool run(int row, const Ask &ask, const ChooseFile &choose);
    // A path in the test's folder, remembered for the next command.
    ChooseFile chooser(const QString &name, const std::function<void()> &meanwhile = {});
    bool waitForOutcome(QSignalSpy &spy, Command command);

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

void TestControl::refusedWhileABatchRuns_data()
{
    addCommandRows(false);
}

// A recall is still going out: every command, a second recall among them, is
// refused before its question or file chooser, and queues nothing.
void TestControl::refusedWhileABatchRuns()
{
    QFETCH(int, row);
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
    QCOMPARE(refused[0].at(2).toString(), langText("升级时间较长，请勿断电！"));
    QVERIFY(waitFor([] { return !gMac.var.isUpgrading; }));
}

void TestControl::commandsSayTheirOutcome_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    const char *texts[] = {"", "", "", "恢复出厂设置成功！等待重启，重新连接！", "", "", "加载成功！", "", "保存成功！",
                           "保存成功！", "升级时间较长，请勿断电！"};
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
    const Ask ask = [command](const CommandConfirm &confirm) {
        if (!confirm())
            return false;
        // What the lock dialogs commit, in one hold with their change.
        MutexLock lock(gMac.modelMutex);
        if (command == Command::DataLock) {
            std::memcpy(gMac.data.output[0].encryptBytes, "123456", 6);
            DeviceControl::queueLockChange(DeviceControl::LockChange::DataLock);
        } else if (command == Command::DeviceLock) {
            std::memcpy(gMac.data.deviceLockCode, "654321", 6);
            DeviceControl::queueLockChange(DeviceControl::LockChange::DeviceLock);
        }
        return true;
    };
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

QTEST_GUILESS_MAIN(TestControl)
#include "tst_control.moc"
