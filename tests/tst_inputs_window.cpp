// The input and mix dialogs in the main window on the simulated amplifier:
// a source chosen there reaches the amplifier and the top panel, and an edit
// the link gives back goes back on every screen that shows it.
#include "TestShard.h"
#include "InputsTestUtil.h"
#include "TestWaits.h"
#include "UnitCheck.h"
#include "UnitKeptCheck.h"
#include "WindowHarness.h"
#include "app/MainWindow.h"
#include "app/MenuCodes.h"
#include "common/FileChooser.h"
#include "inputs/DialogInputEQ.h"
#include "inputs/DialogMixI.h"
#include "inputs/SourceRows.h"
#include "inputs/UIMixItemI.h"
#include "eq/UIEQItemIN.h"
#include "outputs/UIOutChItem.h"
#include "link/COMThread.h"
#include "link/Frame.h"
#include "model/WireIds.h"
#include "sim/SimControl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <type_traits>

namespace {

// Wire offsets: the source in its block, and in an input record the gain of
// a band, the EQ mode (item 7 byte 2) and the delay (item 7 bytes 4-5).
constexpr int kSourceAt = offsetof(InputSourceBlock, inputSource);
constexpr int kBtPriorityAt = offsetof(MasterBlock, btPriority);
constexpr int kInputEqModeAt = 7 * sim::kItemLen + 2;
constexpr int kInputDelayAt = 7 * sim::kItemLen + 4;
constexpr int inputGainAt(int band) { return int(band * sizeof(EqBand) + offsetof(EqBand, gain)); }

// What the front panel's knob makes the unit hold.
std::function<void(sim::UnitState &)> frontPanelChose(uint8_t source)
{
    return [source](sim::UnitState &s) { s.inputSource[0] = source; };
}

int sourceWrites()
{
    sim::FrameFilter f;
    f.frameType = FT_WRITE;
    f.dataType = DT_SYSTEM;
    f.channelId = INPUT_SOURCE_DATA;
    return sim::framesReceived(0, f);
}

template <class Dialog>
void chooseBluetoothIn()
{
    WindowHarness harness;
    QVERIFY(harness.connectAndSync());
    UnitKeptCheck kept;
    kept.edited(UnitArea::Block, INPUT_SOURCE_DATA, kSourceAt, 1);
    // The input settings show the first input of each source, and so make it parametric.
    if (std::is_same<Dialog, DialogInputEQ>::value) {
        for (int source : {1, 2})
            kept.edited(UnitArea::Input, sourceRowsOf(source).firstInput, kInputEqModeAt, 1);
    }
    auto *panelCombo = harness.find<QComboBox>("cbInputSource");
    QVERIFY(panelCombo);
    QCOMPARE(panelCombo->currentIndex(), 1);
    Dialog dialog(harness.window());
    dialog.setModal(true);
    dialog.show();
    dialog.updateUI();
    auto *combo = dialog.template findChild<QComboBox *>("cbInputSource");
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(inputSource(), 2);
    harness.tick();
    QCOMPARE(panelCombo->currentIndex(), 2);
    QVERIFY(!gMac.var.isSourceChanged);
    QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).inputSource[0]), 2, kLinkWaitMs);
    QVERIFY(harness.waitForIdle());
    QCOMPARE(sourceWrites(), 1);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

bool sourceQueued()
{
    MutexLock lock(gMac.modelMutex);
    return std::any_of(gMac.sendQueue.cbegin(), gMac.sendQueue.cend(), [](const QByteArray &f) {
        return f.size() > 8 && uint8_t(f[4]) == FT_WRITE && uint8_t(f[7]) == DT_SYSTEM && uint8_t(f[8]) == INPUT_SOURCE_DATA;
    });
}

// When the user's choice has got as far as `stage`, the window handles a
// status report that the link read before it.
enum class Stage { Chosen, WriteOut, Acknowledged };

// Item 7 holds the delay in its bytes 4 and 5: wire bytes 60 and 61.
int ampInputDelay(int input)
{
    const sim::UnitState s = sim::state(0);
    return s.live.input[input][60] | s.live.input[input][61] << 8;
}

int inputGain(int input, int band)
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.input[input].band[band].gain;
}

int ampInputGain(int input, int band)
{
    const sim::UnitState s = sim::state(0);
    return s.live.input[input][band * 8 + 2] | s.live.input[input][band * 8 + 3] << 8;
}

DialogInputEQ *openInputSettings(WindowHarness &harness)
{
    harness.window()->show();
    QApplication::setActiveWindow(harness.window());
    QTest::mouseClick(harness.find<QPushButton>("btnInput"), Qt::LeftButton);
    auto *dialog = harness.window()->findChild<DialogInputEQ *>();
    if (dialog && dialog->isVisible())
        QApplication::setActiveWindow(dialog);
    return dialog;
}

