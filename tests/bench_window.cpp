// Start-up cost of the main window and of its heaviest parts: building each,
// and the main window up to its first paint. Prints wall and processor time
// (median of a few rounds) with the load average; asserts nothing.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "ModelFixture.h"
#include "common/AppFont.h"
#include "app/MainWindow.h"
#include "app/UIMEQ.h"
#include "outputs/UIOutCh.h"
#include "sim/SimControl.h"

namespace {

constexpr int kRounds = 5;

struct Figure {
    double wallMs;
    double cpuMs;
};

double cpuMsNow()
{
    return double(std::clock()) * 1e3 / CLOCKS_PER_SEC;
}

Figure medianMs(const std::function<void()> &fn)
{
    std::vector<double> wall, cpu;
    for (int r = 0; r < kRounds; ++r) {
        QElapsedTimer clock;
        const double cpuStart = cpuMsNow();
        clock.start();
        fn();
        wall.push_back(clock.nsecsElapsed() / 1e6);
        cpu.push_back(cpuMsNow() - cpuStart);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[kRounds / 2], cpu[kRounds / 2]};
}

void print(const char *what, const Figure &f)
{
    std::printf("%-44s wall %7.1f ms   cpu %7.1f ms\n", what, f.wallMs, f.cpuMs);
}

QString loadAverage()
{
    QFile file("/proc/loadavg");
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    return QString::fromLatin1(file.readAll()).section(' ', 0, 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules("*.debug=false");
    QApplication::setFont(appFont(12));
    sim::reset(0);
    resetModel();
    gMac.var.language = 1;
    std::printf("load average %s, %d rounds each\n", qPrintable(loadAverage()), kRounds);

    print("16 output strips (UIOutCh)", medianMs([] { std::make_unique<UIOutCh>(nullptr).reset(); }));
    print("page container (UIMEQ)", medianMs([] { std::make_unique<UIMEQ>(nullptr).reset(); }));
    print("main window, built", medianMs([] { std::make_unique<MainWindow>().reset(); }));
    print("main window, built and first painted", medianMs([] {
              auto window = std::make_unique<MainWindow>();
              window->show();
              if (!QTest::qWaitForWindowExposed(window.get()))
                  qWarning("the window was never exposed");
              window->grab();
          }));
    return 0;
}
