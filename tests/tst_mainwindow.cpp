// The main window talking to the simulated amplifier: connecting, losing and
// regaining the link, the progress overlay, the device chooser, the menu
// commands and the scene files.
#include "TestShard.h"
#include "TestWaits.h"
#include "SceneLockFixture.h"
#include "UnitCheck.h"
#include "UnitKeptCheck.h"
#include "WindowHarness.h"
#include "WindowMessages.h"

#include "DialogTestUtil.h"
#include "ModelFixture.h"
#include "common/FileChooser.h"
#include "app/MainWindow.h"
#include "control/DeviceControl.h"
#include "base/Setting.h"
#include "app/StartUp.h"
#include "link/RestartWait.h"
#include "dialogs/DialogACK.h"
#include "eq/UIEQ.h"
#include "eq/UIEQItem.h"
#include "dialogs/DialogDeciphering.h"
#include "dialogs/DialogEncryption.h"
#include "dialogs/DialogInputStr.h"
#include "dialogs/DialogShowMsg.h"
#include "link/COMThread.h"
#include "link/CommandSequences.h"
#include "link/UsbDevTable.h"
#include "link/WholeDeviceRead.h"
#include "model/DataLock.h"
#include "model/Defaults.h"
#include "model/WireIds.h"
#include "outputs/UIOutCh.h"
#include "scene/SceneReader.h"
#include "sim/Amplifier.h"
#include "sim/SimControl.h"
#include "system/UIMSYS.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>
#include <QGraphicsBlurEffect>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QMenu>
#include <QtTest>

#include <csignal>
#include <mutex>
#include <thread>

#include <sys/resource.h>

namespace {

// Counts the times a widget was shown: a batch the link finishes at once
// shows the overlay and hides it again before a test could look.
struct ShowCounter : QObject {
    int shows = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

constexpr uint8_t kGainLow = 0x33;

// Leaves every read of the last output unanswered, so a batch that reads it is
// still under way when the test cuts the link, however slow this machine is.
void holdLastOutputRead()
{
    sim::Faults held;
    held.dropReplies = 3;
    held.target = {FT_READ, -1, DT_OUTPUT, gMac.outputCount - 1, -1};
    sim::setFaults(0, held);
}

const char kNotConnected[] = "The device is not connected!";
const char kLinkLost[] = "USB disconnected!";
const char kUpgrading[] = "Refused: a firmware update is running. Try again once it has ended, and do not cut the power off!";
const char kBusy[] = "Data transfer in progress, please try again later!";
const char kOpenFailed[] = "Sorry! This file could not be opened, possibly for lack of permission to read it.";
const char kSaveCut[] = "The link to the amplifier was lost: no file was made.";
const char kSaveUnread[] = "The amplifier did not answer every read: no file was made.";
const char kRecallCut[] =
    "The link was lost before the preset recall finished: the amplifier may stay muted until the preset is recalled again.";

int framesOf(int unit, int frameType, int dataType, int channelId)
{
    sim::FrameFilter f;
    f.frameType = frameType;
    f.dataType = dataType;
    f.channelId = channelId;
    return sim::framesReceived(unit, f);
}

int versionReads(int unit = 0)
{
    return framesOf(unit, FT_READ, DT_SYSTEM, SOFTWARE_VERSION);
}

int foundUnits()
{
    MutexLock lock(gMac.modelMutex);
    return usbDevCount;
}

int queued()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.sendQueue.size();
}

uint16_t gainOf(int ch, int band)
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.output[ch].band[band].gain;
}

void setGain(int ch, int band, uint16_t gain)
{
    MutexLock lock(gMac.modelMutex);
    gMac.data.output[ch].band[band].gain = gain;
}

int amplifierGain(int ch, int band)
{
    const sim::UnitState s = sim::state(0);
    return s.live.output[ch][band * 8 + 2] | s.live.output[ch][band * 8 + 3] << 8;
}

// An edit, and the wait until the change sync has sent it.
bool setGainSent(int ch, int band, uint16_t gain)
{
    setGain(ch, band, gain);
    return waitFor([=] { return amplifierGain(ch, band) == gain; });
}

QByteArray recordBytes()
{
    MutexLock lock(gMac.modelMutex);
    return QByteArray(reinterpret_cast<const char *>(&gMac.data.input), int(sizeof gMac.data.input))
        + QByteArray(reinterpret_cast<const char *>(&gMac.data.output), int(sizeof gMac.data.output));
}

// The gain field of `band` on the EQ page, which shows output gMac.var.outCh.
QString shownGain(WindowHarness &h, int band)
{
    auto *item = h.find<UIEQ>("OutEQQW")->findChild<UIEQItem *>(QString("eqItem_%1").arg(band + 1));
    return item->findChild<QLineEdit *>("leG")->text();
}

// Answers every file chooser with `path` and counts the questions.
struct Chooser {
    QString path;
    int asked = 0;
    FileChoice lastChoice = FileChoice::Open;
    QString lastSuffix;
    Chooser()
    {
        setFileChooser([this](QWidget *, FileChoice choice, const QString &, const QString &, const QString &suffix,
                              const QString &) {
            ++asked;
            lastChoice = choice;
            lastSuffix = suffix;
            return path;
        });
    }
    ~Chooser() { setFileChooser({}); }
};

// Records the input events that reach a widget.
class InputSpy : public QObject {
public:
    explicit InputSpy(QWidget *w) { w->installEventFilter(this); }
    int seen = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            ++seen;
            break;
        default:
            break;
        }
        return false;
    }
};

void sendInput(QWidget *target)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), target->mapToGlobal(QPoint(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QWheelEvent wheel(QPointF(5, 5), QPointF(target->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(target, &key);
}

// Answers the next modal question box with OK, or gives up after a while so nothing hangs.
void answerQuestionWithOk(MainWindow *w)
{
    expectModalRun<DialogACK>(w);
    QTimer::singleShot(50, w, [w] {
        for (DialogACK *box : w->findChildren<DialogACK *>()) {
            if (box->isVisible())
                QTest::mouseClick(box->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
        }
    });
    QTimer::singleShot(5000, w, [w] {
        for (DialogACK *box : w->findChildren<DialogACK *>()) {
            if (box->isVisible())
                box->done(-1);
        }
    });
}

// Types `password` into the lock dialog D once it is shown while `window` lives, and presses OK.
template <typename D>
void answerLockDialog(MainWindow *window, const QString &password)
{
    whenShown<D>([password](D *dialog) {
        for (QLineEdit *field : dialog->template findChildren<QLineEdit *>()) {
            field->clear();
            QTest::keyClicks(field, password);
        }
        QTest::mouseClick(dialog->template findChild<QPushButton *>("BtnOK"), Qt::LeftButton);
    }, window);
}

const char kDataLocked[] = "The data are encrypted: decrypt them before loading a scene file!";

bool unitLockedWith(const QByteArray &password)
{
    const sim::UnitState s = sim::state(0);
    const auto held = sim::lockPassword(s);
    return sim::isLocked(s) && QByteArray(reinterpret_cast<const char *>(held.data()), int(held.size())) == password;
}

// The top panel's lock button with `password`, until the unit holds the lock.
bool lockFromTopPanel(WindowHarness &h, const QString &password)
{
    answerLockDialog<DialogEncryption>(h.window(), password);
    QTest::mouseClick(h.find<QWidget>("UIMMainVol")->findChild<QPushButton *>("btnEncrypt"), Qt::LeftButton);
    return gMac.var.isEncrypted && waitFor([&] { return unitLockedWith(password.toLatin1()); }) && h.waitForIdle();
}

// The overlay asks for `password`, until the unit holds the data open.
bool unlockThroughOverlay(WindowHarness &h, const QString &password)
{
    answerLockDialog<DialogDeciphering>(h.window(), password);
    QTest::mouseClick(h.find<QPushButton>("mOverlay"), Qt::LeftButton);
    return waitFor([] { return !gMac.var.isEncrypted && !sim::isLocked(sim::state(0)); }) && h.waitForIdle();
}

// File > Save of that kind to the chooser's path, until the file is written.
bool saveSceneFromMenu(WindowHarness &h, bool whole)
{
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, whole ? 203 : 201));
    return waitFor([&] { return h.isMessageShown(); }) && h.messageText() == "Save success!" && h.dismissMessage()
        && h.waitForIdle();
}

// A recall from the window, until the unit plays that preset and the batch has ended.
bool recallRuns(WindowHarness &h, int group)
{
    const int seen = h.syncs();
    h.call("recCallEff", Q_ARG(int, group));
    return h.waitForSync(seen) && h.waitForIdle() && sim::state(0).currentPreset == group;
}

const sim::FrameFilter kResetWrite{FT_WRITE, 0, DT_SYSTEM, RESTORE_FACTORY_DEVICE, -1};
const char kResetDoneText[] = "The factory settings are restored! The amplifier is restarting; the program reconnects to it by itself.";
const QString kResetDone = QString("Note ") + kResetDoneText;
const char kResetBackText[] = "The factory settings are restored: the amplifier has restarted and is connected again.";
const QString kResetBack = QString("Note ") + kResetBackText;
const QString kLinkLostNote = QString("Note ") + kLinkLost;

// What the window's message box shows each time the window finds the unit
// gone, and as each batch starts: empty while the box is hidden.
struct ShownAt {
    QStringList away;
    QStringList batchStart;
    explicit ShownAt(WindowHarness &h)
    {
        const auto shown = [&h] { return h.isMessageShown() ? h.messageText() : QString(); };
        QObject::connect(h.control(), &DeviceControl::connectionChanged, h.window(), [this, shown](bool connected) {
            if (!connected)
                away << shown();
        });
        QObject::connect(h.control(), &DeviceControl::batchStarted, h.window(), [this, shown] { batchStart << shown(); });
    }
};

// A unit that restarts soon after it took a reset, with a gain the reset changes.
void restartSoonAfterAReset()
{
    sim::Timing t = sim::Timing::ideal();
    t.rebootMs = 300;
    sim::setTiming(t);
    sim::editState(0, [](sim::UnitState &s) { s.live.output[2][2] = kGainLow; });
}

// Every entry of `list` is `text`, and there is one at least.
bool allAre(const QStringList &list, const QString &text)
{
    return !list.isEmpty() && list.count(text) == list.size();
}
const char kResetRefused[] = "Note The amplifier refused the factory reset: its settings are unchanged.";
const char kNotRestarted[] = "Note The amplifier did not restart after the factory reset. Check its power and its USB cable.";

int writesReceived()
{
    sim::FrameFilter writes;
    writes.frameType = FT_WRITE;
    return sim::framesReceived(0, writes);
}


// The File menu's command at `index` (0 load, 1 save, 2 load all, 3 save all), chosen with the mouse.
bool chooseFromFileMenu(WindowHarness &h, int index)
{
    QWidget *title = h.find<QWidget>("UITitleBar");
    QTest::mouseClick(title->findChild<QPushButton *>("btnFile"), Qt::LeftButton);
    for (QMenu *menu : title->findChildren<QMenu *>()) {
        if (!menu->isVisible())
            continue;
        QList<QAction *> commands;
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                commands << action;
        }
        menu->close();
        if (index >= commands.size())
            return false;
        commands[index]->trigger();
        return true;
    }
    return false;
}

const char kNoSpace[] = "Saving failed: there is not enough space on the disk for the file.";
const char kNoPermission[] = "Saving failed: there is no permission to write there.";
const char kFolderNotFound[] = "Saving failed: the folder was not found.";

// Files larger than `bytes` cannot be written by this process while it lives,
// as on a full disk: the write stops short with an error instead of a signal.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

// At the first scene line starting with `marker` that the GUI thread logs,
// another thread tries to take the model's lock; the link's threads may hold
// it a moment, so it tries until it gets it or the shared bound is over.
struct LockProbe {
    static inline QString marker;
    static inline int probes = 0;
    static inline bool wasFree = false;
    static inline QtMessageHandler previous = nullptr;

    explicit LockProbe(const QString &line)
    {
        marker = line;
        probes = 0;
        wasFree = false;
        QLoggingCategory::setFilterRules("*.debug=false\ntessaly.scene.debug=true");
        previous = qInstallMessageHandler(probe);
    }
    ~LockProbe()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules("*.debug=false");
    }

    static void probe(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        if (probes > 0 || !text.startsWith(marker) || QThread::currentThread() != qApp->thread())
            return;
        ++probes;
        std::thread other([] {
            wasFree = holdUntil([] {
                if (!gMac.modelMutex.try_lock())
                    return false;
                gMac.modelMutex.unlock();
                return true;
            });
        });
        other.join();
    }
};
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowBuildsWithoutZeroSizeFonts();
    void autoConnectReadsAndRefreshes();
    void progressPercent_data();
    void progressPercent();
    void connectButtonDisconnectsAndResumes();
    void connectButtonWithoutAmplifier();
    void chooserOpensTheChosenUnit_data();
    void chooserOpensTheChosenUnit();
    void chooserListsAndCancels();
    void silenceReopensOnTimer();
    void unplugResumesSearch();
    void firmwareMismatchDisconnects();
    void lockedAmplifierShowsOverlay();
    void factoryResetReconnects();
    void commandsWaitForTheRestartedUnit();
    void unitThatNeverRestartsIsSaid();
    void refusedFactoryResetIsSaid();
    void lostLinkAroundAResetIsSaid_data();
    void lostLinkAroundAResetIsSaid();
    void refusedLockCodeIsSaid();
    void unitBackInBootLoaderShowsWhatItHeld_data();
    void unitBackInBootLoaderShowsWhatItHeld();
    void programAnsweringAgainLeavesTheFirmwareOverlay();
    void languageKeptAcrossRestart();
    void singleSceneRoundTrip();
    void wholeDeviceSceneRoundTrip();
    void refusedSceneFilesChangeNothing_data();
    void refusedSceneFilesChangeNothing();
    void cancelledChooserChangesNothing();
    void offlineCommandsRefuse_data();
    void offlineCommandsRefuse();
    void refusalsStayUntilDismissed_data();
    void refusalsStayUntilDismissed();
    void refusalStaysOverTheConnectRead();
    void pagesTakeNoInputDuringBatch();
    void upgradeQueuesNothingElse_data();
    void upgradeQueuesNothingElse();
    void sceneCommandsWaitForBatch_data();
    void sceneCommandsWaitForBatch();
    void sceneSaveRightAfterAnEdit_data();
    void sceneSaveRightAfterAnEdit();
    void singleSceneAfterLostLink();
    void sceneLoadRefusedWhileLocked_data();
    void sceneLoadRefusedWhileLocked();
    void savedSceneCarriesNoPassword_data();
    void savedSceneCarriesNoPassword();
    void loadedSceneKeepsTheUnitsLock_data();
    void loadedSceneKeepsTheUnitsLock();
    void sceneSaveRefusedWhileLocked_data();
    void sceneSaveRefusedWhileLocked();
    void factoryResetRefusedWhileLocked_data();
    void factoryResetRefusedWhileLocked();
    void linkGroupEditKeepsThePasswordReport_data();
    void linkGroupEditKeepsThePasswordReport();
    void sceneLoadChosenAcrossReplugWaits_data();
    void sceneLoadChosenAcrossReplugWaits();
    void sceneLoadFindsTheLockAfterTheChooser_data();
    void sceneLoadFindsTheLockAfterTheChooser();
    void sceneSaveFindsTheLockAfterTheChooser_data();
    void sceneSaveFindsTheLockAfterTheChooser();
    void wholeDeviceFileChosenAfterUnplugIsRefused_data();
    void wholeDeviceFileChosenAfterUnplugIsRefused();
    void wholeDeviceSaveReportsFailure();
    void cutSceneLoadSaysWhatItLeft_data();
    void cutSceneLoadSaysWhatItLeft();
    void sceneSaveNamesTheCause_data();
    void sceneSaveNamesTheCause();
    void sceneFileWorkLeavesTheModelFree_data();
    void sceneFileWorkLeavesTheModelFree();
    void readFailureOutlastsTheLostLink();
    void recallCutByUnplugSaysSo();
    void failedUpgradeIsLeft_data();
    void failedUpgradeIsLeft();
    void channelLinkCopiesPairs_data();
    void channelLinkCopiesPairs();
    void presetRecallAndStore_data();
    void presetRecallAndStore();
    void encryptionItemAndCleaning();
    void lockAndUnlockThroughDialogs();
    void dialogsOfTheMenus_data();
    void dialogsOfTheMenus();
    void presetButtonsOpenTheirDialogs_data();
    void presetButtonsOpenTheirDialogs();
    void deviceLockThroughDialogs();
    void systemPageSlots();

