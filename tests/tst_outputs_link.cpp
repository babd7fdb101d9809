// The output strips and the master volume on the simulated amplifier: every
// edit reaches it as the writes of exactly the items it changed.
#include "LinkHarness.h"
#include "ModelFixture.h"
#include "OutputsTestUtil.h"
#include "outputs/UIGroupLinkABC.h"
#include "outputs/UIMainVol.h"
#include "sim/SimControl.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

constexpr int kSyncTimeoutMs = 10000;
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

bool queueEmpty()
{
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
    return gMac.sendQueue.isEmpty();
}

} // namespace

class TestOutputsLink : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("default.debug=false"); }
    void init();
    void cleanup();

    void volumeStepWritesItsGroupOnly();
    void typedVolumeMovesGroupByTheSameStep();
    void muteAndPhaseAndLinkFlagReachTheAmplifier();
    void leavingAndRejoiningGroup();
    void masterVolumeTypedMutedAndWheeled();
    void masterVolumeIgnoresEditsDuringBatch();

private:
    std::unique_ptr<LinkHarness> harness;
    std::unique_ptr<UIOutCh> panel;
    UIOutChItem *strip(int ch) { return stripOf(*panel, ch); }
    QPushButton *button(int ch, const char *name) { return childOf<QPushButton>(strip(ch), name); }
    UIMainVol *master() { return childOf<UIMainVol>(panel.get(), "mainVOlWG"); }
    void settle();
};

void TestOutputsLink::init()
{
    sim::reset(1);
    sim::setTiming(sim::Timing::ideal());
    resetModel();
    gMac.fontPixelSize = 12;
    gMac.var.language = 1;
    harness = std::make_unique<LinkHarness>();
    QSignalSpy sync(harness.get(), &LinkHarness::syncDone);
    harness->start();
    QVERIFY(sync.wait(kSyncTimeoutMs));
    panel = std::make_unique<UIOutCh>(nullptr);
    panel->resize(1300, 280);
    panel->show();
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    panel->updateUI();
    QCOMPARE(outputWrites(), 0);
}

void TestOutputsLink::cleanup()
{
    panel.reset();
    QVERIFY(harness->stop());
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
    panel->updateUI();
    typeAndReturn(childOf<QLineEdit>(strip(2), "leOutVol"), "-10");
    QTRY_COMPARE_WITH_TIMEOUT(ampVolume(3), 480, kWriteTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(ampVolume(2), 500, kWriteTimeoutMs);
    settle();
    QCOMPARE(outputWrites(), 3);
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

QTEST_MAIN(TestOutputsLink)
#include "tst_outputs_link.moc"
