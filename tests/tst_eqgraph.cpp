/*
 * Drives the output EQ graph with simulated mouse and wheel events, then checks the shared model
 * gMac, the signals sent, the places of the handle labels and the painted pixels. A test usually
 * edits the model first, builds the widget, calls updateCurve() so that the handles follow the
 * edit, then presses, moves and reads the record back. The helpers convert grid points and gains
 * to pixels for one fixed widget size, so expected values can be worked out by hand. Gains are
 * stored in tenths of a dB, with 600 as 0 dB.
 */
#include <QLabel>
#include <QtTest>

#include <cstring>

#include "EqTestUtil.h"
#include "ModelFixture.h"
#include "eq/UIEQGraph.h"
#include "model/Defaults.h"
#include "model/RecordHelpers.h"

namespace {

// 1010 x 275 gives a plot of 960 x 240: 4 px per grid step, 1 px per 0.1 dB.
constexpr int kWidth = 1010;
// Of the 275 px, 10 lie above the plot and 25 below it; the 240 px between them cover +12 to -12
// dB.
constexpr int kHeight = 275;
constexpr int kLeft = 40;
constexpr int kTop = 10;
// A stored gain g belongs at y = 130 - (g - 600): 660 gives 70, and 480 gives 250, the bottom
// edge.
constexpr int kZeroY = kTop + 120;
constexpr int kBottom = kTop + 240;
constexpr int kRight = kLeft + 960;

// Holds for a graph of kWidth x kHeight. An octave spans 24 grid points: point 136 is 1000 Hz at x
// 584, point 148 is 1414 Hz at x 632.
int gridX(int i) { return kLeft + 4 * i; }

QLabel *handle(QWidget *g, const char *name) { return g->findChild<QLabel *>(name); }
// Bands count from zero but the labels from one, so band 17 is the label F_18.
QLabel *bandHandle(QWidget *g, int b) { return g->findChild<QLabel *>(QString("F_%1").arg(b + 1)); }
QPoint centre(QLabel *h) { return h->pos() + QPoint(h->width() / 2, h->height() / 2); }

// The returned copy is built while the lock is still held, so it is one consistent state that
// later edits leave alone.
OutputChannel outputRecord(int ch)
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.output[ch];
}

struct Graph {
    Graph()
    {
        // Shown before resizing, because Qt sends a visible widget its resize event at once but
        // holds it back for a hidden one. The handles must be laid out for the new size before a
        // test reads their positions.
        graph.show();
        graph.resize(kWidth, kHeight);
    }
    UIEQGraph graph{nullptr};
};

} // namespace

