// Start-up cost of the main window and of its heaviest parts: building each,
// and the main window up to its first paint, then what the connected window
// costs while nothing happens. Prints wall and processor time (median of a
// few rounds) with the load average; asserts nothing.

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMap>
#include <QTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ModelFixture.h"
#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "app/UIMEQ.h"
#include "outputs/UIOutCh.h"
#include "link/COMThread.h"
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

// Processor time (ms) and context switches, each a wake-up, of one thread so far.
struct ThreadFigure {
    double cpuMs = 0;
    long switches = 0;
};

// Every thread of this process, by "id name".
QMap<QString, ThreadFigure> threadFigures()
{
    QMap<QString, ThreadFigure> figures;
    for (const QString &task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = QString("/proc/self/task/%1/").arg(task);
        QFile name(dir + "comm");
        QFile stat(dir + "schedstat");
        QFile status(dir + "status");
        if (!name.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
            continue;
        ThreadFigure &f = figures[task + ' ' + QString::fromLatin1(name.readAll()).trimmed()];
        f.cpuMs = QString::fromLatin1(stat.readAll()).section(' ', 0, 0).toDouble() / 1e6;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.contains("ctxt_switches:"))
                f.switches += line.split(':').value(1).trimmed().toLong();
        }
    }
    return figures;
}

long totalSwitches(const QMap<QString, ThreadFigure> &figures)
{
    long total = 0;
    for (const ThreadFigure &f : figures)
        total += f.switches;
    return total;
}

// What one wake-up of an event loop costs on this machine: a bare 100 ms timer
// (the window's housekeeping cadence) left running, in percent of a core.
double bareTimerPercent(int ms)
{
    QTimer tick;
    tick.start(100);
    const double cpu0 = cpuMsNow();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return (cpuMsNow() - cpu0) * 100.0 / ms;
}

// What the link's idle cadence costs on this machine with no work at all: a
// thread pausing 50 ms and then blocking 1 ms, as for the status poll's write,
// and waking a second thread once per pass, as its answer does.
double bareLinkCadencePercent(int ms)
{
    std::mutex mutex;
    std::condition_variable posted;
    int answers = 0;
    bool quit = false;
    std::thread reader([&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (int seen = 0; !quit; seen = answers)
            posted.wait(lock, [&] { return answers != seen || quit; });
    });
    const double cpu0 = cpuMsNow();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard<std::mutex> lock(mutex);
        ++answers;
        posted.notify_one();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
        posted.notify_one();
    }
    reader.join();
    return (cpuMsNow() - cpu0) * 100.0 / ms;
}

// The window connected to a unit at full-speed USB timing, left alone after the
// connect-time read: processor time, per thread as well, and wake-ups per second.
void idleWithTheWindow()
{
    std::printf("%-44s %7.2f %% of a core\n", "a bare 100 ms timer (this machine's floor)", bareTimerPercent(10000));
    std::printf("%-44s %7.2f %% of a core\n", "the bare link cadence (this machine's floor)", bareLinkCadencePercent(10000));
    sim::reset(1);
    sim::setTiming(sim::Timing());
    resetModel();
    gMac.var.language = 1;
    MainWindow window;
    bool synced = false;
    // Received in this thread, which reads the flag.
    QObject::connect(window.findChild<COMThread *>(), &COMThread::update, &window, [&](ushort type) {
        synced = synced || type == UPDATE_SYNC_DONE;
    });
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!synced && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!synced) {
        std::printf("idle: the connect-time read never ended\n");
        return;
    }
    // Lets the window settle after the read: the first refresh and the overlay fade.
    QEventLoop settle;
    QTimer::singleShot(2000, &settle, &QEventLoop::quit);
    settle.exec();
    const int idleMs = 20000;
    const double cpu0 = cpuMsNow();
    const QMap<QString, ThreadFigure> threads0 = threadFigures();
    QEventLoop idle;
    QTimer::singleShot(idleMs, &idle, &QEventLoop::quit);
    idle.exec();
    const double cpuMs = cpuMsNow() - cpu0;
    const QMap<QString, ThreadFigure> threads1 = threadFigures();
    std::printf("%-44s %7.2f %% of a core   %6.1f wake-ups/s\n", "idle, connected, with the window",
                cpuMs * 100.0 / idleMs, double(totalSwitches(threads1) - totalSwitches(threads0)) * 1000.0 / idleMs);
    for (auto t = threads1.begin(); t != threads1.end(); ++t) {
        const ThreadFigure before = threads0.value(t.key(), t.value());
        const double percent = (t.value().cpuMs - before.cpuMs) * 100.0 / idleMs;
        if (percent >= 0.01)
            std::printf("  %-42s %7.2f %% of a core   %6.1f wake-ups/s\n", qPrintable(t.key().section(' ', 1)), percent,
                        double(t.value().switches - before.switches) * 1000.0 / idleMs);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules("*.debug=false");
    // The window as the program draws it.
    setProgramLook();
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
    idleWithTheWindow();
    return 0;
}
