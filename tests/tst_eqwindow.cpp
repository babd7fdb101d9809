// The output EQ page inside the main window, on the simulated amplifier.
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QtTest>

#include <utility>

#include "TestWaits.h"
#include "UnitCheck.h"
#include "UnitKeptCheck.h"
#include "EqTestUtil.h"
#include "ModelFixture.h"
#include "WindowHarness.h"
#include "app/MainWindow.h"
#include "eq/UIEQ.h"
#include "eq/UIEQGraph.h"
#include "eq/UIEQItem.h"
#include "sim/SimControl.h"

namespace {


int outputWrites(int ch = -1, int id = -1)
{
    sim::FrameFilter f;
    f.frameType = FT_WRITE;
    f.dataType = DT_OUTPUT;
    f.channelId = ch;
    f.dataId = id;
    return sim::framesReceived(0, f);
}

// Counts writes of any data type. The count runs on from the connection, so a test takes it once
// before its edits and compares the difference.
int allWrites()
{
    sim::FrameFilter f;
    f.frameType = FT_WRITE;
    return sim::framesReceived(0, f);
}

// Reads the gain from the unit's raw record and not from the model. A band takes 8 bytes with the
// gain in bytes 2 and 3, low byte first: band 6 has it at 50 and 51, and 555 is stored there as 2b
// 02.
uint16_t ampGain(int ch, int b)
{
    const sim::UnitState s = sim::state(0);
    return uint16_t(s.live.output[ch][b * 8 + 2] | s.live.output[ch][b * 8 + 3] << 8);
}

// Where band `b`'s frequency and gain lie in an output record.
int freqAt(int b) { return int(offsetof(OutputChannel, band) + b * sizeof(EqBand) + offsetof(EqBand, freq)); }
int gainAt(int b) { return int(offsetof(OutputChannel, band) + b * sizeof(EqBand) + offsetof(EqBand, gain)); }

// b counts from 0 and the item names from 1. Searching inside the item picks this band's leG out
// of the many on the page.
QLineEdit *gainField(UIEQ *page, int b)
{
    return page->findChild<UIEQItem *>(QString("eqItem_%1").arg(b + 1))->findChild<QLineEdit *>("leG");
}

} // namespace

class TestEqWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("*.debug=false"); }

    // Output 3 (index 2) and 4 share link group B in the factory image.
    void typedGainAndDragReachTheOutputAndItsGroup()
    {
        WindowHarness h;
        QVERIFY(h.connectAndSync());
        h.window()->show();
        QApplication::setActiveWindow(h.window());
        // Taken after the sync, so that writes made while connecting are left out of the
        // difference below.
        const int writesBefore = allWrites();
        UnitKeptCheck kept;
        // Lists the bytes this test means to change, two per value, on the shown output and on its
        // partner. The last check holds the unit to this list.
        for (int ch : {2, 3}) {
            kept.edited(UnitArea::Output, ch, gainAt(6), 2);
            // A dragged handle places its band where it is let go: frequency and gain.
            kept.edited(UnitArea::Output, ch, freqAt(20), 2);
            kept.edited(UnitArea::Output, ch, gainAt(20), 2);
        }
        // The page edits the output in gMac.var.outCh, so output index 2 is selected through its
        // strip first.
        auto *strip = h.find<QWidget>("lyCH3");
        QTest::mouseClick(strip->findChild<QPushButton *>("btnCH"), Qt::LeftButton);
        QCOMPARE(int(gMac.var.outCh), 2);
        auto *page = h.find<UIEQ>("OutEQQW");

        QLineEdit *g = gainField(page, 6);
        QTest::mouseClick(g, Qt::LeftButton);
        QTest::keyClick(g, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(g, "-4.5");
        QTest::keyClick(g, Qt::Key_Return);
        // -4.5 dB is stored as 600 - 45 = 555. The write crosses the link after the key press has
        // returned, so the unit is polled until the value arrives.
        QTRY_COMPARE_WITH_TIMEOUT(ampGain(2, 6), uint16_t(555), kLinkWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(ampGain(3, 6), uint16_t(555), kLinkWaitMs);

        auto *graph = page->findChild<UIEQGraph *>("eqGraph");
        QLabel *h21 = graph->findChild<QLabel *>("F_21");
        const QPoint from = h21->pos() + QPoint(8, 8);
        pressAt(graph, from);
        moveTo(graph, from + QPoint(0, -30));
        releaseAt(graph, from + QPoint(0, -30));
        // The exact gain depends on the size of the graph, so it is read from the model and then
        // expected in the field and on the unit. A gain of 634, for example, would have to show as
        // 3.4.
        const uint16_t dragged = outBand(2, 20).gain;
        QVERIFY(dragged > 600);
        QCOMPARE(gainField(page, 20)->text(), QString::asprintf("%.1f", (dragged - 600) / 10.0));
        QTRY_COMPARE_WITH_TIMEOUT(ampGain(2, 20), dragged, kLinkWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(ampGain(3, 20), dragged, kLinkWaitMs);

        // Exactly the changed items went out, once each.
        QVERIFY(h.waitForIdle());
        for (int ch : {2, 3}) {
            QCOMPARE(outputWrites(ch, 6), 1);
            // Frequency and gain of a band travel in one item, so the whole drag costs one write
            // per output.
            QCOMPARE(outputWrites(ch, 20), 1);
        }
        // Two items on two outputs make four. A larger difference means that something else was
        // written.
        QCOMPARE(allWrites() - writesBefore, 4);
        QCOMPARE(ampGain(0, 6), uint16_t(600));
        QVERIFY_MODEL_MATCHES_UNIT();
        QVERIFY_MIRROR_MATCHES_UNIT();
        QVERIFY_UNIT_KEPT_UNEDITED(kept);
    }

    // Each output keeps its own bypassed gains: a restore puts back and sends the shown output's.
    void bypassAndRestoreReachTheShownOutput_data()
    {
        QTest::addColumn<int>("output");
        QTest::newRow("CH3") << 2;
        QTest::newRow("last output") << -1;
    }
    void bypassAndRestoreReachTheShownOutput()
    {
        QFETCH(int, output);
        WindowHarness h;
        QVERIFY(h.connectAndSync());
        h.window()->show();
        QApplication::setActiveWindow(h.window());
        const int ch = outputAt(output);
        // Neighbouring pairs of outputs share a link group in the factory image.
        const int partner = ch % 2 == 0 ? ch + 1 : ch - 1;
        // Bypass and restore leave only the typed gains changed.
        UnitKeptCheck kept;
        for (int c : {ch, partner}) {
            kept.edited(UnitArea::Output, c, gainAt(6), 2);
            kept.edited(UnitArea::Output, c, gainAt(30), 2);
        }
        auto *strip = h.find<QWidget>(qPrintable(QString("lyCH%1").arg(ch + 1)));
        QTest::mouseClick(strip->findChild<QPushButton *>("btnCH"), Qt::LeftButton);
        QCOMPARE(int(gMac.var.outCh), ch);
        auto *page = h.find<UIEQ>("OutEQQW");
        // The two edits are stored as 555 and 620. Band 30 is the last one, so the end of the
        // saved row is covered too.
        for (const auto &typed : {std::make_pair(6, "-4.5"), std::make_pair(30, "2")}) {
            QLineEdit *g = gainField(page, typed.first);
            QTest::mouseClick(g, Qt::LeftButton);
            QTest::keyClick(g, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(g, typed.second);
            QTest::keyClick(g, Qt::Key_Return);
        }
        // The typed gains must be on the unit before the bypass. Otherwise the wait for 600 could
        // be met by the gains the unit started with.
        for (int c : {ch, partner}) {
            QTRY_COMPARE_WITH_TIMEOUT(ampGain(c, 6), uint16_t(555), kLinkWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(ampGain(c, 30), uint16_t(620), kLinkWaitMs);
        }

        QPushButton *bypass = page->findChild<QPushButton *>("BtnResetGain");
        QTest::mouseClick(bypass, Qt::LeftButton);
        // In the same way, seeing 600 here shows that the later 555 and 620 come from the restore
        // and not from the typing.
        for (int c : {ch, partner}) {
            QTRY_COMPARE_WITH_TIMEOUT(ampGain(c, 6), uint16_t(600), kLinkWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(ampGain(c, 30), uint16_t(600), kLinkWaitMs);
        }
        QTest::mouseClick(bypass, Qt::LeftButton);
        for (int c : {ch, partner}) {
            QTRY_COMPARE_WITH_TIMEOUT(ampGain(c, 6), uint16_t(555), kLinkWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(ampGain(c, 30), uint16_t(620), kLinkWaitMs);
        }
        QVERIFY(h.waitForIdle());
        // Output 0 is outside the pair in both rows and must stay at 0.0 dB.
        QCOMPARE(ampGain(0, 6), uint16_t(600));
        QCOMPARE(gainField(page, 30)->text(), QString("2.0"));
        QVERIFY_MODEL_MATCHES_UNIT();
        QVERIFY_MIRROR_MATCHES_UNIT();
        QVERIFY_UNIT_KEPT_UNEDITED(kept);
    }
};

QTEST_MAIN(TestEqWindow)
#include "tst_eqwindow.moc"