DialogMixI *openMixDialog(WindowHarness &harness)
{
    harness.window()->show();
    QApplication::setActiveWindow(harness.window());
    QTest::mouseClick(harness.find<QPushButton>("btnMixer"), Qt::LeftButton);
    auto *dialog = harness.window()->findChild<DialogMixI *>();
    if (dialog && dialog->isVisible())
        QApplication::setActiveWindow(dialog);
    return dialog;
}

int mixWrites(int output)
{
    sim::FrameFilter f;
    f.frameType = FT_WRITE;
    f.dataType = DT_OUTPUT;
    f.channelId = output;
    return sim::framesReceived(0, f);
}

int inputDelay(int input)
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.input[input].delay;
}

// 5 ms typed over the delay of the dialog's first row, with Return.
void typeFirstRowDelay(DialogInputEQ *dialog)
{
    QLineEdit *field = dialog->findChild<QLineEdit *>("leDelay_1");
    QTest::mouseClick(field, Qt::LeftButton);
    QApplication::processEvents();
    field->selectAll();
    QTest::keyClicks(field, "5");
    QTest::keyClick(field, Qt::Key_Return);
}

// Where an edit is made while the connect-time read runs: outside the covered pages.
enum class EditWay { PanelSource, PanelBtPriority, DialogDelay };

// A read of the connect-time batch whose first answer the unit loses: the
// link waits 1.8 s for it, and the edit is made in that wait.
sim::FrameFilter heldRead(EditWay way, bool early)
{
    if (!early)
        return {FT_READ, 0, DT_OUTPUT, gMac.outputCount - 1, -1};
    switch (way) {
    case EditWay::PanelSource:
        return {FT_READ, 0, DT_SYSTEM, INPUT_SOURCE_DATA, -1};
    case EditWay::PanelBtPriority:
        return {FT_READ, 0, DT_SYSTEM, MASTER_DATA, -1};
    case EditWay::DialogDelay:
        break;
    }
    return {FT_READ, 0, DT_INPUT, 0, -1};
}

// Wire byte 4 of the master block is its Bluetooth priority.
int ampBtPriority() { return sim::state(0).master[4]; }

} // namespace

Q_DECLARE_METATYPE(Stage)
Q_DECLARE_METATYPE(EditWay)

