// The input and mix screens on the simulated amplifier: what a user's edit
// makes the link send.
#include "InputsTestUtil.h"
#include "LinkHarness.h"
#include "ModelFixture.h"
#include "inputs/DialogMixI.h"
#include "inputs/UIMixItemI.h"
#include "link/Frame.h"
#include "model/WireIds.h"
#include "sim/SimControl.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

constexpr int kSyncTimeoutMs = 10000;
constexpr int kWriteTimeoutMs = 5000;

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
        resetModel();
        gMac.var.language = 1;
        harness = new LinkHarness;
        QSignalSpy sync(harness, &LinkHarness::syncDone);
        harness->start();
        QVERIFY(sync.wait(kSyncTimeoutMs));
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
        QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).live.output[3][264]), 100, kWriteTimeoutMs);
        QTest::qWait(200);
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
        QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).inputSource[0]), 2, kWriteTimeoutMs);
        QTest::qWait(200);
        QCOMPARE(writesTo(DT_SYSTEM, INPUT_SOURCE_DATA, -1), 1);
        QCOMPARE(writesTo(-1, -1, -1), 1);
    }

private:
    LinkHarness *harness = nullptr;
};

QTEST_MAIN(TestInputsLink)
#include "tst_inputs_link.moc"
