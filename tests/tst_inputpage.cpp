/*
 * Clicks and types on the input page and checks which input the shared model gMac then selects or
 * stores to. A case sets the source in gMac before it builds a page; updateUI applies that source
 * to the buttons, and a click moves gMac.var.curInCh. The model outlives each page, so init resets
 * it before every case and data row.
 */
#include "ModelFixture.h"
#include "PageTestUtil.h"
#include "base/LangTable.h"
#include "eq/UIEQItemIN.h"
#include "system/UIMinput.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

QPushButton *button(QWidget *page, int n)
{
    return page->findChild<QPushButton *>(QString("btnCh_%1").arg(n));
}

// The selected button is known only by this colour in its style sheet; the match is
// case-sensitive, so restyling the page must change it here too.
bool highlighted(QPushButton *b) { return b->styleSheet().contains("#CBAF87"); }

void setSource(int source)
{
    MutexLock lock(gMac.modelMutex);
    gMac.data.inputSourceData.inputSource = uint8_t(source);
}

} // namespace

class TestInputPage : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        resetModel();
        gMac.var.language = 1;
    }

    void sourceTableToCurInCh_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("channel");
        // The curInCh expected right after the refresh, before any click.
        QTest::addColumn<int>("first");
        QTest::newRow("high-level 1") << 1 << 1 << 0 << 0;
        QTest::newRow("high-level 4") << 1 << 4 << 3 << 0;
        // Low-level inputs start at 4, so button 3 gives 4 + 3 - 1 = 6.
        QTest::newRow("low-level 3") << 3 << 3 << 6 << 4;
        QTest::newRow("low-level 1") << 3 << 1 << 4 << 4;
        QTest::newRow("low-level 4") << 3 << 4 << 7 << 4;
        QTest::newRow("bluetooth left") << 2 << 1 << 8 << 8;
        QTest::newRow("bluetooth right") << 2 << 2 << 9 << 8;
        // The refresh turns 11 into 0; the click on button 2 then moves the highlight but leaves
        // curInCh at 0.
        QTest::newRow("optical keeps") << 0 << 2 << 0 << 0;
        QTest::newRow("coaxial keeps") << 4 << 3 << 0 << 0;
    }
    void sourceTableToCurInCh()
    {
        QFETCH(int, source);
        QFETCH(int, button);
        QFETCH(int, channel);
        QFETCH(int, first);
        setSource(source);
        // No row expects 11, so a refresh that leaves curInCh alone fails.
        gMac.var.curInCh = 11;
        UIMinput page(nullptr);
        // The refresh selects the first button.
        page.updateUI();
        QCOMPARE(int(gMac.var.curInCh), first);
        // The :: is needed because the local int button hides the helper.
        QVERIFY(highlighted(::button(&page, 1)));
        QTest::mouseClick(::button(&page, button), Qt::LeftButton);
        QCOMPARE(int(gMac.var.curInCh), channel);
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(highlighted(::button(&page, n)), n == button);
    }

    void bluetoothShowsTwoButtons()
    {
        setSource(2);
        UIMinput page(nullptr);
        // Children of a page that is not shown report isVisible as false, so the checks for
        // buttons 3 and 4 need this.
        page.show();
        page.updateUI();
        QCOMPARE(button(&page, 1)->text(), langText("蓝牙左"));
        QCOMPARE(button(&page, 2)->text(), langText("蓝牙右"));
        QVERIFY(!button(&page, 3)->isVisible());
        QVERIFY(!button(&page, 4)->isVisible());

        setSource(1);
        page.updateUI();
        QVERIFY(button(&page, 3)->isVisible());
        QVERIFY(button(&page, 4)->isVisible());
        QCOMPARE(button(&page, 2)->text(), langText("高电平2"));

        // Optical and coaxial leave the buttons as they were.
        setSource(0);
        page.updateUI();
        QCOMPARE(button(&page, 2)->text(), langText("高电平2"));
        QVERIFY(button(&page, 4)->isVisible());
    }

    void freshPageHighlightsNothing()
    {
        setSource(3);
        gMac.var.curInCh = 2;
        UIMinput page(nullptr);
        for (int n = 1; n <= 4; ++n)
            QVERIFY(!highlighted(button(&page, n)));
        QCOMPARE(button(&page, 1)->text(), QString("高电平1"));
        QCOMPARE(int(gMac.var.curInCh), 2);
        // Even without a refresh the click follows source 3: button 2 gives 4 + 1 = 5.
        QTest::mouseClick(button(&page, 2), Qt::LeftButton);
        QVERIFY(highlighted(button(&page, 2)));
        QCOMPARE(int(gMac.var.curInCh), 5);
    }

    // A gain typed for high-level 1 without Return: the click on high-level 2
    // stores it on input 0, then shows input 1.
    void pendingGainLandsOnItsOwnInput()
    {
        setSource(1);
        UIMinput page(nullptr);
        page.updateUI();
        QVERIFY(showActive(&page));
        QLineEdit *gain = page.findChild<UIEQItemIN *>("eqItem_3")->findChild<QLineEdit *>("leG");
        QTest::mouseClick(gain, Qt::LeftButton);
        QApplication::processEvents();
        QTest::keyClicks(gain, "-2.5");
        QTest::mouseClick(button(&page, 2), Qt::LeftButton);
        QCOMPARE(int(gMac.var.curInCh), 1);
        MutexLock lock(gMac.modelMutex);
        // Gains are stored in tenths around 600 for 0.0, so -2.5 gives 600 - 25 = 575; eqItem_3 is
        // band index 2.
        QCOMPARE(int(gMac.data.input[0].band[2].gain), 575);
        QCOMPARE(int(gMac.data.input[1].band[2].gain), 600);
    }
};

QTEST_MAIN(TestInputPage)
#include "tst_inputpage.moc"
