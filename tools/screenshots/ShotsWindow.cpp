// The main window.
#include "ShotRegistry.h"

#include "app/MainWindow.h"

namespace {

const ShotRegistration windowShots({
    {"MainWindow", [] { return std::unique_ptr<QWidget>(std::make_unique<MainWindow>()); }},
});

} // namespace
