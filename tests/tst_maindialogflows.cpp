// The preset, lock and upgrade flows through the main window on the simulated
// amplifier, driven by clicks on the window's own controls.
#include "DialogTestUtil.h"
#include "LinkTestUtil.h"
#include "ModelFixture.h"
#include "TestShard.h"
#include "TestWaits.h"
#include "UnitCheck.h"
#include "UnitKeptCheck.h"
#include "WindowHarness.h"
#include "WindowMessages.h"
#include "app/MainWindow.h"
#include "app/MenuCodes.h"
#include "app/UIMMainVol.h"
#include "common/FileChooser.h"
#include "base/LangTable.h"
#include "control/DeviceControl.h"
#include "base/Setting.h"
#include "dialogs/DialogACK.h"
#include "dialogs/DialogDeciphering.h"
#include "dialogs/DialogEffCall.h"
#include "dialogs/DialogEffSave.h"
#include "dialogs/DialogEncryption.h"
#include "dialogs/DialogInputStr.h"
#include "dialogs/DialogUpgrade.h"
#include "link/COMThread.h"
#include "link/Frame.h"
#include "link/RestartWait.h"
#include "mixer/AssistSourceDialog.h"
#include "mixer/DialogMixCh.h"
#include "mixer/UIMMIX.h"
#include "model/DataLock.h"
#include "sim/Amplifier.h"
#include "sim/SimControl.h"
#include "speakers/DialogDelayI.h"
#include "speakers/DialogOutSettings.h"
#include "speakers/UIMDelay.h"
#include "speakers/UIOSCH.h"
#include "system/UIMSKYVEXIL.h"
#include "system/UIMSYS.h"
#include "system/UIMinput.h"

#include <QComboBox>
#include <QLoggingCategory>
#include <QPointer>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <cstring>

namespace {


QPushButton *presetButton(QWidget *dialog, int n)
{
    return dialog->findChild<QPushButton *>(QString("btnEFF_%1").arg(n));
}

// The preset dialogs mark their current preset in gold.
bool isGold(QPushButton *button) { return button->styleSheet().contains("color:#CBAF87"); }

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

// The short upgrade timing, with the upgraded unit back `rebootMs` after the end.
std::function<void()> upgradedUnitBackIn(int rebootMs)
{
    return [rebootMs] {
        shortUpgradeTiming();
        sim::Timing t = sim::timing();
        t.rebootMs = rebootMs;
        sim::setTiming(t);
    };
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

const QString kBusy = "Data transfer in progress, please try again later!";
const QString kUpgradeStarted = "Update time is longer, do not cut the power off! ";
const QString kUpgradeDone = "Update success! ";
const QString kUpgradeRestarting = "The amplifier is restarting; the program reconnects to it by itself...";
const QString kUpgradeBack = "Update successful: the amplifier has restarted and is connected again.";

// The upgrade dialog, opened from the menu, runs the upgrade of a new image.
// The dialog's messages are noted and closed, and so is what the main window's
// box shows each time the window finds the unit gone once the upgrade has
// ended ("hidden" while the box is).
class UpgradeRun {
public:
    UpgradeRun(WindowHarness &w, DialogUpgrade *upgrade) : dialog(upgrade), closer(upgrade)
    {
        QObject::connect(w.control(), &DeviceControl::connectionChanged, &context, [this, &w](bool connected) {
            if (!connected && !gMac.var.isUpgrading)
                mainBoxWhenGone << (w.isMessageShown() ? w.messageText() : QString("hidden"));
        });
        loadFirmware(dialog, writeFirmwareFile(dir, image));
        QTest::mouseClick(dialog->findChild<QPushButton *>("BtnMCU"), Qt::LeftButton);
    }
    // The window found the unit gone, and its message box was hidden each time.
    bool mainBoxHiddenWhenGone() const
    {
        return !mainBoxWhenGone.isEmpty() && mainBoxWhenGone.count("hidden") == mainBoxWhenGone.size();
    }

    const QByteArray image = firmwareImage(500);
    DialogUpgrade *dialog;
    MessageCloser closer;
    QStringList mainBoxWhenGone;

private:
    QTemporaryDir dir;
    QObject context;
};
const QString kNotConnected = "The device is not connected!";

// A batch the upgrade meets, started as the window starts it.
enum class Batch { Recall, Store, ConnectRead };

// Commands that put a question first.
enum class Question { DataLock, DeviceLock, FactoryReset, PresetDelete };

int upgradeFramesOnUnit()
{
    return sim::stats(0).wakePackets + sim::framesReceived(0, {FT_WRITE, -1, DT_SYSTEM, IAP_ENTER, -1});
}


// The data lock's fields a lock or unlock changes: the flag, the password and its pairs.
void keepLockEdited(UnitKeptCheck &kept)
{
    kept.edited(UnitArea::Output, 0, sim::kLockFlagAt, 1);
    kept.edited(UnitArea::Output, 0, sim::kPasswordAt, sim::kPasswordLen);
    for (int c = 0; c < 3; ++c)
        kept.edited(UnitArea::Output, c, sim::kPasswordPairAt, 2);
}

} // namespace

Q_DECLARE_METATYPE(Batch)
Q_DECLARE_METATYPE(Question)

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
    void cutStoreKeepsTheOldNameAndSaysSo_data();
    void cutStoreKeepsTheOldNameAndSaysSo();
    void refusedRecallLeavesThePlayingPresetHighlighted();
    void storeRefusedAfterReplugKeepsTheUnitsName_data();
    void storeRefusedAfterReplugKeepsTheUnitsName();
    void refusedStoreKeepsOtherCommandsChanges_data();
    void refusedStoreKeepsOtherCommandsChanges();
    void storeTheUnitRefusedShowsItsName();
    void givenBackShutdownDelayIsShownAndNotSentAgain_data();
    void givenBackShutdownDelayIsShownAndNotSentAgain();
    void lockComesBackAfterReconnect();
    void lockConfirmedAfterReplugShowsTheUnitsLock_data();
    void lockConfirmedAfterReplugShowsTheUnitsLock();
    void lockItemCarriedOutWithAnErrorShowsTheUnitsLock_data();
    void lockItemCarriedOutWithAnErrorShowsTheUnitsLock();
    void lockedPagesTakeNoInput();
    void questionAnsweredAfterTheLinkWentIsRefused_data();
    void questionAnsweredAfterTheLinkWentIsRefused();
    void upgradeWaitsForTheRunningBatch_data();
    void upgradeWaitsForTheRunningBatch();
    void lockedScreensTakeNoInput_data();
    void lockedScreensTakeNoInput();
    void failedUpgradeCanBeRepeated();
    void unansweredUpgradeIsNoLostLink();
    void upgradeOutcomeOutlastsTheRestart();
    void commandsWaitForTheUpgradedUnit();
    void upgradedUnitThatStaysAwayIsSaidLost();
    void stepRepliesAfterTheEndStillShow();
    void unitInBootLoaderOffersOnlyTheUpgrade();

private:
    // Disconnects with the connect button and connects again: the connect-time read runs anew.
    void reconnect(WindowHarness &w);
    // After a lost link: the connect button connects again, the read runs anew.
    void resume(WindowHarness &w);

