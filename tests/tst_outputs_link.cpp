// The output strips and the master volume in the main window on the simulated
// amplifier: every edit reaches it as the writes of exactly the items it changed.
#include "ModelFixture.h"
#include "OutputsTestUtil.h"
#include "EqTestUtil.h"
#include "TestWaits.h"
#include "UnitCheck.h"
#include "UnitKeptCheck.h"
#include "WindowHarness.h"
#include "eq/UIEQGraph.h"
#include "inputs/SourceRows.h"
#include "app/MainWindow.h"
#include "model/RecordCodec.h"
#include "outputs/UIGroupLinkABC.h"
#include "outputs/DialogOutLink.h"
#include "outputs/UIMainVol.h"
#include "outputs/UIOutHLFilter.h"
#include "sim/SimControl.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLoggingCategory>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

constexpr int kVolumeItem = 31;
constexpr int kLinkItem = 35;

// Fields of an output record as they lie on the wire.
constexpr int kSoundOnAt = offsetof(OutputChannel, soundOn);
constexpr int kPhaseAt = offsetof(OutputChannel, phase);
constexpr int kVolumeAt = offsetof(OutputChannel, volume);
constexpr int kDelayAt = offsetof(OutputChannel, delay);
constexpr int kHighPassAt = offsetof(OutputChannel, crossover) + offsetof(Crossover, hpFreq);
constexpr int kHighPassSlopeAt = offsetof(OutputChannel, crossover) + offsetof(Crossover, hpSlope);
constexpr int kLinkPairedAt = offsetof(OutputChannel, linkPaired);
constexpr int kLinkGroupAt = offsetof(OutputChannel, linkGroup);
constexpr int gainAt(int band) { return int(band * sizeof(EqBand) + offsetof(EqBand, gain)); }
constexpr int kMasterVolumeAt = offsetof(MasterBlock, masterVolume);
constexpr int kMasterOnAt = offsetof(MasterBlock, masterOn);
// Byte 2 of an input's item 7.
constexpr int kInputEqModeAt = 7 * sim::kItemLen + 2;

int writesTo(int dataType, int ch, int id)
{
    sim::FrameFilter f;
    f.frameType = FT_WRITE;
    f.dataType = dataType;
    f.channelId = ch;
    f.dataId = id;
    return sim::framesReceived(0, f);
}

int outputWrites() { return writesTo(DT_OUTPUT, -1, -1); }

int ampVolume(int ch)
{
    const sim::OutputRecord r = sim::state(0).live.output[ch];
    return r[250] | r[251] << 8;
}

uint8_t ampByte(int ch, int at) { return sim::state(0).live.output[ch][at]; }

int ampBandGain(int ch, int band)
{
    const sim::OutputRecord r = sim::state(0).live.output[ch];
    return r[band * 8 + 2] | r[band * 8 + 3] << 8;
}

// A value as the amplifier holds it: stored, sent and held by the unit alike, so the change sync
// has nothing to send. `kept` expects it on the unit.
template <typename Edit>
void editStored(UnitKeptCheck &kept, int ch, Edit edit)
{
    QByteArray wire;
    {
        MutexLock lock(gMac.modelMutex);
        edit(gMac.data.output[ch]);
        gMac.dataSent.output[ch] = gMac.data.output[ch];
        encodeRecord(DT_OUTPUT, ch, wire);
    }
    const auto held = [&](sim::UnitState &s) { std::copy(wire.cbegin(), wire.cend(), s.live.output[size_t(ch)].begin()); };
    sim::editState(0, held);
    kept.expect(held);
}

bool queueEmpty()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.sendQueue.isEmpty();
}

} // namespace