private:
    QTemporaryDir configHome;
    QTemporaryDir workDir;
    QString previousDir;
};

void TestMainWindow::initTestCase()
{
    // A settings folder of this test alone: other test programs may run at the same time.
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QApplication::setQuitOnLastWindowClosed(false);
    QLoggingCategory::setFilterRules("*.debug=false");
    previousDir = QDir::currentPath();
    QDir::setCurrent(workDir.path());
}

void TestMainWindow::init()
{
    QFile::remove(Setting::filePath());
    gMac.var.language = 1;
    qunsetenv(kSceneDebugCopyVariable);
}

void TestMainWindow::cleanup()
{
    QDir::setCurrent(previousDir);
    QDir::setCurrent(workDir.path());
}

namespace {

QStringList zeroFontWarnings;
QtMessageHandler previousHandler = nullptr;

void catchZeroFontWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.contains("Pixel size <= 0"))
        zeroFontWarnings.append(text);
    else
        previousHandler(type, context, text);
}

} // namespace

// With the font size the model starts with, as in every test program that sets none.
void TestMainWindow::windowBuildsWithoutZeroSizeFonts()
{
    zeroFontWarnings.clear();
    previousHandler = qInstallMessageHandler(catchZeroFontWarnings);
    {
        WindowHarness h;
        h.window()->grab();
    }
    qInstallMessageHandler(previousHandler);
    QVERIFY2(zeroFontWarnings.isEmpty(), qPrintable(zeroFontWarnings.value(0)));
}

void TestMainWindow::autoConnectReadsAndRefreshes()
{
    WindowHarness h(1, [] { sim::editState(0, [](sim::UnitState &s) { s.inputSource[0] = 2; }); });
    const UnitKeptCheck kept;
    QVERIFY(h.connectAndSync());
    QCOMPARE(h.linkEvents(UPDATE_REPLY), 45);
    QCOMPARE(h.linkEvents(UPDATE_SYNC_DONE), 1);
    auto *progress = h.find<QWidget>("RateOfProgressQW");
    QVERIFY(progress->isHidden());
    QCOMPARE(progress->findChild<QLabel *>("lbProgress")->text(), QString("100%"));
    QCOMPARE(progress->findChild<QSlider *>("hsProgress")->value(), 100);
    QVERIFY(!h.isMessageShown());
    QVERIFY(gMac.var.isConnected);
    QCOMPARE(h.find<QComboBox>("cbInputSource")->currentText(), QString("Bt"));
    QCOMPARE(h.find<QWidget>("UIMMainVol")->findChild<QPushButton *>("btnConnect")->text(), QString("Connected"));
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::progressPercent_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("queuedFrames");
    QTest::addColumn<int>("reported");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("30 of 45 left") << 45 << 30 << 30 << "33%" << false;
    // Two thirds done is 66.7: the percentage is cut, never rounded up.
    QTest::newRow("15 of 45 left") << 45 << 15 << 15 << "66%" << false;
    QTest::newRow("1 of 45 left") << 45 << 1 << 1 << "97%" << false;
    QTest::newRow("all sent, batch not ended") << 45 << 0 << 1 << "100%" << true;
    QTest::newRow("none left") << 45 << 30 << 0 << "100%" << true;
    QTest::newRow("no total") << 0 << 30 << 30 << "0%" << false;
    QTest::newRow("more left than the total") << 20 << 45 << 45 << "0%" << false;
}

void TestMainWindow::progressPercent()
{
    QFETCH(int, total);
    QFETCH(int, queuedFrames);
    QFETCH(int, reported);
    QFETCH(QString, shown);
    QFETCH(bool, hidden);
    WindowHarness h(0);
    gMac.var.isConnected = true;
    {
        MutexLock lock(gMac.modelMutex);
        queueConnectSync();
        while (gMac.sendQueue.size() > queuedFrames)
            gMac.sendQueue.removeLast();
    }
    h.control()->beginProgress();
    gMac.var.cmdTotal = total;
    h.callControl("linkEvent", Q_ARG(ushort, UPDATE_PROGRESS), Q_ARG(ushort, ushort(reported)), Q_ARG(ushort, 0),
           Q_ARG(ushort, 0), Q_ARG(ushort, 0), Q_ARG(ushort, 0));
    auto *progress = h.find<QWidget>("RateOfProgressQW");
    QCOMPARE(progress->findChild<QLabel *>("lbProgress")->text(), shown);
    if (!hidden)
        QCOMPARE(progress->findChild<QSlider *>("hsProgress")->value(), shown.chopped(1).toInt());
    QCOMPARE(progress->isHidden(), hidden);
    gMac.var.isConnected = false;
}

void TestMainWindow::connectButtonDisconnectsAndResumes()
{
    WindowHarness h;
    const UnitKeptCheck kept;
    QVERIFY(h.connectAndSync());
    QSignalSpy announced(h.link(), &COMThread::usb_connect);
    auto *button = h.find<QWidget>("UIMMainVol")->findChild<QPushButton *>("btnConnect");
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!gMac.var.isConnected);
    QVERIFY(gMac.var.isLinkPaused);
    QVERIFY(h.isMessageShown());
    QCOMPARE(h.messageText(), QString(kLinkLost));
    QCOMPARE(button->text(), QString("Not connected"));

    QTest::mouseClick(button, Qt::LeftButton);  // ignored while the message shows
    QVERIFY(!gMac.var.isConnected);
    QVERIFY(h.dismissMessage());

    const int seen = h.syncs();
    ShowCounter progress;
    h.find<QWidget>("RateOfProgressQW")->installEventFilter(&progress);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(gMac.var.isConnected);
    QVERIFY(!gMac.var.isLinkPaused);
    QCOMPARE(progress.shows, 1);
    QVERIFY(h.waitForSync(seen));
    QVERIFY(h.waitForIdle());
    QCOMPARE(versionReads(), 2);
    QCOMPARE(announced.size(), 0);
    QVERIFY(!h.isMessageShown());
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::connectButtonWithoutAmplifier()
{
    WindowHarness h(0);
    h.startLink();
    QTest::qWait(300);
    QTest::mouseClick(h.find<QWidget>("UIMMainVol")->findChild<QPushButton *>("btnConnect"), Qt::LeftButton);
    QVERIFY(h.isMessageShown());
    QCOMPARE(h.messageText(), QString("No device connected!"));
    QVERIFY(!gMac.var.isConnected);
}

void TestMainWindow::chooserOpensTheChosenUnit_data()
{
    QTest::addColumn<int>("chosen");
    QTest::newRow("second of three") << 1;
    QTest::newRow("last of three") << 2;
}

