// The main window, its lock and progress overlays and the device chooser.
#include "ShotRegistry.h"

#include "app/MainWindow.h"
#include "app/PageScrollArea.h"
#include "app/RateOfProgressQW.h"
#include "app/ScreenFit.h"
#include "app/StartUp.h"
#include "app/UIUSBDevSelect.h"
#include "base/LangTable.h"
#include "dialogs/MsgCountdown.h"
#include "link/UsbDevTable.h"
#include "model/MacState.h"
#include "sim/SimControl.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>

#include <mutex>

namespace {

// The wait ends as soon as the state is reached; on two busy cores the
// connect-time read alone can take longer than five seconds.
constexpr int kConnectMs = 30000;
constexpr int kQueuedFrames = 100;

// The window starts from the factory defaults with no amplifier plugged in;
// a locked amplifier's data come after.
std::unique_ptr<QWidget> mainWindow(bool locked)
{
    sim::reset(0);
    std::unique_ptr<MainWindow> window = buildMainWindow();
    if (locked) {
        {
            MutexLock lock(gMac.modelMutex);
            gMac.data.output[0].encryptBytes[0] = '1';
        }
        gMac.var.isEncrypted = true;
        window->refreshAll();
    }
    return window;
}

// On the simulated amplifier, once the connect-time read is done.
std::unique_ptr<QWidget> connectedWindow()
{
    sim::reset(1);
    sim::setTiming(sim::Timing::ideal());
    std::unique_ptr<MainWindow> window = buildMainWindow();
    settleShotUntil([] { return gMac.var.isSyncDone && !gMac.isProgressShown; }, kConnectMs);
    return window;
}

// On a unit that answers as its boot loader: only the upgrade is offered.
std::unique_ptr<QWidget> firmwareNeededWindow()
{
    sim::reset(1);
    sim::setTiming(sim::Timing::ideal());
    sim::editState(0, [](sim::UnitState &s) { s.mode = sim::Mode::BootLoader; });
    std::unique_ptr<MainWindow> window = buildMainWindow();
    // Until the window has said so, not only the link found it.
    const QWidget *overlay = window->findChild<QWidget *>("mOverlay");
    settleShotUntil([&] { return gMac.var.isFirmwareNeeded && overlay->isVisibleTo(window.get()); }, kConnectMs);
    return window;
}

// The smallest screen the window is made for: 1024 x 768.
constexpr QRect kSmallScreen(0, 0, 1024, 768);

const ShotRegistration windowShots({
    {"MainWindow", [] { return mainWindow(false); }},
    {"MainWindow-fileMenu", [] { return mainWindow(false); },
     [](QWidget &window) { window.findChild<QPushButton *>("btnFile")->click(); }},
    {"MainWindow-optionMenu", [] { return mainWindow(false); },
     [](QWidget &window) { window.findChild<QPushButton *>("btnOption")->click(); }},
    {"MainWindow-connected", connectedWindow},
    {"MainWindow-locked", [] { return mainWindow(true); }},
    {"MainWindow-firmware", firmwareNeededWindow},
    // The overlay comes up for a queued batch (with nothing queued it closes
    // at once); the disconnected window sends none of it, so it stays up. The
    // queue is emptied again, so no later screen sends it.
    {"MainWindow-progress",
     [] {
         auto window = mainWindow(false);
         {
             MutexLock lock(gMac.modelMutex);
             gMac.sendQueue = QList<QByteArray>();
             for (int i = 0; i < kQueuedFrames; ++i)
                 gMac.sendQueue.append(QByteArray());
         }
         auto *main = static_cast<MainWindow *>(window.get());
         main->control()->beginProgress();
         {
             MutexLock lock(gMac.modelMutex);
             gMac.sendQueue.clear();
         }
         main->findChild<RateOfProgressQW *>()->setValue(42);
         return window;
     }},
    // The longest message over the window as it opens on the smallest screen.
    {"MainWindow-longestMessage",
     [] {
         auto window = mainWindow(false);
         const int bar = window->findChild<PageScrollArea *>()->verticalScrollBar()->sizeHint().width();
         window->setGeometry(openingFrame(window->size(), bar, kSmallScreen));
         return window;
     },
     [](QWidget &window) {
         static_cast<MainWindow &>(window).showMsg(0, langText("提示"), longestTableText(), MsgStay::UntilDismissed);
     }},
    {"UIUSBDevSelect",
     [] {
         {
             MutexLock lock(gMac.modelMutex);
             usbDevCount = 3;
         }
         auto chooser = std::make_unique<UIUSBDevSelect>(nullptr);
         chooser->updateDevList();
         return std::unique_ptr<QWidget>(std::move(chooser));
     }},
});

} // namespace
