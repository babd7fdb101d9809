/*
 * Drives the noise gate, shutdown delay and about dialogs as a user would, and calls
 * commandRefusal() directly with combinations of conditions. A test puts a value into the shared
 * gMac, builds the dialog on a throwaway parent window, sends wheel, key or mouse events, then
 * compares the stored byte and the text on screen. Qt Test runs a slot's _data() partner first and
 * then the slot once per row, with init() resetting the model before each run, so rows do not lean
 * on one another. The small helpers at the top take gMac.modelMutex themselves, so tests call them
 * with the lock released.
 */
#include "DialogTestUtil.h"
#include "LinkTestUtil.h"
#include "ModelFixture.h"
#include "control/CommandRefusal.h"
#include "dialogs/DialogAboutUs.h"
#include "dialogs/DialogLook.h"
#include "dialogs/DialogNoiseT.h"
#include "dialogs/DialogShutDownDelay.h"
#include "link/ChangeSync.h"
#include "link/Frame.h"

#include <QLoggingCategory>
#include <QSlider>
#include <QWheelEvent>
#include <QtTest>

namespace {

// Returns a copy of the stored threshold code, read under the model lock. A code is the level in
// dB plus 145, so 85 means -60 dB, and 0 means off.
uint8_t noiseGate()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.masterData.noiseGate;
}

// Writes the code as it is, without clamping, so a test can start from a value past the range,
// such as 200.
void setNoiseGate(uint8_t code)
{
    MutexLock lock(gMac.modelMutex);
    gMac.data.masterData.noiseGate = code;
}

uint8_t shutdownDelay()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.masterData.shutdownDelay;
}

void setShutdownDelay(uint8_t s)
{
    MutexLock lock(gMac.modelMutex);
    gMac.data.masterData.shutdownDelay = s;
}

// Sends one synchronous wheel event, so the caller can check the result on the next line. The
// angle delta counts eighths of a degree: 120 is one notch of a usual mouse, positive for up. The
// point (5, 5) serves only as a position inside the target.
void turnWheel(QWidget *target, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint at(5, 5);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

// Replaces the field's text as a user does: click into it (which selects it all), then type.
void typeInto(QLineEdit *edit, const QString &text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    // Lets work that the click posted to the event loop finish first; run later, it could change
    // the selection under the typed text.
    QCoreApplication::processEvents();
    edit->selectAll();
    typeText(edit, text);
}

} // namespace

class TestSmallDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("*.debug=false"); }
    void init()
    {
        resetModel();
        // Language 1 is English, which the expected titles below assume unless a test sets
        // another. It is set after the reset, which could otherwise overwrite it.
        gMac.var.language = 1;
    }

    void noiseGateShowsStoredCode_data();
    void noiseGateShowsStoredCode();
    void noiseGateSpeaksTheLanguage_data();
    void noiseGateSpeaksTheLanguage();
    void typedThresholdIsClamped_data();
    void typedThresholdIsClamped();
    void typedThresholdAppliesOnLeavingTheField();
    void thresholdIsKeptAndNotSent();
    void noiseGateSteps_data();
    void noiseGateSteps();
    void arrowKeysWaitForTheLink();
    void shutdownDelayStaysInRange_data();
    void shutdownDelayStaysInRange();
    void aboutShowsFirmwareTail_data();
    void aboutShowsFirmwareTail();
    void combinedRefusalsSayTheFirstReason_data();
    void combinedRefusalsSayTheFirstReason();
};

void TestSmallDialogs::noiseGateShowsStoredCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("stored");
    QTest::newRow("off") << 0 << "OFF" << 0;
    QTest::newRow("-60 dB") << 85 << "-60dB" << 85;
    QTest::newRow("-20 dB") << 125 << "-20dB" << 125;
    // The display tops out at 125, or -20 dB. A refresh also writes here: 200 goes in and the
    // model must hold 125 afterwards.
    QTest::newRow("beyond, brought down") << 200 << "-20dB" << 125;
}

void TestSmallDialogs::noiseGateShowsStoredCode()
{
    QFETCH(int, code);
    QFETCH(QString, shown);
    QFETCH(int, stored);
    setNoiseGate(uint8_t(code));
    QWidget window;
    DialogNoiseT gate(&window);
    gate.updateUI();
    QCOMPARE(textOf(&gate, "leNoise"), shown);
    QCOMPARE(int(noiseGate()), stored);
    QCOMPARE(textOf(&gate, "BtnOK"), QString("Esc"));
    QCOMPARE(textOf(&gate, "lbTitle"), QString("Noise gate"));
}

