// The input and mix screens on the simulated amplifier: what a user's edit
// makes the link send.
#include "TestWaits.h"
#include "UnitCheck.h"
#include "UnitKeptCheck.h"
#include "InputsTestUtil.h"
#include "LinkHarness.h"
#include "ModelFixture.h"
#include "TestWaits.h"
#include "inputs/DialogInputEQ.h"
#include "inputs/DialogMixI.h"
#include "inputs/UIMixItemI.h"
#include "link/Frame.h"
#include "mixer/DialogMixCh.h"
#include "mixer/UIMixChItem.h"
#include "model/WireIds.h"
#include "sim/SimControl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSignalSpy>
#include <QtTest>

#include <optional>

namespace {


int writesTo(int dataType, int ch, int id)
{
    sim::FrameFilter f;
    f.frameType = FT_WRITE;
    f.dataType = dataType;
    f.channelId = ch;
    f.dataId = id;
    return sim::framesReceived(0, f);
}

// The mix level of `source` into `output`: one byte, the same in the model, its sent
// copy and the amplifier, so that only the edit under test differs.
void setMixLevelEverywhere(int output, int source, int level)
{
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[output].mixLevel[source] = uint8_t(level);
        gMac.dataSent.output[output].mixLevel[source] = uint8_t(level);
    }
    sim::editState(0, [=](sim::UnitState &u) { u.live.output[size_t(output)][size_t(264 + source)] = uint8_t(level); });
}

} // namespace

