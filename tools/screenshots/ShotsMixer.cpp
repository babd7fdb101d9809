// The matrix mixer page, the older mixing dialog and the auxiliary-source dialog.
#include "ShotRegistry.h"

#include "model/MacState.h"
#include "mixer/AssistSourceDialog.h"
#include "mixer/DialogMixCh.h"
#include "mixer/UIMMIX.h"

#include <QVBoxLayout>

#include <mutex>

namespace {

template <class Screen>
std::unique_ptr<QWidget> refreshed()
{
    auto screen = std::make_unique<Screen>(nullptr);
    screen->updateUI();
    return screen;
}

// The page has no window of its own: it takes its colours from the page area
// that hosts it, as the pages of the main window do.
std::unique_ptr<QWidget> hostedPage()
{
    auto host = std::make_unique<QWidget>();
    host->setStyleSheet("background-color:#000000;color:#ffffff;");
    auto *layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    host->resize(1260, 558);
    auto *page = new UIMMIX(host.get());
    layout->addWidget(page);
    page->updateUI();
    return host;
}

const ShotRegistration mixerShots({
    {"UIMMIX", hostedPage},
    {"DialogMixCh", [] { return refreshed<DialogMixCh>(); }},
    {"AssistSourceDialog",
     [] {
         {
             MutexLock lock(gMac.modelMutex);
             gMac.data.auxSourceData.auxSource = 2;
             gMac.data.auxSourceData.mainAttenuation = 50;
         }
         return refreshed<AssistSourceDialog>();
     }},
});

} // namespace
