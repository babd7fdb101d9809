// The preset, lock and upgrade flows through the main window on the simulated
// amplifier, driven by clicks on the window's own controls.
#include "DialogTestUtil.h"
#include "LinkTestUtil.h"
#include "ModelFixture.h"
#include "TestWaits.h"
#include "UnitCheck.h"
#include "WindowHarness.h"
#include "WindowMessages.h"
#include "app/MainWindow.h"
#include "app/MenuCodes.h"
#include "app/UIMMainVol.h"
#include "common/FileChooser.h"
#include "base/Setting.h"
#include "dialogs/DialogDeciphering.h"
#include "dialogs/DialogEffCall.h"
#include "dialogs/DialogEffSave.h"
#include "dialogs/DialogEncryption.h"
#include "dialogs/DialogInputStr.h"
#include "dialogs/DialogUpgrade.h"
#include "link/COMThread.h"
#include "model/DataLock.h"
#include "sim/Amplifier.h"
#include "sim/SimControl.h"

#include <QComboBox>
#include <QLoggingCategory>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

namespace {


QPushButton *presetButton(QWidget *dialog, int n)
{
    return dialog->findChild<QPushButton *>(QString("btnEFF_%1").arg(n));
}

// Presses a button of the window that opens a modal dialog and runs `act` on it.
template <typename D>
void pressAndAnswer(QPushButton *button, const std::function<void(D *)> &act)
{
    whenShown<D>(act);
    QTest::mouseClick(button, Qt::LeftButton);
}

void typeAndConfirm(QDialog *dialog, const QStringList &entries)
{
    const char *edits[] = {"lePW", "lePW_2"};
    for (int i = 0; i < entries.size(); ++i)
        typeText(dialog->findChild<QLineEdit *>(edits[i]), entries[i]);
    QTest::mouseClick(dialog->findChild<QPushButton *>("BtnOK"), Qt::LeftButton);
}

// The top panel's connect button, which names the link's state.
QString connectText(WindowHarness &w)
{
    return w.window()->findChild<UIMMainVol *>()->findChild<QPushButton *>("btnConnect")->text();
}

QString writeFirmwareFile(const QTemporaryDir &dir, const QByteArray &image)
{
    const QString path = dir.filePath("fw.bin");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(hex("574d435508005000") + image);
    return path;
}

// Loads `path` in the upgrade dialog, its file chooser answering with it.
void loadFirmware(QWidget *upgrade, const QString &path)
{
    setFileChooser([path](QWidget *, FileChoice, const QString &, const QString &, const QString &,
                          const QString &) { return path; });
    QTest::mouseClick(upgrade->findChild<QPushButton *>("BtnLoad"), Qt::LeftButton);
    setFileChooser({});
}

QByteArray simBytes(const uint8_t *p, int n) { return QByteArray(reinterpret_cast<const char *>(p), n); }

QList<QPair<int, int>> lockWritesOnAmplifier()
{
    QList<QPair<int, int>> writes;
    for (const sim::FrameHeader &h : sim::stats(0).frames) {
        if (h.frameType == FT_WRITE && h.dataType == DT_OUTPUT && h.userId == 0
            && (h.dataId == kLockItem || h.dataId == kPasswordPairItem))
            writes << qMakePair(int(h.channelId), int(h.dataId));
    }
    return writes;
}

int writesOnAmplifier()
{
    sim::FrameFilter f;
    f.frameType = FT_WRITE;
    return sim::framesReceived(0, f);
}

// What the link emits, noted on its own thread the moment it emits, so a test
// can hold the window's thread meanwhile.
class EmittedEvents {
public:
    explicit EmittedEvents(COMThread *link)
    {
        connection = QObject::connect(
            link, &COMThread::update, link,
            [this](ushort type) {
                std::lock_guard<std::mutex> lock(mutex);
                types << type;
            },
            Qt::DirectConnection);
    }
    ~EmittedEvents() { QObject::disconnect(connection); }
    int count(ushort type) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return types.count(type);
    }

private:
    QMetaObject::Connection connection;
    mutable std::mutex mutex;
    QList<ushort> types;
};

