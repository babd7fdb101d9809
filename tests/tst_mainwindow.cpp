// The main window talking to the simulated amplifier: connecting, losing and
// regaining the link, the progress overlay, the device chooser, the menu
// commands and the scene files.
#include "TestWaits.h"
#include "UnitCheck.h"
#include "WindowHarness.h"
#include "WindowMessages.h"

#include "DialogTestUtil.h"
#include "ModelFixture.h"
#include "common/FileChooser.h"
#include "app/MainWindow.h"
#include "base/Setting.h"
#include "app/StartUp.h"
#include "dialogs/DialogACK.h"
#include "dialogs/DialogDeciphering.h"
#include "dialogs/DialogEncryption.h"
#include "dialogs/DialogInputStr.h"
#include "dialogs/DialogShowMsg.h"
#include "link/COMThread.h"
#include "link/CommandSequences.h"
#include "link/UsbDevTable.h"
#include "link/WholeDeviceRead.h"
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
#include <QtTest>

#include <mutex>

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

const char kNotConnected[] = "The device is not connected !";
const char kLinkLost[] = "USB disconnected!";
const char kUpgrading[] = "Update time is longer, do not cut the power off! ";
const char kBusy[] = "Data transfer in progress, please try again later!";
const char kOpenFailed[] = "be sorry! Failed to open this file, possibly due to not having sufficient permissions. ";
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
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
    return usbDevCount;
}

int queued()
{
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
    return gMac.sendQueue.size();
}

uint16_t gainOf(int ch, int band)
{
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
    return gMac.data.output[ch].band[band].gain;
}

void setGain(int ch, int band, uint16_t gain)
{
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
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
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
    return QByteArray(reinterpret_cast<const char *>(&gMac.data.input), int(sizeof gMac.data.input))
        + QByteArray(reinterpret_cast<const char *>(&gMac.data.output), int(sizeof gMac.data.output));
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
    return !gMac.var.isEncrypted && waitFor([] { return !sim::isLocked(sim::state(0)); }) && h.waitForIdle();
}

// File > Save of that kind to the chooser's path, until the file is written.
bool saveSceneFromMenu(WindowHarness &h, bool whole)
{
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, whole ? 203 : 201));
    return waitFor([&] { return h.isMessageShown(); }) && h.messageText() == "Save success!" && h.dismissMessage()
        && h.waitForIdle();
}

int writesReceived()
{
    sim::FrameFilter writes;
    writes.frameType = FT_WRITE;
    return sim::framesReceived(0, writes);
}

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
    void languageKeptAcrossRestart();
    void singleSceneRoundTrip();
    void wholeDeviceSceneRoundTrip();
    void refusedSceneFilesChangeNothing_data();
    void refusedSceneFilesChangeNothing();
    void cancelledChooserChangesNothing();
    void offlineCommandsRefuse_data();
    void offlineCommandsRefuse();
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
    void sceneLoadWhileOpenCarriesTheFilesLock_data();
    void sceneLoadWhileOpenCarriesTheFilesLock();
    void sceneLoadChosenAcrossReplugWaits_data();
    void sceneLoadChosenAcrossReplugWaits();
    void wholeDeviceSaveReportsFailure();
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
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        queueConnectSync();
        while (gMac.sendQueue.size() > queuedFrames)
            gMac.sendQueue.removeLast();
    }
    h.window()->showProgress();
    gMac.var.cmdTotal = total;
    h.call("updateUI", Q_ARG(ushort, UPDATE_PROGRESS), Q_ARG(ushort, ushort(reported)), Q_ARG(ushort, 0),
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
}

void TestMainWindow::chooserListsAndCancels()
{
    WindowHarness h(0);
    auto *chooser = h.find<QWidget>("UIUSBDevSelect");
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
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
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        QCOMPARE(usbDevIndex, 0);
    }
    h.window()->showUsbDevSelectDialog();
    QTest::mouseClick(chooser->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
    QCOMPARE(usbDevIndex, -1);  // nothing to open
}

void TestMainWindow::silenceReopensOnTimer()
{
    WindowHarness h;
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
}