class TestInputsLink : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initScreenTests(); }
    void init()
    {
        sim::reset(1);
        sim::setTiming(sim::Timing::ideal());
        resetScreenTest();
        harness = new LinkHarness;
        QSignalSpy sync(harness, &LinkHarness::syncDone);
        harness->start();
        QVERIFY(sync.wait(kLinkWaitMs));
    }
    void cleanup()
    {
        // Every case ends with the link idle, the model equal to the unit and
        // the unit keeping every field the case did not edit.
        if (!QTest::currentTestFailed())
            endsMatchingTheUnit();
        kept.reset();
        QVERIFY(harness->stop());
        delete harness;
        harness = nullptr;
    }

    // Mix levels are not linked: the switch writes item 33 of its own output only.
    void mixSwitchWritesItsOutputOnly()
    {
        setInputSource(1);
        setOutputByte(3, 264, 0);
        kept.emplace().edited(UnitArea::Output, 3, 264, 1);
        DialogMixI dialog(nullptr);
        dialog.show();
        dialog.updateUI();
        QTest::mouseClick(dialog.findChild<UIMixItemI *>("M1_CH_4")->findChild<QPushButton *>("btnSW"),
                          Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).live.output[3][264]), 100, kLinkWaitMs);
        QVERIFY(waitForLinkIdle());
        QCOMPARE(writesTo(DT_OUTPUT, 3, 33), 1);
        QCOMPARE(writesTo(DT_OUTPUT, -1, -1), 1);
    }

    void choosingBluetoothWritesTheSourceBlock()
    {
        setInputSource(1);
        kept.emplace().edited(UnitArea::Block, INPUT_SOURCE_DATA, 0, 1);
        DialogMixI dialog(nullptr);
        dialog.show();
        dialog.updateUI();
        auto *combo = dialog.findChild<QComboBox *>("cbInputSource");
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentIndex(), 2);
        QVERIFY(gMac.var.isSourceChanged);
        QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).inputSource[0]), 2, kLinkWaitMs);
        QVERIFY(waitForLinkIdle());
        QCOMPARE(writesTo(DT_SYSTEM, INPUT_SOURCE_DATA, -1), 1);
        QCOMPARE(writesTo(-1, -1, -1), 1);
    }

    // A delay typed in the second low-level row goes to input 7, item 7 only.
    void typedDelayWritesItsInput()
    {
        setInputSource(3);
        // The source set here reaches the unit as well.
        kept.emplace().edited(UnitArea::Block, INPUT_SOURCE_DATA, 0, 1);
        kept->edited(UnitArea::Input, 7, 60, 2);
        // The EQ mode of input 6, in byte 2 of its item 7.
        kept->edited(UnitArea::Input, 6, 58, 1);
        DialogInputEQ dialog(nullptr);
        dialog.show();
        dialog.updateUI();
        typeAndReturn(dialog.findChild<QLineEdit *>("leDelay_2"), "5");
        // Item 7 holds the delay in its bytes 4 and 5: wire bytes 60 and 61.
        QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).live.input[7][60]), 240, kLinkWaitMs);
        QVERIFY(waitForLinkIdle());
        QCOMPARE(int(sim::state(0).live.input[7][61]), 0);
        QCOMPARE(writesTo(DT_INPUT, 7, 7), 1);
        QCOMPARE(writesTo(DT_INPUT, 7, -1), 1);
        // Besides input 6, which the EQ page shows first and so makes parametric.
        QCOMPARE(writesTo(DT_INPUT, -1, -1), 1 + writesTo(DT_INPUT, 6, -1));
    }

    // Each way of editing a cell of the older mixing dialog writes that cell's
    // output and item, at the corners of the grid too.
    void olderMixDialogEditsReachTheAmplifier_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("output");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("level");
        QTest::newRow("raise, first cell") << 0 << 0 << "btnINC" << 99 << 100;
        QTest::newRow("lower, last cell") << 9 << 9 << "btnSUB" << 1 << 0;
        QTest::newRow("typed, first row of the last output") << 0 << 9 << "type" << 5 << 37;
        QTest::newRow("wheel, last row of the first output") << 9 << 0 << "wheel" << 40 << 41;
        QTest::newRow("slider key, a middle cell") << 4 << 6 << "slider" << 40 << 41;
    }
    void olderMixDialogEditsReachTheAmplifier()
    {
        QFETCH(int, source);
        QFETCH(int, output);
        QFETCH(QString, action);
        QFETCH(int, start);
        QFETCH(int, level);
        setMixLevelEverywhere(output, source, start);
        kept.emplace().edited(UnitArea::Output, output, 264 + source, 1);
        DialogMixCh dialog(nullptr);
        dialog.show();
        dialog.updateUI();
        auto *cell = dialog.findChild<UIMixChItem *>(QString("M%1_CH_%2").arg(source + 1).arg(output + 1));
        QVERIFY(cell && cell->isVisible());
        if (action == "type") {
            typeAndReturn(cell->findChild<QLineEdit *>("leVal"), QString::number(level));
        } else if (action == "wheel") {
            sendWheel(cell, 120);
        } else if (action == "slider") {
            auto *slider = cell->findChild<QSlider *>("hsVal");
            slider->setFocus();
            QTest::keyClick(slider, Qt::Key_Right);
        } else {
            QTest::mouseClick(cell->findChild<QPushButton *>(action), Qt::LeftButton);
        }
        QCOMPARE(outputByte(output, 264 + source), level);
        QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).live.output[size_t(output)][size_t(264 + source)]), level,
                                  kLinkWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(sendQueueDrained(), kLinkWaitMs);
        QCOMPARE(writesTo(DT_OUTPUT, output, 33 + source / 8), 1);
        QCOMPARE(writesTo(-1, -1, -1), 1);
    }

private:
    void endsMatchingTheUnit()
    {
        QVERIFY(waitForLinkIdle());
        QVERIFY_MODEL_MATCHES_UNIT();
        QVERIFY_MIRROR_MATCHES_UNIT();
        QVERIFY2(kept, "the case took no kept check");
        QVERIFY_UNIT_KEPT_UNEDITED(*kept);
    }

    LinkHarness *harness = nullptr;
    // The unit as the case's set-up left it, and the fields the case edits.
    std::optional<UnitKeptCheck> kept;
};

QTEST_MAIN(TestInputsLink)
#include "tst_inputs_link.moc"
