#include "DialogTestUtil.h"
#include "LinkTestUtil.h"
#include "ModelFixture.h"
#include "dialogs/DialogAboutUs.h"
#include "dialogs/DialogNoiseT.h"
#include "dialogs/DialogShutDownDelay.h"
#include "link/ChangeSync.h"
#include "link/Frame.h"

#include <QLoggingCategory>
#include <QSlider>
#include <QWheelEvent>
#include <QtTest>

namespace {

uint8_t noiseGate()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.masterData.noiseGate;
}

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
        gMac.var.language = 1;
    }

    void noiseGateShowsStoredCode_data();
    void noiseGateShowsStoredCode();
    void noiseGateSpeaksTheLanguage_data();
    void noiseGateSpeaksTheLanguage();
    void typedThresholdIsClamped_data();
    void typedThresholdIsClamped();
    void typedThresholdAppliesOnLeavingTheField();
    void thresholdIsKeptAndQueuedNotCarried();
    void noiseGateSteps_data();
    void noiseGateSteps();
    void arrowKeysWaitForTheLink();
    void shutdownDelayStaysInRange_data();
    void shutdownDelayStaysInRange();
    void aboutShowsFirmwareTail_data();
    void aboutShowsFirmwareTail();
};

void TestSmallDialogs::noiseGateShowsStoredCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("stored");
    QTest::newRow("off") << 0 << "OFF" << 0;
    QTest::newRow("-60 dB") << 85 << "-60dB" << 85;
    QTest::newRow("-20 dB") << 125 << "-20dB" << 125;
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

void TestSmallDialogs::typedThresholdAppliesOnLeavingTheField()
{
    setNoiseGate(50);
    QWidget window;
    DialogNoiseT gate(&window);
    gate.show();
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

// The threshold lives in the model and in the queued master block, but the
// block's wire order carries another byte in its place: the frame is the one
// the block gave before the edit.
void TestSmallDialogs::thresholdIsKeptAndQueuedNotCarried()
{
    {
        MutexLock lock(gMac.modelMutex);
        syncChangedParams(false);
        gMac.var.isConnected = true;
        syncChangedParams(true);
        QVERIFY(gMac.sendQueue.isEmpty());
    }
    QByteArray before;
    {
        MutexLock lock(gMac.modelMutex);
        setTxHead(FT_WRITE, 0, DT_SYSTEM, MASTER_DATA, 0, 8);
        buildFrame(before, true);
    }
    QWidget window;
    DialogNoiseT gate(&window);
    gate.show();
    gate.updateUI();
    auto *edit = gate.findChild<QLineEdit *>("leNoise");
    typeInto(edit, "-70");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(int(noiseGate()), 75);

    MutexLock lock(gMac.modelMutex);
    syncChangedParams(true);
    QCOMPARE(queuedHeads(), QList<QByteArray>{head(FT_WRITE, 0, DT_SYSTEM, MASTER_DATA, 0, 8)});
    QCOMPARE(int(gMac.dataSent.masterData.noiseGate), 75);
    QCOMPARE(gMac.sendQueue.first().toHex(), before.toHex());
}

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

void TestSmallDialogs::shutdownDelayStaysInRange()
{
    QFETCH(int, from);
    QFETCH(QString, action);
    QFETCH(int, to);
    setShutdownDelay(uint8_t(from));
    QWidget window;
    DialogShutDownDelay delay(&window);
    delay.show();
    delay.updateUI();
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
    gMac.var.language = 2;
    about.updateUI();
    QCOMPARE(textOf(&about, "lbSWVTitle"), QString("Software version:"));
    QCOMPARE(textOf(&about, "lbTitle"), QString("Info"));
}

QTEST_MAIN(TestSmallDialogs)
#include "tst_smalldialogs.moc"
