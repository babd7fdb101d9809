// The input settings, main-source chooser and mix dialogs.
#include "ShotRegistry.h"

#include "inputs/DialogInputEQ.h"
#include "inputs/DialogMixI.h"
#include "inputs/InputSourceDialog.h"
#include "model/MacState.h"

#include <mutex>

namespace {

// Builds the input dialogs for a chosen main source. setSource writes the source under the model
// lock and releases it on return; shownIn calls it first, then creates the dialog and refreshes
// it.
void setSource(int source)
{
    MutexLock lock(gMac.modelMutex);
    gMac.data.inputSourceData.inputSource = uint8_t(source);
}

template <class Dialog>
std::unique_ptr<QWidget> shownIn(int source)
{
    setSource(source);
    auto dialog = std::make_unique<Dialog>(nullptr);
    dialog->updateUI();
    return dialog;
}

const ShotRegistration inputShots({
    {"DialogInputEQ-highlevel", [] { return shownIn<DialogInputEQ>(1); }},
    {"DialogInputEQ-bluetooth", [] { return shownIn<DialogInputEQ>(2); }},
    {"DialogMixI-highlevel", [] { return shownIn<DialogMixI>(1); }},
    {"DialogMixI-bluetooth", [] { return shownIn<DialogMixI>(2); }},
    {"InputSourceDialog",
     [] {
         // The chooser gets no updateUI call here, so the source has to be in the model before its
         // constructor runs.
         setSource(2);
         return std::unique_ptr<QWidget>(std::make_unique<InputSourceDialog>(nullptr));
     }},
});

} // namespace