// The first unit cannot be opened, so nothing connects before the choice.
void TestMainWindow::chooserOpensTheChosenUnit()
{
    QFETCH(int, chosen);
    sim::Faults unopenable;
    unopenable.failOpens = 1000000;
    WindowHarness h(3, [&] {
        sim::setFaults(0, unopenable);
        sim::editState(chosen, [](sim::UnitState &s) { s.live.output[2][2] = kGainLow; });
    });
    const UnitKeptCheck kept(chosen);
    h.startLink();
    // The receiving thread's search has listed all three.
    QTRY_VERIFY_WITH_TIMEOUT(foundUnits() == 3, kLinkWaitMs);
    QVERIFY(!gMac.var.isConnected);
    QTest::mouseClick(h.find<QWidget>("UIMMainVol")->findChild<QPushButton *>("btnConnect"), Qt::LeftButton);
    auto *chooser = h.find<QWidget>("UIUSBDevSelect");
    QVERIFY(chooser->isVisible());
    auto *units = chooser->findChild<QComboBox *>("cbCon");
    QCOMPARE(units->count(), 3);
    QCOMPARE(units->itemText(chosen), QString("USB %1").arg(chosen + 1));
    units->setCurrentIndex(chosen);
    const int seen = h.syncs();
    QTest::mouseClick(chooser->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
    QVERIFY(chooser->isHidden());
    QVERIFY(h.waitForSync(seen));
    QVERIFY(h.waitForIdle());
    for (int unit = 1; unit < 3; ++unit)
        QCOMPARE(versionReads(unit), unit == chosen ? 1 : 0);
    QCOMPARE(int(gainOf(2, 0) & 0xFF), int(kGainLow));
    QVERIFY(waitForLinkIdle(chosen));
    QVERIFY_MODEL_MATCHES_UNIT(chosen);
    QVERIFY_MIRROR_MATCHES_UNIT(chosen);
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::chooserListsAndCancels()
{
    WindowHarness h(0);
    auto *chooser = h.find<QWidget>("UIUSBDevSelect");
    {
        MutexLock lock(gMac.modelMutex);
        usbDevCount = 0;
        usbDevIndex = 0;
    }
    h.window()->showUsbDevSelectDialog();
    h.window()->showUsbDevSelectDialog();
    QCOMPARE(chooser->windowTitle(), QString("USB device"));
    QCOMPARE(chooser->findChild<QComboBox *>("cbCon")->count(), 0);
    QTest::mouseClick(chooser->findChild<QPushButton *>("btnCanncel"), Qt::LeftButton);
    QVERIFY(chooser->isHidden());
    {
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(usbDevIndex, 0);
    }
    h.window()->showUsbDevSelectDialog();
    QTest::mouseClick(chooser->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
    MutexLock lock(gMac.modelMutex);
    QCOMPARE(usbDevIndex, -1);  // nothing to open
}

void TestMainWindow::silenceReopensOnTimer()
{
    WindowHarness h;
    const UnitKeptCheck kept;
    QVERIFY(h.connectAndSync());
    sim::Faults silent;
    silent.dropReplies = 3;  // three unanswered status polls
    sim::setFaults(0, silent);
    QTRY_VERIFY_WITH_TIMEOUT(h.linkEvents(UPDATE_COMM_FAILED) == 1, kLinkWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!gMac.var.isConnected, kLinkWaitMs);
    QVERIFY(gMac.var.isLinkPaused);
    QCOMPARE(h.messageText(), QString(kLinkLost));
    QVERIFY(h.dismissMessage());
    const int readsBefore = versionReads();
    const int seen = h.syncs();
    h.tick(31);  // the timer's reopen
    QVERIFY(h.waitForSync(seen));
    QVERIFY(h.waitForIdle());
    QVERIFY(gMac.var.isConnected);
    QCOMPARE(versionReads(), readsBefore + 1);
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::unplugResumesSearch()
{
    WindowHarness h;
    const UnitKeptCheck kept;
    QVERIFY(h.connectAndSync());
    sim::detach(0);
    QTRY_VERIFY_WITH_TIMEOUT(!gMac.var.isConnected, kLinkWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(h.messageText(), QString(kLinkLost), kLinkWaitMs);
    QVERIFY(!gMac.var.isLinkPaused);
    const int seen = h.syncs();
    sim::reattach(0);
    QVERIFY(h.waitForSync(seen));
    QVERIFY(h.waitForIdle());
    QVERIFY(gMac.var.isConnected);
    QCOMPARE(versionReads(), 2);
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::firmwareMismatchDisconnects()
{
    WindowHarness h(1, [] { sim::setVersionText(0, "OTHER-A10V9.9"); });
    h.startLink();
    QTRY_VERIFY_WITH_TIMEOUT(h.linkEvents(UPDATE_FIRMWARE_MISMATCH) > 0, kLinkWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!gMac.var.isConnected, kLinkWaitMs);
    QVERIFY(gMac.var.isLinkPaused);
    QCOMPARE(h.messageText(), QString(kLinkLost));
    // Reported again while already disconnected, the message still shows.
    QVERIFY(h.dismissMessage());
    h.callControl("linkEvent", Q_ARG(ushort, UPDATE_FIRMWARE_MISMATCH), Q_ARG(ushort, 0), Q_ARG(ushort, 0),
           Q_ARG(ushort, 0), Q_ARG(ushort, 0), Q_ARG(ushort, 0));
    QVERIFY(h.isMessageShown());
}

void TestMainWindow::lockedAmplifierShowsOverlay()
{
    WindowHarness h(1, [] { sim::editState(0, [](sim::UnitState &s) { s.live.output[0][288] = '1'; }); });
    const UnitKeptCheck kept;
    QVERIFY(h.connectAndSync());
    QVERIFY(gMac.var.isEncrypted);
    QPushButton *overlay = h.find<QPushButton>("mOverlay");
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->text(), QString("Data is encrypted!"));
    auto *blur = qobject_cast<QGraphicsBlurEffect *>(h.window()->findChild<QStackedWidget *>()->graphicsEffect());
    QCOMPARE(blur->blurRadius(), 5.0);
    QCOMPARE(h.find<QWidget>("UIMMainVol")->findChild<QPushButton *>("btnEncrypt")->text(), QString("Decrypt"));
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// The unit that took the reset restarts at once: its link drops and the
// window finds it again by itself. That drop is no lost link: the reset's
// outcome, which says so, stays in the message box while the unit is away
// and while it is read again; then the window says it is back.
void TestMainWindow::factoryResetReconnects()
{
    WindowHarness h(1, restartSoonAfterAReset);
    QVERIFY(h.connectAndSync());
    UnitKeptCheck kept;
    kept.expect([](sim::UnitState &s) { s = sim::factoryState(); });
    WindowMessages messages;
    ShownAt shownAt(h);
    answerQuestionWithOk(h.window());
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 101));
    QTRY_VERIFY_WITH_TIMEOUT(h.linkEvents(UPDATE_SYNC_DONE) == 2, kLinkWaitMs);
    QVERIFY(h.waitForIdle());
    QCOMPARE(framesOf(0, FT_WRITE, DT_SYSTEM, RESTORE_FACTORY_DEVICE), 1);
    QVERIFY2(allAre(shownAt.away, kResetDoneText), qPrintable(shownAt.away.join(" | ")));
    QVERIFY2(allAre(shownAt.batchStart, kResetDoneText), qPrintable(shownAt.batchStart.join(" | ")));
    QVERIFY(h.isMessageShown());
    QCOMPARE(h.messageText(), QString(kResetBackText));
    QCOMPARE(WindowMessages::all(), QStringList({kResetDone, kResetBack}));
    QVERIFY(gMac.var.isConnected);
    QCOMPARE(h.find<QWidget>("UIMMainVol")->findChild<QPushButton *>("btnConnect")->text(), QString("Connected"));
    QCOMPARE(int(gainOf(2, 0)), 600);  // the factory gain, read after the restart
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// A recall given while the reset's answer is out, and one given once it is
// acknowledged, are refused: the unit restarts and would lose them. Once the
// restarted unit has been read, a recall runs again.
void TestMainWindow::commandsWaitForTheRestartedUnit()
{
    WindowHarness h(1, [] {
        sim::Timing t = sim::Timing::ideal();
        t.rebootMs = 1000;
        sim::setTiming(t);
        sim::Faults f;
        f.target = kResetWrite;
        f.replyDelayMs = 300;
        sim::setFaults(0, f);
    });
    QVERIFY(h.connectAndSync());
    WindowMessages messages;
    answerQuestionWithOk(h.window());
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 101));
    h.call("recCallEff", Q_ARG(int, 3));
    QCOMPARE(h.messageText(), QString(kBusy));
    QTRY_VERIFY_WITH_TIMEOUT(WindowMessages::contains(kResetDone), kLinkWaitMs);
    h.call("recCallEff", Q_ARG(int, 4));
    QVERIFY(h.isMessageShown());
    QTRY_VERIFY_WITH_TIMEOUT(h.linkEvents(UPDATE_SYNC_DONE) == 2, kLinkWaitMs);
    QVERIFY(h.waitForIdle());
    QCOMPARE(sim::framesReceived(0, {FT_READ, 3, DT_INPUT, -1, -1}) + sim::framesReceived(0, {FT_READ, 4, DT_INPUT, -1, -1}),
             0);
    QCOMPARE(int(sim::state(0).currentPreset), 0);

    UnitKeptCheck kept;
    kept.expectRecall(5);
    h.dismissMessage();
    QVERIFY(recallRuns(h, 5));
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// A unit that took the reset and never comes back: past the bound the window
// says it did not restart and takes commands again, here a scene load, which
// needs no unit (refused before its file is asked while the reset waits).
// Once the unit is back it is read, as after any new connection.
void TestMainWindow::unitThatNeverRestartsIsSaid()
{
    constexpr int kAwayMs = 3600000;  // longer than the case
    constexpr int kBoundMs = 1000;
    WindowHarness h(1, [] {
        sim::Timing t = sim::Timing::ideal();
        t.rebootMs = kAwayMs;
        sim::setTiming(t);
        sim::editState(0, [](sim::UnitState &s) { s.live.output[2][2] = kGainLow; });
    });
    QVERIFY(h.connectAndSync());
    auto *bound = h.window()->findChild<RestartWait *>();
    QVERIFY(bound);
    bound->setBoundMs(kBoundMs);
    WindowMessages messages;
    Chooser chooser;
    answerQuestionWithOk(h.window());
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 101));
    QTRY_VERIFY_WITH_TIMEOUT(WindowMessages::contains(kResetDone), kLinkWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(WindowMessages::contains(kNotRestarted), kLinkWaitMs);
    // The drop of the restart was no lost link; that the unit stayed away is said once.
    QCOMPARE(WindowMessages::all(), QStringList({kResetDone, kNotRestarted}));
    QVERIFY(!gMac.var.isConnected);
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 200));
    QCOMPARE(chooser.asked, 1);

    UnitKeptCheck kept;
    const int syncs = h.linkEvents(UPDATE_SYNC_DONE);
    QVERIFY(sim::reattach(0));
    QTRY_VERIFY_WITH_TIMEOUT(h.linkEvents(UPDATE_SYNC_DONE) == syncs + 1, kLinkWaitMs);
    QVERIFY(h.waitForIdle());
    QCOMPARE(int(gainOf(2, 0)), 600);  // the factory gain the unit holds now
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::lostLinkAroundAResetIsSaid_data()
{
    QTest::addColumn<int>("moment");
    QTest::newRow("before the reset was acknowledged") << 0;
    QTest::newRow("while the restarted unit is read") << 1;
    QTest::newRow("once the restarted unit is back") << 2;
}

// Only the drop of the restart the unit acknowledged is no lost link. A unit
// whose acknowledgement was lost restarts unheard of; one unplugged while it
// is read again, or once it is back, is lost: each is said once, as at any
// other moment, and the window does not say the unit is back.
void TestMainWindow::lostLinkAroundAResetIsSaid()
{
    QFETCH(int, moment);
    WindowHarness h(1, restartSoonAfterAReset);
    QVERIFY(h.connectAndSync());
    UnitKeptCheck kept;
    kept.expect([](sim::UnitState &s) { s = sim::factoryState(); });
    const sim::FrameFilter lastOutputRead{FT_READ, -1, DT_OUTPUT, gMac.outputCount - 1, -1};
    if (moment == 0) {
        sim::Faults f;
        f.target = kResetWrite;
        f.dropReplies = 1;
        sim::setFaults(0, f);
    } else if (moment == 1) {
        holdLastOutputRead();
    }
    const int heldReads = sim::framesReceived(0, lastOutputRead);
    int syncs = h.syncs();
    WindowMessages messages;
    answerQuestionWithOk(h.window());
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 101));
    if (moment == 1) {
        QTRY_VERIFY_WITH_TIMEOUT(sim::framesReceived(0, lastOutputRead) > heldReads, kLinkWaitMs);
        QVERIFY(sim::detach(0));
    } else if (moment == 2) {
        QTRY_VERIFY_WITH_TIMEOUT(WindowMessages::contains(kResetBack), kLinkWaitMs);
        QVERIFY(h.waitForIdle());
        QVERIFY(sim::detach(0));
    }
    QTRY_VERIFY_WITH_TIMEOUT(WindowMessages::contains(kLinkLostNote), kLinkWaitMs);
    sim::setFaults(0, sim::Faults());
    if (moment != 0) {
        syncs = h.syncs();
        QVERIFY(sim::reattach(0));
    }
    QVERIFY(h.waitForSync(syncs));
    QVERIFY(h.waitForIdle());
    const QStringList said = WindowMessages::all();
    QVERIFY2(said.count(kLinkLostNote) == 1, qPrintable(said.join(" | ")));
    QCOMPARE(said.contains(kResetDone), moment != 0);
    QCOMPARE(said.count(kResetBack), moment == 2 ? 1 : 0);
    QVERIFY(gMac.var.isConnected);
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// The unit refuses the reset: the window says so, the unit keeps everything,
// and commands run again at once.
void TestMainWindow::refusedFactoryResetIsSaid()
{
    WindowHarness h(1, [] {
        sim::Faults f;
        f.target = kResetWrite;
        f.refusedFrames = 1;
        sim::setFaults(0, f);
        sim::editState(0, [](sim::UnitState &s) { s.live.output[2][2] = kGainLow; });
    });
    QVERIFY(h.connectAndSync());
    UnitKeptCheck kept;
    WindowMessages messages;
    answerQuestionWithOk(h.window());
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 101));
    QTRY_VERIFY_WITH_TIMEOUT(WindowMessages::contains(kResetRefused), kLinkWaitMs);
    QCOMPARE(sim::framesReceived(0, kResetWrite), 1);
    QVERIFY(!WindowMessages::contains(kResetDone));
    QCOMPARE(amplifierGain(2, 0) & 0xFF, int(kGainLow));
    QCOMPARE(int(gainOf(2, 0)), amplifierGain(2, 0));

    kept.expectRecall(10);
    QVERIFY(h.dismissMessage());
    QVERIFY(recallRuns(h, 10));
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// The unit does not take a new device lock code: the window says so and keeps
// the code the unit holds, so it offers to set a code, not to unlock one.
void TestMainWindow::refusedLockCodeIsSaid()
{
    WindowHarness h(1, [] {
        sim::Faults f;
        f.target = {FT_WRITE, 0, DT_SYSTEM, SYSTEM_SUPER_PASSWORD, -1};
        f.refusedFrames = 1;
        sim::setFaults(0, f);
    });
    QVERIFY(h.connectAndSync());
    const UnitKeptCheck kept;
    WindowMessages messages;
    answerLockDialog<DialogEncryption>(h.window(), "864200");
    h.call("recUIMSYS_Signals_Fun_MenuOPT", Q_ARG(int, 109));
    QTRY_VERIFY_WITH_TIMEOUT(WindowMessages::contains("Note The amplifier did not take the code: the lock stays as the amplifier reports it."),
                             kLinkWaitMs);
    QVERIFY(h.waitForIdle());
    QCOMPARE(sim::framesReceived(0, {FT_WRITE, 0, DT_SYSTEM, SYSTEM_SUPER_PASSWORD, -1}), 1);
    {
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(gMac.data.deviceLockCode), 6), QByteArray(6, '\0'));
    }
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::unitBackInBootLoaderShowsWhatItHeld_data()
{
    QTest::addColumn<bool>("duringRead");
    QTest::newRow("edited while unplugged") << false;
    QTest::newRow("edited during a read the unplug cut") << true;
}