void TestSmallDialogs::noiseGateSpeaksTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("button");
    QTest::newRow("English") << 1 << "Noise gate" << "Esc";
    QTest::newRow("German") << 2 << "Rauschsperre" << "Schließen";
}

void TestSmallDialogs::noiseGateSpeaksTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, title);
    QFETCH(QString, button);
    gMac.var.language = uint16_t(language);
    QWidget window;
    DialogNoiseT gate(&window);
    gate.updateUI();
    QCOMPARE(textOf(&gate, "lbTitle"), title);
    QCOMPARE(textOf(&gate, "BtnOK"), button);
}

// Typed levels are rounded to a whole dB, halves away from zero, and stored as level plus 145,
// held to 0..115. So -70.5 rounds to -71 and stores 74, -145 gives 0 and reads OFF, and -20 is
// held at 115, or -30 dB. Text that is no number leaves the starting code 50, shown as 50 - 145 =
// -95dB.
void TestSmallDialogs::typedThresholdIsClamped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("-60dB") << "-60dB" << 85 << "-60dB";
    QTest::newRow("-60") << "-60" << 85 << "-60dB";
    QTest::newRow("-144") << "-144" << 1 << "-144dB";
    QTest::newRow("-145 is off") << "-145" << 0 << "OFF";
    QTest::newRow("-150 is off") << "-150" << 0 << "OFF";
    QTest::newRow("-30") << "-30" << 115 << "-30dB";
    QTest::newRow("-29 up to -30") << "-29" << 115 << "-30dB";
    QTest::newRow("-20 up to -30") << "-20" << 115 << "-30dB";
    QTest::newRow("-6.5 rounds to -7") << "-6.5" << 115 << "-30dB";
    QTest::newRow("-70.5 rounds to -71") << "-70.5" << 74 << "-71dB";
    QTest::newRow("-70.4 rounds to -70") << "-70.4" << 75 << "-70dB";
    QTest::newRow("dB alone") << "dB" << 50 << "-95dB";
    QTest::newRow("minus inside") << "6-0" << 50 << "-95dB";
    QTest::newRow("two points") << "-6.5." << 50 << "-95dB";
}

// Starts from 50, a code that no accepted row stores, so a rejected entry can be told from an
// accepted one.
void TestSmallDialogs::typedThresholdIsClamped()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    setNoiseGate(50);
    QWidget window;
    DialogNoiseT gate(&window);
    gate.show();
    gate.updateUI();
    auto *edit = gate.findChild<QLineEdit *>("leNoise");
    typeInto(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(int(noiseGate()), stored);
    QCOMPARE(edit->text(), shown);
}

// Checks the path without Return: typed text stays in the field until the focus leaves, then it is
// stored. Clicking BtnOK does both jobs, storing 75 for -70 and hiding the dialog.
void TestSmallDialogs::typedThresholdAppliesOnLeavingTheField()
{
    setNoiseGate(50);
    QWidget window;
    DialogNoiseT gate(&window);
    gate.show();
    // Focus changes are delivered only in an active window, and this test depends on the field
    // losing focus.
    QApplication::setActiveWindow(&gate);
    gate.updateUI();
    auto *edit = gate.findChild<QLineEdit *>("leNoise");
    typeInto(edit, "-70");
    QCOMPARE(int(noiseGate()), 50);
    QCOMPARE(gMac.var.curPage, uint16_t(8));
    QTest::mouseClick(gate.findChild<QPushButton *>("BtnOK"), Qt::LeftButton);
    QCOMPARE(int(noiseGate()), 75);
    QVERIFY(gate.isHidden());
}

// The threshold lives in the model alone: the master block's wire order
// carries another byte in its place, so the edit sends nothing.
void TestSmallDialogs::thresholdIsKeptAndNotSent()
{
    {
        // Brings the sent copy level with the model first, so that a frame queued later could come
        // only from the edit. The block ends the lock before noiseGate() takes it.
        MutexLock lock(gMac.modelMutex);
        gMac.var.isConnected = true;
        syncChangedParams();
        QVERIFY(gMac.sendQueue.isEmpty());
    }
    QWidget window;
    DialogNoiseT gate(&window);
    gate.show();
    gate.updateUI();
    auto *edit = gate.findChild<QLineEdit *>("leNoise");
    typeInto(edit, "-70");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(int(noiseGate()), 75);

    // Held to the end of the test, so the fields below are read directly instead of through
    // noiseGate(), which locks for itself.
    MutexLock lock(gMac.modelMutex);
    syncChangedParams();
    QVERIFY(gMac.sendQueue.isEmpty());
    // The sent copy still has the default although the model holds 75, which shows that the sync
    // passed this byte over.
    QCOMPARE(gMac.dataSent.masterData.noiseGate, gMac.dataDefault.masterData.noiseGate);
}