class TestOutputsLink : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("*.debug=false"); }
    void init();
    void cleanup();

    void volumeStepWritesItsGroupOnly();
    void typedVolumeMovesGroupByTheSameStep();
    void unitButtonCyclesEveryStrip();
    void muteAndPhaseAndLinkFlagReachTheAmplifier();
    void leavingAndRejoiningGroup_data();
    void leavingAndRejoiningGroup();
    void leftRightCopyWritesOnlyTheCopiedOutputs();
    void masterVolumeTypedMutedAndWheeled();
    void masterVolumeIgnoresEditsDuringBatch();

    void typedHighPassWritesItsGroup();
    void shownLinkwitzRewriteReachesTheAmplifier();
    void stripSelectionRefreshesTheEditorOnce();
    void graphHandleDragRefreshesTheEditor();
    void storedAllPassGainIsShownAsZeroAndKept();
    void wheelOverAnotherGroupedStripSelectsIt();
    void pendingHighPassLandsOnItsOwnOutput_data();
    void pendingHighPassLandsOnItsOwnOutput();
    void pendingVolumeKeepsTheClickedSelection_data();
    void pendingVolumeKeepsTheClickedSelection();
    void pendingEqGainLandsOnItsOwnOutput();
    void pendingHighPassLeavesTheClickedFieldFocused();
    void delayUnitButtonsReshowEveryStrip();
    void dialogButtonsOpenAndRefresh_data();
    void dialogButtonsOpenAndRefresh();

private:
    std::unique_ptr<WindowHarness> harness;
    // The unit once synced, and the fields the case edits.
    std::optional<UnitKeptCheck> kept;
    UIOutCh *panel = nullptr;
    UIOutChItem *strip(int ch) { return stripOf(*panel, ch); }
    QPushButton *button(int ch, const char *name) { return childOf<QPushButton>(strip(ch), name); }
    UIMainVol *master() { return childOf<UIMainVol>(panel, "mainVOlWG"); }
    UIOutHLFilter *editor() { return harness->find<UIOutHLFilter>("OutHLFilterQW"); }
    QLineEdit *highPassField() { return childOf<QLineEdit>(editor(), "leFreqH"); }
    QLineEdit *eqGainField(int band)
    {
        QWidget *page = harness->find<QWidget>("OutEQQW");
        return childOf<QLineEdit>(childOf<QWidget>(page, qPrintable(QString("eqItem_%1").arg(band + 1))), "leG");
    }
    void settle();
    void endsMatchingTheUnit();
    void editedOn(std::initializer_list<int> outputs, int at, int len);
    void highPassReachedGroup(int first, int second, int freq);
};

void TestOutputsLink::init()
{
    gMac.fontPixelSize = 12;
    gMac.var.language = 1;
    harness = std::make_unique<WindowHarness>();
    QVERIFY(QTest::qWaitForWindowActive(harness->window()));
    QVERIFY(harness->connectAndSync());
    panel = harness->find<UIOutCh>("OutCHQW");
    QVERIFY(panel);
    QCOMPARE(outputWrites(), 0);
    kept.emplace();
}

void TestOutputsLink::cleanup()
{
    // Every case ends with the link idle, the model equal to the unit and the
    // unit keeping every field the case did not edit.
    if (!QTest::currentTestFailed())
        endsMatchingTheUnit();
    kept.reset();
    panel = nullptr;
    harness.reset();
}

void TestOutputsLink::endsMatchingTheUnit()
{
    settle();
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(*kept);
}

void TestOutputsLink::editedOn(std::initializer_list<int> outputs, int at, int len)
{
    for (int ch : outputs)
        kept->edited(UnitArea::Output, ch, at, len);
}

void TestOutputsLink::settle()
{
    QTRY_VERIFY_WITH_TIMEOUT(queueEmpty(), kLinkWaitMs);
    QVERIFY(waitForLinkIdle());
}

