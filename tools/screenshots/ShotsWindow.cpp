// The main window, its lock and progress overlays and the device chooser.
#include "ShotRegistry.h"

#include "app/MainWindow.h"
#include "app/RateOfProgressQW.h"
#include "app/UIUSBDevSelect.h"
#include "link/UsbDevTable.h"
#include "model/MacState.h"

#include <mutex>

namespace {

// The window starts from the factory defaults; a locked amplifier's data come after.
std::unique_ptr<QWidget> mainWindow(bool locked)
{
    auto window = std::make_unique<MainWindow>();
    if (locked) {
        {
            std::lock_guard<std::mutex> lock(gMac.modelMutex);
            gMac.data.output[0].encryptBytes[0] = '1';
        }
        gMac.var.isEncrypted = true;
        window->refreshAll();
    }
    return window;
}

const ShotRegistration windowShots({
    {"MainWindow", [] { return mainWindow(false); }},
    {"MainWindow-locked", [] { return mainWindow(true); }},
    {"MainWindow-progress",
     [] {
         auto window = mainWindow(false);
         auto *main = static_cast<MainWindow *>(window.get());
         main->showProgress();
         main->findChild<RateOfProgressQW *>()->setValue(42);
         return window;
     }},
    {"UIUSBDevSelect",
     [] {
         {
             std::lock_guard<std::mutex> lock(gMac.modelMutex);
             usbDevCount = 3;
         }
         auto chooser = std::make_unique<UIUSBDevSelect>(nullptr);
         chooser->updateDevList();
         return std::unique_ptr<QWidget>(std::move(chooser));
     }},
});

} // namespace