// One notch moves the code by 1 between 0 and 115. A code above 115 is pulled back: 120 plus a
// notch up would be 121 and ends at 115, so an upward turn can lower the level. With Control held
// the wheel leaves the gate alone.
void TestSmallDialogs::noiseGateSteps_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("to");
    QTest::newRow("up") << 85 << 120 << int(Qt::NoModifier) << 86;
    QTest::newRow("up at -30 dB stays") << 115 << 120 << int(Qt::NoModifier) << 115;
    QTest::newRow("up from -25 dB to -30") << 120 << 120 << int(Qt::NoModifier) << 115;
    QTest::newRow("down") << 85 << -120 << int(Qt::NoModifier) << 84;
    QTest::newRow("down at off stays") << 0 << -120 << int(Qt::NoModifier) << 0;
    QTest::newRow("with Control nothing") << 85 << 120 << int(Qt::ControlModifier) << 85;
}

void TestSmallDialogs::noiseGateSteps()
{
    QFETCH(int, from);
    QFETCH(int, delta);
    QFETCH(int, modifiers);
    QFETCH(int, to);
    setNoiseGate(uint8_t(from));
    QWidget window;
    DialogNoiseT gate(&window);
    gate.show();
    gate.updateUI();
    turnWheel(&gate, delta, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(int(noiseGate()), to);
    QCOMPARE(textOf(&gate, "leNoise"), to == 0 ? QString("OFF") : QString("%1dB").arg(to - 145));
}

// Up and Right each add 1, so 85 becomes 87, and Down takes 1 off again. The keys go to the text
// field, yet they step the threshold.
void TestSmallDialogs::arrowKeysWaitForTheLink()
{
    setNoiseGate(85);
    QWidget window;
    DialogNoiseT gate(&window);
    gate.show();
    gate.updateUI();
    auto *edit = gate.findChild<QLineEdit *>("leNoise");
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_Right);
    QCOMPARE(int(noiseGate()), 87);
    QTest::keyClick(edit, Qt::Key_Down);
    QCOMPARE(int(noiseGate()), 86);
    gMac.isProgressShown = true;
    QTest::keyClick(edit, Qt::Key_Up);
    gMac.isProgressShown = false;
    gMac.var.isUpgrading = true;
    QTest::keyClick(edit, Qt::Key_Left);
    QCOMPARE(int(noiseGate()), 86);
}

// Buttons and wheel step by one second. The end rows matter because the delay is one byte: 255 + 1
// would wrap to 0 and 0 - 1 to 255. The slider ends at 255 as well.
void TestSmallDialogs::shutdownDelayStaysInRange_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("to");
    QTest::newRow("increment at 255") << 255 << "inc" << 255;
    QTest::newRow("increment") << 30 << "inc" << 31;
    QTest::newRow("decrement at 0") << 0 << "sub" << 0;
    QTest::newRow("decrement") << 30 << "sub" << 29;
    QTest::newRow("wheel up") << 30 << "wheel up" << 31;
    QTest::newRow("wheel down") << 30 << "wheel down" << 29;
    QTest::newRow("wheel with Control") << 30 << "control wheel" << 30;
    QTest::newRow("slider end") << 30 << "slider end" << 255;
}

// Picks the control from the action's name. Whatever is not inc, sub or slider end is a wheel
// turn, so "control wheel" is an upward notch with Control held, which must change nothing.
void TestSmallDialogs::shutdownDelayStaysInRange()
{
    QFETCH(int, from);
    QFETCH(QString, action);
    QFETCH(int, to);
    setShutdownDelay(uint8_t(from));
    QWidget window;
    DialogShutDownDelay delay(&window);
    delay.show();
    delay.showModel();
    QCOMPARE(textOf(&delay, "leVol"), QString("%1s").arg(from));
    if (action == "inc")
        QTest::mouseClick(delay.findChild<QPushButton *>("btnVolInc"), Qt::LeftButton);
    else if (action == "sub")
        QTest::mouseClick(delay.findChild<QPushButton *>("btnVolSub"), Qt::LeftButton);
    else if (action == "slider end")
        QTest::keyClick(delay.findChild<QSlider *>("hsVol"), Qt::Key_End);
    else
        turnWheel(&delay, action.endsWith("down") ? -120 : 120,
                  action.startsWith("control") ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(int(shutdownDelay()), to);
    QCOMPARE(delay.findChild<QSlider *>("hsVol")->value(), to);
    QCOMPARE(textOf(&delay, "leVol"), QString("%1s").arg(to));
    QCOMPARE(textOf(&delay, "lbTitle"), QString("Shutdown delay"));
}

// The last five characters are shown: from the eleven of "TSL-A10V1.0" that leaves "0V1.0". A
// shorter text is shown whole and an empty one stays empty.
void TestSmallDialogs::aboutShowsFirmwareTail_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("shown");
    QTest::newRow("eleven characters") << "TSL-A10V1.0" << "0V1.0";
    QTest::newRow("three characters") << "1.2" << "1.2";
    QTest::newRow("none read") << "" << "";
}

