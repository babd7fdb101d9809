// Speed of the EQ response calculator and of the EQ graph's repaint. Prints
// each figure with its goal and their ratio; asserts nothing.

#include <QElapsedTimer>
#include <QImage>
#include <QLoggingCategory>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "EqTestUtil.h"
#include "ModelFixture.h"
#include "eq/EQCurveCalc.h"
#include "eq/UIEQ.h"
#include "eq/UIEQGraph.h"
#include <QLabel>
#include <QPushButton>
#include "model/Defaults.h"
#include "common/AppStyle.h"

namespace {

// 31 bands with gains, PK, HS and LS in both shelf modes, Q indices over the
// whole table, an LR 48 dB high-pass at 80 Hz and a Bessel 48 dB low-pass at 5 kHz.
OutputChannel busyOutput(int seed)
{
    OutputChannel o = outputDefault(0);
    for (int b = 0; b < kBandSlots; ++b) {
        EqBand &band = o.band[b];
        band.gain = uint16_t(480 + (b * 37 + seed * 11) % 180);
        if (band.gain == 600)
            band.gain = 610;
        band.qIndex = uint16_t((b * 295) / 30);
        band.type = uint8_t(b % 3);
        band.shelfMode = uint8_t((b / 3) % 2);
    }
    o.crossover = Crossover{80, 0, 7, 5000, 1, 7};
    return o;
}

// Wall and processor time of one call, in microseconds. On a loaded machine
// the processor time says what the work costs; the wall time what it took.
struct Figure {
    double wallUs;
    double cpuUs;
};

double cpuUsNow()
{
    return double(std::clock()) * 1e6 / CLOCKS_PER_SEC;
}

// Median over `rounds` rounds of `calls` calls.
Figure medianUs(const std::function<void()> &fn, int calls, int rounds = 15)
{
    fn();
    std::vector<double> wall, cpu;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        const double c0 = cpuUsNow();
        for (int i = 0; i < calls; ++i)
            fn();
        cpu.push_back((cpuUsNow() - c0) / calls);
        wall.push_back(timer.nsecsElapsed() / 1000.0 / calls);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

// QBENCHMARK runs a benchmark function more than once; each figure is printed once.
void report(const char *name, Figure f, double goalUs)
{
    static QSet<QByteArray> printed;
    if (printed.contains(name))
        return;
    printed.insert(name);
    std::printf("%-56s cpu %9.1f us (ratio %.2f)   wall %9.1f us (ratio %.2f)   goal %7.1f us\n", name, f.cpuUs,
                f.cpuUs / goalUs, f.wallUs, f.wallUs / goalUs, goalUs);
    std::fflush(stdout);
}

void showBusyChannels(UIEQGraph &graph, int seed)
{
    withModel([seed] {
        for (int ch = 0; ch < 10; ++ch)
            gMac.data.output[ch] = busyOutput(seed + ch);
    });
    for (int ch = 0; ch < 10; ++ch)
        graph.setChannelVisible(ch, true);
}

void repaintFigures(QSize size)
{
    UIEQGraph graph(nullptr);
    graph.resize(size);
    showBusyChannels(graph, 0);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const QByteArray label = QString("repaint %1 x %2, ten busy curves").arg(size.width()).arg(size.height()).toUtf8();
    report(label.constData(), medianUs([&] { graph.render(&image); }, 20), 4000);
    const QByteArray plotOnly = (QString::fromUtf8(label) + ", plot without handles").toUtf8();
    report(plotOnly.constData(),
           medianUs([&] { graph.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground); }, 20), 4000);

    int seed = 1;
    const auto changed = [&] {
        // Every curve changed since the last frame: all ten recomputed.
        withModel([&] {
            for (int ch = 0; ch < 10; ++ch)
                gMac.data.output[ch].band[0].gain = uint16_t(490 + (seed + ch) % 150);
        });
        ++seed;
        graph.render(&image);
    };
    const QByteArray label2 = (QString::fromUtf8(label) + ", all recomputed").toUtf8();
    report(label2.constData(), medianUs(changed, 20), 4000);
}

// Counts what a drag step costs besides time: style changes and debug lines.
struct SideEffects : QObject {
    SideEffects()
    {
        qApp->installEventFilter(this);
        previous = qInstallMessageHandler(&SideEffects::count);
    }
    ~SideEffects() override { qInstallMessageHandler(previous); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange)
            ++styleChanges;
        return false;
    }
    static void count(QtMsgType, const QMessageLogContext &, const QString &) { ++debugLines(); }
    static int &debugLines()
    {
        static int n = 0;
        return n;
    }
    int styleChanges = 0;
    QtMessageHandler previous;
};