// USB timing, with the unit's own pauses of an upgrade cut short.
void shortUpgradeTiming()
{
    sim::Timing t;
    t.eraseMs = 100;
    t.bootLoaderMs = 300;
    t.rebootMs = 300;
    sim::setTiming(t);
}

// An image whose bytes differ from their neighbours, so a package lost or sent twice shows.
QByteArray firmwareImage(int size)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 11 + 1);
    return image;
}

// The upgrade dialog, opened from the window's menu.
DialogUpgrade *openUpgradeDialog(WindowHarness &w)
{
    w.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, kMenuFirmwareUpdate));
    return visibleWindow<DialogUpgrade>();
}

QByteArray unitFirmware()
{
    const sim::UnitState s = sim::state(0);
    return simBytes(s.firmware.data(), int(s.firmware.size()));
}


} // namespace

class TestMainDialogFlows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(configHome.isValid());
        qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
        QLoggingCategory::setFilterRules("*.debug=false");
        gMac.fontPixelSize = 12;
    }
    void init() { gMac.var.language = 1; }

    void recallLoadsThePreset();
    void storeWritesNameAndSettings();
    void storeRefusedAfterReplugKeepsTheUnitsName_data();
    void storeRefusedAfterReplugKeepsTheUnitsName();
    void lockComesBackAfterReconnect();
    void lockConfirmedAfterReplugShowsTheUnitsLock_data();
    void lockConfirmedAfterReplugShowsTheUnitsLock();
    void lockedPagesTakeNoInput();
    void failedUpgradeCanBeRepeated();
    void unansweredUpgradeIsNoLostLink();
    void stepRepliesAfterTheEndStillShow();
    void unitInBootLoaderOffersOnlyTheUpgrade();

private:
    // Disconnects with the connect button and connects again: the connect-time read runs anew.
    void reconnect(WindowHarness &w);

    QTemporaryDir configHome;
};

void TestMainDialogFlows::reconnect(WindowHarness &w)
{
    QTest::mouseClick(w.find<QPushButton>("btnConnect"), Qt::LeftButton);
    QVERIFY(!gMac.var.isConnected);
    QVERIFY(w.dismissMessage());
    const int seen = w.syncs();
    QTest::mouseClick(w.find<QPushButton>("btnConnect"), Qt::LeftButton);
    QVERIFY(w.waitForSync(seen));
    QVERIFY(w.waitForIdle());
}

void TestMainDialogFlows::recallLoadsThePreset()
{
    WindowHarness w(1, [] {
        sim::editState(0, [](sim::UnitState &s) {
            s.preset[3].output[1][250] = 0x44;
            s.preset[3].output[1][251] = 0x02;
        });
    });
    QVERIFY(w.connectAndSync());
    QTest::mouseClick(w.find<QPushButton>("btnEffectCall"), Qt::LeftButton);
    auto *recall = visibleWindow<DialogEffCall>();
    QVERIFY(recall);
    const int seen = w.syncs();
    QTest::mouseClick(presetButton(recall, 3), Qt::LeftButton);
    QVERIFY(w.waitForSync(seen));
    QVERIFY(w.waitForIdle());
    QVERIFY_MODEL_MATCHES_UNIT();

    QCOMPARE(int(sim::state(0).currentPreset), 3);
    QCOMPARE(gMac.var.curGroup, 3);
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
    QCOMPARE(int(gMac.data.output[1].volume), 0x0244);
    QCOMPARE(int(gMac.data.masterData.masterOn), int(sim::state(0).master[6]));
    QVERIFY(recall->isVisible());
}