// Both outputs of a link group hold `freq` as their high-pass on the
// amplifier, each written once, and nothing else was written.
void TestOutputsLink::highPassReachedGroup(int first, int second, int freq)
{
    QTRY_COMPARE_WITH_TIMEOUT(ampByte(first, 256) | ampByte(first, 257) << 8, freq, kLinkWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(ampByte(second, 256) | ampByte(second, 257) << 8, freq, kLinkWaitMs);
    settle();
    QCOMPARE(writesTo(DT_OUTPUT, first, 32), 1);
    QCOMPARE(writesTo(DT_OUTPUT, second, 32), 1);
    QCOMPARE(outputWrites(), 2);
}

void TestOutputsLink::volumeStepWritesItsGroupOnly()
{
    // Factory groups: outputs 0 and 1 form group A.
    editedOn({0, 1}, kVolumeAt, 2);
    QTest::mouseClick(button(0, "btnSubVol"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ampVolume(1), 595, kLinkWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(ampVolume(0), 595, kLinkWaitMs);
    settle();
    QCOMPARE(writesTo(DT_OUTPUT, 0, kVolumeItem), 1);
    QCOMPARE(writesTo(DT_OUTPUT, 1, kVolumeItem), 1);
    QCOMPARE(outputWrites(), 2);
    QCOMPARE(ampVolume(2), 600);
}

void TestOutputsLink::typedVolumeMovesGroupByTheSameStep()
{
    editedOn({2, 3}, kVolumeAt, 2);
    editOutput(3, [](OutputChannel &o) { o.volume = 580; });
    QTRY_COMPARE_WITH_TIMEOUT(ampVolume(3), 580, kLinkWaitMs);
    harness->window()->refreshAll();
    typeAndReturn(childOf<QLineEdit>(strip(2), "leOutVol"), "-10");
    QTRY_COMPARE_WITH_TIMEOUT(ampVolume(3), 480, kLinkWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(ampVolume(2), 500, kLinkWaitMs);
    settle();
    QCOMPARE(outputWrites(), 3);
}

void TestOutputsLink::unitButtonCyclesEveryStrip()
{
    editedOn({9}, kDelayAt, 2);
    editOutput(9, [](OutputChannel &o) { o.delay = 960; });
    harness->window()->refreshAll();
    const char *shown[][2] = {{"cm", "692"}, {"inch", "273"}, {"ms", "20.000"}};
    for (const auto &step : shown) {
        QTest::mouseClick(button(0, "btnDelayType"), Qt::LeftButton);
        for (int ch = 0; ch < 10; ++ch)
            QCOMPARE(button(ch, "btnDelayType")->text(), QString(step[0]));
        QCOMPARE(childOf<QLineEdit>(strip(9), "leDelayVal")->text(), QString(step[1]));
    }
    // The unit is no parameter of the amplifier.
    QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).live.output[9][252]), 960 & 0xFF, kLinkWaitMs);
    settle();
    QCOMPARE(outputWrites(), 1);
}

void TestOutputsLink::muteAndPhaseAndLinkFlagReachTheAmplifier()
{
    editedOn({4}, kSoundOnAt, 1);
    editedOn({4}, kPhaseAt, 1);
    editedOn({4}, kLinkPairedAt, 1);
    QTest::mouseClick(button(4, "btnMute"), Qt::LeftButton);
    QTest::mouseClick(button(4, "btnPhase"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(int(ampByte(4, 248)), 0, kLinkWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(int(ampByte(4, 249)), 1, kLinkWaitMs);
    QTest::mouseClick(button(4, "btnLink"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(int(ampByte(4, 286)), 1, kLinkWaitMs);
    settle();
    QVERIFY(writesTo(DT_OUTPUT, 4, kVolumeItem) >= 1);
    QCOMPARE(writesTo(DT_OUTPUT, 4, kLinkItem), 1);
    QCOMPARE(outputWrites(), writesTo(DT_OUTPUT, 4, kVolumeItem) + 1);
}

// Factory groups: neighbouring pairs of outputs. Item 35 of outputs 0 to 2 also carries the data
// lock's password pairs, which the unit turns into its password report: the leavers lie beyond them.
void TestOutputsLink::leavingAndRejoiningGroup_data()
{
    // Negative outputs count from the last in use.
    QTest::addColumn<int>("member");
    QTest::addColumn<int>("leaver");
    QTest::newRow("CH4 leaves CH3's group") << 2 << 3;
    QTest::newRow("the last output leaves the last group") << -2 << -1;
}

void TestOutputsLink::leavingAndRejoiningGroup()
{
    QFETCH(int, member);
    QFETCH(int, leaver);
    member = outputAt(member);
    leaver = outputAt(leaver);
    const int group = outputOf(leaver).linkGroup;
    QCOMPARE(int(outputOf(member).linkGroup), group);
    // The rejoined leaver takes the member's gains.
    editedOn({leaver}, kLinkGroupAt, 1);
    editedOn({member}, kVolumeAt, 2);
    for (int band : {3, 9})
        editedOn({member, leaver}, gainAt(band), 2);
    UIGroupLinkABC *popup = strip(leaver)->findChild<UIGroupLinkABC *>();
    QTest::mouseClick(button(leaver, "btnLinkGroup"), Qt::LeftButton);
    QTest::mouseClick(childOf<QPushButton>(popup, "btnG_0"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(int(ampByte(leaver, 287)), 0, kLinkWaitMs);

    QTest::mouseClick(button(member, "btnSubVol"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ampVolume(member), 595, kLinkWaitMs);
    settle();
    QCOMPARE(writesTo(DT_OUTPUT, leaver, kVolumeItem), 0);
    QCOMPARE(ampVolume(leaver), 600);

    editOutput(member, [](OutputChannel &o) { o.band[3].gain = 520; o.band[9].gain = 640; });
    QTRY_COMPARE_WITH_TIMEOUT(ampBandGain(member, 9), 640, kLinkWaitMs);
    const int before = outputWrites();
    QTest::mouseClick(button(leaver, "btnLinkGroup"), Qt::LeftButton);
    QTest::mouseClick(childOf<QPushButton>(popup, qPrintable(QString("btnG_%1").arg(group))), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ampBandGain(leaver, 9), 640, kLinkWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(ampBandGain(leaver, 3), 520, kLinkWaitMs);
    settle();
    QCOMPARE(int(ampByte(leaver, 287)), group);
    QCOMPARE(writesTo(DT_OUTPUT, leaver, 3), 1);
    QCOMPARE(writesTo(DT_OUTPUT, leaver, 9), 1);
    QCOMPARE(writesTo(DT_OUTPUT, leaver, kLinkItem), 2);
    QCOMPARE(outputWrites() - before, 3);
}

void TestOutputsLink::leftRightCopyWritesOnlyTheCopiedOutputs()
{
    for (int ch = 1; ch < 10; ch += 2) {
        editOutput(ch, [ch](OutputChannel &o) { o.band[0].gain = uint16_t(600 + ch); });
        editedOn({ch - 1, ch}, gainAt(0), 2);
    }
    QTRY_COMPARE_WITH_TIMEOUT(ampBandGain(9, 0), 609, kLinkWaitMs);
    settle();
    const int before = outputWrites();
    // The title bar's channel-link command, right to left.
    QVERIFY(QMetaObject::invokeMethod(harness->window(), "recUITitleBar_Signals_MenuOpt", Q_ARG(int, 111)));
    auto *dialog = harness->window()->findChild<DialogOutLink *>();
    QVERIFY(dialog && dialog->isVisible());
    QTest::mouseClick(childOf<QRadioButton>(dialog, "rbR"), Qt::LeftButton);
    QTest::mouseClick(childOf<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ampBandGain(8, 0), 609, kLinkWaitMs);
    settle();
    for (int ch = 0; ch < 10; ch += 2) {
        QCOMPARE(ampBandGain(ch, 0), 600 + ch + 1);
        QCOMPARE(writesTo(DT_OUTPUT, ch, 0), 1);
    }
    QCOMPARE(outputWrites() - before, 5);
}

void TestOutputsLink::masterVolumeTypedMutedAndWheeled()
{
    QCOMPARE(int(sim::state(0).master[0]), 60);
    kept->edited(UnitArea::Block, MASTER_DATA, kMasterVolumeAt, 2);
    kept->edited(UnitArea::Block, MASTER_DATA, kMasterOnAt, 1);
    turnWheel(master(), 120);
    QTest::mouseClick(childOf<QPushButton>(master(), "btnMute"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).master[6]), 0, kLinkWaitMs);
    settle();
    QCOMPARE(int(sim::state(0).master[0]), 60);
    QCOMPARE(writesTo(DT_SYSTEM, MASTER_DATA, -1), 1);

    typeAndReturn(childOf<QLineEdit>(master(), "leVol"), "-12");
    QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).master[0]), 48, kLinkWaitMs);
    QCOMPARE(int(sim::state(0).master[6]), 0);
    settle();
    QCOMPARE(writesTo(DT_SYSTEM, MASTER_DATA, -1), 2);
}

void TestOutputsLink::masterVolumeIgnoresEditsDuringBatch()
{
    // A preset recall or scene load is under way.
    gMac.isProgressShown = true;
    gMac.var.curPage = 4;
    // Only the step after the batch reaches the unit: the mute is not among the edits.
    kept->edited(UnitArea::Block, MASTER_DATA, kMasterVolumeAt, 2);
    QLineEdit *edit = childOf<QLineEdit>(master(), "leVol");
    typeAndReturn(edit, "-30");
    turnWheel(master(), -120);
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::mouseClick(childOf<QPushButton>(master(), "btnMute"), Qt::LeftButton);
    settle();
    QCOMPARE(writesTo(DT_SYSTEM, MASTER_DATA, -1), 0);
    QCOMPARE(edit->text(), QString("0db"));

    gMac.isProgressShown = false;
    QTest::keyClick(edit, Qt::Key_Down);
    QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).master[0]), 59, kLinkWaitMs);
}

void TestOutputsLink::typedHighPassWritesItsGroup()
{
    // Factory groups: outputs 2 and 3 form group B.
    editedOn({2, 3}, kHighPassAt, 2);
    QTest::mouseClick(button(2, "btnCH"), Qt::LeftButton);
    typeAndReturn(highPassField(), "500");
    highPassReachedGroup(2, 3, 500);
}

void TestOutputsLink::shownLinkwitzRewriteReachesTheAmplifier()
{
    // A recalled preset holds Linkwitz-Riley with the 6 dB code, which that type lacks.
    const auto recalled = [](sim::UnitState &s) { s.live.output[4][258] = 0; s.live.output[4][259] = 0; };
    sim::editState(0, recalled);
    kept->expect(recalled);
    // Shown, the slope becomes the type's 12 dB code: that goes out, nothing else.
    editedOn({4}, kHighPassSlopeAt, 1);
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[4].crossover.hpType = 0;
        gMac.data.output[4].crossover.hpSlope = 0;
        gMac.dataSent.output[4].crossover = gMac.data.output[4].crossover;
    }
    QTest::mouseClick(button(4, "btnCH"), Qt::LeftButton);
    QCOMPARE(childOf<QComboBox>(editor(), "cbDBH")->currentText(), QString("12dB/Oct"));
    QTRY_COMPARE_WITH_TIMEOUT(int(ampByte(4, 259)), 1, kLinkWaitMs);
    QCOMPARE(int(ampByte(4, 258)), 0);
    settle();
    QCOMPARE(writesTo(DT_OUTPUT, 4, 32), 1);
    QCOMPARE(outputWrites(), 1);
}

void TestOutputsLink::stripSelectionRefreshesTheEditorOnce()
{
    // Stored as if the amplifier had sent them: showing them must write nothing.
    editStored(*kept, 5, [](OutputChannel &o) {
        o.crossover.hpFreq = 80;
        o.band[0].gain = 520;
    });
    QTest::mouseClick(button(5, "btnCH"), Qt::LeftButton);
    QCOMPARE(highPassField()->text(), QString("80Hz"));
    QCOMPARE(eqGainField(0)->text(), QString("-8.0"));
    // The same strip again costs nothing: the editor and the EQ page keep what they showed.
    editStored(*kept, 5, [](OutputChannel &o) {
        o.crossover.hpFreq = 90;
        o.band[0].gain = 640;
    });
    QTest::mouseClick(button(5, "btnCH"), Qt::LeftButton);
    QCOMPARE(highPassField()->text(), QString("80Hz"));
    QCOMPARE(eqGainField(0)->text(), QString("-8.0"));
    QTest::mouseClick(button(6, "btnCH"), Qt::LeftButton);
    QCOMPARE(highPassField()->text(), QString("20Hz"));
    QCOMPARE(eqGainField(0)->text(), QString("0.0"));
    QTest::mouseClick(button(5, "btnCH"), Qt::LeftButton);
    QCOMPARE(highPassField()->text(), QString("90Hz"));
    QCOMPARE(eqGainField(0)->text(), QString("4.0"));
    settle();
    QCOMPARE(outputWrites(), 0);
}

// An all-pass band as the amplifier holds it, with 5 dB left in its gain:
// showing it shows 0 dB and writes nothing; the group partner keeps its own.
void TestOutputsLink::storedAllPassGainIsShownAsZeroAndKept()
{
    editStored(*kept, 5, [](OutputChannel &o) {
        o.band[2].type = 3;
        o.band[2].gain = 650;
    });
    QTest::mouseClick(button(5, "btnCH"), Qt::LeftButton);
    QCOMPARE(eqGainField(2)->text(), QString("0.0"));
    QVERIFY(!eqGainField(2)->isEnabled());
    // Its handle sits on the 0 dB line with band 2's, which holds 0 dB.
    UIEQGraph *graph = childOf<UIEQGraph>(harness->find<QWidget>("OutEQQW"), "eqGraph");
    QCOMPARE(childOf<QLabel>(graph, "F_3")->y(), childOf<QLabel>(graph, "F_2")->y());
    QCOMPARE(int(outputOf(5).band[2].gain), 650);
    QCOMPARE(int(outputOf(4).band[2].gain), 600);
    settle();
    QCOMPARE(outputWrites(), 0);
}

void TestOutputsLink::graphHandleDragRefreshesTheEditor()
{
    // Factory groups: outputs 6 and 7 form group D.
    editedOn({6, 7}, kHighPassAt, 2);
    QTest::mouseClick(button(7, "btnCH"), Qt::LeftButton);
    QCOMPARE(highPassField()->text(), QString("20Hz"));
    UIEQGraph *graph = childOf<UIEQGraph>(harness->find<QWidget>("OutEQQW"), "eqGraph");
    QLabel *passH = childOf<QLabel>(graph, "PassH");
    const QPoint from = passH->geometry().center();
    pressAt(graph, from);
    moveTo(graph, from + QPoint(120, 0));
    releaseAt(graph, from + QPoint(120, 0));
    const int hp = outputOf(7).crossover.hpFreq;
    QVERIFY(hp > 20);
    QCOMPARE(highPassField()->text(), QString("%1Hz").arg(hp));
    highPassReachedGroup(7, 6, hp);
}

void TestOutputsLink::wheelOverAnotherGroupedStripSelectsIt()
{
    editStored(*kept, 2, [](OutputChannel &o) { o.crossover.hpFreq = 150; });
    editedOn({2, 3}, kVolumeAt, 2);
    editedOn({2, 3}, kHighPassAt, 2);
    QTest::mouseClick(button(5, "btnCH"), Qt::LeftButton);
    // Output 2 shares group B with output 3: the step moves both and makes 2 current.
    turnWheel(strip(2), 120);
    QCOMPARE(int(gMac.var.outCh), 2);
    QCOMPARE(highPassField()->text(), QString("150Hz"));
    typeAndReturn(highPassField(), "400");
    QCOMPARE(int(outputOf(2).crossover.hpFreq), 400);
    QCOMPARE(int(outputOf(5).crossover.hpFreq), 20);
}

void TestOutputsLink::pendingHighPassLandsOnItsOwnOutput_data()
{
    QTest::addColumn<QString>("clicked");
    QTest::newRow("channel button") << "btnCH";
    QTest::newRow("volume label") << "lbVolTitle";
}

// Typed without Return, then a click on another strip: the text is stored on
// the output it was typed for (and its group B partner), the click selects
// output 5, and output 5's group C stays as it was.
void TestOutputsLink::pendingHighPassLandsOnItsOwnOutput()
{
    QFETCH(QString, clicked);
    editedOn({2, 3}, kHighPassAt, 2);
    QTest::mouseClick(button(2, "btnCH"), Qt::LeftButton);
    QLineEdit *field = highPassField();
    QTest::mouseClick(field, Qt::LeftButton);
    QApplication::processEvents();
    QTest::keyClicks(field, "500");
    QTest::mouseClick(childOf<QWidget>(strip(5), qPrintable(clicked)), Qt::LeftButton);
    QCOMPARE(int(gMac.var.outCh), 5);
    QCOMPARE(int(outputOf(2).crossover.hpFreq), 500);
    QCOMPARE(int(outputOf(3).crossover.hpFreq), 500);
    QCOMPARE(int(outputOf(5).crossover.hpFreq), 20);
    QCOMPARE(int(outputOf(4).crossover.hpFreq), 20);
    QCOMPARE(field->text(), QString("20Hz"));
    highPassReachedGroup(2, 3, 500);
}

void TestOutputsLink::pendingVolumeKeepsTheClickedSelection_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("volume, channel button") << "leOutVol" << "-3.5" << "btnCH" << 565 << "-3.5dB";
    QTest::newRow("volume, volume label") << "leOutVol" << "-3.5" << "lbVolTitle" << 565 << "-3.5dB";
    QTest::newRow("delay, channel button") << "leDelayVal" << "1" << "btnCH" << 48 << "1.000";
}

// Outputs 8 and 9 form link group E: a typed volume moves both, a typed
// delay output 8 alone; the click still selects output 5.
void TestOutputsLink::pendingVolumeKeepsTheClickedSelection()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, clicked);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    const bool volume = field == "leOutVol";
    if (volume)
        editedOn({8, 9}, kVolumeAt, 2);
    else
        editedOn({8}, kDelayAt, 2);
    QLineEdit *entry = childOf<QLineEdit>(strip(8), qPrintable(field));
    QTest::mouseClick(entry, Qt::LeftButton);
    QApplication::processEvents();
    QCOMPARE(int(gMac.var.outCh), 8);
    QTest::keyClicks(entry, typed);
    QTest::mouseClick(childOf<QWidget>(strip(5), qPrintable(clicked)), Qt::LeftButton);
    QCOMPARE(int(gMac.var.outCh), 5);
    QCOMPARE(int(volume ? outputOf(8).volume : outputOf(8).delay), stored);
    QCOMPARE(entry->text(), shown);
    if (volume) {
        QCOMPARE(int(outputOf(9).volume), stored);
        QTRY_COMPARE_WITH_TIMEOUT(ampVolume(8), stored, kLinkWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(ampVolume(9), stored, kLinkWaitMs);
    }
    settle();
    QCOMPARE(int(outputOf(5).volume), 600);
    QCOMPARE(int(outputOf(5).delay), 0);
    QCOMPARE(writesTo(DT_OUTPUT, 8, kVolumeItem), 1);
    QCOMPARE(outputWrites(), volume ? 2 : 1);
}