namespace {

// An edit made outside the page area while a read of its item is under way,
// on a unit that holds other values than the window in the item's other fields.
enum class OtherFieldEdit { PanelBtPriority, PanelSource, DialogDelay, MixLevel };

// The mix cell M1_CH_5: output 5's level of high-level input 1, item 33 byte 0.
constexpr int kMixOutput = 4;
constexpr int kMixLevelAt = 264;

struct OtherFieldCase {
    std::function<void(sim::UnitState &)> unitValues;
    sim::FrameFilter held;
    UnitArea area;
    int index;
    int offset;
    QByteArray wanted;
};

OtherFieldCase otherFieldCase(OtherFieldEdit edit)
{
    switch (edit) {
    case OtherFieldEdit::PanelBtPriority:
        // Turned down to -20 dB and a shutdown delay of 5 s on the unit itself.
        return {[](sim::UnitState &s) { s.master[0] = 40; s.master[7] = 5; }, {FT_READ, 0, DT_SYSTEM, MASTER_DATA, -1},
                UnitArea::Block, MASTER_DATA, 4, QByteArray(1, 1)};
    case OtherFieldEdit::PanelSource:
        return {[](sim::UnitState &s) { s.inputSource[1] = 47; }, {FT_READ, 0, DT_SYSTEM, INPUT_SOURCE_DATA, -1},
                UnitArea::Block, INPUT_SOURCE_DATA, 0, QByteArray(1, 4)};
    case OtherFieldEdit::DialogDelay:
        // Item 7 of input 1: its delay in wire bytes 60-61 beside bytes the unit
        // carries for itself (the dialog makes the EQ mode in byte 58 parametric).
        return {[](sim::UnitState &s) { s.live.input[0][59] = 0; s.live.input[0][62] = 7; }, {FT_READ, 0, DT_INPUT, 0, -1},
                UnitArea::Input, 0, 60, QByteArray("\xf0\x00", 2)};
    case OtherFieldEdit::MixLevel:
        return {[](sim::UnitState &s) {
                    for (int at = kMixLevelAt + 1; at < kMixLevelAt + 16; ++at)
                        s.live.output[kMixOutput][at] = uint8_t(at - 230);
                },
                {FT_READ, 0, DT_OUTPUT, kMixOutput, -1}, UnitArea::Output, kMixOutput, kMixLevelAt, QByteArray(1, 1)};
    }
    return {};
}

QByteArray unitBytes(UnitArea area, int index, int offset, int len)
{
    const sim::UnitState s = sim::state(0);
    const uint8_t *bytes = area == UnitArea::Input ? s.live.input[index].data()
                         : area == UnitArea::Output ? s.live.output[index].data()
                         : index == MASTER_DATA ? s.master.data()
                                                : s.inputSource.data();
    return QByteArray(reinterpret_cast<const char *>(bytes) + offset, len);
}

// A field whose edit the link gives back, in the screen that shows it.
enum class GivenBackField { InputGain, MixLevel, OutputVolume };
// How the edit goes back: the unit refuses its write on every send; the
// write's answers are lost until the link is; the unit was unplugged while
// it was made, and is read again once plugged back.
enum class GiveBack { Refused, AnswersLost, EditedUnplugged };

struct GivenBackCase {
    sim::FrameFilter write;
    UnitArea area;
    int index;
    int offset;
    int len;
    const char *typed;
};

// Band 3 of high-level input 1 in the input settings, the cell M1_CH_5 of the
// mix dialog, CH2's volume on the output page.
GivenBackCase givenBackCase(GivenBackField field)
{
    switch (field) {
    case GivenBackField::InputGain:
        return {{FT_WRITE, 0, DT_INPUT, 0, 2}, UnitArea::Input, 0, inputGainAt(2), 2, "-7"};
    case GivenBackField::MixLevel:
        return {{FT_WRITE, 0, DT_OUTPUT, kMixOutput, 33}, UnitArea::Output, kMixOutput, kMixLevelAt, 1, "44"};
    case GivenBackField::OutputVolume:
        break;
    }
    return {{FT_WRITE, 0, DT_OUTPUT, 1, 31}, UnitArea::Output, 1, int(offsetof(OutputChannel, volume)), 2, "-15"};
}

// The entry of the field, and all that its screen shows of it.
struct ShownField {
    QLineEdit *entry = nullptr;
    std::function<QString()> shown;
};

ShownField showField(WindowHarness &harness, GivenBackField field)
{
    QLineEdit *entry = nullptr;
    switch (field) {
    case GivenBackField::InputGain:
        if (DialogInputEQ *dialog = openInputSettings(harness))
            entry = dialog->findChild<UIEQItemIN *>("eqItem_3")->findChild<QLineEdit *>("leG");
        break;
    case GivenBackField::MixLevel:
        if (DialogMixI *dialog = openMixDialog(harness)) {
            auto *cell = dialog->findChild<UIMixItemI *>("M1_CH_5");
            auto *slider = cell->findChild<QSlider *>("sbVal");
            entry = cell->findChild<QLineEdit *>("leVal");
            return {entry, [entry, slider] { return entry->text() + " / " + QString::number(slider->value()); }};
        }
        break;
    case GivenBackField::OutputVolume:
        harness.window()->show();
        QApplication::setActiveWindow(harness.window());
        entry = harness.find<UIOutChItem>("lyCH2")->findChild<QLineEdit *>("leOutVol");
        break;
    }
    return {entry, [entry] { return entry->text(); }};
}

void typeOver(QLineEdit *entry, const char *text)
{
    QTest::mouseClick(entry, Qt::LeftButton);
    QApplication::processEvents();
    entry->selectAll();
    QTest::keyClicks(entry, text);
    QTest::keyClick(entry, Qt::Key_Return);
}

constexpr char kSettingRefused[] = "The amplifier refused the setting: the value it reports is shown.";
constexpr char kLinkLost[] = "USB disconnected!";

} // namespace

Q_DECLARE_METATYPE(OtherFieldEdit)
Q_DECLARE_METATYPE(GivenBackField)
Q_DECLARE_METATYPE(GiveBack)

class TestInputsWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initScreenTests(); }
    void init() { gMac.var.language = 1; }

    void bluetoothFromTheMixDialog() { chooseBluetoothIn<DialogMixI>(); }
    void bluetoothFromTheInputSettings() { chooseBluetoothIn<DialogInputEQ>(); }
    void olderReportKeepsTheChoice_data();
    void olderReportKeepsTheChoice();
    void frontPanelSourceIsNotSentBack();
    void mixLevelAboveRangeStepsFromTheShownValue();
    void frontPanelSourceAfterTheChoiceShows();
    void editDuringConnectReadReachesTheUnit_data();
    void editDuringConnectReadReachesTheUnit();
    void editDuringReadKeepsTheUnitsOtherFields_data();
    void editDuringReadKeepsTheUnitsOtherFields();
    void givenBackEditShowsTheUnitsValue_data();
    void givenBackEditShowsTheUnitsValue();
    void refusedLoadShowsTheUnitsValues();

    // The front panel switches to low level while "Hi.Level 1" holds a typed
    // delay: Return stores it on high-level input 1 (index 0), not on the
    // first low-level input (index 6).
    void pendingDelayLandsOnTheRowItWasTypedFor()
    {
        WindowHarness harness;
        QVERIFY(harness.connectAndSync());
        UnitKeptCheck kept;
        kept.edited(UnitArea::Input, 0, kInputEqModeAt, 1);
        kept.edited(UnitArea::Input, 0, kInputDelayAt, 2);
        kept.expect(frontPanelChose(3));
        DialogInputEQ *dialog = openInputSettings(harness);
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->findChild<QPushButton *>("btnCh_1")->text(), QString("Hi.Level 1"));
        QLineEdit *field = dialog->findChild<QLineEdit *>("leDelay_1");
        QTest::mouseClick(field, Qt::LeftButton);
        QApplication::processEvents();
        QTest::keyClicks(field, "5");
        const int sixBefore = inputDelay(6);
        sim::setFrontPanelSource(0, 3);
        QTRY_COMPARE_WITH_TIMEOUT(inputSource(), 3, kLinkWaitMs);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(inputDelay(0), 240);
        QCOMPARE(inputDelay(6), sixBefore);
        QTRY_COMPARE_WITH_TIMEOUT(ampInputDelay(0), 240, kLinkWaitMs);
        QVERIFY(harness.waitForIdle());
        sim::FrameFilter sixth;
        sixth.frameType = FT_WRITE;
        sixth.dataType = DT_INPUT;
        sixth.channelId = 6;
        sixth.dataId = 7;
        QCOMPARE(sim::framesReceived(0, sixth), 0);
        QCOMPARE(ampInputDelay(6), sixBefore);
        QVERIFY_MODEL_MATCHES_UNIT();
        QVERIFY_MIRROR_MATCHES_UNIT();
        QVERIFY_UNIT_KEPT_UNEDITED(kept);
    }

    // A gain typed into the EQ of "Hi.Level 1" without Return: a click on the
    // row of "Hi.Level 2" stores it on input 0 and shows input 1.
    void pendingInputGainLandsOnItsOwnInput()
    {
        WindowHarness harness;
        QVERIFY(harness.connectAndSync());
        UnitKeptCheck kept;
        kept.edited(UnitArea::Input, 0, kInputEqModeAt, 1);
        kept.edited(UnitArea::Input, 0, inputGainAt(2), 2);
        // Shown next, input 2 becomes parametric too.
        kept.edited(UnitArea::Input, 1, kInputEqModeAt, 1);
        DialogInputEQ *dialog = openInputSettings(harness);
        QVERIFY(dialog && dialog->isVisible());
        QLineEdit *gain = dialog->findChild<UIEQItemIN *>("eqItem_3")->findChild<QLineEdit *>("leG");
        QTest::mouseClick(gain, Qt::LeftButton);
        QApplication::processEvents();
        QTest::keyClicks(gain, "-2.5");
        QTest::mouseClick(dialog->findChild<QPushButton *>("btnCh_2"), Qt::LeftButton);
        QCOMPARE(int(gMac.var.curInCh), 1);
        QCOMPARE(inputGain(0, 2), 575);
        QCOMPARE(inputGain(1, 2), 600);
        QCOMPARE(gain->text(), QString("0.0"));
        QTRY_COMPARE_WITH_TIMEOUT(ampInputGain(0, 2), 575, kLinkWaitMs);
        QVERIFY(harness.waitForIdle());
        QCOMPARE(ampInputGain(1, 2), 600);
        QVERIFY_MODEL_MATCHES_UNIT();
        QVERIFY_MIRROR_MATCHES_UNIT();
        QVERIFY_UNIT_KEPT_UNEDITED(kept);
    }
};

void TestInputsWindow::olderReportKeepsTheChoice_data()
{
    QTest::addColumn<Stage>("stage");
    QTest::newRow("not yet sent") << Stage::Chosen;
    QTest::newRow("write not yet answered") << Stage::WriteOut;
    QTest::newRow("write answered, no new report yet") << Stage::Acknowledged;
}

void TestInputsWindow::olderReportKeepsTheChoice()
{
    QFETCH(Stage, stage);
    WindowHarness harness;
    QVERIFY(harness.connectAndSync());
    auto *combo = harness.find<QComboBox>("cbInputSource");
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(gMac.var.deviceSource, 1);
    UnitKeptCheck kept;
    kept.edited(UnitArea::Block, INPUT_SOURCE_DATA, kSourceAt, 1);
    // Slow answers hold the link at the stage under test long enough to look.
    sim::Faults slow;
    slow.replyDelayMs = 300;
    slow.target.dataType = DT_SYSTEM;
    slow.target.channelId = stage == Stage::Acknowledged ? LED_DATA : INPUT_SOURCE_DATA;
    sim::setFaults(0, slow);

    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(inputSource(), 2);
    if (stage == Stage::WriteOut)
        QTRY_COMPARE_WITH_TIMEOUT(sourceWrites(), 1, kLinkWaitMs);
    if (stage == Stage::Acknowledged)
        QTRY_VERIFY_WITH_TIMEOUT(sim::state(0).inputSource[0] == 2 && !sourceQueued(), kLinkWaitMs);
    harness.callControl("linkEvent", Q_ARG(ushort, UPDATE_SOURCE_CHANGED), Q_ARG(ushort, 0), Q_ARG(ushort, 0),
                 Q_ARG(ushort, 0), Q_ARG(ushort, 0), Q_ARG(ushort, 0));
    QCOMPARE(inputSource(), 2);
    QCOMPARE(combo->currentIndex(), 2);

    sim::setFaults(0, {});
    QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).inputSource[0]), 2, kLinkWaitMs);
    QVERIFY(harness.waitForIdle());
    QCOMPARE(inputSource(), 2);
    QCOMPARE(combo->currentIndex(), 2);
    QCOMPARE(sourceWrites(), 1);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// The window shows a source chosen on the front panel and sends nothing back:
// a write of it could undo a later turn of the knob.
void TestInputsWindow::frontPanelSourceIsNotSentBack()
{
    WindowHarness harness;
    QVERIFY(harness.connectAndSync());
    auto *combo = harness.find<QComboBox>("cbInputSource");
    UnitKeptCheck kept;
    kept.expect(frontPanelChose(3));
    sim::setFrontPanelSource(0, 3);
    QTRY_COMPARE_WITH_TIMEOUT(combo->currentIndex(), 3, kLinkWaitMs);
    QCOMPARE(inputSource(), 3);
    QVERIFY(waitForLinkIdle());
    QCOMPARE(sourceWrites(), 0);
    QCOMPARE(int(sim::state(0).inputSource[0]), 3);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// A unit holds 150 as output 5's level of high-level input 1 (cell M1_CH_5):
// the dialog shows 100 and sends nothing; the wheel steps from the 100 shown,
// up to 100 and down to 99, each step one write of that output's item.
void TestInputsWindow::mixLevelAboveRangeStepsFromTheShownValue()
{
    constexpr int kOutput = 4;
    constexpr int kLevelAt = 264;  // item 33 byte 0: high-level input 1
    WindowHarness harness(1, [] {
        sim::editState(0, [](sim::UnitState &u) { u.live.output[kOutput][kLevelAt] = 150; });
    });
    QVERIFY(harness.connectAndSync());
    QCOMPARE(outputByte(kOutput, kLevelAt), 150);
    UnitKeptCheck kept;
    kept.edited(UnitArea::Output, kOutput, kLevelAt, 1);
    DialogMixI *dialog = openMixDialog(harness);
    QVERIFY(dialog && dialog->isVisible());
    auto *cell = dialog->findChild<UIMixItemI *>("M1_CH_5");
    QVERIFY(cell && cell->isVisible());
    auto *field = cell->findChild<QLineEdit *>("leVal");
    QCOMPARE(field->text(), QString("100"));
    QVERIFY(harness.waitForIdle());
    QVERIFY(waitForLinkIdle());
    QCOMPARE(outputByte(kOutput, kLevelAt), 150);
    QCOMPARE(mixWrites(kOutput), 0);

    sendWheel(cell, 120);
    QCOMPARE(outputByte(kOutput, kLevelAt), 100);
    QCOMPARE(field->text(), QString("100"));
    QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).live.output[kOutput][kLevelAt]), 100, kLinkWaitMs);

    sendWheel(cell, -120);
    QCOMPARE(outputByte(kOutput, kLevelAt), 99);
    QCOMPARE(field->text(), QString("99"));
    QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).live.output[kOutput][kLevelAt]), 99, kLinkWaitMs);
    QVERIFY(harness.waitForIdle());
    QVERIFY(waitForLinkIdle());
    QCOMPARE(mixWrites(kOutput), 2);
    sim::FrameFilter levelItem;
    levelItem.frameType = FT_WRITE;
    levelItem.dataType = DT_OUTPUT;
    levelItem.channelId = kOutput;
    levelItem.dataId = 33;
    QCOMPARE(sim::framesReceived(0, levelItem), 2);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// The amplifier took the user's source, then its front panel went back to the
// one it played before, ahead of the next status report: that report shows.
void TestInputsWindow::frontPanelSourceAfterTheChoiceShows()
{
    WindowHarness harness;
    QVERIFY(harness.connectAndSync());
    QVERIFY(waitForLinkIdle());
    auto *combo = harness.find<QComboBox>("cbInputSource");
    QCOMPARE(combo->currentIndex(), 1);
    UnitKeptCheck kept;
    kept.edited(UnitArea::Block, INPUT_SOURCE_DATA, kSourceAt, 1);
    // The answer to the write comes late, so the front panel turns before any report after it.
    sim::Faults slow;
    slow.replyDelayMs = 800;
    slow.target.frameType = FT_WRITE;
    slow.target.dataType = DT_SYSTEM;
    slow.target.channelId = INPUT_SOURCE_DATA;
    sim::setFaults(0, slow);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).inputSource[0]), 2, kLinkWaitMs);
    sim::setFrontPanelSource(0, 1);
    QTRY_COMPARE_WITH_TIMEOUT(combo->currentIndex(), 1, kLinkWaitMs);
    QCOMPARE(inputSource(), 1);
    QVERIFY(waitForLinkIdle());
    QCOMPARE(int(sim::state(0).inputSource[0]), 1);
    QCOMPARE(sourceWrites(), 1);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestInputsWindow::editDuringConnectReadReachesTheUnit_data()
{
    QTest::addColumn<EditWay>("way");
    QTest::addColumn<bool>("early");
    QTest::addColumn<bool>("unplug");
    // Early: before the read of what the edit changes is answered; late: after it.
    QTest::newRow("panel source, early") << EditWay::PanelSource << true << false;
    QTest::newRow("panel source, late") << EditWay::PanelSource << false << false;
    QTest::newRow("panel Bt priority, early") << EditWay::PanelBtPriority << true << false;
    QTest::newRow("panel Bt priority, late") << EditWay::PanelBtPriority << false << true;
    QTest::newRow("open input dialog, early") << EditWay::DialogDelay << true << true;
    QTest::newRow("open input dialog, late") << EditWay::DialogDelay << false << true;
}