void TestMainDialogFlows::storeWritesNameAndSettings()
{
    // A longer name is stored in the slot: the new one must not leave its tail behind.
    WindowHarness w(1, [] {
        sim::editState(0, [](sim::UnitState &s) {
            const QByteArray old("Club night 14");
            std::copy(old.begin(), old.end(), s.name[4].begin());
        });
    });
    QVERIFY(w.connectAndSync());
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        gMac.data.output[2].delay = 123;
    }
    QTest::mouseClick(w.find<QPushButton>("btnEffectSave"), Qt::LeftButton);
    auto *store = visibleWindow<DialogEffSave>();
    QVERIFY(store);
    QTest::mouseClick(presetButton(store, 4), Qt::LeftButton);
    auto *input = visibleWindow<DialogInputStr>();
    QVERIFY(input);
    auto *edit = input->findChild<QLineEdit *>("leStr");
    QCOMPARE(edit->text(), QString("Club night 14"));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeText(edit, QString::fromUtf8("低音Bass"));
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(w.waitForIdle());

    const sim::UnitState s = sim::state(0);
    QCOMPARE(simBytes(s.name[4].data(), kGroupNameLen), hex("b5cdd2f4426173730000000000000000"));
    QCOMPARE(int(s.preset[4].output[2][252] | s.preset[4].output[2][253] << 8), 123);
    QCOMPARE(textOf(store, "btnEFF_4"), QString::fromUtf8("低音Bass"));

    // The name comes back from the amplifier with the next connection.
    reconnect(w);
    QVERIFY_MODEL_MATCHES_UNIT();
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
    QCOMPARE(gMac.data.groupName[4], QString::fromUtf8("低音Bass"));
}

void TestMainDialogFlows::storeRefusedAfterReplugKeepsTheUnitsName_data()
{
    QTest::addColumn<bool>("bootLoader");
    QTest::addColumn<QString>("message");
    QTest::newRow("connect-time read running") << false << "Data transfer in progress, please try again later!";
    QTest::newRow("unit back in its boot loader")
        << true << "The amplifier's firmware must be loaded again: please run the firmware update!";
}

// The store dialog's name input is open when the unit is unplugged and comes
// back: the name confirmed while the connect-time read runs, or once the unit
// needs its firmware, stores nothing. The model and the dialog keep the name
// the unit holds.
void TestMainDialogFlows::storeRefusedAfterReplugKeepsTheUnitsName()
{
    QFETCH(bool, bootLoader);
    QFETCH(QString, message);
    WindowHarness w(1, [] {
        sim::editState(0, [](sim::UnitState &s) {
            const QByteArray old("Club");
            std::copy(old.begin(), old.end(), s.name[4].begin());
        });
    });
    QVERIFY(w.connectAndSync());
    QTest::mouseClick(w.find<QPushButton>("btnEffectSave"), Qt::LeftButton);
    auto *store = visibleWindow<DialogEffSave>();
    QVERIFY(store);
    QTest::mouseClick(presetButton(store, 4), Qt::LeftButton);
    auto *input = visibleWindow<DialogInputStr>();
    QVERIFY(input);

    QVERIFY(w.replug({FT_READ, 0, DT_OUTPUT, gMac.outputCount - 1, -1}, bootLoader));

    auto *edit = input->findChild<QLineEdit *>("leStr");
    edit->clear();
    typeText(edit, "Refused");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(w.messageText(), message);
    QVERIFY(w.waitForIdle());
    QCOMPARE(sim::framesReceived(0, {FT_WRITE, -1, -1, -1, -1}), 0);
    QCOMPARE(textOf(store, "btnEFF_4"), QString("Club"));
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        QCOMPARE(gMac.data.groupName[4], QString("Club"));
    }
    QVERIFY_MODEL_MATCHES_UNIT();
}