// A gain typed into output 2's EQ page without Return: a click on output 5's
// strip stores it on output 2 and its group B partner 3, then shows output 5.
void TestOutputsLink::pendingEqGainLandsOnItsOwnOutput()
{
    editedOn({2, 3}, gainAt(6), 2);
    QTest::mouseClick(button(2, "btnCH"), Qt::LeftButton);
    QLineEdit *gain = eqGainField(6);
    QTest::mouseClick(gain, Qt::LeftButton);
    QApplication::processEvents();
    QTest::keyClicks(gain, "-4.5");
    QTest::mouseClick(button(5, "btnCH"), Qt::LeftButton);
    QCOMPARE(int(gMac.var.outCh), 5);
    QCOMPARE(int(outputOf(2).band[6].gain), 555);
    QCOMPARE(int(outputOf(3).band[6].gain), 555);
    QCOMPARE(int(outputOf(5).band[6].gain), 600);
    QCOMPARE(int(outputOf(4).band[6].gain), 600);
    QCOMPARE(gain->text(), QString("0.0"));
    QTRY_COMPARE_WITH_TIMEOUT(ampBandGain(2, 6), 555, kLinkWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(ampBandGain(3, 6), 555, kLinkWaitMs);
    settle();
    QCOMPARE(outputWrites(), 2);
}

// The click that ends output 2's pending high-pass lands in output 5's
// volume field, which keeps the focus and takes the typing that follows.
void TestOutputsLink::pendingHighPassLeavesTheClickedFieldFocused()
{
    // Output 5's group C partner is output 4.
    editedOn({2, 3}, kHighPassAt, 2);
    editedOn({4, 5}, kVolumeAt, 2);
    QTest::mouseClick(button(2, "btnCH"), Qt::LeftButton);
    QLineEdit *field = highPassField();
    QTest::mouseClick(field, Qt::LeftButton);
    QApplication::processEvents();
    QTest::keyClicks(field, "500");
    QLineEdit *volume = childOf<QLineEdit>(strip(5), "leOutVol");
    QTest::mouseClick(volume, Qt::LeftButton);
    QApplication::processEvents();
    QCOMPARE(int(gMac.var.outCh), 5);
    QCOMPARE(int(outputOf(2).crossover.hpFreq), 500);
    QVERIFY(volume->hasFocus());
    typeAndReturn(volume, "-3");
    QCOMPARE(int(outputOf(5).volume), 570);
}

void TestOutputsLink::delayUnitButtonsReshowEveryStrip()
{
    editedOn({8}, kDelayAt, 2);
    editOutput(8, [](OutputChannel &o) { o.delay = 48; });
    harness->window()->refreshAll();
    QVERIFY(QMetaObject::invokeMethod(editor(), "on_btnINCH_clicked"));
    QCOMPARE(childOf<QLineEdit>(strip(8), "leDelayVal")->text(), QString("14"));
    for (int ch = 0; ch < 10; ++ch)
        QCOMPARE(button(ch, "btnDelayType")->text(), QString("inch"));
}

void TestOutputsLink::dialogButtonsOpenAndRefresh_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dialogClass");
    QTest::newRow("input settings") << "btnInput" << "DialogInputEQ";
    QTest::newRow("mix") << "btnMixer" << "DialogMixI";
}

