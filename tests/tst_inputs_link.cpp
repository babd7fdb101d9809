// The input and mix screens on the simulated amplifier: what a user's edit
// makes the link send.
#include "TestWaits.h"
#include "InputsTestUtil.h"
#include "LinkHarness.h"
#include "ModelFixture.h"
#include "inputs/DialogInputEQ.h"
#include "inputs/DialogMixI.h"
#include "inputs/UIMixItemI.h"
#include "link/Frame.h"
#include "model/WireIds.h"
#include "sim/SimControl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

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
        QVERIFY(harness->stop());
        delete harness;
        harness = nullptr;
    }

    // Mix levels are not linked: the switch writes item 33 of its own output only.
    void mixSwitchWritesItsOutputOnly()
    {
        setInputSource(1);
        setOutputByte(3, 264, 0);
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

private:
    LinkHarness *harness = nullptr;
};

QTEST_MAIN(TestInputsLink)
#include "tst_inputs_link.moc"
