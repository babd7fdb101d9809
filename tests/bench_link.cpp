// Measures the link against the simulated amplifier at USB full speed (one
// 64-byte report per millisecond each way) and prints each operation's time,
// its floor (the reports that crossed the line, times 1 ms) and their ratio,
// then the CPU use of a connected, idle program.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>

#include "LinkHarness.h"
#include "link/CommandSequences.h"
#include "link/FirmwareUpgrade.h"
#include "model/Defaults.h"
#include "model/MacState.h"
#include "sim/SimControl.h"

namespace {

constexpr int kReportUs = 1000;
constexpr int kOperationBoundMs = 120000;

// Runs the event loop until `done` holds or the bound passes; false on timeout.
bool runUntil(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > kOperationBoundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

int reportsOnLine()
{
    const sim::LinkStats s = sim::stats(0);
    return s.reportsOut + s.reportsIn;
}

void measure(const char *name, const std::function<void()> &start, const std::function<bool()> &done, double fixedMs = 0)
{
    const int before = reportsOnLine();
    QElapsedTimer t;
    t.start();
    start();
    const bool ok = runUntil(done);
    const double ms = t.nsecsElapsed() / 1e6;
    const double floorMs = (reportsOnLine() - before) * kReportUs / 1000.0 + fixedMs;
    std::printf("%-22s %s %9.1f ms   floor %9.1f ms   ratio %.2f\n", name, ok ? "  " : "!!", ms, floorMs,
                floorMs > 0 ? ms / floorMs : 0.0);
}

bool queueEmpty()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.sendQueue.isEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules("*.debug=false");
    sim::reset(1);
    sim::Timing timing;
    timing.reportOutUs = kReportUs;
    timing.reportInUs = kReportUs;
    sim::setTiming(timing);
    {
        MutexLock lock(gMac.modelMutex);
        initGlobalData();
    }
    LinkHarness harness;
    bool synced = false;
    QObject::connect(&harness, &LinkHarness::syncDone, [&] { synced = true; });

    harness.start();
    runUntil([&] { return synced; });
    std::printf("operation                  measured              floor (reports x 1 ms)\n");
    // The same 45 frames a connection reads, timed from the queueing on.
    synced = false;
    measure("connect-time read", [] {
        MutexLock lock(gMac.modelMutex);
        queueConnectSync();
    }, [&] { return synced; });

    measure("preset store", [] {
        MutexLock lock(gMac.modelMutex);
        storePreset(4);
    }, queueEmpty);

    const QString path = QDir::temp().filePath("tessaly-bench.qfxa");
    measure("whole-device read", [&] {
        MutexLock lock(gMac.modelMutex);
        gMac.completeFilePath = path;
        readAllGroups();
    }, [] { return gMac.wholeDeviceSave != WholeDeviceSave::Pending && queueEmpty(); });
    QFile::remove(path);

    bool upgraded = false;
    QObject::connect(&harness, &LinkHarness::upgradeEnded, [&](bool ok) { upgraded = ok; });
    // The pause before the erase (the boot loader starts within it) and the erase are fixed waits.
    const double upgradeWaitsMs = 2000 + timing.eraseMs;
    measure("64 KiB firmware upgrade", [] {
        MutexLock lock(gMac.modelMutex);
        gMac.var.firmwareData = QByteArray(64 * 1024, '\x5a');
        syncProgramPackage(IAP_PACKAGE);
    }, [&] { return upgraded; }, upgradeWaitsMs);

    synced = false;
    runUntil([&] { return synced; });
    const int idleMs = 10000;
    const std::clock_t cpu0 = std::clock();
    QEventLoop idle;
    QTimer::singleShot(idleMs, &idle, &QEventLoop::quit);
    idle.exec();
    const double cpuMs = double(std::clock() - cpu0) * 1000.0 / CLOCKS_PER_SEC;
    std::printf("idle, connected: %.2f %% of one core over %d s (status polls running)\n", cpuMs * 100.0 / idleMs,
                idleMs / 1000);
    return 0;
}
