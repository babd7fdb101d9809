// The input settings, main-source chooser and mix dialogs.
#include "ShotRegistry.h"

#include "inputs/DialogMixI.h"
#include "inputs/InputSourceDialog.h"
#include "model/MacState.h"

#include <mutex>

namespace {

void setSource(int source)
{
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
    gMac.data.inputSourceData.inputSource = uint8_t(source);
}

std::unique_ptr<QWidget> mixDialog(int source)
{
    setSource(source);
    auto dialog = std::make_unique<DialogMixI>(nullptr);
    dialog->updateUI();
    return dialog;
}

const ShotRegistration inputShots({
    {"DialogMixI-highlevel", [] { return mixDialog(1); }},
    {"DialogMixI-bluetooth", [] { return mixDialog(2); }},
    {"InputSourceDialog",
     [] {
         setSource(2);
         return std::unique_ptr<QWidget>(std::make_unique<InputSourceDialog>(nullptr));
     }},
});

} // namespace