// An edit the unit never took, made while it was unplugged or kept for the
// end of a read that the unplug cut, does not stay in the model when the unit
// comes back in its boot loader: the window shows what was last read from it.
void TestMainWindow::unitBackInBootLoaderShowsWhatItHeld()
{
    QFETCH(bool, duringRead);
    WindowHarness h(1, [] { sim::editState(0, [](sim::UnitState &s) { s.live.output[3][4 * 8 + 2] = kGainLow; }); });
    QVERIFY(h.connectAndSync());
    const UnitKeptCheck kept;
    const int held = amplifierGain(3, 4);
    if (duringRead) {
        QVERIFY(h.replug({FT_READ, 0, DT_OUTPUT, gMac.outputCount - 1, -1}));
        setGain(3, 4, 650);
    }
    sim::detach(0);
    QTRY_VERIFY_WITH_TIMEOUT(!gMac.var.isConnected, kLinkWaitMs);
    h.dismissMessage();
    if (!duringRead)
        setGain(3, 4, 650);
    sim::editState(0, [](sim::UnitState &s) { s.mode = sim::Mode::BootLoader; });
    sim::reattach(0);
    QTRY_VERIFY_WITH_TIMEOUT(gMac.var.isFirmwareNeeded, kLinkWaitMs);
    QVERIFY(h.waitForIdle());
    QVERIFY(waitForLinkIdle());
    QCOMPARE(int(gainOf(3, 4)), held);
    QCOMPARE(amplifierGain(3, 4), held);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// A unit whose program refused its version read at connection shows the
// firmware overlay; once its program answers the version asked again, the
// window reads it and shows its pages as before.
void TestMainWindow::programAnsweringAgainLeavesTheFirmwareOverlay()
{
    WindowHarness h(1, [] {
        sim::Faults refusing;
        refusing.refusedFrames = kSendsPerFrame;
        refusing.target = {FT_READ, 0, DT_SYSTEM, SOFTWARE_VERSION, -1};
        sim::setFaults(0, refusing);
    });
    h.startLink();
    QTRY_VERIFY_WITH_TIMEOUT(gMac.var.isFirmwareNeeded, kLinkWaitMs);
    QPushButton *overlay = h.find<QPushButton>("mOverlay");
    QTRY_VERIFY_WITH_TIMEOUT(overlay->isVisible(), kLinkWaitMs);
    QCOMPARE(overlay->text(), langText("请更新固件!"));
    QVERIFY(h.waitForSync(0));
    QVERIFY(h.waitForIdle());
    QVERIFY(!gMac.var.isFirmwareNeeded);
    QVERIFY(overlay->isHidden());
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
}

void TestMainWindow::languageKeptAcrossRestart()
{
    {
        WindowHarness h(0);
        QCOMPARE(h.find<QPushButton>("btnFile")->text(), QString("File"));
        h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 107));
        QCOMPARE(Setting::value(SETTINGS_LANGUAGE), QString("2"));
        QCOMPARE(h.find<QPushButton>("btnFile")->text(), QString("Datei"));
        QCOMPARE(h.find<QWidget>("UIMMainVol")->findChild<QLabel *>("lbMainS")->text(), QString("Quelle"));
    }
    gMac.var.language = 0;
    readStartupSettings();
    WindowHarness restarted(0);
    QCOMPARE(restarted.find<QPushButton>("btnFile")->text(), QString("Datei"));
    restarted.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 106));
    QCOMPARE(Setting::value(SETTINGS_LANGUAGE), QString("1"));
    QCOMPARE(restarted.find<QPushButton>("btnFile")->text(), QString("File"));
}

void TestMainWindow::singleSceneRoundTrip()
{
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    UnitKeptCheck kept;
    kept.edited(UnitArea::Output, 2, 3 * 8 + offsetof(EqBand, gain), 2);
    Chooser chooser;
    chooser.path = workDir.filePath("tuning.qfxs");
    QVERIFY(setGainSent(2, 3, 640));
    const int shownOutput = gMac.var.outCh;
    kept.edited(UnitArea::Output, shownOutput, 2 * 8 + offsetof(EqBand, gain), 2);
    QVERIFY(setGainSent(shownOutput, 2, 650));
    h.window()->refreshAll();
    const QString savedGain = shownGain(h, 2);
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 201));
    QCOMPARE(chooser.lastChoice, FileChoice::Save);
    QCOMPARE(chooser.lastSuffix, QString("qfxs"));
    QCOMPARE(h.messageText(), QString("Save success!"));
    QCOMPARE(Setting::value(SETTINGS_FILEPATHLAST), chooser.path);
    QVERIFY(h.dismissMessage());

    QVERIFY(setGainSent(2, 3, 500));
    QVERIFY(setGainSent(shownOutput, 2, 520));
    h.window()->refreshAll();
    QVERIFY(shownGain(h, 2) != savedGain);
    const int writesBefore = framesOf(0, FT_WRITE, DT_OUTPUT, 2);
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 200));
    QCOMPARE(chooser.lastChoice, FileChoice::Open);
    QTRY_COMPARE_WITH_TIMEOUT(h.messageText(), QString("Loading success!"), kLinkWaitMs);
    QCOMPARE(int(gainOf(2, 3)), 640);
    // The page shows what the file brought.
    QCOMPARE(shownGain(h, 2), savedGain);
    QVERIFY(h.waitForIdle());
    QVERIFY(framesOf(0, FT_WRITE, DT_OUTPUT, 2) > writesBefore);
    QCOMPARE(amplifierGain(2, 3), 640);
    // Without being asked for, no plain copy of the customer's file.
    QVERIFY(!QFile::exists(QDir::current().filePath("single.qfxs")));
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::wholeDeviceSceneRoundTrip()
{
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    UnitKeptCheck kept;
    kept.edited(UnitArea::Output, 4, 1 * 8 + offsetof(EqBand, gain), 2);
    Chooser chooser;
    chooser.path = workDir.filePath("car.qfxa");
    QVERIFY(setGainSent(4, 1, 650));
    const int shownOutput = gMac.var.outCh;
    kept.edited(UnitArea::Output, shownOutput, 2 * 8 + offsetof(EqBand, gain), 2);
    QVERIFY(setGainSent(shownOutput, 2, 650));
    h.window()->refreshAll();
    const QString savedGain = shownGain(h, 2);
    ShowCounter progress;
    h.find<QWidget>("RateOfProgressQW")->installEventFilter(&progress);
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 203));
    QCOMPARE(chooser.lastSuffix, QString("qfxa"));
    QCOMPARE(progress.shows, 1);
    QTRY_COMPARE_WITH_TIMEOUT(h.messageText(), QString("Save success!"), kLinkWaitMs);
    QVERIFY(QFile::exists(chooser.path));
    QVERIFY(h.dismissMessage());

    QVERIFY(setGainSent(4, 1, 520));
    QVERIFY(setGainSent(shownOutput, 2, 520));
    h.window()->refreshAll();
    QVERIFY(shownGain(h, 2) != savedGain);
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 202));
    QCOMPARE(int(gainOf(4, 1)), 650);
    // The page shows what the file brought.
    QCOMPARE(shownGain(h, 2), savedGain);
    QVERIFY(h.waitForIdle());
    QCOMPARE(amplifierGain(4, 1), 650);
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::refusedSceneFilesChangeNothing_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("not JSON") << 200 << "bad.qfxs" << QByteArray("\x01\x02garbage", 9) << "Loading failed!";
    QTest::newRow("missing file") << 200 << "" << QByteArray() << kOpenFailed;
    QTest::newRow("whole-device load of a single file") << 202 << "single-typed.qfxa" << QByteArray("single")
                                                         << "Loading failed!";
}

void TestMainWindow::refusedSceneFilesChangeNothing()
{
    QFETCH(int, code);
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    UnitKeptCheck kept;
    kept.edited(UnitArea::Output, 1, 1 * 8 + offsetof(EqBand, gain), 2);
    Chooser chooser;
    if (content == "single") {
        chooser.path = workDir.filePath("other.qfxs");
        h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 201));
        QVERIFY(h.dismissMessage());
        QVERIFY(QFile::copy(chooser.path, workDir.filePath(file)));
        chooser.path = workDir.filePath(file);
    } else {
        chooser.path = workDir.filePath(file.isEmpty() ? "absent.qfxs" : file);
        if (!file.isEmpty()) {
            QFile out(chooser.path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
    }
    QVERIFY(setGainSent(1, 1, 611));
    QVERIFY(h.waitForIdle());
    const QByteArray before = recordBytes();
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, code));
    QCOMPARE(h.messageText(), message);
    QCOMPARE(recordBytes(), before);
    QCOMPARE(queued(), 0);
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::cancelledChooserChangesNothing()
{
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    const UnitKeptCheck kept;
    Setting::setValue(SETTINGS_FILEPATHLAST, "/somewhere/kept.qfxs");
    Chooser chooser;  // answers with an empty path
    for (int code : {200, 201, 202, 203}) {
        h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, code));
        QVERIFY(!h.isMessageShown());
    }
    QCOMPARE(chooser.asked, 4);
    QCOMPARE(Setting::value(SETTINGS_FILEPATHLAST), QString("/somewhere/kept.qfxs"));
    QCOMPARE(queued(), 0);
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::offlineCommandsRefuse_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("argument");
    QTest::newRow("lock") << "recUITitleBar_Signals_MenuOpt" << 100;
    QTest::newRow("factory reset") << "recUITitleBar_Signals_MenuOpt" << 101;
    QTest::newRow("shutdown delay") << "recUITitleBar_Signals_MenuOpt" << 102;
    QTest::newRow("firmware") << "recUITitleBar_Signals_MenuOpt" << 103;
    QTest::newRow("load whole device") << "recUITitleBar_Signals_MenuOpt" << 202;
    QTest::newRow("save whole device") << "recUITitleBar_Signals_MenuOpt" << 203;
    QTest::newRow("recall") << "recCallEff" << 3;
    QTest::newRow("store") << "recSaveEff" << 3;
    // The top panel's buttons refuse on their own, in the panel's message box, and open no dialog.
    QTest::newRow("recall button") << "btnEffectCall" << -1;
    QTest::newRow("store button") << "btnEffectSave" << -1;
    QTest::newRow("lock button") << "btnEncrypt" << -1;
    // The code goes to the unit at once: it needs one, like the data lock.
    QTest::newRow("device lock") << "recUIMSYS_Signals_Fun_MenuOPT" << 109;
}

void TestMainWindow::offlineCommandsRefuse()
{
    QFETCH(QString, slot);
    QFETCH(int, argument);
    WindowHarness h(0);
    Chooser chooser;
    if (argument >= 0) {
        h.call(qPrintable(slot), Q_ARG(int, argument));
        QCOMPARE(h.messageText(), QString(kNotConnected));
    } else {
        QWidget *panel = h.find<QWidget>("UIMMainVol");
        QTest::mouseClick(panel->findChild<QPushButton *>(slot), Qt::LeftButton);
        // The lock button goes through the window's command, the preset buttons do not.
        QCOMPARE(slot == "btnEncrypt" ? h.messageText() : shownMsg(panel), QString(kNotConnected));
        for (const char *dialog : {"DialogEffCall", "DialogEffSave", "DialogEncryption"})
            QVERIFY2(!h.find<QWidget>(dialog)->isVisible(), dialog);
    }
    QCOMPARE(chooser.asked, 0);
    QCOMPARE(queued(), 0);
}

void TestMainWindow::refusalsStayUntilDismissed_data()
{
    offlineCommandsRefuse_data();
}

// The window's and the top panel's refusals outlast any countdown of their
// owners, until OK is pressed.
void TestMainWindow::refusalsStayUntilDismissed()
{
    QFETCH(QString, slot);
    QFETCH(int, argument);
    WindowHarness h(0);
    Chooser chooser;
    QWidget *panel = h.find<QWidget>("UIMMainVol");
    if (argument >= 0)
        h.call(qPrintable(slot), Q_ARG(int, argument));
    else
        QTest::mouseClick(panel->findChild<QPushButton *>(slot), Qt::LeftButton);
    QWidget *box = argument >= 0 || slot == "btnEncrypt" ? h.messageBox() : msgBoxOf(panel);
    QVERIFY(box->isVisible());
    for (int i = 0; i < 1000; ++i) {
        h.tick();
        QMetaObject::invokeMethod(panel, "timeoutSlot");
    }
    QVERIFY(box->isVisible());
    QCOMPARE(textOf(box, "lbMsg"), QString(kNotConnected));
    QTest::mouseClick(box->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
    QVERIFY(box->isHidden());
}

// A refusal said before the unit is found stays over the connect-time read's progress.
void TestMainWindow::refusalStaysOverTheConnectRead()
{
    WindowHarness h;
    const UnitKeptCheck kept;
    h.call("recCallEff", Q_ARG(int, 3));
    QCOMPARE(h.messageText(), QString(kNotConnected));
    QVERIFY(h.connectAndSync());
    QVERIFY(h.isMessageShown());
    QCOMPARE(h.messageText(), QString(kNotConnected));
    QVERIFY(h.dismissMessage());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::pagesTakeNoInputDuringBatch()
{
    sim::Timing slow = sim::Timing::ideal();
    slow.commandUs = 20000;
    WindowHarness h(1, [&] { sim::setTiming(slow); });
    auto *strips = h.find<QWidget>("OutCHQW");
    InputSpy spy(strips);
    h.startLink();
    QTRY_VERIFY_WITH_TIMEOUT(h.find<QWidget>("RateOfProgressQW")->isVisible(), kLinkWaitMs);
    sendInput(strips);
    QCOMPARE(spy.seen, 0);
    QVERIFY(strips->isEnabled());
    QVERIFY(h.waitForIdle());
    sendInput(strips);
    QCOMPARE(spy.seen, 3);
}

void TestMainWindow::upgradeQueuesNothingElse_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("argument");
    QTest::newRow("recall") << "recCallEff" << 3;
    QTest::newRow("store") << "recSaveEff" << 3;
    QTest::newRow("lock") << "recUITitleBar_Signals_MenuOpt" << 100;
    QTest::newRow("factory reset") << "recUITitleBar_Signals_MenuOpt" << 101;
    for (int code : {200, 201, 202, 203})
        QTest::newRow(qPrintable(QString("scene %1").arg(code))) << "recUITitleBar_Signals_MenuOpt" << code;
    QTest::newRow("connect button") << "recUITitleBar_Signals_Connect" << -1;
    QTest::newRow("device lock") << "recUIMSYS_Signals_Fun_MenuOPT" << 109;
}

void TestMainWindow::upgradeQueuesNothingElse()
{
    QFETCH(QString, slot);
    QFETCH(int, argument);
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    Chooser chooser;
    chooser.path = workDir.filePath("never.qfxs");
    // A lock dialog opened by a fault must not hold the test.
    whenShown<DialogEncryption>([](DialogEncryption *) {}, h.window());
    gMac.var.isUpgrading = true;
    if (argument < 0)
        h.call(qPrintable(slot));
    else
        h.call(qPrintable(slot), Q_ARG(int, argument));
    QCOMPARE(h.messageText(), QString(kUpgrading));
    QCOMPARE(queued(), 0);
    QCOMPARE(chooser.asked, 0);
    QVERIFY(gMac.var.isConnected);
    gMac.var.isUpgrading = false;
}

void TestMainWindow::sceneCommandsWaitForBatch_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("preset");
    QTest::newRow("recall") << "recCallEff" << 2;
    QTest::newRow("store") << "recSaveEff" << 10;
}