// The window reads the unit again, by the connect button or after an unplug,
// while the top panel or an open dialog takes an edit: the read's answers do
// not overwrite it, and it reaches the unit once the read is over.
void TestInputsWindow::editDuringConnectReadReachesTheUnit()
{
    QFETCH(EditWay, way);
    QFETCH(bool, early);
    QFETCH(bool, unplug);
    WindowHarness harness;
    QVERIFY(harness.connectAndSync());
    UnitKeptCheck kept;
    switch (way) {
    case EditWay::PanelSource:
        kept.edited(UnitArea::Block, INPUT_SOURCE_DATA, kSourceAt, 1);
        break;
    case EditWay::PanelBtPriority:
        kept.edited(UnitArea::Block, MASTER_DATA, kBtPriorityAt, 1);
        break;
    case EditWay::DialogDelay:
        // The dialog shows input 1's EQ, and so makes it parametric.
        kept.edited(UnitArea::Input, 0, kInputEqModeAt, 1);
        kept.edited(UnitArea::Input, 0, kInputDelayAt, 2);
        break;
    }
    DialogInputEQ *dialog = way == EditWay::DialogDelay ? openInputSettings(harness) : nullptr;
    QVERIFY(way != EditWay::DialogDelay || (dialog && dialog->isVisible()));
    const int btBefore = ampBtPriority();

    const sim::FrameFilter held = heldRead(way, early);
    sim::Faults faults;
    faults.dropReplies = 1;
    faults.target = held;
    sim::setFaults(0, faults);
    const int readsBefore = sim::framesReceived(0, held);
    auto *connect = harness.find<QPushButton>("btnConnect");
    if (unplug) {
        sim::detach(0);
        QTRY_VERIFY_WITH_TIMEOUT(!gMac.var.isConnected, kLinkWaitMs);
        sim::reattach(0);
    } else {
        QTest::mouseClick(connect, Qt::LeftButton);
        QVERIFY(!gMac.var.isConnected);
        QVERIFY(harness.dismissMessage());
        QTest::mouseClick(connect, Qt::LeftButton);
    }
    QTRY_VERIFY_WITH_TIMEOUT(sim::framesReceived(0, held) > readsBefore, kLinkWaitMs);
    QVERIFY(gMac.isProgressShown);

    auto *panelSource = harness.find<QComboBox>("cbInputSource");
    switch (way) {
    case EditWay::PanelSource:
        panelSource->setFocus();
        QTest::keyClick(panelSource, Qt::Key_End);
        QCOMPARE(panelSource->currentIndex(), 4);
        break;
    case EditWay::PanelBtPriority:
        QTest::mouseClick(harness.find<QPushButton>("btnBTF"), Qt::LeftButton);
        break;
    case EditWay::DialogDelay:
        typeFirstRowDelay(dialog);
        QCOMPARE(inputDelay(0), 240);
        break;
    }
    QVERIFY(harness.waitForIdle());
    switch (way) {
    case EditWay::PanelSource:
        QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).inputSource[0]), 4, kLinkWaitMs);
        QCOMPARE(panelSource->currentIndex(), 4);
        break;
    case EditWay::PanelBtPriority:
        QTRY_COMPARE_WITH_TIMEOUT(ampBtPriority(), btBefore == 0 ? 1 : 0, kLinkWaitMs);
        break;
    case EditWay::DialogDelay:
        QTRY_COMPARE_WITH_TIMEOUT(ampInputDelay(0), 240, kLinkWaitMs);
        break;
    }
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestInputsWindow::editDuringReadKeepsTheUnitsOtherFields_data()
{
    QTest::addColumn<OtherFieldEdit>("edit");
    QTest::addColumn<bool>("firstConnection");
    QTest::newRow("Bt priority at the first connection") << OtherFieldEdit::PanelBtPriority << true;
    QTest::newRow("Bt priority after a replug") << OtherFieldEdit::PanelBtPriority << false;
    QTest::newRow("source at the first connection") << OtherFieldEdit::PanelSource << true;
    QTest::newRow("source after a replug") << OtherFieldEdit::PanelSource << false;
    QTest::newRow("input delay in the dialog left open across a replug") << OtherFieldEdit::DialogDelay << false;
    QTest::newRow("mix level in the dialog left open across a replug") << OtherFieldEdit::MixLevel << false;
}