    QTemporaryDir configHome;
};

void TestMainDialogFlows::reconnect(WindowHarness &w)
{
    QTest::mouseClick(w.find<QPushButton>("btnConnect"), Qt::LeftButton);
    resume(w);
}

void TestMainDialogFlows::resume(WindowHarness &w)
{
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
    UnitKeptCheck kept;
    kept.expectRecall(3);
    QTest::mouseClick(w.find<QPushButton>("btnEffectCall"), Qt::LeftButton);
    auto *recall = visibleWindow<DialogEffCall>();
    QVERIFY(recall);
    const int seen = w.syncs();
    QTest::mouseClick(presetButton(recall, 3), Qt::LeftButton);
    QVERIFY(w.waitForSync(seen));
    QVERIFY(w.waitForIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);

    QCOMPARE(int(sim::state(0).currentPreset), 3);
    QCOMPARE(gMac.var.curGroup, 3);
    MutexLock lock(gMac.modelMutex);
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
    UnitKeptCheck kept;
    kept.expectStore(4);
    for (int preset : {0, 4})
        kept.edited(UnitArea::Output, 2, offsetof(OutputChannel, delay), 2, preset);
    kept.editedWhole(UnitArea::Name, 4);
    {
        MutexLock lock(gMac.modelMutex);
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
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
    MutexLock lock(gMac.modelMutex);
    QCOMPARE(gMac.data.groupName[4], QString::fromUtf8("低音Bass"));
}

void TestMainDialogFlows::cutStoreKeepsTheOldNameAndSaysSo_data()
{
    QTest::addColumn<int>("preset");
    QTest::newRow("first preset") << 1;
    QTest::newRow("last preset") << 10;
}

// The unit never answers the store's last record, so the link is taken as
// lost there: the name, written last, stays the old one, and the window says
// which preset may be part old.
void TestMainDialogFlows::cutStoreKeepsTheOldNameAndSaysSo()
{
    QFETCH(int, preset);
    WindowHarness w(1, [preset] {
        sim::editState(0, [preset](sim::UnitState &s) {
            const QByteArray old("Old tune");
            std::copy(old.begin(), old.end(), s.name[size_t(preset)].begin());
            for (int c = 0; c < 10; ++c)
                s.preset[size_t(preset)].output[size_t(c)][250] = uint8_t(0x40 + c);
        });
    });
    QVERIFY(w.connectAndSync());
    QVERIFY(waitForLinkIdle());
    UnitKeptCheck kept;
    // What the store writes before the cut: the live records into the preset.
    kept.expectStore(preset);
    // Three sends cut the store; the rest covers the stale head, should it go
    // out again before the next connection's read replaces it.
    sim::Faults unanswered;
    unanswered.dropReplies = 6;
    unanswered.target = {FT_WRITE, preset, DT_OUTPUT, 9, -1};
    sim::setFaults(0, unanswered);

    QTest::mouseClick(w.find<QPushButton>("btnEffectSave"), Qt::LeftButton);
    auto *store = visibleWindow<DialogEffSave>();
    QVERIFY(store);
    QTest::mouseClick(presetButton(store, preset), Qt::LeftButton);
    auto *input = visibleWindow<DialogInputStr>();
    QVERIFY(input);
    auto *edit = input->findChild<QLineEdit *>("leStr");
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    typeText(edit, "New tune");
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(w.messageText(),
                              QString("The link was lost before preset %1 was stored: it may still hold part of its "
                                      "old settings.").arg(preset),
                              kLinkWaitMs);
    const sim::UnitState s = sim::state(0);
    QCOMPARE(simBytes(s.name[size_t(preset)].data(), 8), QByteArray("Old tune"));
    QCOMPARE(int(s.preset[size_t(preset)].output[8][250]), int(s.live.output[8][250]));

    resume(w);
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// Two quick clicks in the recall dialog: the second is refused while the first
// recall runs, and the dialog goes on showing the preset the unit plays.
void TestMainDialogFlows::refusedRecallLeavesThePlayingPresetHighlighted()
{
    WindowHarness w(1, [] {
        sim::editState(0, [](sim::UnitState &s) { s.preset[3].output[1][250] = 0x44; });
    });
    QVERIFY(w.connectAndSync());
    QVERIFY(waitForLinkIdle());
    UnitKeptCheck kept;
    kept.expectRecall(3);
    // The first answer to the recall's last read is lost: the recall runs a while longer.
    sim::Faults slow;
    slow.dropReplies = 1;
    slow.target = {FT_READ, 3, DT_OUTPUT, 9, -1};
    sim::setFaults(0, slow);
    QTest::mouseClick(w.find<QPushButton>("btnEffectCall"), Qt::LeftButton);
    auto *recall = visibleWindow<DialogEffCall>();
    QVERIFY(recall);
    const int seen = w.syncs();
    QTest::mouseClick(presetButton(recall, 3), Qt::LeftButton);
    QTest::mouseClick(presetButton(recall, 4), Qt::LeftButton);
    QCOMPARE(w.messageText(), QString("Data transfer in progress, please try again later!"));
    QVERIFY(!isGold(presetButton(recall, 4)));
    QVERIFY(w.waitForSync(seen));
    QVERIFY(w.waitForIdle());
    QCOMPARE(int(sim::state(0).currentPreset), 3);
    for (int n = 1; n <= 10; ++n)
        QCOMPARE(isGold(presetButton(recall, n)), n == 3);
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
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
    const UnitKeptCheck kept;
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
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(gMac.data.groupName[4], QString("Club"));
    }
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// What another command changed before the refused store: still on its way to the unit.
enum class EarlierCommand { StoreOfPreset3, LockCodeDuringRead };
Q_DECLARE_METATYPE(EarlierCommand)

namespace {

// Names preset `n` in the open store dialog: its button, the name typed, Return.
void nameInStoreDialog(DialogEffSave *store, int n, const QString &name)
{
    QTest::mouseClick(presetButton(store, n), Qt::LeftButton);
    auto *input = visibleWindow<DialogInputStr>();
    QVERIFY(input);
    auto *edit = input->findChild<QLineEdit *>("leStr");
    edit->clear();
    typeText(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

QByteArray paddedName(const char *text) { return QByteArray(text).leftJustified(kGroupNameLen, '\0'); }

} // namespace

void TestMainDialogFlows::refusedStoreKeepsOtherCommandsChanges_data()
{
    QTest::addColumn<EarlierCommand>("earlier");
    QTest::newRow("store of preset 3 whose name write is out") << EarlierCommand::StoreOfPreset3;
    QTest::newRow("device lock code set while the read runs") << EarlierCommand::LockCodeDuringRead;
}

// The store dialog stays open while an earlier command is on its way: a store
// of the last preset confirmed then is refused and gives back its own name
// only. The earlier command's name or code reaches the unit and stays in the model.
void TestMainDialogFlows::refusedStoreKeepsOtherCommandsChanges()
{
    QFETCH(EarlierCommand, earlier);
    WindowHarness w(1, [] {
        sim::editState(0, [](sim::UnitState &s) {
            std::memcpy(s.name[3].data(), "Club", 4);
            std::memcpy(s.name[10].data(), "Last", 4);
        });
    });
    QVERIFY(w.connectAndSync());
    QTest::mouseClick(w.find<QPushButton>("btnEffectSave"), Qt::LeftButton);
    auto *store = visibleWindow<DialogEffSave>();
    QVERIFY(store);
    UnitKeptCheck kept;
    if (earlier == EarlierCommand::StoreOfPreset3) {
        kept.editedWhole(UnitArea::Name, 3);
        kept.expectStore(3);
        // The answer to the name write is lost once: the store runs 1.8 s longer.
        sim::Faults faults;
        faults.dropReplies = 1;
        faults.target = {FT_WRITE, 3, DT_SYSTEM, USER_GROUP_NAME, -1};
        sim::setFaults(0, faults);
        nameInStoreDialog(store, 3, "First");
        QTRY_VERIFY_WITH_TIMEOUT(sim::framesReceived(0, faults.target) > 0, kLinkWaitMs);
    } else {
        kept.editedWhole(UnitArea::DeviceLockCode);
        QVERIFY(w.replug({FT_READ, 0, DT_OUTPUT, gMac.outputCount - 1, -1}));
        // As the lock dialog sets it: the code in the model, its write queued behind the read.
        MutexLock lock(gMac.modelMutex);
        QVERIFY(setDeviceLockCode("135790"));
        queueFrame(FT_WRITE, 0, DT_SYSTEM, SYSTEM_SUPER_PASSWORD, 0, kItemSize);
    }
    QVERIFY(gMac.isProgressShown);

    nameInStoreDialog(store, 10, "Second");
    QCOMPARE(w.messageText(), QString("Data transfer in progress, please try again later!"));
    QVERIFY(w.waitForIdle());
    QVERIFY(waitForLinkIdle());
    const sim::UnitState s = sim::state(0);
    QCOMPARE(simBytes(s.name[10].data(), kGroupNameLen), paddedName("Last"));
    if (earlier == EarlierCommand::StoreOfPreset3)
        QCOMPARE(simBytes(s.name[3].data(), kGroupNameLen), paddedName("First"));
    else
        QCOMPARE(simBytes(s.superPassword.data(), 6), QByteArray("135790"));
    QCOMPARE(textOf(store, "btnEFF_10"), QString("Last"));
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// The unit refuses the store's name: the open store dialog shows the name the
// unit holds at once, not only when it is opened again.
void TestMainDialogFlows::storeTheUnitRefusedShowsItsName()
{
    WindowHarness w(1, [] { sim::editState(0, [](sim::UnitState &s) { std::memcpy(s.name[4].data(), "Club", 4); }); });
    QVERIFY(w.connectAndSync());
    QVERIFY(waitForLinkIdle());
    UnitKeptCheck kept;
    kept.expectStore(4);
    sim::Faults refusing;
    refusing.target = {FT_WRITE, 4, DT_SYSTEM, USER_GROUP_NAME, -1};
    refusing.refusedFrames = kSendsPerFrame;
    sim::setFaults(0, refusing);
    QTest::mouseClick(w.find<QPushButton>("btnEffectSave"), Qt::LeftButton);
    auto *store = visibleWindow<DialogEffSave>();
    QVERIFY(store);
    // The unit may refuse the name before a look could find it shown: only what is shown after counts.
    nameInStoreDialog(store, 4, "Refused");
    QTRY_VERIFY_WITH_TIMEOUT(sim::framesReceived(0, refusing.target) == kSendsPerFrame && w.isMessageShown(),
                             kLinkWaitMs);
    QVERIFY(w.waitForIdle());
    QVERIFY(waitForLinkIdle());
    QVERIFY(store->isVisible());
    QCOMPARE(textOf(store, "btnEFF_4"), QString("Club"));
    QCOMPARE(simBytes(sim::state(0).name[4].data(), kGroupNameLen), paddedName("Club"));
    sim::setFaults(0, {});
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

enum class DelayGiveBack { Refused, AnswersLost };
Q_DECLARE_METATYPE(DelayGiveBack)

void TestMainDialogFlows::givenBackShutdownDelayIsShownAndNotSentAgain_data()
{
    QTest::addColumn<DelayGiveBack>("way");
    QTest::addColumn<int>("language");
    QTest::newRow("refused, English") << DelayGiveBack::Refused << 1;
    QTest::newRow("refused, Chinese") << DelayGiveBack::Refused << 0;
    QTest::newRow("answers lost, German") << DelayGiveBack::AnswersLost << 2;
}

// The shutdown-delay dialog stays open while the link gives its typed value
// back: the entry and the slider show the model's value, and leaving the entry
// sends nothing. The next step of the plus button is the one write after it.
void TestMainDialogFlows::givenBackShutdownDelayIsShownAndNotSentAgain()
{
    QFETCH(DelayGiveBack, way);
    QFETCH(int, language);
    gMac.var.language = uint16_t(language);
    WindowHarness w;
    QVERIFY(w.connectAndSync());
    QVERIFY(waitForLinkIdle());
    w.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, int(kMenuShutDownDelay)));
    auto *dialog = w.find<QDialog>("DialogShutDownDelay");
    QVERIFY(dialog && dialog->isVisible());
    auto *entry = dialog->findChild<QLineEdit *>("leVol");
    auto *slider = dialog->findChild<QSlider *>("hsVol");
    const auto shownIs = [&](int seconds) {
        return entry->text() == QString::number(seconds) + langText("秒") && slider->value() == seconds;
    };
    int held;
    {
        MutexLock lock(gMac.modelMutex);
        held = gMac.data.masterData.shutdownDelay;
    }
    const int typed = held < 200 ? held + 5 : held - 5;
    QVERIFY(shownIs(held));
    UnitKeptCheck kept;
    const sim::FrameFilter masterWrite{FT_WRITE, -1, DT_SYSTEM, MASTER_DATA, -1};
    const int writesBefore = sim::framesReceived(0, masterWrite);
    sim::Faults faults;
    faults.target = masterWrite;
    (way == DelayGiveBack::Refused ? faults.refusedFrames : faults.dropReplies) = kSendsPerFrame;
    sim::setFaults(0, faults);

    QTest::mouseClick(entry, Qt::LeftButton);
    entry->selectAll();
    QTest::keyClicks(entry, QByteArray::number(typed));
    QTest::keyClick(entry, Qt::Key_Return);
    QVERIFY(shownIs(typed));
    QTRY_VERIFY_WITH_TIMEOUT(sim::framesReceived(0, masterWrite) == writesBefore + kSendsPerFrame
                                 && w.isMessageShown(),
                             kLinkWaitMs);
    QVERIFY(w.waitForIdle());
    QTRY_VERIFY_WITH_TIMEOUT(shownIs(held), kLinkWaitMs);
    sim::setFaults(0, {});
    int unitHolds = held;
    if (way == DelayGiveBack::AnswersLost) {
        // The unit took the write whose answers were lost: the next read shows it.
        kept.editedWhole(UnitArea::Block, MASTER_DATA);
        unitHolds = typed;
        resume(w);
        QVERIFY(dialog->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(shownIs(typed), kLinkWaitMs);
    } else {
        QVERIFY(w.dismissMessage());
    }
    QVERIFY(waitForLinkIdle());
    const int writesGivenBack = sim::framesReceived(0, masterWrite);

    // Leaving the entry commits what it shows, which the model holds.
    entry->clearFocus();
    QTest::mouseClick(dialog->findChild<QPushButton *>("btnVolInc"), Qt::LeftButton);
    QVERIFY(shownIs(unitHolds + 1));
    QTRY_VERIFY_WITH_TIMEOUT(sim::framesReceived(0, masterWrite) > writesGivenBack, kLinkWaitMs);
    QVERIFY(w.waitForIdle());
    QVERIFY(waitForLinkIdle());
    QCOMPARE(sim::framesReceived(0, masterWrite), writesGivenBack + 1);
    {
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(int(gMac.data.masterData.shutdownDelay), unitHolds + 1);
    }
    kept.editedWhole(UnitArea::Block, MASTER_DATA);
    dialog->close();
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// Lock with the top panel's button, reconnect and find the lock the amplifier
// reports, then open it with the password typed at the start.
void TestMainDialogFlows::lockComesBackAfterReconnect()
{
    WindowHarness w;
    QVERIFY(w.connectAndSync());
    UnitKeptCheck kept;
    keepLockEdited(kept);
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
    // The password pairs first, then the lock item, with which the unit takes them.
    QCOMPARE(lockWritesOnAmplifier(),
             (QList<QPair<int, int>>{{0, kPasswordPairItem}, {1, kPasswordPairItem}, {2, kPasswordPairItem}, {0, kLockItem}}));

    {
        MutexLock lock(gMac.modelMutex);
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
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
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
// while the connect-time read runs, or once the unit needs its firmware, it is
// refused with the reason and the window shows the unit's lock again.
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
    const UnitKeptCheck kept;

    bool replugged = false;
    const auto replugAndConfirm = [&](QDialog *d) {
        // Output 0, which holds the lock, is read after the dialog is confirmed.
        replugged = w.replug({FT_READ, 0, DT_OUTPUT, 0, -1}, bootLoader);
        typeAndConfirm(d, unlock ? QStringList{password} : QStringList{password, password});
    };
    WindowMessages messages;
    if (unlock)
        pressAndAnswer<DialogDeciphering>(lockButton, replugAndConfirm);
    else
        pressAndAnswer<DialogEncryption>(lockButton, replugAndConfirm);
    QVERIFY(replugged);
    const QString reason = bootLoader ? "The amplifier's firmware must be loaded again: please run the firmware update!"
                                      : kBusy;
    QVERIFY2(WindowMessages::contains("Note " + reason), qPrintable(WindowMessages::all().join(" | ")));

    const bool lockedAtTheEnd = unlock;
    QTRY_COMPARE_WITH_TIMEOUT(sim::isLocked(sim::state(0)), lockedAtTheEnd, kLinkWaitMs);
    if (lockedAtTheEnd)
        QTRY_COMPARE_WITH_TIMEOUT(simBytes(&sim::state(0).live.output[0][sim::kPasswordAt], 6), password.toLatin1(),
                                  kLinkWaitMs);
    QVERIFY(w.waitForIdle());
    QVERIFY(waitForLinkIdle());
    QCOMPARE(bool(gMac.var.isEncrypted), lockedAtTheEnd);
    QCOMPARE(w.find<QPushButton>("mOverlay")->isVisible(), lockedAtTheEnd || bootLoader);
    {
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(isDataLocked(gMac.data), lockedAtTheEnd);
        if (lockedAtTheEnd)
            QCOMPARE(gMac.encryptPasswordText, password);
    }
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// The field that had the focus when the lock came, Tab, typed text, arrow keys
// and wheel turns aimed at every widget of the page area: none of it reaches
// the model or the amplifier. Unlocked, the same field edits again.
void TestMainDialogFlows::lockItemCarriedOutWithAnErrorShowsTheUnitsLock_data()
{
    QTest::addColumn<bool>("unlocking");
    QTest::newRow("lock") << false;
    QTest::newRow("unlock") << true;
}

// The unit carries the lock item out and answers it with an error on every
// send: the data lock ends as the unit then reports it, the window shows that
// lock on its button and pages, and no refusal is said.
void TestMainDialogFlows::lockItemCarriedOutWithAnErrorShowsTheUnitsLock()
{
    QFETCH(bool, unlocking);
    WindowHarness w;
    QVERIFY(w.connectAndSync());
    UnitKeptCheck kept;
    keepLockEdited(kept);
    auto *lockButton = w.find<QPushButton>("btnEncrypt");
    if (unlocking) {
        pressAndAnswer<DialogEncryption>(lockButton, [](DialogEncryption *d) { typeAndConfirm(d, {"246810", "246810"}); });
        QVERIFY(w.waitForIdle());
        QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).live.output[0][sim::kLockFlagAt]), 0, kLinkWaitMs);
    }
    sim::Faults faults;
    faults.errorReplies = kSendsPerFrame;
    faults.target = {FT_WRITE, 0, DT_OUTPUT, 0, kLockItem};
    sim::setFaults(0, faults);
    const sim::FrameFilter readBack{FT_READ, 0, DT_OUTPUT, 0, -1};
    const int readsBefore = sim::framesReceived(0, readBack);
    if (unlocking)
        pressAndAnswer<DialogDeciphering>(lockButton, [](DialogDeciphering *d) { typeAndConfirm(d, {"246810"}); });
    else
        pressAndAnswer<DialogEncryption>(lockButton, [](DialogEncryption *d) { typeAndConfirm(d, {"246810", "246810"}); });
    // The unit's report of its lock is the marker: the outcome is said once it is in.
    QTRY_VERIFY_WITH_TIMEOUT(sim::framesReceived(0, readBack) > readsBefore, kLinkWaitMs);
    QVERIFY(w.waitForIdle());
    QVERIFY(deliverPostedEvents());
    sim::setFaults(0, {});
    QCOMPARE(sim::isLocked(sim::state(0)), !unlocking);
    QCOMPARE(bool(gMac.var.isEncrypted), !unlocking);
    QCOMPARE(pageEditsLocked(), !unlocking);
    QCOMPARE(lockButton->text(), langText(unlocking ? "加密" : "解密"));
    QVERIFY2(!w.isMessageShown(), qPrintable(w.messageText()));
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainDialogFlows::lockedPagesTakeNoInput()
{
    WindowHarness w;
    QVERIFY(w.connectAndSync());
    UnitKeptCheck kept;
    keepLockEdited(kept);
    // CH3 and CH4 share a link group on a factory unit: the volume goes to both.
    for (int ch : {2, 3})
        kept.edited(UnitArea::Output, ch, offsetof(OutputChannel, volume), 2);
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
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainDialogFlows::questionAnsweredAfterTheLinkWentIsRefused_data()
{
    QTest::addColumn<Question>("question");
    QTest::addColumn<bool>("unitBack");
    QTest::addColumn<int>("preset");
    QTest::newRow("data lock, unit unplugged") << Question::DataLock << false << 0;
    QTest::newRow("device lock, unit unplugged") << Question::DeviceLock << false << 0;
    QTest::newRow("device lock, unit back and read") << Question::DeviceLock << true << 0;
    // (The connect-time read's progress closes the window's own question: no answer can follow.)
    QTest::newRow("factory reset, unit unplugged") << Question::FactoryReset << false << 0;
    QTest::newRow("delete of the first preset, unit unplugged") << Question::PresetDelete << false << 1;
    QTest::newRow("delete of the last preset, unit back and read") << Question::PresetDelete << true << 10;
}

// The link goes while a command's question is open: the unit is unplugged,
// or it comes back and its connect-time read runs. The answer given then is
// refused with the reason, nothing of the command is queued or reaches the
// unit, and once the unit is read again the window shows what it holds.
void TestMainDialogFlows::questionAnsweredAfterTheLinkWentIsRefused()
{
    QFETCH(Question, question);
    QFETCH(bool, unitBack);
    QFETCH(int, preset);
    WindowHarness w(1, [] {
        sim::editState(0, [](sim::UnitState &s) {
            s.name[1] = {'O', 'n', 'e'};
            s.name[10] = {'T', 'e', 'n'};
        });
    });
    QVERIFY(w.connectAndSync());
    const UnitKeptCheck kept;
    const int writesBefore = writesOnAmplifier();
    WindowMessages messages;
    bool cut = false;
    const auto cutLink = [&] {
        if (unitBack) {
            cut = w.replug({FT_READ, 0, DT_OUTPUT, 0, -1});
            return;
        }
        sim::detach(0);
        cut = waitFor([] { return !gMac.var.isConnected; });
        w.dismissMessage();
    };
    const auto confirmLock = [&](QDialog *d) {
        cutLink();
        typeAndConfirm(d, {"135790", "135790"});
    };
    const auto confirmQuestion = [&](DialogACK *q) {
        cutLink();
        QTest::mouseClick(q->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
    };
    DialogEffCall *recall = nullptr;
    switch (question) {
    case Question::DataLock:
        pressAndAnswer<DialogEncryption>(w.find<QPushButton>("btnEncrypt"), confirmLock);
        break;
    case Question::DeviceLock:
        whenShown<DialogEncryption>(confirmLock, w.window());
        w.call("recUIMSYS_Signals_Fun_MenuOPT", Q_ARG(int, kMenuDeviceLock));
        break;
    case Question::FactoryReset:
        whenShown<DialogACK>(confirmQuestion, w.window());
        w.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, kMenuFactoryReset));
        break;
    case Question::PresetDelete:
        QTest::mouseClick(w.find<QPushButton>("btnEffectCall"), Qt::LeftButton);
        recall = visibleWindow<DialogEffCall>();
        QVERIFY(recall);
        whenShown<DialogACK>(confirmQuestion, w.window());
        QTest::mouseClick(presetButton(recall, preset), Qt::RightButton);
        break;
    }
    QVERIFY(cut);
    const QString reason = unitBack ? kBusy : kNotConnected;
    if (recall)
        QCOMPARE(shownMsg(recall), reason);
    else
        QVERIFY2(WindowMessages::contains("Note " + reason), qPrintable(WindowMessages::all().join(" | ")));
    {
        MutexLock lock(gMac.modelMutex);
        QVERIFY(!std::any_of(gMac.sendQueue.cbegin(), gMac.sendQueue.cend(),
                             [](const QByteArray &f) { return uint8_t(f[4]) == FT_WRITE; }));
    }
    if (!unitBack) {
        const int seen = w.syncs();
        sim::reattach(0);
        QVERIFY(w.waitForSync(seen));
    }
    QVERIFY(w.waitForIdle());
    QVERIFY(waitForLinkIdle());
    QCOMPARE(writesOnAmplifier(), writesBefore);
    QVERIFY(!gMac.var.isEncrypted);
    if (recall)
        QCOMPARE(textOf(recall, qPrintable(QString("btnEFF_%1").arg(preset))), preset == 1 ? QString("One") : QString("Ten"));
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestMainDialogFlows::upgradeWaitsForTheRunningBatch_data()
{
    QTest::addColumn<Batch>("batch");
    QTest::addColumn<bool>("dialogOpenFirst");
    QTest::newRow("opened during a recall") << Batch::Recall << false;
    QTest::newRow("started during a recall") << Batch::Recall << true;
    QTest::newRow("opened during a store") << Batch::Store << false;
    QTest::newRow("started during a store") << Batch::Store << true;
    QTest::newRow("opened during the connect-time read") << Batch::ConnectRead << false;
    QTest::newRow("started during the connect-time read") << Batch::ConnectRead << true;
}

// The firmware upgrade is a command like the others: while a recall, a store
// or the connect-time read runs, the menu does not open its dialog, and its
// button, in a dialog opened before, starts nothing. The batch runs to its end
// on the unit and no upgrade frame reaches it.
void TestMainDialogFlows::upgradeWaitsForTheRunningBatch()
{
    QFETCH(Batch, batch);
    QFETCH(bool, dialogOpenFirst);
    WindowHarness w(1, [] {
        sim::editState(0, [](sim::UnitState &s) {
            s.preset[3] = s.live;
            s.preset[3].output[1][250] = 0x44;
            s.preset[6].output[8][250] = 0x11;
        });
    });
    QVERIFY(w.connectAndSync());
    UnitKeptCheck kept;
    if (batch == Batch::Recall) {
        kept.expect([](sim::UnitState &s) {
            s.live.output[1] = s.preset[3].output[1];
            s.currentPreset = 3;
        });
    } else if (batch == Batch::Store) {
        kept.expectStore(6);
    }
    QTemporaryDir dir;
    const QString path = writeFirmwareFile(dir, firmwareImage(480));
    DialogUpgrade *upgrade = nullptr;
    std::unique_ptr<MessageCloser> closer;
    if (dialogOpenFirst) {
        upgrade = openUpgradeDialog(w);
        QVERIFY(upgrade);
        closer = std::make_unique<MessageCloser>(upgrade);
        loadFirmware(upgrade, path);
    }
    sim::Timing slow = sim::Timing::ideal();
    slow.commandUs = 20000;
    sim::setTiming(slow);
    switch (batch) {
    case Batch::Recall:
        w.call("recCallEff", Q_ARG(int, 3));
        break;
    case Batch::Store:
        w.call("recSaveEff", Q_ARG(int, 6));
        break;
    case Batch::ConnectRead:
        QVERIFY(w.replug({FT_READ, 0, DT_OUTPUT, 0, -1}));
        break;
    }
    if (dialogOpenFirst) {
        QTest::mouseClick(upgrade->findChild<QPushButton *>("BtnMCU"), Qt::LeftButton);
        QCOMPARE(closer->seen, QStringList{kBusy});
        upgrade->hide();
    } else {
        w.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, kMenuFirmwareUpdate));
        QCOMPARE(w.messageText(), kBusy);
        QVERIFY(!visibleWindow<DialogUpgrade>());
    }
    QVERIFY(w.waitForIdle());
    QVERIFY(waitForLinkIdle());
    QVERIFY(!gMac.var.isUpgrading);
    QCOMPARE(upgradeFramesOnUnit(), 0);
    if (batch == Batch::Recall)
        QCOMPARE(int(sim::state(0).currentPreset), 3);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

namespace {

// The screens that edit and are built on their own, by whoever opens them.
struct Screen {
    const char *name;
    std::function<QWidget *()> make;
};

const Screen kEditingScreens[] = {
    {"matrix mixer page", [] { return new UIMMIX(nullptr); }},
    {"mixing dialog", [] { return new DialogMixCh(nullptr); }},
    {"auxiliary source dialog", [] { return new AssistSourceDialog(nullptr); }},
    {"channel settings row", [] { return new UIOSCH(nullptr); }},
    {"channel settings dialog", [] { return new DialogOutSettings(nullptr); }},
    {"delay page", [] { return new UIMDelay(nullptr); }},
    {"delay dialog", [] { return new DialogDelayI(nullptr); }},
    {"surround page", [] { return new UIMSKYVEXIL(nullptr); }},
    {"input page", [] { return new UIMinput(nullptr); }},
    {"system page", [] { return new UIMSYS(nullptr); }},
};

} // namespace

void TestMainDialogFlows::lockedScreensTakeNoInput_data()
{
    QTest::addColumn<int>("screen");
    for (int i = 0; i < int(std::size(kEditingScreens)); ++i)
        QTest::newRow(kEditingScreens[i].name) << i;
}

// Opened while the data are locked, a screen takes no click, key, wheel or
// typed text on any of its widgets: nothing reaches the model or the unit.
void TestMainDialogFlows::lockedScreensTakeNoInput()
{
    QFETCH(int, screen);
    WindowHarness w;
    QVERIFY(w.connectAndSync());
    pressAndAnswer<DialogEncryption>(w.find<QPushButton>("btnEncrypt"),
                                     [](DialogEncryption *d) { typeAndConfirm(d, {"135790", "135790"}); });
    QVERIFY(gMac.var.isEncrypted);
    QTRY_VERIFY_WITH_TIMEOUT(sim::isLocked(sim::state(0)), kLinkWaitMs);
    QVERIFY(w.waitForIdle());
    QVERIFY(waitForLinkIdle());
    UnitKeptCheck kept;
    const QByteArray before = workingCopyBytes();
    const int writes = writesOnAmplifier();

    std::unique_ptr<QWidget> shown(kEditingScreens[screen].make());
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    QList<QWidget *> widgets = shown->findChildren<QWidget *>();
    widgets.prepend(shown.get());
    QList<QPointer<QWidget>> shownAtFirst;
    for (QWidget *widget : widgets) {
        if (widget->isVisible())
            shownAtFirst << widget;
    }
    // Every widget shown at first is aimed at: a screen that an earlier click
    // closed (its own close button) opens again, or the sweep would skip the rest.
    for (const QPointer<QWidget> &widget : qAsConst(shownAtFirst)) {
        QVERIFY2(widget, "a widget of the locked screen went away");
        if (!shown->isVisible())
            shown->show();
        QVERIFY2(widget->isVisible(), qPrintable(widget->objectName() + " was hidden by an earlier click"));
        QTest::mouseClick(widget, Qt::LeftButton);
        QTest::mouseDClick(widget, Qt::LeftButton);
        sendKeysAndWheel(widget);
    }
    QVERIFY(shownAtFirst.size() > 1);
    QVERIFY(waitForLinkIdle());
    QCOMPARE(workingCopyBytes(), before);
    QCOMPARE(writesOnAmplifier(), writes);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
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
            MutexLock lock(gMac.modelMutex);
            QByteArray &end = gMac.sendQueue.last();
            end[kPayloadOffset] = char(end[kPayloadOffset] ^ 0xff);
            end[kPayloadOffset + 1] = char(end[kPayloadOffset + 1] ^ 0xff);
        } else {
            // Hidden while it runs, the dialog opens again from the menu to show the upgrade.
            QVERIFY(gMac.var.isUpgrading);
            upgrade->hide();
            w.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, kMenuFirmwareUpdate));
            QVERIFY(upgrade->isVisible());
            QVERIFY(!w.isMessageShown());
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
        QCOMPARE(seen, QStringList{"No firmware file is loaded: load one first!"});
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
    const UnitKeptCheck kept;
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
    QVERIFY2(!WindowMessages::contains("Note USB disconnected!"), qPrintable(WindowMessages::all().join(" | ")));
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
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// The upgraded unit starts its new program: its link drops and the window
// finds it again by itself. That drop is no lost link: the main window says
// nothing over the dialog's outcome, the dialog says that the unit restarts
// and, once it has been read again, that it is back.
void TestMainDialogFlows::upgradeOutcomeOutlastsTheRestart()
{
    WindowHarness w(1, shortUpgradeTiming);
    QVERIFY(w.connectAndSync());
    const UnitKeptCheck kept;
    auto *upgrade = openUpgradeDialog(w);
    QVERIFY(upgrade);
    WindowMessages messages;
    const int syncs = w.syncs();
    UpgradeRun run(w, upgrade);
    QTRY_VERIFY_WITH_TIMEOUT(run.closer.seen.contains(kUpgradeBack), kLinkWaitMs);
    QVERIFY(w.waitForSync(syncs));
    QVERIFY(w.waitForIdle());
    QCOMPARE(run.closer.seen, QStringList({kUpgradeStarted, kUpgradeDone, kUpgradeBack}));
    QVERIFY2(run.mainBoxHiddenWhenGone(), qPrintable(run.mainBoxWhenGone.join(" | ")));
    QCOMPARE(WindowMessages::all(), QStringList());
    const QString info = upgrade->findChild<QTextBrowser *>("tbProgramInfo")->toPlainText();
    const QStringList lines = info.split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts);
    QCOMPARE(lines.mid(lines.size() - 3), QStringList({kUpgradeDone, kUpgradeRestarting, kUpgradeBack}));
    QVERIFY(gMac.var.isConnected);
    QCOMPARE(connectText(w), QString("Connected"));
    upgrade->hide();
    QCOMPARE(unitFirmware().left(run.image.size()), run.image);
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// While the upgraded unit restarts, a command is held back as after a factory
// reset: a single scene load (which needs no unit) is refused before its file
// is asked. Once the restarted unit has been read, it runs.
void TestMainDialogFlows::commandsWaitForTheUpgradedUnit()
{
    WindowHarness w(1, upgradedUnitBackIn(3000));
    QVERIFY(w.connectAndSync());
    const UnitKeptCheck kept;
    auto *upgrade = openUpgradeDialog(w);
    QVERIFY(upgrade);
    WindowMessages messages;
    const int syncs = w.syncs();
    int chooserAsked = 0;
    UpgradeRun run(w, upgrade);
    setFileChooser([&chooserAsked](QWidget *, FileChoice, const QString &, const QString &, const QString &,
                                   const QString &) {
        ++chooserAsked;
        return QString();
    });
    QTRY_VERIFY_WITH_TIMEOUT(run.closer.seen.contains(kUpgradeDone) && !gMac.var.isConnected, kLinkWaitMs);
    w.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, kMenuLoadSingle));
    QCOMPARE(chooserAsked, 0);
    QCOMPARE(WindowMessages::all(), QStringList{"Note " + kBusy});
    QTRY_VERIFY_WITH_TIMEOUT(run.closer.seen.contains(kUpgradeBack), kLinkWaitMs);
    QVERIFY(w.waitForSync(syncs));
    QVERIFY(w.waitForIdle());
    w.dismissMessage();
    w.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, kMenuLoadSingle));
    setFileChooser({});
    QCOMPARE(chooserAsked, 1);
    QCOMPARE(WindowMessages::all(), QStringList{"Note " + kBusy});
    upgrade->hide();
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// An upgraded unit that does not come back within the bound: the lost link
// not said when it dropped is said then, once. Plugged back, it is read as at
// any new connection, and nothing says it restarted.
void TestMainDialogFlows::upgradedUnitThatStaysAwayIsSaidLost()
{
    WindowHarness w(1, upgradedUnitBackIn(3600000));  // longer than the case
    QVERIFY(w.connectAndSync());
    const UnitKeptCheck kept;
    auto *bound = w.window()->findChild<RestartWait *>();
    QVERIFY(bound);
    bound->setBoundMs(1000);
    auto *upgrade = openUpgradeDialog(w);
    QVERIFY(upgrade);
    WindowMessages messages;
    UpgradeRun run(w, upgrade);
    QTRY_VERIFY_WITH_TIMEOUT(run.closer.seen.contains(kUpgradeDone), kLinkWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(WindowMessages::contains("Note USB disconnected!"), kLinkWaitMs);
    QCOMPARE(WindowMessages::all(), QStringList{"Note USB disconnected!"});
    QVERIFY2(run.mainBoxHiddenWhenGone(), qPrintable(run.mainBoxWhenGone.join(" | ")));
    QVERIFY(!gMac.var.isConnected);

    upgrade->hide();
    w.dismissMessage();
    const int syncs = w.syncs();
    QVERIFY(sim::reattach(0));
    QVERIFY(w.waitForSync(syncs));
    QVERIFY(w.waitForIdle());
    QCOMPARE(run.closer.seen, QStringList({kUpgradeStarted, kUpgradeDone}));
    QCOMPARE(WindowMessages::all(), QStringList{"Note USB disconnected!"});
    QCOMPARE(connectText(w), QString("Connected"));
    QCOMPARE(unitFirmware().left(run.image.size()), run.image);
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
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
        w.callControl("linkEvent", Q_ARG(ushort, UPDATE_REPLY), Q_ARG(ushort, FT_ACK), Q_ARG(ushort, 0),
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
    const UnitKeptCheck kept;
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
        MutexLock lock(gMac.modelMutex);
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
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

TESSALY_SHARDED_TEST_MAIN(TestMainDialogFlows)
#include "tst_maindialogflows.moc"