void TestMainWindow::unplugResumesSearch()
{
    WindowHarness h;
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
    h.call("updateUI", Q_ARG(ushort, UPDATE_FIRMWARE_MISMATCH), Q_ARG(ushort, 0), Q_ARG(ushort, 0),
           Q_ARG(ushort, 0), Q_ARG(ushort, 0), Q_ARG(ushort, 0));
    QVERIFY(h.isMessageShown());
}

void TestMainWindow::lockedAmplifierShowsOverlay()
{
    WindowHarness h(1, [] { sim::editState(0, [](sim::UnitState &s) { s.live.output[0][288] = '1'; }); });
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
}

void TestMainWindow::factoryResetReconnects()
{
    WindowHarness h(1, [] {
        sim::Timing t = sim::Timing::ideal();
        t.rebootMs = 1000;  // the acknowledgement's message shows before the unit goes
        sim::setTiming(t);
        sim::editState(0, [](sim::UnitState &s) { s.live.output[2][2] = kGainLow; });
    });
    QVERIFY(h.connectAndSync());
    WindowMessages messages;
    answerQuestionWithOk(h.window());
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 101));
    QTRY_COMPARE_WITH_TIMEOUT(framesOf(0, FT_WRITE, DT_SYSTEM, RESTORE_FACTORY_DEVICE), 1, kLinkWaitMs);
    // The unit goes at once, so the link's loss soon replaces this message.
    QTRY_VERIFY_WITH_TIMEOUT(
        WindowMessages::contains("Tips Resume the factory settings successfully! Wait for a restart, and reconnect."), kLinkWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(h.linkEvents(UPDATE_SYNC_DONE) == 2, kLinkWaitMs);
    QVERIFY(h.waitForIdle());
    QCOMPARE(int(gainOf(2, 0)), 600);  // the factory gain, read after the restart
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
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
    Chooser chooser;
    chooser.path = workDir.filePath("tuning.qfxs");
    QVERIFY(setGainSent(2, 3, 640));
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 201));
    QCOMPARE(chooser.lastChoice, FileChoice::Save);
    QCOMPARE(chooser.lastSuffix, QString("qfxs"));
    QCOMPARE(h.messageText(), QString("Save success!"));
    QCOMPARE(Setting::value(SETTINGS_FILEPATHLAST), chooser.path);
    QVERIFY(h.dismissMessage());

    QVERIFY(setGainSent(2, 3, 500));
    const int writesBefore = framesOf(0, FT_WRITE, DT_OUTPUT, 2);
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 200));
    QCOMPARE(chooser.lastChoice, FileChoice::Open);
    QCOMPARE(h.messageText(), QString("Loading success!"));
    QCOMPARE(int(gainOf(2, 3)), 640);
    QVERIFY(h.waitForIdle());
    QVERIFY(framesOf(0, FT_WRITE, DT_OUTPUT, 2) > writesBefore);
    QCOMPARE(amplifierGain(2, 3), 640);
    // Without being asked for, no plain copy of the customer's file.
    QVERIFY(!QFile::exists(QDir::current().filePath("single.qfxs")));
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
}

void TestMainWindow::wholeDeviceSceneRoundTrip()
{
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    Chooser chooser;
    chooser.path = workDir.filePath("car.qfxa");
    QVERIFY(setGainSent(4, 1, 650));
    ShowCounter progress;
    h.find<QWidget>("RateOfProgressQW")->installEventFilter(&progress);
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 203));
    QCOMPARE(chooser.lastSuffix, QString("qfxa"));
    QCOMPARE(progress.shows, 1);
    QTRY_COMPARE_WITH_TIMEOUT(h.messageText(), QString("Save success!"), kLinkWaitMs);
    QVERIFY(QFile::exists(chooser.path));
    QVERIFY(h.dismissMessage());

    QVERIFY(setGainSent(4, 1, 520));
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 202));
    QCOMPARE(int(gainOf(4, 1)), 650);
    QVERIFY(h.waitForIdle());
    QCOMPARE(amplifierGain(4, 1), 650);
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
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
}

void TestMainWindow::cancelledChooserChangesNothing()
{
    WindowHarness h;
    QVERIFY(h.connectAndSync());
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
        QTest::mouseClick(page.findChild<QPushButton *>(whole ? "btnEff_8" : "btnEff_7"), Qt::LeftButton);
        auto *box = page.findChild<DialogShowMsg *>();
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
}