void TestMainWindow::sceneCommandsWaitForBatch()
{
    QFETCH(QString, command);
    QFETCH(int, preset);
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    sim::Timing slow = sim::Timing::ideal();
    slow.commandUs = 20000;
    sim::setTiming(slow);
    UnitKeptCheck kept;
    if (command == "recCallEff") {
        kept.expectRecall(preset);
    } else {
        kept.expectStore(preset);
    }
    Chooser chooser;
    chooser.path = workDir.filePath("never.qfxa");
    h.call(qPrintable(command), Q_ARG(int, preset));
    for (int code : {200, 201, 202, 203}) {
        h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, code));
        QCOMPARE(h.messageText(), QString(kBusy));
    }
    // The device lock too, and no lock dialog opens.
    QVERIFY(h.dismissMessage());
    whenShown<DialogEncryption>([](DialogEncryption *) {}, h.window());
    h.call("recUIMSYS_Signals_Fun_MenuOPT", Q_ARG(int, 109));
    QVERIFY(h.isMessageShown());
    QCOMPARE(h.messageText(), QString(kBusy));
    QCOMPARE(chooser.asked, 0);
    QVERIFY(h.waitForIdle());
    QVERIFY(!QFile::exists(chooser.path));
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::sceneSaveRightAfterAnEdit_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("file");
    QTest::newRow("single preset") << 201 << "now.qfxs";
    QTest::newRow("whole device") << 203 << "now.qfxa";
}

// An edit's write still queued is no batch: the save runs, and the whole-device
// read, queued behind the write, reads what it wrote.
void TestMainWindow::sceneSaveRightAfterAnEdit()
{
    QFETCH(int, code);
    QFETCH(QString, file);
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    UnitKeptCheck kept;
    kept.edited(UnitArea::Output, 4, 1 * 8 + offsetof(EqBand, gain), 2);
    // The first answer to the edit's write is lost, so the write stays queued until it is sent again.
    sim::Faults lost;
    lost.target.frameType = FT_WRITE;
    lost.target.dataType = DT_OUTPUT;
    lost.dropReplies = 1;
    sim::setFaults(0, lost);
    Chooser chooser;
    chooser.path = workDir.filePath(file);
    setGain(4, 1, 650);
    QTRY_COMPARE_WITH_TIMEOUT(framesOf(0, FT_WRITE, DT_OUTPUT, 4), 1, kLinkWaitMs);
    QVERIFY(queued() > 0);
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, code));
    QCOMPARE(chooser.asked, 1);
    QTRY_COMPARE_WITH_TIMEOUT(h.messageText(), QString("Save success!"), kLinkWaitMs);
    QVERIFY(h.dismissMessage());
    QVERIFY(h.waitForIdle());

    // What was saved holds the edit.
    QVERIFY(setGainSent(4, 1, 520));
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, code - 1));
    QCOMPARE(int(gainOf(4, 1)), 650);
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::sceneLoadRefusedWhileLocked_data()
{
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("fromSystemPage");
    QTest::newRow("single preset, File menu") << false << false;
    QTest::newRow("whole device, File menu") << true << false;
    QTest::newRow("single preset, system page") << false << true;
    QTest::newRow("whole device, system page") << true << true;
}

// A scene file carries output 0's lock item: loading one while the data are
// locked would open them without the password. The load is refused before a
// file is asked for, and neither the unit nor the model changes.
void TestMainWindow::sceneLoadRefusedWhileLocked()
{
    QFETCH(bool, whole);
    QFETCH(bool, fromSystemPage);
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    Chooser chooser;
    chooser.path = workDir.filePath(whole ? "open.qfxa" : "open.qfxs");
    QVERIFY(saveSceneFromMenu(h, whole));
    QVERIFY(lockFromTopPanel(h, "482915"));
    const int writes = writesReceived();
    const QByteArray model = recordBytes();
    const int asked = chooser.asked;
    const UnitKeptCheck kept;

    QString shown;
    if (fromSystemPage) {
        const auto previousChooser = UIMSYS::chooseFile;
        const auto restore = qScopeGuard([&] { UIMSYS::chooseFile = previousChooser; });
        int pageAsked = 0;
        UIMSYS::chooseFile = [&](QWidget *, bool, const QString &, const QString &) {
            ++pageAsked;
            return chooser.path;
        };
        UIMSYS page(nullptr);
        page.updateLanguage();
        auto *button = page.findChild<QPushButton *>(whole ? "btnEff_8" : "btnEff_7");
        QTest::mouseClick(button, Qt::LeftButton);
        auto *box = page.findChild<DialogShowMsg *>();
        // The locked page takes no click; behind it the command refuses too.
        QVERIFY(!box || !box->isVisible());
        button->click();
        box = page.findChild<DialogShowMsg *>();
        QVERIFY(box && box->isVisible());
        shown = box->findChild<QLabel *>("lbMsg")->text();
        QCOMPARE(pageAsked, 0);
    } else {
        h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, whole ? 202 : 200));
        QVERIFY(h.isMessageShown());
        shown = h.messageText();
    }
    QCOMPARE(shown, QString(kDataLocked));
    QCOMPARE(chooser.asked, asked);
    QCOMPARE(queued(), 0);
    QVERIFY(!gMac.isProgressShown);
    QVERIFY(waitForLinkIdle());
    QCOMPARE(writesReceived(), writes);
    QVERIFY(unitLockedWith("482915"));
    QVERIFY(gMac.var.isEncrypted);
    QVERIFY(h.find<QPushButton>("mOverlay")->isVisible());
    QCOMPARE(recordBytes(), model);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// The unit reports an earlier password while open, as after a lock that was
// opened again, and every preset stored meanwhile carries it too.
void giveUnitEarlierPassword(sim::UnitState &s, const QByteArray &password)
{
    auto give = [&](sim::Settings &settings) {
        for (int k = 0; k < 3; ++k) {
            settings.output[k][sim::kPasswordPairAt] = uint8_t(password[2 * k]);
            settings.output[k][sim::kPasswordPairAt + 1] = uint8_t(password[2 * k + 1]);
        }
        std::copy(password.begin(), password.end(), settings.output[0].begin() + sim::kPasswordAt);
    };
    give(s.live);
    for (int g = 1; g <= sim::kPresets; ++g)
        give(s.preset[g]);
}

// Reads a saved file back with the scene reader; every group it holds.
QVector<SceneGroup> groupsOfFile(const QString &path, bool whole)
{
    QByteArray plain;
    if (loadSceneFile(path, whole ? SceneKind::Complete : SceneKind::Single, plain) != SceneLoad::Loaded)
        return {};
    MutexLock lock(gMac.modelMutex);
    if (!whole)
        return readSingleScene(plain) ? QVector<SceneGroup>{gMac.sceneSingle.preset} : QVector<SceneGroup>{};
    if (!readCompleteScene(plain))
        return {};
    return QVector<SceneGroup>(gMac.sceneComplete.presets, gMac.sceneComplete.presets + gMac.sceneComplete.fileGroupCount);
}

void TestMainWindow::savedSceneCarriesNoPassword_data()
{
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("fromSystemPage");
    QTest::newRow("single preset, File menu") << false << false;
    QTest::newRow("whole device, File menu") << true << false;
    QTest::newRow("single preset, system page") << false << true;
    QTest::newRow("whole device, system page") << true << true;
}

// Locked and opened again, the unit still reports the password, and its
// presets carry an earlier one: no file saved holds either, in any group.
void TestMainWindow::savedSceneCarriesNoPassword()
{
    QFETCH(bool, whole);
    QFETCH(bool, fromSystemPage);
    WindowHarness h(1, [] { sim::editState(0, [](sim::UnitState &s) { giveUnitEarlierPassword(s, "864209"); }); });
    QVERIFY(h.connectAndSync());
    Chooser chooser;
    chooser.path = workDir.filePath(whole ? "open.qfxa" : "open.qfxs");
    QVERIFY(lockFromTopPanel(h, "135724"));
    QVERIFY(unlockThroughOverlay(h, "135724"));
    UnitKeptCheck kept;

    if (fromSystemPage) {
        const auto previousChooser = UIMSYS::chooseFile;
        const auto restore = qScopeGuard([&] { UIMSYS::chooseFile = previousChooser; });
        UIMSYS::chooseFile = [&](QWidget *, bool, const QString &, const QString &) { return chooser.path; };
        UIMSYS page(nullptr);
        page.updateLanguage();
        QTest::mouseClick(page.findChild<QPushButton *>(whole ? "btnEff_10" : "btnEff_9"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(chooser.path) && !gMac.isProgressShown, kLinkWaitMs);
    } else {
        QVERIFY(saveSceneFromMenu(h, whole));
    }
    QVERIFY(h.waitForIdle());
    const QVector<SceneGroup> groups = groupsOfFile(chooser.path, whole);
    QCOMPARE(groups.size(), whole ? 11 : 1);
    for (const SceneGroup &group : groups) {
        const auto record = [&](int k) { return QByteArray(reinterpret_cast<const char *>(&group.output[k]), 296); };
        QCOMPARE(record(0).mid(288), QByteArray::fromHex("2000202020202000"));
        for (int k = 0; k < 3; ++k)
            QCOMPARE(record(k).mid(284, 2), QByteArray(2, '\0'));
    }
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::loadedSceneKeepsTheUnitsLock_data()
{
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("fileLocked");
    QTest::newRow("single preset, file locked") << false << true;
    QTest::newRow("whole device, file locked") << true << true;
    QTest::newRow("single preset, file open with another password") << false << false;
    QTest::newRow("whole device, file open with another password") << true << false;
}

// An older file that carries a password, locked or open, neither locks the
// unit nor gives it the file's password: the unit keeps its live lock bytes,
// and the presets of a whole-device file get the factory's, as saved files hold them.
void TestMainWindow::loadedSceneKeepsTheUnitsLock()
{
    QFETCH(bool, whole);
    QFETCH(bool, fileLocked);
    WindowHarness h(1, [] { sim::editState(0, [](sim::UnitState &s) { giveUnitEarlierPassword(s, "864209"); }); });
    QVERIFY(h.connectAndSync());
    Chooser chooser;
    chooser.path = workDir.filePath(whole ? "old.qfxa" : "old.qfxs");
    QVERIFY(saveSceneFromMenu(h, whole));
    QVERIFY(putPasswordIntoSceneFile(chooser.path, "170364", fileLocked));
    UnitKeptCheck kept;
    // A stored preset gets the lock bytes a saved file holds, the factory's.
    if (whole)
        kept.expect([](sim::UnitState &s) {
            for (int g = 1; g <= sim::kPresets; ++g) {
                for (int k = 0; k < 3; ++k) {
                    const OutputChannel factory = outputDefault(k);
                    const uint8_t *lock = reinterpret_cast<const uint8_t *>(&factory);
                    std::copy_n(lock + sim::kPasswordPairAt, 2, s.preset[size_t(g)].output[size_t(k)].begin() + sim::kPasswordPairAt);
                    if (k == 0)
                        std::copy_n(lock + sim::kLockFlagAt, 8, s.preset[size_t(g)].output[0].begin() + sim::kLockFlagAt);
                }
            }
        });

    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, whole ? 202 : 200));
    if (!whole)
        QTRY_COMPARE_WITH_TIMEOUT(h.messageText(), QString("Loading success!"), kLinkWaitMs);
    QVERIFY(h.waitForIdle());
    QVERIFY(!sim::isLocked(sim::state(0)));
    QVERIFY(!gMac.var.isEncrypted);
    QVERIFY(h.find<QPushButton>("mOverlay")->isHidden());
    QCOMPARE(gMac.encryptPasswordText, QString("864209"));
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    // The file was the unit's own tuning: the load left every other byte as it was.
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::sceneSaveRefusedWhileLocked_data()
{
    sceneLoadRefusedWhileLocked_data();
}

// Saving while locked would export the tuning the lock hides: refused before a
// file is asked for, nothing is written and nothing sent.
void TestMainWindow::sceneSaveRefusedWhileLocked()
{
    QFETCH(bool, whole);
    QFETCH(bool, fromSystemPage);
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    Chooser chooser;
    chooser.path = workDir.filePath(whole ? "locked.qfxa" : "locked.qfxs");
    QVERIFY(lockFromTopPanel(h, "482915"));
    UnitKeptCheck kept;
    const int writes = writesReceived();
    const int reads = framesOf(0, FT_READ, DT_OUTPUT, 0);

    QString shown;
    int asked = 0;
    if (fromSystemPage) {
        const auto previousChooser = UIMSYS::chooseFile;
        const auto restore = qScopeGuard([&] { UIMSYS::chooseFile = previousChooser; });
        UIMSYS::chooseFile = [&](QWidget *, bool, const QString &, const QString &) {
            ++asked;
            return chooser.path;
        };
        UIMSYS page(nullptr);
        page.updateLanguage();
        auto *button = page.findChild<QPushButton *>(whole ? "btnEff_10" : "btnEff_9");
        QTest::mouseClick(button, Qt::LeftButton);
        auto *box = page.findChild<DialogShowMsg *>();
        // The locked page takes no click; behind it the command refuses too.
        QVERIFY(!box || !box->isVisible());
        QCOMPARE(asked, 0);
        button->click();
        box = page.findChild<DialogShowMsg *>();
        QVERIFY(box && box->isVisible());
        shown = box->findChild<QLabel *>("lbMsg")->text();
    } else {
        h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, whole ? 203 : 201));
        QVERIFY(h.isMessageShown());
        shown = h.messageText();
        asked = chooser.asked;
    }
    QCOMPARE(shown, QString("The data are encrypted: decrypt them before saving a scene file!"));
    QCOMPARE(asked, 0);
    QVERIFY(!QFile::exists(chooser.path));
    QCOMPARE(queued(), 0);
    QVERIFY(!gMac.isReadAllGroups);
    QVERIFY(waitForLinkIdle());
    QCOMPARE(writesReceived(), writes);
    QCOMPARE(framesOf(0, FT_READ, DT_OUTPUT, 0), reads);
    QVERIFY(unitLockedWith("482915"));
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::factoryResetRefusedWhileLocked_data()
{
    QTest::addColumn<bool>("lockedWhileAsked");
    QTest::newRow("locked before the question") << false;
    QTest::newRow("locked while the question is open") << true;
}

