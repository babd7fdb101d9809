// The delay and speaker pages, the channel settings dialog and the single-control widgets.
#include "ShotRegistry.h"

#include "model/LimiterFields.h"
#include "model/MacState.h"
#include "speakers/DialogDelayI.h"
#include "speakers/DialogOutSettings.h"
#include "speakers/UIMDelay.h"
#include "speakers/UIOutDelay.h"
#include "speakers/UIOutPhaseVol.h"
#include "speakers/UIOutSpeakerDelay.h"

#include <mutex>

namespace {

// Some delays, a group, a muted output and limiter values, so the screens show more than zeros.
void tuneModel()
{
    // The lock lasts until the function returns, so each build function below creates its widget
    // with the lock already released.
    MutexLock lock(gMac.modelMutex);
    for (int ch = 0; ch < kChannelSlots; ++ch) {
        OutputChannel &o = gMac.data.output[ch];
        // The delay grows with the channel, so no two outputs show the same one: 0 on output 0, 53
        // on output 1, 159 on output 3.
        o.delay = uint16_t(ch * 53);
        setLimiterRelease(o, 40 + ch);
        setLimiterAttack(o, 10 + ch);
        setLimiterThreshold(o, 120);
    }
    gMac.data.output[3].soundOn = 0;
    gMac.data.output[5].phase = 1;
    gMac.var.outCh = 1;
    // Entries 1 and 3 get the same number, 2, which puts them in one group.
    gMac.var.delayGroup[1] = gMac.var.delayGroup[3] = 2;
    gMac.statusFlags[4] = 1;
    gMac.data.output[1].volume = 545;
    gMac.outSettingsGroup = 0;
}

// The model is reset before each build, so every build function calls tuneModel itself, and calls
// it before creating the widget. UIOutDelay and UIOutPhaseVol get no refresh call here, so the
// values must be in the model when their constructors run.
const ShotRegistration delayShots({
    {"UIMDelay",
     [] {
         tuneModel();
         auto page = std::make_unique<UIMDelay>(nullptr);
         page->updateUI();
         // Ownership passes to the caller as a QWidget pointer, and page is empty afterwards.
         return std::unique_ptr<QWidget>(std::move(page));
     }},
    {"DialogDelayI",
     [] {
         tuneModel();
         auto dialog = std::make_unique<DialogDelayI>(nullptr);
         dialog->updateUI();
         return std::unique_ptr<QWidget>(std::move(dialog));
     }},
    {"UIOutDelay",
     [] {
         tuneModel();
         return std::unique_ptr<QWidget>(std::make_unique<UIOutDelay>(nullptr));
     }},
    {"DialogOutSettings",
     [] {
         tuneModel();
         auto dialog = std::make_unique<DialogOutSettings>(nullptr);
         dialog->updateLanguage();
         return std::unique_ptr<QWidget>(std::move(dialog));
     }},
    {"UIOutSpeakerDelay",
     [] {
         tuneModel();
         auto panel = std::make_unique<UIOutSpeakerDelay>(nullptr);
         panel->updateUI();
         return std::unique_ptr<QWidget>(std::move(panel));
     }},
    {"UIOutPhaseVol",
     [] {
         tuneModel();
         auto widget = std::make_unique<UIOutPhaseVol>(nullptr);
         // The widget has no parent or host layout here to give it a size, so it gets a fixed one.
         widget->resize(300, 211);
         return std::unique_ptr<QWidget>(std::move(widget));
     }},
});

} // namespace