void TestMainWindow::sceneLoadWhileOpenCarriesTheFilesLock_data()
{
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("savedLocked");
    QTest::newRow("single preset saved open") << false << false;
    QTest::newRow("whole device saved open") << true << false;
    QTest::newRow("single preset saved locked") << false << true;
    QTest::newRow("whole device saved locked") << true << true;
}

// While the data are open a load applies the whole file, its lock item too: a
// file saved while locked locks the unit with the password it was saved with.
void TestMainWindow::sceneLoadWhileOpenCarriesTheFilesLock()
{
    QFETCH(bool, whole);
    QFETCH(bool, savedLocked);
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    Chooser chooser;
    chooser.path = workDir.filePath(whole ? "kept.qfxa" : "kept.qfxs");
    QVERIFY(setGainSent(2, 3, 640));
    if (savedLocked)
        QVERIFY(lockFromTopPanel(h, "170364"));
    QVERIFY(saveSceneFromMenu(h, whole));
    if (savedLocked)
        QVERIFY(unlockThroughOverlay(h, "170364"));
    QVERIFY(setGainSent(2, 3, 500));

    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, whole ? 202 : 200));
    if (!whole)
        QCOMPARE(h.messageText(), QString("Loading success!"));
    QVERIFY(h.waitForIdle());
    QCOMPARE(amplifierGain(2, 3), 640);
    QCOMPARE(sim::isLocked(sim::state(0)), savedLocked);
    if (savedLocked)
        QVERIFY(unitLockedWith("170364"));
    QCOMPARE(bool(gMac.var.isEncrypted), savedLocked);
    QCOMPARE(h.find<QPushButton>("mOverlay")->isVisible(), savedLocked);
    QVERIFY_MODEL_MATCHES_UNIT();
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
    QTRY_COMPARE_WITH_TIMEOUT(h.messageText(), QString(kOpenFailed), kLinkWaitMs);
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
    QVERIFY(h.connectAndSync());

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
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        failWholeDeviceRead("refused");
    }
    h.call("timeoutSlot");
    h.call("updateUI", Q_ARG(ushort, UPDATE_COMM_FAILED), Q_ARG(ushort, 0), Q_ARG(ushort, 0), Q_ARG(ushort, 0),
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
    h.call("updateUI", Q_ARG(ushort, ushort(type)), Q_ARG(ushort, 0), Q_ARG(ushort, 0), Q_ARG(ushort, 0),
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
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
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
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        QVERIFY(gMac.var.isChannelLinked && gMac.var.isOutputLocked);
        for (int pair = 0; pair < gMac.outputCount / 2; ++pair) {
            QCOMPARE(int(gMac.data.output[2 * pair].band[0].gain), 600 + 2 * pair + fromOdd);
            QCOMPARE(int(gMac.data.output[2 * pair + 1].band[0].gain), 600 + 2 * pair + fromOdd);
        }
    }
    h.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, 111));  // a second 111 ends the link
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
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
}

void TestMainWindow::encryptionItemAndCleaning()
{
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        gMac.data.output[0].encryptBytes[0] = '1';
    }
    h.window()->queueEncryptionItem();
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
}

void TestMainWindow::lockAndUnlockThroughDialogs()
{
    WindowHarness h;
    QVERIFY(h.connectAndSync());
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

    answerLockDialog<DialogDeciphering>(h.window(), "123456");
    QTest::mouseClick(overlay, Qt::LeftButton);
    QVERIFY2(!gMac.var.isEncrypted, qPrintable(h.isMessageShown() ? h.messageText() : QString("no message")));
    QVERIFY(overlay->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).live.output[0][288]), 0x20, kLinkWaitMs);
    QVERIFY(h.waitForIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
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
    presets->close();

    gMac.var.isUpgrading = true;  // no preset dialog while the firmware streams
    QTest::mouseClick(panel->findChild<QPushButton *>(button), Qt::LeftButton);
    QVERIFY(presets->isHidden());
    gMac.var.isUpgrading = false;
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
}

void TestMainWindow::deviceLockThroughDialogs()
{
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    uint8_t shutdownDelay;
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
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
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        QCOMPARE(gMac.data.masterData.shutdownDelay, shutdownDelay);  // the shutdown delay is no lock flag
        QCOMPARE(int(gMac.data.deviceLockCode[0]), 0);
    }
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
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

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