// A reset would open the lock and drop the tuning it keeps, with no password.
void TestMainWindow::factoryResetRefusedWhileLocked()
{
    QFETCH(bool, lockedWhileAsked);
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    if (!lockedWhileAsked)
        QVERIFY(lockFromTopPanel(h, "482915"));
    UnitKeptCheck kept;
    const int writes = writesReceived();
    bool asked = false;
    whenShown<DialogACK>([&](DialogACK *box) {
        asked = true;
        if (lockedWhileAsked) {
            // A read of a locked unit came in while the question was open.
            gMac.var.isEncrypted = true;
        }
        QTest::mouseClick(box->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
    }, h.window());
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 101));
    QCOMPARE(asked, lockedWhileAsked);
    QVERIFY(h.isMessageShown());
    QCOMPARE(h.messageText(), QString("Factory reset refused: the data are encrypted. Decrypt them first!"));
    QVERIFY(waitForLinkIdle());
    QCOMPARE(framesOf(0, FT_WRITE, DT_SYSTEM, RESTORE_FACTORY_DEVICE), 0);
    QCOMPARE(writesReceived(), writes);
    if (lockedWhileAsked) {
        // Only the window was told of the lock: give it back what the unit holds.
        gMac.var.isEncrypted = false;
    }
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::linkGroupEditKeepsThePasswordReport_data()
{
    QTest::addColumn<int>("ch");
    QTest::addColumn<bool>("lockedBefore");
    QTest::newRow("CH1, never locked") << 0 << false;
    QTest::newRow("CH3, never locked") << 2 << false;
    QTest::newRow("CH1, after a lock and unlock") << 0 << true;
    QTest::newRow("CH3, after a lock and unlock") << 2 << true;
}

// Item 35 of CH1-CH3 also carries the password pairs: writing it for another
// field leaves the password the unit reports, and the model holds what the
// unit reports after a lock changes.
void TestMainWindow::linkGroupEditKeepsThePasswordReport()
{
    QFETCH(int, ch);
    QFETCH(bool, lockedBefore);
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    if (lockedBefore) {
        QVERIFY(lockFromTopPanel(h, "246813"));
        QVERIFY(unlockThroughOverlay(h, "246813"));
        QVERIFY(waitForLinkIdle());
        QVERIFY_MODEL_MATCHES_UNIT();
        QVERIFY_MIRROR_MATCHES_UNIT();
    }
    UnitKeptCheck kept;
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[ch].linkGroup = 5;
    }
    kept.edited(UnitArea::Output, ch, 287, 1);
    QVERIFY(waitFor([ch] { return sim::state(0).live.output[ch][287] == 5; }));
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::sceneLoadChosenAcrossReplugWaits_data()
{
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("bootLoader");
    QTest::addColumn<QString>("message");
    const QString firmware("The amplifier's firmware must be loaded again: please run the firmware update!");
    QTest::newRow("single preset, connect-time read running") << false << false << QString(kBusy);
    QTest::newRow("whole device, connect-time read running") << true << false << QString(kBusy);
    QTest::newRow("single preset, unit back in its boot loader") << false << true << firmware;
    QTest::newRow("whole device, unit back in its boot loader") << true << true << firmware;
}

// The unit is unplugged and comes back while the file dialog of a scene load
// is open. The file chosen then is not applied: the connect-time read would
// take back what the load put into the model, or the unit would refuse it.
void TestMainWindow::sceneLoadChosenAcrossReplugWaits()
{
    QFETCH(bool, whole);
    QFETCH(bool, bootLoader);
    QFETCH(QString, message);
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    const QString path = workDir.filePath(whole ? "replug.qfxa" : "replug.qfxs");
    {
        Chooser chooser;
        chooser.path = path;
        QVERIFY(setGainSent(2, 3, 640));
        QVERIFY(saveSceneFromMenu(h, whole));
        QVERIFY(setGainSent(2, 3, 500));
    }
    const UnitKeptCheck kept;

    bool replugged = false;
    setFileChooser([&](QWidget *, FileChoice, const QString &, const QString &, const QString &, const QString &) {
        // The edited output is read after the file comes.
        replugged = h.replug({FT_READ, 0, DT_OUTPUT, 0, -1}, bootLoader);
        return path;
    });
    const auto restore = qScopeGuard([] { setFileChooser({}); });
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, whole ? 202 : 200));
    QVERIFY(replugged);
    QVERIFY(h.isMessageShown());
    QCOMPARE(h.messageText(), message);
    QVERIFY(h.waitForIdle());
    QVERIFY(waitForLinkIdle());
    QCOMPARE(amplifierGain(2, 3), 500);
    QCOMPARE(int(gainOf(2, 3)), 500);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// Gives unit 0, unplugged, the data lock with `password`, plugs it back and
// waits until its connect-time read has ended with the window locked.
bool relockAcrossReplug(WindowHarness &h, const char *password)
{
    sim::detach(0);
    if (!waitFor([] { return !gMac.var.isConnected; }))
        return false;
    h.dismissMessage();
    sim::editState(0, [password](sim::UnitState &s) {
        s.live.output[0][sim::kLockFlagAt] = 0;
        std::copy_n(password, 6, s.live.output[0].begin() + sim::kPasswordAt);
    });
    const int seen = h.syncs();
    sim::reattach(0);
    return h.waitForSync(seen) && h.waitForIdle() && gMac.var.isEncrypted;
}

void TestMainWindow::sceneLoadFindsTheLockAfterTheChooser_data()
{
    QTest::addColumn<bool>("whole");
    QTest::newRow("single preset") << false;
    QTest::newRow("whole device") << true;
}

// While the file dialog of a scene load is open, the unit comes back locked
// and its connect-time read ends. The lock is found only as the file comes:
// the load is refused as a locked one, and the file opens nothing.
void TestMainWindow::sceneLoadFindsTheLockAfterTheChooser()
{
    QFETCH(bool, whole);
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    const QString path = workDir.filePath(whole ? "relocked.qfxa" : "relocked.qfxs");
    {
        Chooser chooser;
        chooser.path = path;
        QVERIFY(setGainSent(2, 3, 640));
        QVERIFY(saveSceneFromMenu(h, whole));
        QVERIFY(setGainSent(2, 3, 500));
    }

    bool relocked = false;
    setFileChooser([&](QWidget *, FileChoice, const QString &, const QString &, const QString &, const QString &) {
        relocked = relockAcrossReplug(h, "482915");
        return path;
    });
    const auto restore = qScopeGuard([] { setFileChooser({}); });
    UnitKeptCheck kept;
    // Only the lock bytes change, locked on the unit while the chooser is open.
    kept.edited(UnitArea::Output, 0, sim::kLockFlagAt, sim::kOutputRecordLen - sim::kLockFlagAt);
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, whole ? 202 : 200));
    QVERIFY(relocked);
    QVERIFY(h.isMessageShown());
    QCOMPARE(h.messageText(), QString(kDataLocked));
    QVERIFY(h.waitForIdle());
    QVERIFY(waitForLinkIdle());
    QCOMPARE(amplifierGain(2, 3), 500);
    QCOMPARE(int(gainOf(2, 3)), 500);
    QVERIFY(unitLockedWith("482915"));
    QVERIFY(gMac.var.isEncrypted);
    QVERIFY(h.find<QPushButton>("mOverlay")->isVisible());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::sceneSaveFindsTheLockAfterTheChooser_data()
{
    sceneLoadFindsTheLockAfterTheChooser_data();
}

// The unit comes back locked while the file dialog of a scene save is open:
// the file chosen then is refused as a locked save, and nothing is written.
void TestMainWindow::sceneSaveFindsTheLockAfterTheChooser()
{
    QFETCH(bool, whole);
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    const QString path = workDir.filePath(whole ? "relocked-save.qfxa" : "relocked-save.qfxs");
    QFile::remove(path);
    bool relocked = false;
    int reads = 0;
    setFileChooser([&](QWidget *, FileChoice, const QString &, const QString &, const QString &, const QString &) {
        relocked = relockAcrossReplug(h, "482915");
        reads = framesOf(0, FT_READ, DT_OUTPUT, 0);
        return path;
    });
    const auto restore = qScopeGuard([] { setFileChooser({}); });
    UnitKeptCheck kept;
    // Only the lock bytes change, locked on the unit while the chooser is open.
    kept.edited(UnitArea::Output, 0, sim::kLockFlagAt, sim::kOutputRecordLen - sim::kLockFlagAt);
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, whole ? 203 : 201));
    QVERIFY(relocked);
    QVERIFY(h.isMessageShown());
    QCOMPARE(h.messageText(), QString("The data are encrypted: decrypt them before saving a scene file!"));
    QVERIFY(!gMac.isReadAllGroups);
    QVERIFY(h.waitForIdle());
    h.tick(3);
    QCOMPARE(h.messageText(), QString("The data are encrypted: decrypt them before saving a scene file!"));
    QVERIFY(!QFile::exists(path));
    QVERIFY(waitForLinkIdle());
    QCOMPARE(framesOf(0, FT_READ, DT_OUTPUT, 0), reads);
    QVERIFY(unitLockedWith("482915"));
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::wholeDeviceFileChosenAfterUnplugIsRefused_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("load") << false;
    QTest::newRow("save") << true;
}

// The unit is unplugged while the file dialog of a whole-device load or save
// is open. The file chosen then is refused as the command is without a unit:
// the load puts nothing into the model, the save writes no file.
void TestMainWindow::wholeDeviceFileChosenAfterUnplugIsRefused()
{
    QFETCH(bool, save);
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    const QString saved = workDir.filePath("before-unplug.qfxa");
    {
        // The save before it succeeded: a later one must not inherit that outcome.
        Chooser chooser;
        chooser.path = saved;
        QVERIFY(setGainSent(2, 3, 640));
        QVERIFY(saveSceneFromMenu(h, true));
        QVERIFY(setGainSent(2, 3, 500));
    }
    const QString path = save ? workDir.filePath("unplugged.qfxa") : saved;
    QFile::remove(workDir.filePath("unplugged.qfxa"));
    const QByteArray model = recordBytes();

    bool unplugged = false;
    setFileChooser([&](QWidget *, FileChoice, const QString &, const QString &, const QString &, const QString &) {
        sim::detach(0);
        unplugged = waitFor([] { return !gMac.var.isConnected; }) && h.dismissMessage();
        return path;
    });
    const auto restore = qScopeGuard([] { setFileChooser({}); });
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, save ? 203 : 202));
    QVERIFY(unplugged);
    // The timer's look at a save would say its outcome now.
    h.tick();
    QVERIFY(h.isMessageShown());
    QCOMPARE(h.messageText(), QString(kNotConnected));
    QVERIFY(!gMac.isProgressShown);
    QVERIFY(!gMac.isReadAllGroups);
    QCOMPARE(queued(), 0);
    QCOMPARE(recordBytes(), model);
    QCOMPARE(int(gainOf(2, 3)), 500);
    if (save)
        QVERIFY(!QFile::exists(path));
    // Nor is an outcome said later, when the timer looks at the save.
    QVERIFY(h.dismissMessage());
    h.tick(3);
    QVERIFY(!h.isMessageShown());
}

// A link lost during a batch leaves frames queued that cannot go out; the
// single-preset scene commands need no amplifier and still run.
void TestMainWindow::singleSceneAfterLostLink()
{
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    holdLastOutputRead();
    h.call("recCallEff", Q_ARG(int, 2));
    QTRY_VERIFY_WITH_TIMEOUT(h.linkEvents(UPDATE_REPLY) > 50, kLinkWaitMs);
    sim::detach(0);
    QTRY_VERIFY_WITH_TIMEOUT(!gMac.var.isConnected, kLinkWaitMs);
    QVERIFY(queued() > 0);
    QVERIFY(h.dismissMessage());

    Chooser chooser;
    chooser.path = workDir.filePath("offline.qfxs");
    setGain(4, 1, 650);
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 201));
    QCOMPARE(chooser.asked, 1);
    QCOMPARE(h.messageText(), QString("Save success!"));
    QVERIFY(QFile::exists(chooser.path));
    QVERIFY(h.dismissMessage());

    setGain(4, 1, 520);
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 200));
    QCOMPARE(h.messageText(), QString("Loading success!"));
    QCOMPARE(int(gainOf(4, 1)), 650);
}