// Drags a band handle across the plot; each step is followed by the repaint
// of what it changed (or of the whole page) and event processing.
void dragOnThePage(bool wholePage)
{
    UIEQ page(nullptr);
    page.resize(1091, 467);
    page.show();
    page.updateUI();
    withModel([] {
        for (int ch = 0; ch < 10; ++ch)
            gMac.data.output[ch] = busyOutput(ch);
    });
    for (int ch = 1; ch <= 10; ++ch)
        page.findChild<QPushButton *>(QString("BtnEQCH_%1").arg(ch))->click();
    page.updateUI();
    QCoreApplication::processEvents();

    auto *graph = page.findChild<UIEQGraph *>("eqGraph");
    QLabel *handle = graph->findChild<QLabel *>("F_16");
    const QPoint from = handle->pos() + QPoint(8, 8);
    pressAt(graph, from);
    constexpr int kSteps = 200;
    const int span = graph->width() - 60;
    std::vector<double> wall, cpu;
    QLoggingCategory::setFilterRules("tessaly.*.debug=true");
    SideEffects effects;
    for (int i = 0; i < kSteps; ++i) {
        const QPoint to(40 + (i * 7) % span, 20 + (i * 13) % (graph->height() - 40));
        QElapsedTimer timer;
        timer.start();
        const double c0 = cpuUsNow();
        moveTo(graph, to);
        if (wholePage)
            page.repaint();
        QCoreApplication::processEvents();
        cpu.push_back(cpuUsNow() - c0);
        wall.push_back(timer.nsecsElapsed() / 1000.0);
    }
    const double styles = double(effects.styleChanges) / kSteps;
    const double lines = double(SideEffects::debugLines()) / kSteps;
    QLoggingCategory::setFilterRules("*.debug=false");
    releaseAt(graph, from);
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    const char *what = wholePage ? "whole page repainted" : "changed parts repainted";
    report(qPrintable(QString("page drag step, %1, median").arg(what)), {wall[kSteps / 2], cpu[kSteps / 2]}, 8000);
    report(qPrintable(QString("page drag step, %1, 90th pct").arg(what)), {wall[kSteps * 9 / 10], cpu[kSteps * 9 / 10]},
           8000);
    std::printf("%-56s %9.2f per step\n", "style changes during a drag", styles);
    std::printf("%-56s %9.2f per step\n", "debug lines during a drag", lines);
}

} // namespace

class BenchEq : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules("*.debug=false");
        // The pages as the program draws them.
        QApplication::setStyle(new AppStyle);
        resetModel();
    }

    void busyCurve()
    {
        EQCurveCalc calc;
        const OutputChannel busy = busyOutput(0);
        EqCurve sink{};
        report("busy output curve", medianUs([&] { sink = calc.outputCurve(busy); }, 2000), 100);
        QBENCHMARK { sink = calc.outputCurve(busy); }
    }

    void factoryCurve()
    {
        EQCurveCalc calc;
        const OutputChannel factory = outputDefault(0);
        EqCurve sink{};
        report("factory output curve", medianUs([&] { sink = calc.outputCurve(factory); }, 20000), 5);
        QBENCHMARK { sink = calc.outputCurve(factory); }
    }

    void repaintSmall() { repaintFigures(QSize(985, 170)); }
    void repaintLarge() { repaintFigures(QSize(1870, 400)); }
    void pageDrag() { dragOnThePage(false); }
    void pageDragWholeRepaint() { dragOnThePage(true); }
};

QTEST_MAIN(BenchEq)
#include "bench_eq.moc"