// The unit changed fields the window cannot know of (a remote, its front
// panel); the window reads it, at start or after a replug, and one field is
// edited before the read of its item is answered. Only that field reaches the
// unit: the item's other fields keep the unit's values.
void TestInputsWindow::editDuringReadKeepsTheUnitsOtherFields()
{
    QFETCH(OtherFieldEdit, edit);
    QFETCH(bool, firstConnection);
    const OtherFieldCase c = otherFieldCase(edit);
    WindowHarness harness(1, [&] {
        if (!firstConnection)
            return;
        sim::editState(0, c.unitValues);
        sim::Faults faults;
        faults.dropReplies = 1;
        faults.target = c.held;
        sim::setFaults(0, faults);
    });
    DialogInputEQ *inputDialog = nullptr;
    DialogMixI *mixDialog = nullptr;
    if (firstConnection) {
        harness.startLink();
        QTRY_VERIFY_WITH_TIMEOUT(sim::framesReceived(0, c.held) > 0, kLinkWaitMs);
    } else {
        QVERIFY(harness.connectAndSync());
        if (edit == OtherFieldEdit::DialogDelay)
            inputDialog = openInputSettings(harness);
        if (edit == OtherFieldEdit::MixLevel)
            mixDialog = openMixDialog(harness);
        // What opening a dialog writes has reached the unit.
        QVERIFY(waitForLinkIdle());
        sim::editState(0, c.unitValues);
    }
    UnitKeptCheck kept;
    kept.edited(c.area, c.index, c.offset, c.wanted.size());
    if (!firstConnection)
        QVERIFY(harness.replug(c.held));
    QVERIFY(gMac.isProgressShown);

    switch (edit) {
    case OtherFieldEdit::PanelBtPriority:
        QTest::mouseClick(harness.find<QPushButton>("btnBTF"), Qt::LeftButton);
        break;
    case OtherFieldEdit::PanelSource: {
        auto *panelSource = harness.find<QComboBox>("cbInputSource");
        panelSource->setFocus();
        QTest::keyClick(panelSource, Qt::Key_End);
        break;
    }
    case OtherFieldEdit::DialogDelay:
        QVERIFY(inputDialog && inputDialog->isVisible());
        typeFirstRowDelay(inputDialog);
        break;
    case OtherFieldEdit::MixLevel:
        QVERIFY(mixDialog && mixDialog->isVisible());
        sendWheel(mixDialog->findChild<UIMixItemI *>("M1_CH_5"), 120);
        break;
    }
    QVERIFY(harness.waitForIdle());
    QTRY_COMPARE_WITH_TIMEOUT(unitBytes(c.area, c.index, c.offset, c.wanted.size()), c.wanted, kLinkWaitMs);
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestInputsWindow::givenBackEditShowsTheUnitsValue_data()
{
    QTest::addColumn<GivenBackField>("field");
    QTest::addColumn<GiveBack>("way");
    QTest::newRow("input gain, refused") << GivenBackField::InputGain << GiveBack::Refused;
    QTest::newRow("input gain, answers lost") << GivenBackField::InputGain << GiveBack::AnswersLost;
    QTest::newRow("input gain, edited unplugged") << GivenBackField::InputGain << GiveBack::EditedUnplugged;
    QTest::newRow("mix level, refused") << GivenBackField::MixLevel << GiveBack::Refused;
    QTest::newRow("mix level, answers lost") << GivenBackField::MixLevel << GiveBack::AnswersLost;
    QTest::newRow("mix level, edited unplugged") << GivenBackField::MixLevel << GiveBack::EditedUnplugged;
    QTest::newRow("CH2 volume, answers lost") << GivenBackField::OutputVolume << GiveBack::AnswersLost;
}

// An edit the unit did not take, or whose answers the lost link took with it,
// goes back in the model: the dialog or page that shows it shows the value
// the window holds for the unit as soon as the window hears of it, and what
// the unit is read to hold once it is linked again.
void TestInputsWindow::givenBackEditShowsTheUnitsValue()
{
    QFETCH(GivenBackField, field);
    QFETCH(GiveBack, way);
    const GivenBackCase c = givenBackCase(field);
    WindowHarness harness;
    QVERIFY(harness.connectAndSync());
    const ShownField screen = showField(harness, field);
    QVERIFY(screen.entry && screen.entry->isVisible());
    // What opening the input settings writes (the parametric mode) has reached the unit.
    QVERIFY(waitForLinkIdle());
    UnitKeptCheck kept;
    const QString held = screen.shown();
    const int writesBefore = sim::framesReceived(0, c.write);
    sim::Faults faults;
    faults.target = c.write;
    if (way == GiveBack::Refused)
        faults.refusedFrames = kSendsPerFrame;
    if (way == GiveBack::AnswersLost)
        faults.dropReplies = kSendsPerFrame;
    sim::setFaults(0, faults);
    if (way == GiveBack::EditedUnplugged) {
        sim::detach(0);
        QTRY_VERIFY_WITH_TIMEOUT(!gMac.var.isConnected, kLinkWaitMs);
        QVERIFY(harness.dismissMessage());
    }

    typeOver(screen.entry, c.typed);
    const QString edited = screen.shown();
    QVERIFY(edited != held);
    switch (way) {
    case GiveBack::Refused:
        QTRY_VERIFY_WITH_TIMEOUT(harness.isMessageShown() && harness.messageText() == kSettingRefused, kLinkWaitMs);
        QCOMPARE(screen.shown(), held);
        QCOMPARE(sim::framesReceived(0, c.write), writesBefore + kSendsPerFrame);
        QVERIFY(harness.dismissMessage());
        break;
    case GiveBack::AnswersLost: {
        QTRY_VERIFY_WITH_TIMEOUT(harness.isMessageShown() && harness.messageText() == kLinkLost, kLinkWaitMs);
        QVERIFY(!gMac.var.isConnected);
        QCOMPARE(screen.shown(), held);
        // The unit took the write whose answers were lost: the read shows it.
        kept.edited(c.area, c.index, c.offset, c.len);
        if (field == GivenBackField::OutputVolume)
            kept.edited(UnitArea::Output, 0, c.offset, c.len);  // CH1 shares CH2's link group
        QVERIFY(harness.dismissMessage());
        const int seen = harness.syncs();
        QTest::mouseClick(harness.find<QPushButton>("btnConnect"), Qt::LeftButton);
        QVERIFY(harness.waitForSync(seen) && harness.waitForIdle());
        QCOMPARE(screen.shown(), edited);
        break;
    }
    case GiveBack::EditedUnplugged: {
        const int seen = harness.syncs();
        sim::reattach(0);
        QVERIFY(harness.waitForSync(seen) && harness.waitForIdle());
        QCOMPARE(screen.shown(), held);
        QCOMPARE(sim::framesReceived(0, c.write), writesBefore);
        break;
    }
    }
    sim::setFaults(0, {});
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// A single scene load whose middle frame (CH1's record, after every
// input's) the unit refuses: the rest of the load goes back unsent, and the
// open mix dialog (output 5's level of input 1) and CH2's volume on the output
// page show what the unit holds, not the file's values.
void TestInputsWindow::refusedLoadShowsTheUnitsValues()
{
    WindowHarness harness;
    QVERIFY(harness.connectAndSync());
    QTemporaryDir dir;
    const QString path = dir.filePath("one.qfxs");
    setFileChooser([path](QWidget *, FileChoice, const QString &, const QString &, const QString &, const QString &) {
        return path;
    });
    harness.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, kMenuSaveSingle));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), kLinkWaitMs);
    QVERIFY(harness.waitForIdle());
    harness.dismissMessage();

    // Edited since the file was saved: the unit holds these, the file the earlier values.
    const ShownField mix = showField(harness, GivenBackField::MixLevel);
    const ShownField volume = showField(harness, GivenBackField::OutputVolume);
    QVERIFY(mix.entry && mix.entry->isVisible() && volume.entry && volume.entry->isVisible());
    const QString mixInFile = mix.shown();
    const QString volumeInFile = volume.shown();
    typeOver(mix.entry, givenBackCase(GivenBackField::MixLevel).typed);
    typeOver(volume.entry, givenBackCase(GivenBackField::OutputVolume).typed);
    QVERIFY(waitForLinkIdle());
    const QString mixOnUnit = mix.shown();
    const QString volumeOnUnit = volume.shown();
    QVERIFY(mixOnUnit != mixInFile && volumeOnUnit != volumeInFile);
    UnitKeptCheck kept;

    const sim::FrameFilter refused{FT_WRITE, 0, DT_OUTPUT, 0, -1};
    const int outputWritesBefore = mixWrites(kMixOutput) + mixWrites(1);
    sim::Faults faults;
    faults.target = refused;
    faults.refusedFrames = kSendsPerFrame;
    sim::setFaults(0, faults);
    harness.call("recUITitleBar_Signals_MenuOpt", Q_ARG(int, kMenuLoadSingle));
    setFileChooser({});
    QTRY_VERIFY_WITH_TIMEOUT(sim::framesReceived(0, refused) > 0 && harness.isMessageShown(), kLinkWaitMs);
    QVERIFY(harness.waitForIdle());
    QVERIFY(harness.messageText() != "Loading success!");
    // Nothing behind the refused record was sent; the screens show the unit's values.
    QCOMPARE(mixWrites(kMixOutput) + mixWrites(1), outputWritesBefore);
    QCOMPARE(mix.shown(), mixOnUnit);
    QCOMPARE(volume.shown(), volumeOnUnit);
    sim::setFaults(0, {});
    QVERIFY(harness.dismissMessage());
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

TESSALY_SHARDED_TEST_MAIN(TestInputsWindow)
#include "tst_inputs_window.moc"