void TestMainWindow::wholeDeviceSaveReportsFailure()
{
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    Chooser chooser;
    chooser.path = workDir.filePath("no-such-folder/car.qfxa");
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 203));
    QTRY_COMPARE_WITH_TIMEOUT(h.messageText(), QString(kFolderNotFound), kLinkWaitMs);
    QVERIFY(h.dismissMessage());

    // A record the amplifier refuses on every send: the file is not blamed.
    sim::Faults refused;
    refused.errorReplies = 3;
    refused.target = {FT_READ, 1, DT_OUTPUT, 0, -1};
    sim::setFaults(0, refused);
    chooser.path = workDir.filePath("unread.qfxa");
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 203));
    QTRY_COMPARE_WITH_TIMEOUT(h.messageText(), QString(kSaveUnread), kLinkWaitMs);
    QVERIFY(!QFile::exists(chooser.path));
    QVERIFY(h.dismissMessage());
    sim::setFaults(0, sim::Faults());
    // A refusal is no lost link.
    QVERIFY(gMac.var.isConnected);
    QVERIFY(h.waitForIdle());

    // The link lost during the reads.
    holdLastOutputRead();
    chooser.path = workDir.filePath("cut.qfxa");
    const int repliesBefore = h.linkEvents(UPDATE_REPLY);
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 203));
    QTRY_VERIFY_WITH_TIMEOUT(h.linkEvents(UPDATE_REPLY) > repliesBefore + 20, kLinkWaitMs);
    sim::detach(0);
    QTRY_COMPARE_WITH_TIMEOUT(h.messageText(), QString(kSaveCut), kLinkWaitMs);
    QVERIFY(!QFile::exists(chooser.path));
}

void TestMainWindow::cutSceneLoadSaysWhatItLeft_data()
{
    QTest::addColumn<bool>("whole");
    QTest::addColumn<int>("userId");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("channelId");
    QTest::addColumn<int>("written");  // the last preset whose outputs the unit took
    QTest::addColumn<QString>("message");
    // The live settings' system blocks go last: a cut anywhere leaves them part old.
    const QString left = "The link was lost before the scene file was loaded: the amplifier may now play a mix of its "
                         "old and the new live settings, and presets %1 may still hold part of their old settings.";
    QTest::newRow("single preset, its last write")
        << false << 0 << int(DT_SYSTEM) << int(USER_GROUP_NAME) << 0
        << "The link was lost before the scene file was loaded: load it again once the amplifier is back.";
    QTest::newRow("whole device, the live settings' first write") << true << 0 << int(DT_INPUT) << 0 << 0
                                                                  << left.arg("1, 2, 3, 4, 5, 6, 7, 8, 9, 10");
    QTest::newRow("whole device, preset 1's name") << true << 1 << int(DT_SYSTEM) << int(USER_GROUP_NAME) << 1
                                                   << left.arg("1, 2, 3, 4, 5, 6, 7, 8, 9, 10");
    QTest::newRow("whole device, preset 6's last output") << true << 6 << int(DT_OUTPUT) << 9 << 6
                                                          << left.arg("6, 7, 8, 9, 10");
    QTest::newRow("whole device, preset 10's last output") << true << 10 << int(DT_OUTPUT) << 9 << 10
                                                           << left.arg("10");
    QTest::newRow("whole device, the live settings' last block")
        << true << 0 << int(DT_SYSTEM) << int(AUX_SOURCE_DATA) << 10
        << "The link was lost before the scene file was loaded: the amplifier may now play a mix of its old and "
           "the new live settings.";
}

// A load the link cuts never says it succeeded; it says which presets the
// unit may hold part old. The unit never answers one write of the load.
void TestMainWindow::cutSceneLoadSaysWhatItLeft()
{
    QFETCH(bool, whole);
    QFETCH(int, userId);
    QFETCH(int, dataType);
    QFETCH(int, channelId);
    QFETCH(int, written);
    QFETCH(QString, message);
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    Chooser chooser;
    chooser.path = workDir.filePath(whole ? "cut.qfxa" : "cut.qfxs");
    QVERIFY(saveSceneFromMenu(h, whole));
    QVERIFY(waitForLinkIdle());
    const sim::UnitState saved = sim::state(0);
    // The presets change on the unit after the save, as from its front panel.
    sim::editState(0, [](sim::UnitState &s) {
        for (int g = 1; g <= sim::kPresets; ++g)
            s.preset[size_t(g)].output[0][250] = 0x55;
    });
    UnitKeptCheck kept;
    kept.expect([&saved, written](sim::UnitState &s) {
        for (int g = 1; g <= written; ++g)
            s.preset[size_t(g)].output[0] = saved.preset[size_t(g)].output[0];
    });
    // Three sends cut the load; the rest covers the stale head, should it go
    // out again before the next connection's read replaces it.
    sim::Faults unanswered;
    unanswered.dropReplies = 6;
    unanswered.target = {FT_WRITE, userId, dataType, channelId, -1};
    sim::setFaults(0, unanswered);

    QVERIFY(chooseFromFileMenu(h, whole ? 2 : 0));
    QVERIFY(h.messageText() != "Loading success!");
    QTRY_COMPARE_WITH_TIMEOUT(h.messageText(), message, kLinkWaitMs);
    QVERIFY(!gMac.var.isConnected);
    const sim::UnitState s = sim::state(0);
    for (int g = 1; g <= sim::kPresets; ++g)
        QCOMPARE(int(s.preset[size_t(g)].output[0][250]), g <= written ? int(saved.preset[size_t(g)].output[0][250]) : 0x55);

    QVERIFY(h.dismissMessage());
    const int seen = h.syncs();
    QTest::mouseClick(h.find<QPushButton>("btnConnect"), Qt::LeftButton);
    QVERIFY(h.waitForSync(seen));
    QVERIFY(h.waitForIdle());
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::sceneSaveNamesTheCause_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("message");
    // The kernel refuses new files in /sys to everyone, root too.
    for (const int command : {1, 3}) {
        const char *kind = command == 1 ? "single" : "whole device";
        const QString file = command == 1 ? "scene.qfxs" : "scene.qfxa";
        QTest::addRow("%s, folder missing", kind) << command << "no-such-folder/" + file << false << kFolderNotFound;
        QTest::addRow("%s, no permission", kind) << command << "/sys/" + file << false << kNoPermission;
        QTest::addRow("%s, disk full", kind) << command << file << true << kNoSpace;
    }
}

// A save that cannot be written names what the system said, and leaves no
// file; the unit is only read.
void TestMainWindow::sceneSaveNamesTheCause()
{
    QFETCH(int, command);
    QFETCH(QString, path);
    QFETCH(bool, full);
    QFETCH(QString, message);
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    QVERIFY(waitForLinkIdle());
    const UnitKeptCheck kept;
    Chooser chooser;
    chooser.path = path.startsWith('/') ? path : workDir.filePath(path);
    {
        // Far below a scene file, above the settings file the chooser writes.
        const std::unique_ptr<FileSizeLimit> limit(full ? new FileSizeLimit(4096) : nullptr);
        QVERIFY(chooseFromFileMenu(h, command));
        QTRY_VERIFY_WITH_TIMEOUT(h.isMessageShown(), kLinkWaitMs);
    }
    QCOMPARE(h.messageText(), message);
    QVERIFY(!QFile::exists(chooser.path));
    QVERIFY(h.waitForIdle());
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::sceneFileWorkLeavesTheModelFree_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("line");
    QTest::newRow("single save writes") << 1 << "free.qfxs" << "写入场景文件:";
    QTest::newRow("single load parses") << 0 << "free.qfxs" << "fileType:";
    QTest::newRow("whole-device load parses") << 2 << "free.qfxa" << "fileType:";
}

// The file is written and parsed outside the model's lock, so the link's
// threads go on decoding meanwhile; a load then sends the unit what it holds.
void TestMainWindow::sceneFileWorkLeavesTheModelFree()
{
    QFETCH(int, command);
    QFETCH(QString, file);
    QFETCH(QString, line);
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    QVERIFY(setGainSent(9, 30, 610));
    Chooser chooser;
    chooser.path = workDir.filePath(file);
    QFile::remove(chooser.path);
    if (command != 1) {
        QVERIFY(saveSceneFromMenu(h, command == 2));
        QVERIFY(waitForLinkIdle());
    }
    const UnitKeptCheck kept;
    {
        const LockProbe probe(line);
        // The command has run when the menu's action returns.
        QVERIFY(chooseFromFileMenu(h, command));
        QCOMPARE(LockProbe::probes, 1);
        QVERIFY2(LockProbe::wasFree, qPrintable("the model stayed locked at " + line));
    }
    QVERIFY(h.waitForIdle());
    QVERIFY(QFile::exists(chooser.path));
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// The sending thread marks the read failed before it reports the frame that
// failed it: a housekeeping tick in between must not tell the read's failure
// yet, or the lost link's message would cover it.
void TestMainWindow::readFailureOutlastsTheLostLink()
{
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    holdLastOutputRead();
    Chooser chooser;
    chooser.path = workDir.filePath("raced.qfxa");
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 203));
    gMac.var.isLinkLost = true;
    {
        MutexLock lock(gMac.modelMutex);
        failWholeDeviceRead("refused");
    }
    h.call("timeoutSlot");
    h.callControl("linkEvent", Q_ARG(ushort, UPDATE_COMM_FAILED), Q_ARG(ushort, 0), Q_ARG(ushort, 0), Q_ARG(ushort, 0),
           Q_ARG(ushort, 0), Q_ARG(ushort, 0));
    QTRY_COMPARE_WITH_TIMEOUT(h.messageText(), QString(kSaveUnread), kLinkWaitMs);
    QVERIFY(!QFile::exists(chooser.path));
}

// The recall mutes the amplifier first: cut before its end, it says so. A
// recall that ends, and a loss after it, say nothing of the kind.
void TestMainWindow::recallCutByUnplugSaysSo()
{
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    int seen = h.syncs();
    h.call("recCallEff", Q_ARG(int, 2));
    QVERIFY(h.waitForSync(seen));
    QVERIFY(h.waitForIdle());
    sim::detach(0);
    QTRY_COMPARE_WITH_TIMEOUT(h.messageText(), QString(kLinkLost), kLinkWaitMs);
    QVERIFY(h.dismissMessage());
    seen = h.syncs();
    sim::reattach(0);
    QVERIFY(h.waitForSync(seen));
    QVERIFY(h.waitForIdle());

    holdLastOutputRead();
    const int repliesBefore = h.linkEvents(UPDATE_REPLY);
    h.call("recCallEff", Q_ARG(int, 3));
    QTRY_VERIFY_WITH_TIMEOUT(h.linkEvents(UPDATE_REPLY) > repliesBefore + 5, kLinkWaitMs);
    sim::detach(0);
    QTRY_COMPARE_WITH_TIMEOUT(h.messageText(), QString(kRecallCut), kLinkWaitMs);
    QCOMPARE(int(sim::state(0).master[6]), 0);  // muted, as the message warns
}

void TestMainWindow::failedUpgradeIsLeft_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("ends");
    QTest::newRow("upgrade abandoned by the link") << int(UPDATE_UPGRADE_FAILED) << true;
    // The link reports an upgrade it abandons itself; a failure of a frame of
    // an earlier batch must not end one.
    QTest::newRow("a frame failed while upgrading") << int(UPDATE_COMM_FAILED) << false;
    QTest::newRow("a mismatch while upgrading") << int(UPDATE_FIRMWARE_MISMATCH) << false;
}

void TestMainWindow::failedUpgradeIsLeft()
{
    QFETCH(int, type);
    QFETCH(bool, ends);
    WindowHarness h(0);
    gMac.var.isUpgrading = true;
    gMac.var.isConnected = true;
    auto *upgrade = h.find<QDialog>("DialogUpgrade");
    MessageCloser closer(upgrade);
    h.callControl("linkEvent", Q_ARG(ushort, ushort(type)), Q_ARG(ushort, 0), Q_ARG(ushort, 0), Q_ARG(ushort, 0),
           Q_ARG(ushort, 0), Q_ARG(ushort, 0));
    closer.take();
    QCOMPARE(bool(gMac.var.isUpgrading), !ends);
    QVERIFY(gMac.var.isConnected);
    auto *info = upgrade->findChild<QTextEdit *>("tbProgramInfo");
    QVERIFY(info);
    QCOMPARE(info->toPlainText().contains("Update failure!"), ends);
    QCOMPARE(closer.seen, ends ? QStringList{"Update failure!"} : QStringList());
    // The loss of an upgrading link is no ordinary link loss.
    QVERIFY(!h.isMessageShown() || h.messageText() != QString(kLinkLost));
    gMac.var.isUpgrading = false;
    gMac.var.isConnected = false;
}

void TestMainWindow::channelLinkCopiesPairs_data()
{
    QTest::addColumn<QString>("direction");
    QTest::newRow("right to left") << "rbR";
    QTest::newRow("left to right") << "rbL";
}