void TestSmallDialogs::aboutShowsFirmwareTail()
{
    QFETCH(QString, version);
    QFETCH(QString, shown);
    gMac.mcuVersionText = version;
    QWidget window;
    DialogAboutUs about(&window);
    about.updateUI();
    QCOMPARE(textOf(&about, "lbHDV"), shown);
    QCOMPARE(textOf(&about, "lbSWV"), QString("1.0.260116.0"));
    QCOMPARE(textOf(&about, "lbHDVTitle"), QString("Firmware Version:"));
    // The same dialog is refreshed in the other language, so its labels must be rewritten by
    // updateUI() and not only when it is built.
    gMac.var.language = 2;
    about.updateUI();
    QCOMPARE(textOf(&about, "lbSWVTitle"), QString("Software version:"));
    QCOMPARE(textOf(&about, "lbTitle"), QString("Info"));
}

namespace {

// What can hold at once as a command is asked for.
enum Holds {
    // One bit for each condition, so a row joins several with | and 0xff sets all eight.
    Upgrading = 1,
    Offline = 2,
    FirmwareNeeded = 4,
    ProgressShown = 8,
    ReadingAllPresets = 16,
    ResetPending = 32,
    FramesQueued = 64,
    Locked = 128,
};

// The commands by what they ask of the rule.
enum class Asks { LockedWithUnit, LockedFile, Plain, Upgrade };

constexpr char kUpgradingText[] = "固件升级中，命令被拒绝，请在升级结束后再试！";
constexpr char kOfflineText[] = "设备未连接！";
constexpr char kBusyText[] = "数据传输中，请稍后再试！";
constexpr char kLockedText[] = "数据已加密，请先解密再加载场景文件！";

} // namespace