class TestEqGraph : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and again before every row of a data-driven
    // one. The model is global, so without it a drag from one row would carry over into the next.
    void init() { resetModel(); }

    void factoryHandlesSitOnTheZeroLine()
    {
        Graph g;
        // Band 5 at 50 Hz is grid point 32; its centre lies on the 0 dB line.
        QCOMPARE(centre(bandHandle(&g.graph, 4)), QPoint(gridX(32), kZeroY));
        // A direct model edit moves no handle until updateCurve() runs. +6 dB lies a quarter of
        // the way down the 24 dB plot, at y 70, and the 16 px handle starts 8 px higher, at 62.
        withModel([] { gMac.data.output[0].band[4].gain = 660; });
        g.graph.updateCurve();
        QCOMPARE(bandHandle(&g.graph, 4)->y(), kTop + 240 / 4 - 8);
    }

    void bandDragFollowsPointerWithinLimits_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<int>("freq");
        QTest::addColumn<int>("gain");
        // A pointer outside the plot is held to its limits, and upwards the gain already stops at
        // 660 although the plot reaches +12 dB. Between grid points the lower one counts: 3 px
        // past point 136 is still 1000 Hz. A height of kZeroY - 31 gives 600 + 31 = 631.
        QTest::newRow("above the top quarter") << QPoint(gridX(136), kTop - 30) << 1000 << 660;
        QTest::newRow("to the bottom edge") << QPoint(gridX(136), kBottom + 40) << 1000 << 480;
        QTest::newRow("to the 0 dB line") << QPoint(gridX(136) + 3, kZeroY) << 1000 << 600;
        QTest::newRow("between grid points") << QPoint(gridX(100) + 2, kZeroY - 31) << 354 << 631;
        QTest::newRow("left of the plot") << QPoint(0, kZeroY) << 20 << 600;
        QTest::newRow("right of the plot") << QPoint(kRight + 50, kZeroY) << 20000 << 600;
    }
    void bandDragFollowsPointerWithinLimits()
    {
        QFETCH(QPoint, to);
        QFETCH(int, freq);
        QFETCH(int, gain);
        Graph g;
        // Both spies exist before the press, so their counts cover the whole drag: the press
        // announces the chosen band, and the move announces the changed data.
        QSignalSpy chosen(&g.graph, SIGNAL(sendEQGraphChChangeFun()));
        QSignalSpy changed(&g.graph, SIGNAL(sendEQGraphDataChangeFun()));
        pressAt(&g.graph, centre(bandHandle(&g.graph, 4)));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(int(gMac.var.curOutBand), 4);
        moveTo(&g.graph, to);
        QCOMPARE(changed.count(), 1);
        const EqBand b = outBand(0, 4);
        QCOMPARE(int(b.freq), freq);
        QCOMPARE(int(b.gain), gain);
        // The handle never rises above the height of +6 dB.
        QVERIFY(bandHandle(&g.graph, 4)->y() >= kTop + 60 - 8);

        releaseAt(&g.graph, to);
        // The false argument makes this a hover with no button held. After the release it must
        // neither send a signal nor move the band.
        moveTo(&g.graph, QPoint(gridX(10), kZeroY + 50), false);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(int(outBand(0, 4).freq), freq);
    }

    void graphicModeDragsOnlyTheGain()
    {
        withModel([] { gMac.data.output[0].eqMode = 1; });
        Graph g;
        g.graph.updateCurve();
        const int x = bandHandle(&g.graph, 17)->x();
        pressAt(&g.graph, centre(bandHandle(&g.graph, 17)));
        // The pointer goes 64 grid points to the right and 40 px above the zero line. In graphic
        // mode just the height counts: the gain becomes 640 while the frequency and the handle's x
        // stay.
        moveTo(&g.graph, QPoint(gridX(200), kZeroY - 40));
        const EqBand b = outBand(0, 17);
        QCOMPARE(int(b.freq), 1000);
        QCOMPARE(int(b.gain), 640);
        QCOMPARE(bandHandle(&g.graph, 17)->x(), x);
    }

    void allPassBandKeepsItsGainAndHeight()
    {
        // Type 3 makes the band all-pass. Its handle moves sideways only, which the horizontal
        // cursor announces on hovering.
        withModel([] { gMac.data.output[0].band[8].type = 3; });
        Graph g;
        g.graph.updateCurve();
        QLabel *h = bandHandle(&g.graph, 8);
        const int y = h->y();
        moveTo(&g.graph, centre(h), false);
        QCOMPARE(g.graph.cursor().shape(), Qt::SizeHorCursor);
        pressAt(&g.graph, centre(h));
        // At this height another band would be pushed up to its +6 dB limit. Here only the column
        // is taken: point 148, or 1414 Hz.
        moveTo(&g.graph, QPoint(gridX(148), kTop + 20));
        const EqBand b = outBand(0, 8);
        QCOMPARE(int(b.freq), 1414);
        QCOMPARE(int(b.gain), 600);
        QCOMPARE(h->y(), y);
    }

    void crossoverHandlesNeverCross_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("toX");
        QTest::addColumn<int>("hp");
        QTest::addColumn<int>("lp");
        // Negative outputs count from the last in use.
        QTest::addColumn<int>("output");
        // The test stores 100 Hz for H and 1000 Hz for L. A handle dragged beyond the other stops
        // at the other's frequency, so the two may be equal but not swapped. Point 90 lies between
        // them and gives 265 Hz.
        QTest::newRow("H right past L") << "PassH" << gridX(200) << 1000 << 1000 << 0;
        QTest::newRow("L left past H") << "PassL" << gridX(20) << 100 << 100 << 0;
        QTest::newRow("H within range") << "PassH" << gridX(90) << 265 << 1000 << 0;
        QTest::newRow("H within range, last output") << "PassH" << gridX(90) << 265 << 1000 << -1;
        QTest::newRow("L left past H, last output") << "PassL" << gridX(20) << 100 << 100 << -1;
    }
    void crossoverHandlesNeverCross()
    {
        QFETCH(QString, name);
        QFETCH(int, toX);
        QFETCH(int, hp);
        QFETCH(int, lp);
        QFETCH(int, output);
        output = outputAt(output);
        withModel([output] {
            gMac.var.outCh = uint16_t(output);
            gMac.data.output[output].crossover.hpFreq = 100;
            gMac.data.output[output].crossover.lpFreq = 1000;
        });
        // Copied before the graph exists, so a write to output 0 by the widget's setup would show
        // as well as one by the drag.
        const OutputChannel first = outputRecord(0);
        Graph g;
        g.graph.updateCurve();
        QSignalSpy crossover(&g.graph, SIGNAL(sendHLPassDataChange()));
        QLabel *h = handle(&g.graph, qPrintable(name));
        pressAt(&g.graph, centre(h));
        moveTo(&g.graph, QPoint(toX, h->y() + 8));
        QCOMPARE(crossover.count(), 1);
        withModel([&] {
            QCOMPARE(int(gMac.data.output[output].crossover.hpFreq), hp);
            QCOMPARE(int(gMac.data.output[output].crossover.lpFreq), lp);
        });
        if (output != 0) {
            const OutputChannel firstAfter = outputRecord(0);
            QCOMPARE(std::memcmp(&first, &firstAfter, sizeof first), 0);
        }
        // Both handles stand at their stored frequencies again.
        QCOMPARE(handle(&g.graph, "PassH")->x(), gridX(EQCurveCalc::freqToIndex(hp)) - 8);
        QCOMPARE(handle(&g.graph, "PassL")->x(), gridX(EQCurveCalc::freqToIndex(lp)) - 8);
        // The colour marks the grabbed handle, so PassH must carry it after its own drag and must
        // lack it after a drag of PassL.
        QVERIFY(handle(&g.graph, "PassH")->styleSheet().contains("#CBAF87") == (name == "PassH"));
    }

    void bandwidthDragSetsTheQ_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("qIndex");
        // Offsets from the band's x: QL measures from x - 17, QR from x + 5.
        QTest::newRow("QL far left") << "QL" << -17 - 200 << 295;
        // Each pixel from the origin counts two Q steps, within 0 to 295: 30 px give 60, while 148
        // px would give 296 and stop at 295. On the wrong side of the origin the index stays 0.
        QTest::newRow("QL exactly 148 px") << "QL" << -17 - 148 << 295;
        QTest::newRow("QL 30 px") << "QL" << -17 - 30 << 60;
        QTest::newRow("QL at its origin") << "QL" << -17 << 0;
        QTest::newRow("QL right of the band") << "QL" << 40 << 0;
        QTest::newRow("QR far right") << "QR" << 5 + 300 << 295;
        QTest::newRow("QR 10 px") << "QR" << 5 + 10 << 20;
        QTest::newRow("QR left of the band") << "QR" << -40 << 0;
    }
    void bandwidthDragSetsTheQ()
    {
        QFETCH(QString, name);
        QFETCH(int, offset);
        QFETCH(int, qIndex);
        // The bandwidth handles stand beside the current band, so band 17 is made current before
        // the graph is built.
        withModel([] { gMac.var.curOutBand = 17; });
        Graph g;
        g.graph.updateCurve();
        const int bandX = gridX(136);
        QLabel *h = handle(&g.graph, qPrintable(name));
        QVERIFY(!h->isHidden());
        QSignalSpy changed(&g.graph, SIGNAL(sendEQGraphDataChangeFun()));
        pressAt(&g.graph, h->pos() + QPoint(4, 4));
        moveTo(&g.graph, QPoint(bandX + offset, h->y() + 4));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(int(outBand(0, 17).qIndex), qIndex);
        QCOMPARE(int(gMac.var.curOutBand), 17);
    }

    void bandwidthHandlesEditTheBandTheyStandBy()
    {
        Graph g;
        // Hovering band 20 puts the bandwidth handles beside it; grabbing one edits band 20.
        moveTo(&g.graph, centre(bandHandle(&g.graph, 20)), false);
        // Moves off into an empty corner. The bandwidth handles must stay beside band 20 although
        // no press has selected it yet.
        moveTo(&g.graph, QPoint(5, 5), false);
        QLabel *ql = handle(&g.graph, "QL");
        pressAt(&g.graph, ql->pos() + QPoint(4, 4));
        QCOMPARE(int(gMac.var.curOutBand), 20);
        moveTo(&g.graph, QPoint(ql->x() - 20, ql->y() + 4));
        // Any index other than the factory 7 will do here; bandwidthDragSetsTheQ() checks the
        // exact steps.
        QVERIFY(outBand(0, 20).qIndex != 7);
        QCOMPARE(int(outBand(0, 0).qIndex), 7);
    }

    void hoverShowsDetailsAndCursor()
    {
        Graph g;
        QLabel *info = handle(&g.graph, "EQInfo");
        moveTo(&g.graph, centre(bandHandle(&g.graph, 17)), false);
        QCOMPARE(info->text(), QString("1000Hz   %1Q   0.0dB").arg(qTable[7], 0, 'f', 3));
        QCOMPARE(g.graph.cursor().shape(), Qt::SizeAllCursor);
        moveTo(&g.graph, QPoint(500, kTop + 200), false);
        QCOMPARE(g.graph.cursor().shape(), Qt::ArrowCursor);
        // The last hovered band's details stay on show.
        QVERIFY(info->text().startsWith("1000Hz"));

        QLabel *passL = handle(&g.graph, "PassL");
        QVERIFY(handle(&g.graph, "HLFreq")->isHidden());
        moveTo(&g.graph, centre(passL), false);
        QCOMPARE(g.graph.cursor().shape(), Qt::SizeHorCursor);
        QVERIFY(!handle(&g.graph, "HLFreq")->isHidden());
        QCOMPARE(handle(&g.graph, "HLFreq")->text(), QString("20000Hz"));
    }

    void overlappingHandles()
    {
        withModel([] {
            // Same frequency and gain, so the two handles coincide. The Q indexes 7 and 30 differ
            // and only band 9 is all-pass, so cursor and text reveal which band the hover picked.
            gMac.data.output[0].band[3] = EqBand{1414, 600, 7, 0, 0};
            gMac.data.output[0].band[9] = EqBand{1414, 600, 30, 0, 3};
        });
        Graph g;
        g.graph.updateCurve();
        const QPoint p = centre(bandHandle(&g.graph, 3));
        // The pointer's cursor and details follow the higher index ...
        moveTo(&g.graph, p, false);
        QCOMPARE(g.graph.cursor().shape(), Qt::SizeHorCursor);
        QVERIFY(handle(&g.graph, "EQInfo")->text().contains(QString::number(qTableAsc[30], 'f', 3)));
        // ... a press takes the lower one.
        pressAt(&g.graph, p);
        QCOMPARE(int(gMac.var.curOutBand), 3);
    }

    void wheelIsSwallowed()
    {
        Graph g;
        // Comparing the raw bytes of the record catches a change in any band or setting, not just
        // in the band under the pointer.
        const QByteArray before = QByteArray(reinterpret_cast<const char *>(&gMac.data.output[0]), sizeof(OutputChannel));
        QVERIFY(sendWheel(&g.graph, centre(bandHandle(&g.graph, 17)), 120));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&gMac.data.output[0]), sizeof(OutputChannel)), before);
    }

    // Factory groups: neighbouring pairs of outputs (0 and 1, 2 and 3, ...) share a group.
    void dragReachesTheLinkGroupOnly_data()
    {
        // Negative outputs count from the last in use.
        QTest::addColumn<int>("output");
        QTest::addColumn<int>("partner");
        QTest::addColumn<int>("outsider");
        QTest::addColumn<int>("band");
        QTest::newRow("first output") << 0 << 1 << 2 << 17;
        QTest::newRow("last output, last band") << -1 << -2 << -3 << 30;
    }
    void dragReachesTheLinkGroupOnly()
    {
        QFETCH(int, output);
        QFETCH(int, partner);
        QFETCH(int, outsider);
        QFETCH(int, band);
        output = outputAt(output);
        partner = outputAt(partner);
        outsider = outputAt(outsider);
        withModel([output] { gMac.var.outCh = uint16_t(output); });
        Graph g;
        g.graph.updateCurve();
        pressAt(&g.graph, centre(bandHandle(&g.graph, band)));
        QCOMPARE(int(gMac.var.curOutBand), band);
        moveTo(&g.graph, QPoint(gridX(140), kZeroY - 50));
        const EqBand moved = outBand(output, band);
        QCOMPARE(int(moved.gain), 650);
        QCOMPARE(int(outBand(partner, band).gain), 650);
        QCOMPARE(int(outBand(partner, band).freq), int(moved.freq));
        QCOMPARE(int(outBand(outsider, band).gain), 600);

        // The output leaves its group while the button is still down. The next move takes it to
        // 620 but the partner keeps 650, so the group must be looked up on each move and not
        // remembered from the press.
        withModel([output] { gMac.data.output[output].linkGroup = 0; });
        moveTo(&g.graph, QPoint(gridX(140), kZeroY - 20));
        QCOMPARE(int(outBand(output, band).gain), 620);
        QCOMPARE(int(outBand(partner, band).gain), 650);
    }

    void narrowPlotRightEdgeIs20kHz()
    {
        UIEQGraph graph(nullptr);
        graph.show();
        // 250 px leave a plot of 200 px for 240 grid steps, less than a pixel each. The right edge
        // is at x 240, so the move to 600 must end at the last grid point.
        graph.resize(250, 275);
        // Handles a grid step apart overlap here; whichever the press takes is dragged.
        pressAt(&graph, centre(bandHandle(&graph, 17)));
        const int band = gMac.var.curOutBand;
        moveTo(&graph, QPoint(600, kZeroY));
        QCOMPARE(int(outBand(0, band).freq), 20000);
    }

    void shortDeviceHasFifteenBandHandles()
    {
        // On this device bands 0 to 14 have handles. A press where the hidden handle of band 20
        // stands must select nothing, so the current band remains 0.
        withModel([] { gMac.deviceId = 6; });
        Graph g;
        QVERIFY(!bandHandle(&g.graph, 14)->isHidden());
        QVERIFY(bandHandle(&g.graph, 15)->isHidden());
        QVERIFY(bandHandle(&g.graph, 30)->isHidden());
        pressAt(&g.graph, centre(bandHandle(&g.graph, 20)));
        QCOMPARE(int(gMac.var.curOutBand), 0);
    }

    void paintsAnySizeAndAnyRecord_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("5000 wide") << QSize(5000, 400);
        QTest::newRow("default") << QSize(985, 170);
        // Smaller than the margins, which take 50 px of the width and 35 px of the height.
        QTest::newRow("no plot") << QSize(30, 20);
    }
    void paintsAnySizeAndAnyRecord()
    {
        QFETCH(QSize, size);
        UIEQGraph graph(nullptr);
        graph.resize(size);
        // Outputs 10 to 15 are all zeros: a low-pass at 0 Hz.
        for (int ch = 0; ch < 16; ++ch)
            graph.setChannelVisible(ch, true);
        // Far outside what a drag can store, 0 Hz and a gain of 65535 among them: painting has to
        // get through such a record too.
        withModel([] { gMac.data.output[2].band[0] = EqBand{0, 65535, 9999, 1, 1}; });
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::black);
        graph.render(&image);
        QVERIFY(!image.isNull());
    }

    // A gentle curve is drawn through its points, not straightened between far-apart ones.
    void curvePassesThroughItsPoints()
    {
        UIEQGraph graph(nullptr);
        graph.resize(kWidth, kHeight);
        const EqBand wide{1000, 630, 295, 0, 1};
        withModel([&] {
            gMac.data.output[1].band[17] = wide;
            // The current channel's curve runs along the bottom edge, where nothing is drawn.
            gMac.var.outCh = 12;
        });
        graph.setChannelVisible(1, true);
        QImage image(graph.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        // Without DrawChildren the handle labels are left out of the image; they would cover parts
        // of the curve.
        graph.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);

        // The expected curve is calculated apart from the widget, from the same record: the
        // factory output 1 plus the wide band.
        OutputChannel record = outputDefault(1);
        record.band[17] = wide;
        EQCurveCalc calc;
        const EqCurve curve = calc.outputCurve(record);
        for (int i = 1; i < kGridLast; ++i) {
            // 1 px per 0.1 dB: channel 1's red lies within a pixel of the point, in the point's column.
            const int y = int(std::lround(kZeroY - curve[i] * 10));
            bool hit = false;
            for (int dy = -1; dy <= 1 && !hit; ++dy) {
                const QColor c(image.pixel(gridX(i), y + dy));
                // Accepts a curve pixel softened by blending with the background. A grey pixel has
                // equal red and blue and fails the second condition.
                hit = c.red() > 90 && c.red() - c.blue() > 30;
            }
            QVERIFY2(hit, qPrintable(QString("grid point %1 at y %2").arg(i).arg(y)));
        }
    }

    void curveAlongTheBottomLeavesNoLine()
    {
        UIEQGraph graph(nullptr);
        graph.resize(kWidth, kHeight);
        withModel([] { gMac.var.outCh = 12; });     // all zeros: -inf everywhere
        graph.updateCurve();
        QImage image(graph.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        graph.render(&image);
        const QColor curve = QColor("#CC1242");
        int hits = 0;
        for (int x = kLeft + 10; x < kRight - 10; ++x)
            hits += QColor(image.pixel(x, kBottom - 1)) == curve ? 1 : 0;
        QCOMPARE(hits, 0);
    }
};

// The macro supplies a main() with the QApplication that widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestEqGraph)
#include "tst_eqgraph.moc"