void TestMainWindow::channelLinkCopiesPairs()
{
    QFETCH(QString, direction);
    const int fromOdd = direction == "rbR" ? 1 : 0;
    WindowHarness h(0);
    {
        MutexLock lock(gMac.modelMutex);
        for (int ch = 0; ch < gMac.outputCount; ++ch)
            gMac.data.output[ch].band[0].gain = uint16_t(600 + ch);
        gMac.var.linkPairs[3].partner = 2;
        gMac.var.linkPairs[gMac.outputCount - 1].partner = gMac.outputCount - 2;
    }
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 111));
    auto *linkDialog = h.find<QDialog>("DialogOutLink");
    QVERIFY(linkDialog->isVisible());
    QTest::mouseClick(linkDialog->findChild<QWidget *>(direction), Qt::LeftButton);
    QTest::mouseClick(linkDialog->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
    QVERIFY(linkDialog->isHidden());
    {
        MutexLock lock(gMac.modelMutex);
        QVERIFY(gMac.var.isChannelLinked && gMac.var.isOutputLocked);
        for (int pair = 0; pair < gMac.outputCount / 2; ++pair) {
            QCOMPARE(int(gMac.data.output[2 * pair].band[0].gain), 600 + 2 * pair + fromOdd);
            QCOMPARE(int(gMac.data.output[2 * pair + 1].band[0].gain), 600 + 2 * pair + fromOdd);
        }
    }
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 111));  // a second 111 ends the link
    MutexLock lock(gMac.modelMutex);
    QVERIFY(!gMac.var.isChannelLinked && !gMac.var.isOutputLocked);
    for (int ch = 0; ch < gMac.outputCount; ++ch)
        QCOMPARE(gMac.var.linkPairs[ch].partner, 0);
}

void TestMainWindow::presetRecallAndStore_data()
{
    QTest::addColumn<int>("recalled");
    QTest::addColumn<int>("stored");
    QTest::newRow("first recalled, last stored") << 1 << 10;
    QTest::newRow("last recalled, first stored") << 10 << 1;
    QTest::newRow("middle presets") << 4 << 7;
}

// Both commands come from the top panel's dialogs: each shows the overlay, and
// while its frames go out no scene command starts.
void TestMainWindow::presetRecallAndStore()
{
    QFETCH(int, recalled);
    QFETCH(int, stored);
    // Only the recalled preset holds this gain: a neighbour's would not show it.
    WindowHarness h(1, [recalled] {
        sim::editState(0, [recalled](sim::UnitState &s) { s.preset[recalled].output[1][2] = kGainLow; });
    });
    QVERIFY(h.connectAndSync());
    UnitKeptCheck kept;
    kept.expectRecall(recalled);
    ShowCounter progress;
    h.find<QWidget>("RateOfProgressQW")->installEventFilter(&progress);
    const int seen = h.syncs();
    h.call("recCallEff", Q_ARG(int, recalled));
    QCOMPARE(progress.shows, 1);
    QVERIFY(h.waitForSync(seen));
    QVERIFY(h.waitForIdle());
    QCOMPARE(int(gainOf(1, 0) & 0xFF), int(kGainLow));
    QCOMPARE(int(sim::state(0).currentPreset), recalled);

    setGain(6, 2, 615);
    setGain(gMac.outputCount - 1, 30, 590);
    kept.expectStore(stored);
    for (int preset : {0, stored}) {
        kept.edited(UnitArea::Output, 6, 2 * 8 + offsetof(EqBand, gain), 2, preset);
        kept.edited(UnitArea::Output, gMac.outputCount - 1, 30 * 8 + offsetof(EqBand, gain), 2, preset);
    }
    h.call("recSaveEff", Q_ARG(int, stored));
    QCOMPARE(progress.shows, 2);
    QVERIFY(h.waitForIdle());
    const sim::UnitState s = sim::state(0);
    const auto presetGain = [&s, stored](int ch, int band) {
        return int(s.preset[stored].output[ch][band * 8 + 2] | s.preset[stored].output[ch][band * 8 + 3] << 8);
    };
    QCOMPARE(presetGain(6, 2), 615);
    QCOMPARE(presetGain(gMac.outputCount - 1, 30), 590);
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::encryptionItemAndCleaning()
{
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    UnitKeptCheck kept;
    // The cleaning gives every output its factory record, whatever was edited or locked before.
    kept.expect([](sim::UnitState &s) {
        const sim::UnitState factory = sim::factoryState();
        for (int c = 0; c < gMac.outputCount; ++c)
            s.live.output[c] = factory.live.output[c];
    });
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[0].encryptBytes[0] = '1';
    }
    {
        MutexLock lock(gMac.modelMutex);
        h.control()->queueLockChange(DeviceControl::LockChange::DataLock);
    }
    QVERIFY(gMac.var.isEncrypted);
    QVERIFY(h.waitForIdle());
    QCOMPARE(framesOf(0, FT_WRITE, DT_OUTPUT, 0), 1);

    const int last = gMac.outputCount - 1;
    setGain(0, 0, 610);
    setGain(3, 3, 640);
    setGain(last, 30, 580);
    h.call("recEncryptionCleanMsg");
    QVERIFY(!gMac.var.isEncrypted);
    QCOMPARE(int(gainOf(0, 0)), 600);
    QCOMPARE(int(gainOf(3, 3)), 600);
    QCOMPARE(int(gainOf(last, 30)), 600);
    QVERIFY(h.waitForIdle());
    QCOMPARE(amplifierGain(0, 0), 600);
    QCOMPARE(amplifierGain(3, 3), 600);
    QCOMPARE(amplifierGain(last, 30), 600);
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::lockAndUnlockThroughDialogs()
{
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    UnitKeptCheck kept;
    kept.edited(UnitArea::Output, 0, sim::kLockFlagAt, 1);
    kept.edited(UnitArea::Output, 0, sim::kPasswordAt, sim::kPasswordLen);
    for (int c = 0; c < 3; ++c)
        kept.edited(UnitArea::Output, c, sim::kPasswordPairAt, 2);
    answerLockDialog<DialogEncryption>(h.window(), "123456");
    QTest::mouseClick(h.find<QWidget>("UIMMainVol")->findChild<QPushButton *>("btnEncrypt"), Qt::LeftButton);
    QVERIFY(gMac.var.isEncrypted);
    QPushButton *overlay = h.find<QPushButton>("mOverlay");
    QVERIFY(overlay->isVisible());
    QVERIFY(h.waitForIdle());
    QTRY_VERIFY_WITH_TIMEOUT(unitLockedWith("123456"), kLinkWaitMs);
    QVERIFY(h.waitForIdle());
    // The model holds the password as the unit reports it, as a reconnect would read it.
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();

    answerLockDialog<DialogDeciphering>(h.window(), "123456");
    QTest::mouseClick(overlay, Qt::LeftButton);
    QVERIFY2(!gMac.var.isEncrypted, qPrintable(h.isMessageShown() ? h.messageText() : QString("no message")));
    QVERIFY(overlay->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).live.output[0][288]), 0x20, kLinkWaitMs);
    QVERIFY(h.waitForIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::dialogsOfTheMenus_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("needsAmplifier");
    QTest::newRow("about") << 108 << "DialogAboutUs" << false;
    QTest::newRow("noise gate") << 110 << "DialogNoiseT" << false;
    QTest::newRow("firmware") << 103 << "DialogUpgrade" << true;
    QTest::newRow("shutdown delay") << 102 << "DialogShutDownDelay" << true;
}

void TestMainWindow::dialogsOfTheMenus()
{
    QFETCH(int, code);
    QFETCH(QString, dialog);
    QFETCH(bool, needsAmplifier);
    WindowHarness h(needsAmplifier ? 1 : 0);
    if (needsAmplifier)
        QVERIFY(h.connectAndSync());
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, code));
    auto *shown = h.find<QDialog>(qPrintable(dialog));
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    QVERIFY(shown->isModal());
    QVERIFY(!h.isMessageShown());
    shown->close();
}

void TestMainWindow::presetButtonsOpenTheirDialogs_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("preset");
    QTest::newRow("recall, first preset") << "btnEffectCall" << "DialogEffCall" << 1;
    QTest::newRow("recall, last preset") << "btnEffectCall" << "DialogEffCall" << 10;
    QTest::newRow("store, last preset") << "btnEffectSave" << "DialogEffSave" << 10;
    QTest::newRow("store, first preset") << "btnEffectSave" << "DialogEffSave" << 1;
}

// The top panel's own way to the presets: its buttons, their dialogs, the
// overlay while the frames go out, and the amplifier's preset afterwards.
void TestMainWindow::presetButtonsOpenTheirDialogs()
{
    QFETCH(QString, button);
    QFETCH(QString, dialog);
    QFETCH(int, preset);
    const bool recall = dialog == "DialogEffCall";
    WindowHarness h(1, [preset] { sim::editState(0, [preset](sim::UnitState &s) { s.preset[preset].output[0][2] = kGainLow; }); });
    QVERIFY(h.connectAndSync());
    UnitKeptCheck kept;
    if (recall) {
        kept.expectRecall(preset);
    } else {
        kept.expectStore(preset);
        for (int stored : {0, preset})
            kept.edited(UnitArea::Output, gMac.outputCount - 1, 30 * 8 + offsetof(EqBand, gain), 2, stored);
        kept.editedWhole(UnitArea::Name, preset);
    }
    QWidget *panel = h.find<QWidget>("UIMMainVol");
    ShowCounter progress;
    h.find<QWidget>("RateOfProgressQW")->installEventFilter(&progress);
    QTest::mouseClick(panel->findChild<QPushButton *>(button), Qt::LeftButton);
    auto *presets = panel->findChild<QDialog *>(dialog);
    QVERIFY(presets->isVisible());
    const int seen = h.syncs();
    if (!recall)
        setGain(gMac.outputCount - 1, 30, 590);  // the store takes the latest edit of the last output
    QTest::mouseClick(presets->findChild<QPushButton *>(QString("btnEFF_%1").arg(preset)), Qt::LeftButton);
    if (!recall) {
        auto *name = visibleWindow<DialogInputStr>();
        QVERIFY(name);
        auto *edit = name->findChild<QLineEdit *>("leStr");
        typeText(edit, "Stage");
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QCOMPARE(progress.shows, 1);
    if (recall)
        QVERIFY(h.waitForSync(seen));
    QVERIFY(h.waitForIdle());
    const sim::UnitState s = sim::state(0);
    if (recall) {
        QCOMPARE(int(gainOf(0, 0) & 0xFF), int(kGainLow));
        QCOMPARE(int(s.currentPreset), preset);
    } else {
        const int last = gMac.outputCount - 1;
        QCOMPARE(int(s.preset[preset].output[last][30 * 8 + 2] | s.preset[preset].output[last][30 * 8 + 3] << 8), 590);
    }
    // The dialog stays for the next choice until the user closes it.
    QVERIFY(presets->isVisible());
    presets->close();

    gMac.var.isUpgrading = true;  // no preset dialog while the firmware streams
    QTest::mouseClick(panel->findChild<QPushButton *>(button), Qt::LeftButton);
    QVERIFY(presets->isHidden());
    gMac.var.isUpgrading = false;
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::deviceLockThroughDialogs()
{
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    UnitKeptCheck kept;
    kept.editedWhole(UnitArea::DeviceLockCode);
    uint8_t shutdownDelay;
    {
        MutexLock lock(gMac.modelMutex);
        shutdownDelay = gMac.data.masterData.shutdownDelay;
    }
    answerLockDialog<DialogEncryption>(h.window(), "654321");
    h.call("recUIMSYS_Signals_Fun_MenuOPT", Q_ARG(int, 109));
    QTRY_COMPARE_WITH_TIMEOUT(framesOf(0, FT_WRITE, DT_SYSTEM, SYSTEM_SUPER_PASSWORD), 1, kLinkWaitMs);
    answerLockDialog<DialogDeciphering>(h.window(), "654321");
    h.call("recUIMSYS_Signals_Fun_MenuOPT", Q_ARG(int, 109));
    QTRY_COMPARE_WITH_TIMEOUT(framesOf(0, FT_WRITE, DT_SYSTEM, SYSTEM_SUPER_PASSWORD), 2, kLinkWaitMs);
    QVERIFY(h.waitForIdle());
    {
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(gMac.data.masterData.shutdownDelay, shutdownDelay);  // the shutdown delay is no lock flag
        QCOMPARE(int(gMac.data.deviceLockCode[0]), 0);
    }
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainWindow::systemPageSlots()
{
    WindowHarness h(0);
    gMac.var.language = 2;
    gMac.var.languageAuto = 1;
    h.call("recUIMSYS_Signals_Fun_UpdateLanguage");
    QCOMPARE(Setting::value(SETTINGS_LANGUAGE), QString("2"));
    QCOMPARE(Setting::value(SETTINGS_LANGUAGEAUTO), QString("1"));
    QCOMPARE(h.find<QPushButton>("btnFile")->text(), QString("Datei"));
    gMac.var.language = 1;
    h.call("recUITopFunSignalsUpdateCh");
    QCOMPARE(h.find<QPushButton>("btnFile")->text(), QString("File"));

    Chooser chooser;
    for (int funId : {0, 2, 4})  // the single-preset load and save work offline; 4 is no command
        h.call("recUIMSYS_Signals_Fun_EFFFILEOPT", Q_ARG(int, funId));
    QCOMPARE(chooser.asked, 2);
    h.call("recUIMSYS_Signals_Fun_EFFFILEOPT", Q_ARG(int, 1));
    QCOMPARE(h.messageText(), QString(kNotConnected));
    QCOMPARE(chooser.asked, 2);

    // The page's lock and factory reset are the window's commands, refused offline as from the menus.
    for (int code : {100, 101}) {
        QVERIFY(h.dismissMessage());
        h.call("recUIMSYS_Signals_Fun_MenuOPT", Q_ARG(int, code));
        QVERIFY2(h.isMessageShown(), qPrintable(QString::number(code)));
        QCOMPARE(h.messageText(), QString(kNotConnected));
    }
}

TESSALY_SHARDED_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