void TestSmallDialogs::combinedRefusalsSayTheFirstReason_data()
{
    QTest::addColumn<int>("holds");
    QTest::addColumn<int>("asks");
    QTest::addColumn<QString>("said");  // empty: the command runs
    QTest::addColumn<int>("msgType");
    // A null text stands for a command that runs: it becomes an empty string, paired with message
    // type 0.
    const auto row = [](const char *name, int holds, Asks asks, const char *said, int type) {
        QTest::newRow(name) << holds << int(asks) << QString::fromUtf8(said ? said : "") << type;
    };
    const Asks cmd = Asks::LockedWithUnit;
    // Order the installer meets: an upgrade runs, no unit, firmware needed, a batch runs, the lock.
    row("upgrading and offline", Upgrading | Offline, cmd, kUpgradingText, kMsgResult);
    row("upgrading and firmware needed", Upgrading | FirmwareNeeded, cmd, kUpgradingText, kMsgResult);
    row("upgrading and a batch", Upgrading | ProgressShown, cmd, kUpgradingText, kMsgResult);
    row("upgrading and locked", Upgrading | Locked, cmd, kUpgradingText, kMsgResult);
    row("offline and firmware needed", Offline | FirmwareNeeded, cmd, kOfflineText, kMsgConnection);
    row("offline and a batch", Offline | ProgressShown, cmd, kOfflineText, kMsgConnection);
    row("offline and locked", Offline | Locked, cmd, kOfflineText, kMsgConnection);
    row("firmware needed and a batch", FirmwareNeeded | ProgressShown, cmd, kFirmwareNeededText, kMsgResult);
    row("firmware needed and locked", FirmwareNeeded | Locked, cmd, kFirmwareNeededText, kMsgResult);
    row("a batch and locked", ProgressShown | Locked, cmd, kBusyText, kMsgResult);
    row("reading every preset and locked", ReadingAllPresets | Locked, cmd, kBusyText, kMsgResult);
    row("a factory reset pending and locked", ResetPending | Locked, cmd, kBusyText, kMsgResult);
    // Queued frames are no obstacle to an ordinary command, so the lock is the reason given,
    // unlike the three busy rows above.
    row("frames queued and locked", FramesQueued | Locked, cmd, kLockedText, kMsgResult);
    row("everything at once", 0xff, cmd, kUpgradingText, kMsgResult);
    // A file command needs no unit: offline, the lock speaks.
    const Asks file = Asks::LockedFile;
    row("file: offline and locked", Offline | Locked, file, kLockedText, kMsgResult);
    row("file: upgrading and locked", Upgrading | Locked, file, kUpgradingText, kMsgResult);
    row("file: firmware needed and locked", FirmwareNeeded | Locked, file, kFirmwareNeededText, kMsgResult);
    row("file: a batch and locked", ProgressShown | Locked, file, kBusyText, kMsgResult);
    row("file: offline and a batch", Offline | ProgressShown, file, kBusyText, kMsgResult);
    // A command the lock does not guard.
    const Asks plain = Asks::Plain;
    row("plain: offline and locked", Offline | Locked, plain, kOfflineText, kMsgConnection);
    row("plain: firmware needed and locked", FirmwareNeeded | Locked, plain, kFirmwareNeededText, kMsgResult);
    row("plain: frames queued and locked", FramesQueued | Locked, plain, nullptr, 0);
    // The upgrade: the boot loader takes it, queued frames hold it back.
    const Asks upgrade = Asks::Upgrade;
    row("upgrade: upgrading and frames queued", Upgrading | FramesQueued, upgrade, kUpgradingText, kMsgResult);
    row("upgrade: offline and frames queued", Offline | FramesQueued, upgrade, kOfflineText, kMsgConnection);
    row("upgrade: offline and firmware needed", Offline | FirmwareNeeded, upgrade, kOfflineText, kMsgConnection);
    // Needing firmware does not refuse an upgrade, so the queued frame is the reason that remains.
    row("upgrade: firmware needed and frames queued", FirmwareNeeded | FramesQueued, upgrade, kBusyText, kMsgResult);
    row("upgrade: firmware needed and a batch", FirmwareNeeded | ProgressShown, upgrade, kBusyText, kMsgResult);
    row("upgrade: a batch and frames queued", ProgressShown | FramesQueued, upgrade, kBusyText, kMsgResult);
    row("upgrade: locked and frames queued", Locked | FramesQueued, upgrade, kBusyText, kMsgResult);
    row("upgrade: locked and firmware needed", Locked | FirmwareNeeded, upgrade, nullptr, 0);
}

// Where two reasons hold at once, the installer hears the first of them.
void TestSmallDialogs::combinedRefusalsSayTheFirstReason()
{
    QFETCH(int, holds);
    QFETCH(int, asks);
    QFETCH(QString, said);
    QFETCH(int, msgType);
    // Inverted: the bit says offline, the flag says connected. The flags are written on every row,
    // so a bit left out also clears its flag.
    gMac.var.isConnected = (holds & Offline) == 0;
    gMac.var.isUpgrading = (holds & Upgrading) != 0;
    gMac.var.isFirmwareNeeded = (holds & FirmwareNeeded) != 0;
    gMac.isProgressShown = (holds & ProgressShown) != 0;
    gMac.isReadAllGroups = (holds & ReadingAllPresets) != 0;
    gMac.var.isRestartPending = (holds & ResetPending) != 0;
    gMac.var.isEncrypted = (holds & Locked) != 0;
    if (holds & FramesQueued) {
        MutexLock lock(gMac.modelMutex);
        queueFrame(FT_READ, 0, DT_SYSTEM, MASTER_DATA, 0, 0);
    }
    // Turns the row into the rule's three arguments: a unit is needed by all but the file command,
    // the upgrade has its own kind, and a lock text is passed only by the two commands the lock
    // guards. For Plain and Upgrade it is null, so a set lock does not refuse them.
    const Asks a = Asks(asks);
    const CommandDenial refusal = commandRefusal(a != Asks::LockedFile, a == Asks::Upgrade ? CommandKind::Upgrade : CommandKind::Ordinary,
                                           a == Asks::LockedWithUnit || a == Asks::LockedFile ? kLockedText : nullptr);
    QCOMPARE(QString::fromUtf8(refusal.text ? refusal.text : ""), said);
    QCOMPARE(refusal.msgType, msgType);
}

QTEST_MAIN(TestSmallDialogs)
#include "tst_smalldialogs.moc"
