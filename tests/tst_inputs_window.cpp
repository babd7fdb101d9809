// The input and mix dialogs in the main window on the simulated amplifier:
// a source chosen there reaches the amplifier and the top panel.
#include "InputsTestUtil.h"
#include "WindowHarness.h"
#include "app/MainWindow.h"
#include "inputs/DialogInputEQ.h"
#include "inputs/DialogMixI.h"
#include "link/Frame.h"
#include "model/WireIds.h"
#include "sim/SimControl.h"

#include <QComboBox>
#include <QtTest>

namespace {

constexpr int kWriteTimeoutMs = 5000;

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
    QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).inputSource[0]), 2, kWriteTimeoutMs);
    QCOMPARE(sourceWrites(), 1);
}

} // namespace

class TestInputsWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initScreenTests(); }
    void init() { gMac.var.language = 1; }

    void bluetoothFromTheMixDialog() { chooseBluetoothIn<DialogMixI>(); }
    void bluetoothFromTheInputSettings() { chooseBluetoothIn<DialogInputEQ>(); }
};

QTEST_MAIN(TestInputsWindow)
#include "tst_inputs_window.moc"