// Lock with the top panel's button, reconnect and find the lock the amplifier
// reports, then open it with the password typed at the start.
void TestMainDialogFlows::lockComesBackAfterReconnect()
{
    WindowHarness w;
    QVERIFY(w.connectAndSync());
    QVERIFY(!gMac.var.isEncrypted);
    auto *lockButton = w.find<QPushButton>("btnEncrypt");
    pressAndAnswer<DialogEncryption>(lockButton, [](DialogEncryption *d) {
        typeAndConfirm(d, {"246810", "246810"});
        // The link runs on before the dialog's run has ended: what it sends of the new lock by then counts too.
        QTRY_VERIFY_WITH_TIMEOUT(lockWritesOnAmplifier().size() >= 4, kLinkWaitMs);
    });
    QVERIFY(gMac.var.isEncrypted);
    QVERIFY(w.waitForIdle());
    QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).live.output[0][sim::kLockFlagAt]), 0, kLinkWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(simBytes(&sim::state(0).live.output[0][sim::kPasswordAt], 6), QByteArray("246810"),
                              kLinkWaitMs);
    // The lock item first, then the password pairs.
    QCOMPARE(lockWritesOnAmplifier(),
             (QList<QPair<int, int>>{{0, kLockItem}, {0, kPasswordPairItem}, {1, kPasswordPairItem}, {2, kPasswordPairItem}}));

    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        gMac.encryptPasswordText.clear();
    }
    reconnect(w);
    QVERIFY(gMac.var.isEncrypted);
    QCOMPARE(gMac.encryptPasswordText, QString("246810"));

    // A prefix is refused and the lock stays; the whole password opens it.
    pressAndAnswer<DialogDeciphering>(lockButton, [](DialogDeciphering *d) { typeAndConfirm(d, {"24681"}); });
    QVERIFY(gMac.var.isEncrypted);
    QVERIFY(w.dismissMessage());
    pressAndAnswer<DialogDeciphering>(lockButton, [](DialogDeciphering *d) { typeAndConfirm(d, {"246810"}); });
    QVERIFY(!gMac.var.isEncrypted);
    QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).live.output[0][sim::kLockFlagAt]), int(sim::kUnlocked), kLinkWaitMs);
    reconnect(w);
    QVERIFY(!gMac.var.isEncrypted);
    QVERIFY_MODEL_MATCHES_UNIT();
}

void TestMainDialogFlows::lockConfirmedAfterReplugShowsTheUnitsLock_data()
{
    QTest::addColumn<bool>("unlock");
    QTest::addColumn<bool>("bootLoader");
    QTest::newRow("lock, connect-time read running") << false << false;
    QTest::newRow("lock, unit back in its boot loader") << false << true;
    QTest::newRow("unlock, connect-time read running") << true << false;
    QTest::newRow("unlock, unit back in its boot loader") << true << true;
}