void TestOutputsLink::dialogButtonsOpenAndRefresh()
{
    QFETCH(QString, button);
    QFETCH(QString, dialogClass);
    const auto owned = [&]() -> QDialog * {
        for (QDialog *d : editor()->findChildren<QDialog *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (dialogClass == d->metaObject()->className())
                return d;
        }
        return nullptr;
    };
    QPushButton *open = childOf<QPushButton>(editor(), qPrintable(button));
    QVERIFY(!owned() || owned()->isHidden());
    QTest::mouseClick(open, Qt::LeftButton);
    QDialog *dialog = owned();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QComboBox *source = childOf<QComboBox>(dialog, "cbInputSource");
    const int shown = source->currentIndex();
    const int refreshed = shown == 3 ? 1 : 3;
    kept->edited(UnitArea::Block, INPUT_SOURCE_DATA, offsetof(InputSourceBlock, inputSource), 1);
    // The input settings show the first input of each source, and so make it parametric.
    if (dialogClass == "DialogInputEQ") {
        for (int shownSource : {shown, refreshed})
            kept->edited(UnitArea::Input, sourceRowsOf(shownSource).firstInput, kInputEqModeAt, 1);
    }
    // Shown already: the button only refreshes it.
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.inputSourceData.inputSource = uint8_t(refreshed);
    }
    QTest::mouseClick(open, Qt::LeftButton);
    QCOMPARE(source->currentIndex(), refreshed);
    dialog->close();
    QTest::mouseClick(open, Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    dialog->close();
}

QTEST_MAIN(TestOutputsLink)
#include "tst_outputs_link.moc"
