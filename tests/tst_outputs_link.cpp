// The output strips and the master volume in the main window on the simulated
// amplifier: every edit reaches it as the writes of exactly the items it changed.
#include "OutputsTestUtil.h"
#include "EqTestUtil.h"
#include "WindowHarness.h"
#include "eq/UIEQGraph.h"
#include "app/MainWindow.h"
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

namespace {

constexpr int kWriteTimeoutMs = 5000;
// Time for the change sync to send anything it would still send.
constexpr int kSettleMs = 300;
constexpr int kVolumeItem = 31;
constexpr int kLinkItem = 35;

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

// A value as the amplifier holds it: stored and sent alike, so the change sync has nothing to send.
template <typename Edit>
void editStored(int ch, Edit edit)
{
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
    edit(gMac.data.output[ch]);
    gMac.dataSent.output[ch] = gMac.data.output[ch];
}

bool queueEmpty()
{
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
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
    void leavingAndRejoiningGroup();
    void leftRightCopyWritesOnlyTheCopiedOutputs();
    void masterVolumeTypedMutedAndWheeled();
    void masterVolumeIgnoresEditsDuringBatch();

    void typedHighPassWritesItsGroup();
    void shownLinkwitzRewriteReachesTheAmplifier();
    void stripSelectionRefreshesTheEditorOnce();
    void graphHandleDragRefreshesTheEditor();
    void wheelOverAnotherGroupedStripSelectsIt();
    void delayUnitButtonsReshowEveryStrip();
    void dialogButtonsOpenAndRefresh_data();
    void dialogButtonsOpenAndRefresh();

private:
    std::unique_ptr<WindowHarness> harness;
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
}

void TestOutputsLink::cleanup()
{
    panel = nullptr;
    harness.reset();
}

void TestOutputsLink::settle()
{
    QTRY_VERIFY_WITH_TIMEOUT(queueEmpty(), kWriteTimeoutMs);
    QTest::qWait(kSettleMs);
}

void TestOutputsLink::volumeStepWritesItsGroupOnly()
{
    // Factory groups: outputs 0 and 1 form group A.
    QTest::mouseClick(button(0, "btnSubVol"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ampVolume(1), 595, kWriteTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(ampVolume(0), 595, kWriteTimeoutMs);
    settle();
    QCOMPARE(writesTo(DT_OUTPUT, 0, kVolumeItem), 1);
    QCOMPARE(writesTo(DT_OUTPUT, 1, kVolumeItem), 1);
    QCOMPARE(outputWrites(), 2);
    QCOMPARE(ampVolume(2), 600);
}

void TestOutputsLink::typedVolumeMovesGroupByTheSameStep()
{
    editOutput(3, [](OutputChannel &o) { o.volume = 580; });
    QTRY_COMPARE_WITH_TIMEOUT(ampVolume(3), 580, kWriteTimeoutMs);
    harness->window()->refreshAll();
    typeAndReturn(childOf<QLineEdit>(strip(2), "leOutVol"), "-10");
    QTRY_COMPARE_WITH_TIMEOUT(ampVolume(3), 480, kWriteTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(ampVolume(2), 500, kWriteTimeoutMs);
    settle();
    QCOMPARE(outputWrites(), 3);
}

void TestOutputsLink::unitButtonCyclesEveryStrip()
{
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
    QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).live.output[9][252]), 960 & 0xFF, kWriteTimeoutMs);
    settle();
    QCOMPARE(outputWrites(), 1);
}

void TestOutputsLink::muteAndPhaseAndLinkFlagReachTheAmplifier()
{
    QTest::mouseClick(button(4, "btnMute"), Qt::LeftButton);
    QTest::mouseClick(button(4, "btnPhase"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(int(ampByte(4, 248)), 0, kWriteTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(int(ampByte(4, 249)), 1, kWriteTimeoutMs);
    QTest::mouseClick(button(4, "btnLink"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(int(ampByte(4, 286)), 1, kWriteTimeoutMs);
    settle();
    QVERIFY(writesTo(DT_OUTPUT, 4, kVolumeItem) >= 1);
    QCOMPARE(writesTo(DT_OUTPUT, 4, kLinkItem), 1);
    QCOMPARE(outputWrites(), writesTo(DT_OUTPUT, 4, kVolumeItem) + 1);
}

void TestOutputsLink::leavingAndRejoiningGroup()
{
    UIGroupLinkABC *popup = strip(1)->findChild<UIGroupLinkABC *>();
    QTest::mouseClick(button(1, "btnLinkGroup"), Qt::LeftButton);
    QTest::mouseClick(childOf<QPushButton>(popup, "btnG_0"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(int(ampByte(1, 287)), 0, kWriteTimeoutMs);

    QTest::mouseClick(button(0, "btnSubVol"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ampVolume(0), 595, kWriteTimeoutMs);
    settle();
    QCOMPARE(writesTo(DT_OUTPUT, 1, kVolumeItem), 0);
    QCOMPARE(ampVolume(1), 600);

    editOutput(0, [](OutputChannel &o) { o.band[3].gain = 520; o.band[9].gain = 640; });
    QTRY_COMPARE_WITH_TIMEOUT(ampBandGain(0, 9), 640, kWriteTimeoutMs);
    const int before = outputWrites();
    QTest::mouseClick(button(1, "btnLinkGroup"), Qt::LeftButton);
    QTest::mouseClick(childOf<QPushButton>(popup, "btnG_1"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ampBandGain(1, 9), 640, kWriteTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(ampBandGain(1, 3), 520, kWriteTimeoutMs);
    settle();
    QCOMPARE(int(ampByte(1, 287)), 1);
    QCOMPARE(writesTo(DT_OUTPUT, 1, 3), 1);
    QCOMPARE(writesTo(DT_OUTPUT, 1, 9), 1);
    QCOMPARE(writesTo(DT_OUTPUT, 1, kLinkItem), 2);
    QCOMPARE(outputWrites() - before, 3);
}

void TestOutputsLink::leftRightCopyWritesOnlyTheCopiedOutputs()
{
    for (int ch = 1; ch < 10; ch += 2)
        editOutput(ch, [ch](OutputChannel &o) { o.band[0].gain = uint16_t(600 + ch); });
    QTRY_COMPARE_WITH_TIMEOUT(ampBandGain(9, 0), 609, kWriteTimeoutMs);
    settle();
    const int before = outputWrites();
    // The title bar's channel-link command, right to left.
    QVERIFY(QMetaObject::invokeMethod(harness->window(), "recUITitleBar_Signals_MenuOpt", Q_ARG(int, 111)));
    auto *dialog = harness->window()->findChild<DialogOutLink *>();
    QVERIFY(dialog && dialog->isVisible());
    QTest::mouseClick(childOf<QRadioButton>(dialog, "rbR"), Qt::LeftButton);
    QTest::mouseClick(childOf<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ampBandGain(8, 0), 609, kWriteTimeoutMs);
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
    turnWheel(master(), 120);
    QTest::mouseClick(childOf<QPushButton>(master(), "btnMute"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).master[6]), 0, kWriteTimeoutMs);
    settle();
    QCOMPARE(int(sim::state(0).master[0]), 60);
    QCOMPARE(writesTo(DT_SYSTEM, MASTER_DATA, -1), 1);

    typeAndReturn(childOf<QLineEdit>(master(), "leVol"), "-12");
    QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).master[0]), 48, kWriteTimeoutMs);
    QCOMPARE(int(sim::state(0).master[6]), 0);
    settle();
    QCOMPARE(writesTo(DT_SYSTEM, MASTER_DATA, -1), 2);
}

void TestOutputsLink::masterVolumeIgnoresEditsDuringBatch()
{
    // A preset recall or scene load is under way.
    gMac.isProgressShown = true;
    gMac.var.curPage = 4;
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
    QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).master[0]), 59, kWriteTimeoutMs);
}

void TestOutputsLink::typedHighPassWritesItsGroup()
{
    // Factory groups: outputs 2 and 3 form group B.
    QTest::mouseClick(button(2, "btnCH"), Qt::LeftButton);
    typeAndReturn(highPassField(), "500");
    QTRY_COMPARE_WITH_TIMEOUT(ampByte(3, 256) | ampByte(3, 257) << 8, 500, kWriteTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(ampByte(2, 256) | ampByte(2, 257) << 8, 500, kWriteTimeoutMs);
    settle();
    QCOMPARE(writesTo(DT_OUTPUT, 2, 32), 1);
    QCOMPARE(writesTo(DT_OUTPUT, 3, 32), 1);
    QCOMPARE(outputWrites(), 2);
}

void TestOutputsLink::shownLinkwitzRewriteReachesTheAmplifier()
{
    // A recalled preset holds Linkwitz-Riley with the 6 dB code, which that type lacks.
    sim::editState(0, [](sim::UnitState &s) { s.live.output[4][258] = 0; s.live.output[4][259] = 0; });
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        gMac.data.output[4].crossover.hpType = 0;
        gMac.data.output[4].crossover.hpSlope = 0;
        gMac.dataSent.output[4].crossover = gMac.data.output[4].crossover;
    }
    QTest::mouseClick(button(4, "btnCH"), Qt::LeftButton);
    QCOMPARE(childOf<QComboBox>(editor(), "cbDBH")->currentText(), QString("12dB/Oct"));
    QTRY_COMPARE_WITH_TIMEOUT(int(ampByte(4, 259)), 1, kWriteTimeoutMs);
    QCOMPARE(int(ampByte(4, 258)), 0);
    settle();
    QCOMPARE(writesTo(DT_OUTPUT, 4, 32), 1);
    QCOMPARE(outputWrites(), 1);
}

void TestOutputsLink::stripSelectionRefreshesTheEditorOnce()
{
    // Stored as if the amplifier had sent them: showing them must write nothing.
    editStored(5, [](OutputChannel &o) {
        o.crossover.hpFreq = 80;
        o.band[0].gain = 520;
    });
    QTest::mouseClick(button(5, "btnCH"), Qt::LeftButton);
    QCOMPARE(highPassField()->text(), QString("80Hz"));
    QCOMPARE(eqGainField(0)->text(), QString("-8.0"));
    // The same strip again costs nothing: the editor and the EQ page keep what they showed.
    editStored(5, [](OutputChannel &o) {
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

void TestOutputsLink::graphHandleDragRefreshesTheEditor()
{
    // Factory groups: outputs 6 and 7 form group D.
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
    QTRY_COMPARE_WITH_TIMEOUT(ampByte(7, 256) | ampByte(7, 257) << 8, hp, kWriteTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(ampByte(6, 256) | ampByte(6, 257) << 8, hp, kWriteTimeoutMs);
    settle();
    QCOMPARE(writesTo(DT_OUTPUT, 7, 32), 1);
    QCOMPARE(writesTo(DT_OUTPUT, 6, 32), 1);
    QCOMPARE(outputWrites(), 2);
}

void TestOutputsLink::wheelOverAnotherGroupedStripSelectsIt()
{
    editStored(2, [](OutputChannel &o) { o.crossover.hpFreq = 150; });
    QTest::mouseClick(button(5, "btnCH"), Qt::LeftButton);
    // Output 2 shares group B with output 3: the step moves both and makes 2 current.
    turnWheel(strip(2), 120);
    QCOMPARE(int(gMac.var.outCh), 2);
    QCOMPARE(highPassField()->text(), QString("150Hz"));
    typeAndReturn(highPassField(), "400");
    QCOMPARE(int(outputOf(2).crossover.hpFreq), 400);
    QCOMPARE(int(outputOf(5).crossover.hpFreq), 20);
}

void TestOutputsLink::delayUnitButtonsReshowEveryStrip()
{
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
    // Shown already: the button only refreshes it.
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        gMac.data.inputSourceData.inputSource = uint8_t(shown == 3 ? 1 : 3);
    }
    QTest::mouseClick(open, Qt::LeftButton);
    QCOMPARE(source->currentIndex(), shown == 3 ? 1 : 3);
    dialog->close();
    QTest::mouseClick(open, Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    dialog->close();
}

QTEST_MAIN(TestOutputsLink)
#include "tst_outputs_link.moc"