// A lock dialog is open when the unit is unplugged and comes back. Confirmed
// while the connect-time read runs, the lock reaches the unit after the read,
// which does not undo it in the window; confirmed once the unit needs its
// firmware, it is refused and the window shows the unit's lock again.
void TestMainDialogFlows::lockConfirmedAfterReplugShowsTheUnitsLock()
{
    QFETCH(bool, unlock);
    QFETCH(bool, bootLoader);
    const QString password("246810");
    WindowHarness w;
    QVERIFY(w.connectAndSync());
    auto *lockButton = w.find<QPushButton>("btnEncrypt");
    if (unlock) {
        pressAndAnswer<DialogEncryption>(lockButton, [&](DialogEncryption *d) { typeAndConfirm(d, {password, password}); });
        QTRY_VERIFY_WITH_TIMEOUT(sim::isLocked(sim::state(0)), kLinkWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(simBytes(&sim::state(0).live.output[0][sim::kPasswordAt], 6), password.toLatin1(),
                                  kLinkWaitMs);
        QVERIFY(w.waitForIdle());
    }

    bool replugged = false;
    const auto replugAndConfirm = [&](QDialog *d) {
        // Output 0, which holds the lock, is read after the dialog is confirmed.
        replugged = w.replug({FT_READ, 0, DT_OUTPUT, 0, -1}, bootLoader);
        typeAndConfirm(d, unlock ? QStringList{password} : QStringList{password, password});
    };
    if (unlock)
        pressAndAnswer<DialogDeciphering>(lockButton, replugAndConfirm);
    else
        pressAndAnswer<DialogEncryption>(lockButton, replugAndConfirm);
    QVERIFY(replugged);

    const bool lockedAtTheEnd = bootLoader ? unlock : !unlock;
    QTRY_COMPARE_WITH_TIMEOUT(sim::isLocked(sim::state(0)), lockedAtTheEnd, kLinkWaitMs);
    if (lockedAtTheEnd)
        QTRY_COMPARE_WITH_TIMEOUT(simBytes(&sim::state(0).live.output[0][sim::kPasswordAt], 6), password.toLatin1(),
                                  kLinkWaitMs);
    QVERIFY(w.waitForIdle());
    QVERIFY(waitForLinkIdle());
    QCOMPARE(bool(gMac.var.isEncrypted), lockedAtTheEnd);
    QCOMPARE(w.find<QPushButton>("mOverlay")->isVisible(), lockedAtTheEnd || bootLoader);
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        QCOMPARE(isDataLocked(gMac.data), lockedAtTheEnd);
        if (lockedAtTheEnd)
            QCOMPARE(gMac.encryptPasswordText, password);
    }
    QVERIFY_MODEL_MATCHES_UNIT();
}

// The field that had the focus when the lock came, Tab, typed text, arrow keys
// and wheel turns aimed at every widget of the page area: none of it reaches
// the model or the amplifier. Unlocked, the same field edits again.
void TestMainDialogFlows::lockedPagesTakeNoInput()
{
    WindowHarness w;
    QVERIFY(w.connectAndSync());
    w.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window()));
    auto *pages = w.window()->findChild<QStackedWidget *>();
    auto *volume = w.find<QWidget>("lyCH3")->findChild<QLineEdit *>("leOutVol");
    QTest::mouseClick(volume, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), volume);

    auto *lockButton = w.find<QPushButton>("btnEncrypt");
    pressAndAnswer<DialogEncryption>(lockButton, [](DialogEncryption *d) { typeAndConfirm(d, {"135790", "135790"}); });
    QVERIFY(gMac.var.isEncrypted);
    QVERIFY(w.waitForIdle());
    QTRY_COMPARE_WITH_TIMEOUT(simBytes(&sim::state(0).live.output[0][sim::kPasswordAt], 6), QByteArray("135790"),
                              kLinkWaitMs);
    const QByteArray before = workingCopyBytes();
    const int writes = writesOnAmplifier();

    // Back from the dialog, the window gives the focus back to the widget that had it, if it may take it.
    QApplication::setActiveWindow(w.window());
    QVERIFY(QTest::qWaitForWindowActive(w.window()));
    QVERIFY(!pages->isAncestorOf(QApplication::focusWidget()));
    const QList<QWidget *> widgets = pages->findChildren<QWidget *>();
    for (int i = 0; i < widgets.size(); ++i) {
        QWidget *from = QApplication::focusWidget() ? QApplication::focusWidget() : w.window();
        QTest::keyClick(from, Qt::Key_Tab);
        QVERIFY2(!pages->isAncestorOf(QApplication::focusWidget()), qPrintable(QApplication::focusWidget()->objectName()));
    }
    int aimedAt = 0;
    for (QWidget *widget : widgets) {
        if (!widget->isVisible())
            continue;
        if (takesKeys(widget))
            ++aimedAt;
        sendKeysAndWheel(widget);
        QVERIFY2(!pages->isAncestorOf(QApplication::focusWidget()), qPrintable(widget->objectName()));
    }
    QVERIFY(aimedAt > 100);
    QVERIFY(waitForLinkIdle());
    QCOMPARE(workingCopyBytes(), before);
    QCOMPARE(writesOnAmplifier(), writes);

    pressAndAnswer<DialogDeciphering>(lockButton, [](DialogDeciphering *d) { typeAndConfirm(d, {"135790"}); });
    QVERIFY(!gMac.var.isEncrypted);
    QTest::mouseClick(volume, Qt::LeftButton);
    QApplication::processEvents();  // the press selects the text once idle
    QTest::keyClicks(volume, "-10");
    QTest::keyClick(volume, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(simBytes(&sim::state(0).live.output[2][250], 2), hex("f401"), kLinkWaitMs);
    QVERIFY(w.waitForIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
}

// A refused end package fails visibly; the next attempt, with the file loaded
// again, succeeds.
void TestMainDialogFlows::failedUpgradeCanBeRepeated()
{
    WindowHarness w(1, shortUpgradeTiming);
    QVERIFY(w.connectAndSync());
    const QByteArray image = firmwareImage(500);
    QTemporaryDir dir;
    const QString path = writeFirmwareFile(dir, image);
    auto *upgrade = openUpgradeDialog(w);
    QVERIFY(upgrade);

    MessageCloser closer(upgrade);
    QStringList &seen = closer.seen;
    for (const bool corrupt : {true, false}) {
        loadFirmware(upgrade, path);
        seen.clear();
        QTest::mouseClick(upgrade->findChild<QPushButton *>("BtnMCU"), Qt::LeftButton);
        QCOMPARE(seen, QStringList{"Update time is longer, do not cut the power off! "});
        if (corrupt) {
            // Spoil the end package's checksum while the link waits for the boot loader.
            std::lock_guard<std::mutex> lock(gMac.modelMutex);
            QByteArray &end = gMac.sendQueue.last();
            end[kPayloadOffset] = char(end[kPayloadOffset] ^ 0xff);
            end[kPayloadOffset + 1] = char(end[kPayloadOffset + 1] ^ 0xff);
        }
        const QString result = corrupt ? "Update failure!" : "Update success! ";
        QTRY_VERIFY_WITH_TIMEOUT(seen.contains(result), kLinkWaitMs);
        QVERIFY(!gMac.var.isUpgrading);
        // The unit kept its boot loader: the window says so, not "Connected".
        if (corrupt)
            QTRY_COMPARE_WITH_TIMEOUT(connectText(w), QString("Firmware needed"), kLinkWaitMs);
        const QString info = upgrade->findChild<QTextBrowser *>("tbProgramInfo")->toPlainText();
        QVERIFY2(info.contains("Start Updates... ") && info.contains("Updating... ") && info.contains(result),
                 qPrintable(info));
        // The image went out once; another upgrade needs the file again.
        seen.clear();
        QTest::mouseClick(upgrade->findChild<QPushButton *>("BtnMCU"), Qt::LeftButton);
        QCOMPARE(seen, QStringList{"The program is not loaded!"});
    }
    QCOMPARE(textOf(upgrade, "lbp"), QString("100%"));
    QCOMPARE(simBytes(sim::state(0).firmware.data(), int(sim::state(0).firmware.size())).left(500), image);
}

// A step of the upgrade stays unanswered and the link gives the upgrade up.
// The window, held until the link has reported everything of it, still shows
// the upgrade's own failure, not a lost link; it stays connected, the link
// reads the unit again and the window asks for the firmware. Another try brings
// the unit back.
void TestMainDialogFlows::unansweredUpgradeIsNoLostLink()
{
    WindowHarness w(1, shortUpgradeTiming);
    QVERIFY(w.connectAndSync());
    const QByteArray factoryFirmware = unitFirmware();
    const QByteArray image = firmwareImage(500);
    QTemporaryDir dir;
    const QString path = writeFirmwareFile(dir, image);
    auto *upgrade = openUpgradeDialog(w);
    QVERIFY(upgrade);
    MessageCloser closer(upgrade);
    // The second package's acknowledgement is lost; a package is never sent twice.
    sim::Faults f;
    f.target = {FT_WRITE, -1, DT_SYSTEM, IAP_PACKAGE, -1};
    f.sequence = {sim::ReplyFault::None, sim::ReplyFault::Drop};
    sim::setFaults(0, f);

    WindowMessages messages;
    EmittedEvents emitted(w.link());
    loadFirmware(upgrade, path);
    QTest::mouseClick(upgrade->findChild<QPushButton *>("BtnMCU"), Qt::LeftButton);
    QCOMPARE(closer.seen, QStringList{"Update time is longer, do not cut the power off! "});
    QVERIFY(holdUntil([&] { return emitted.count(UPDATE_UPGRADE_FAILED) == 1; }));
    QVERIFY(!gMac.var.isUpgrading);

    QTRY_VERIFY_WITH_TIMEOUT(closer.seen.contains("Update failure!"), kLinkWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(connectText(w), QString("Firmware needed"), kLinkWaitMs);
    QVERIFY(deliverPostedEvents());
    QVERIFY2(!WindowMessages::contains("Tips USB disconnected!"), qPrintable(WindowMessages::all().join(" | ")));
    QVERIFY(gMac.var.isConnected);
    QVERIFY(!gMac.var.isLinkPaused);
    auto *overlay = w.find<QPushButton>("mOverlay");
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->text(), QString("Update the firmware!"));
    QCOMPARE(sim::framesReceived(0, f.target), 2);
    QCOMPARE(sim::framesReceived(0, {FT_WRITE, -1, DT_SYSTEM, IAP_END, -1}), 0);
    QVERIFY(sim::state(0).mode == sim::Mode::BootLoader);
    QCOMPARE(unitFirmware(), factoryFirmware);

    sim::setFaults(0, sim::Faults());
    const int syncs = w.syncs();
    loadFirmware(upgrade, path);
    QTest::mouseClick(upgrade->findChild<QPushButton *>("BtnMCU"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(closer.seen.contains("Update success! "), kLinkWaitMs);
    upgrade->hide();
    QVERIFY(w.waitForSync(syncs));
    QVERIFY(w.waitForIdle());
    QVERIFY(sim::state(0).mode == sim::Mode::Application);
    QCOMPARE(unitFirmware().left(image.size()), image);
    QCOMPARE(connectText(w), QString("Connected"));
    QVERIFY(!overlay->isVisible());
    QVERIFY_MODEL_MATCHES_UNIT();
}

// The receiving thread leaves the upgrading state on the end reply; step
// replies still queued for the window must reach the dialog all the same.
void TestMainDialogFlows::stepRepliesAfterTheEndStillShow()
{
    WindowHarness w(1);
    auto *upgrade = w.find<DialogUpgrade>("DialogUpgrade");
    QVERIFY(upgrade);
    MessageCloser closer(upgrade);
    gMac.var.isUpgrading = false;
    for (const ushort step : {ushort(IAP_ENTER), ushort(IAP_ERASE), ushort(IAP_END)})
        w.call("updateUI", Q_ARG(ushort, UPDATE_REPLY), Q_ARG(ushort, FT_ACK), Q_ARG(ushort, 0),
               Q_ARG(ushort, DT_SYSTEM), Q_ARG(ushort, step), Q_ARG(ushort, 0));
    const QString info = upgrade->findChild<QTextBrowser *>("tbProgramInfo")->toPlainText();
    QVERIFY2(info.contains("Start Updates... ") && info.contains("Updating... ") && info.contains("Update success! "),
             qPrintable(info));
}

// A unit that answers as its boot loader keeps the window connected for the
// upgrade alone: the window says so instead of "Connected", locks the pages
// and offers the upgrade on them; an edit from the top panel is refused with
// that message and shown undone, a recall is refused unsent; the upgrade from
// the offered dialog brings the unit back.
void TestMainDialogFlows::unitInBootLoaderOffersOnlyTheUpgrade()
{
    WindowHarness w(1, [] {
        sim::Timing t;
        t.eraseMs = 100;
        t.rebootMs = 300;
        sim::setTiming(t);
        sim::editState(0, [](sim::UnitState &s) { s.mode = sim::Mode::BootLoader; });
    });
    const QString needed = "The amplifier's firmware must be loaded again: please run the firmware update!";
    w.startLink();
    // The window reacts to what the link reported.
    QTRY_COMPARE_WITH_TIMEOUT(connectText(w), QString("Firmware needed"), kLinkWaitMs);
    // The harness's record of the event may come just after the window's reaction.
    QTRY_COMPARE_WITH_TIMEOUT(w.linkEvents(UPDATE_FIRMWARE_NEEDED), 1, kLinkWaitMs);
    QVERIFY(gMac.var.isConnected);
    QCOMPARE(w.messageText(), needed);
    auto *overlay = w.find<QPushButton>("mOverlay");
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->text(), QString("Update the firmware!"));
    QVERIFY(!w.window()->findChild<QStackedWidget *>()->isEnabled());
    QVERIFY(w.dismissMessage());

    auto *source = w.window()->findChild<UIMMainVol *>()->findChild<QComboBox *>("cbInputSource");
    const int sourceBefore = source->currentIndex();
    source->setFocus();
    QTest::keyClick(source, Qt::Key_Down);
    QTRY_VERIFY_WITH_TIMEOUT(w.isMessageShown(), kLinkWaitMs);
    QCOMPARE(w.messageText(), needed);
    QTRY_COMPARE_WITH_TIMEOUT(source->currentIndex(), sourceBefore, kLinkWaitMs);
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        QCOMPARE(int(gMac.data.inputSourceData.inputSource), sourceBefore);
    }
    QVERIFY(w.dismissMessage());
    // The preset dialogs do not open: they would recall, store and delete presets.
    auto *panel = w.window()->findChild<UIMMainVol *>();
    for (const char *button : {"btnEffectCall", "btnEffectSave"}) {
        QTest::mouseClick(w.find<QPushButton>(button), Qt::LeftButton);
        QVERIFY(!visibleWindow<DialogEffCall>() && !visibleWindow<DialogEffSave>());
        QCOMPARE(shownMsg(panel), needed);
    }
    QCOMPARE(sim::framesReceived(0, {FT_WRITE, -1, -1, -1, -1}), 0);
    QCOMPARE(sim::framesReceived(0, {-1, 3, -1, -1, -1}), 0);

    // The pages' overlay opens the upgrade.
    QTest::mouseClick(overlay, Qt::LeftButton);
    auto *upgrade = visibleWindow<DialogUpgrade>();
    QVERIFY(upgrade);
    MessageCloser closer(upgrade);
    QTemporaryDir dir;
    const QByteArray image(240, 'k');
    const int syncs = w.syncs();
    loadFirmware(upgrade, writeFirmwareFile(dir, image));
    QTest::mouseClick(upgrade->findChild<QPushButton *>("BtnMCU"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(closer.seen.contains("Update success! "), kLinkWaitMs);
    upgrade->hide();
    QVERIFY(w.waitForSync(syncs));
    QVERIFY(w.waitForIdle());
    QCOMPARE(simBytes(sim::state(0).firmware.data(), int(sim::state(0).firmware.size())), image);
    QCOMPARE(connectText(w), QString("Connected"));
    QVERIFY(!overlay->isVisible());
    QVERIFY(w.window()->findChild<QStackedWidget *>()->isEnabled());
    QVERIFY_MODEL_MATCHES_UNIT();
}

QTEST_MAIN(TestMainDialogFlows)
#include "tst_maindialogflows.moc"
