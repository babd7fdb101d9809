// The system, surround and input pages, the small views and the debug window.
#include "ShotRegistry.h"

#include "model/EffectFields.h"
#include "model/MacState.h"
#include "system/DialogDebug.h"
#include "speakers/QTitleBar.h"
#include "speakers/UITopFun.h"
#include "system/UIMSKYVEXIL.h"
#include "system/UIMinput.h"
#include "system/UIMSYS.h"
#include "system/ViewEFFName.h"
#include "system/ViewParamI.h"

#include <cstring>

namespace {

// A surround setup worth looking at: some speakers muted or inverted, a few
// mix levels and loudness boosts, the subwoofer on.
void fillSurround()
{
    // Held across all the setters below, so the whole setup goes in as one change.
    MutexLock lock(gMac.modelMutex);
    MacData &d = gMac.data;
    // The block is cleared first, so the setters write over zeros and not over the defaults.
    // Clearing it later would wipe what they stored there.
    std::memset(d.effectBlock, 0, sizeof d.effectBlock);
    // Both numbers rise with the channel, so each speaker looks different. Channel 2 gets 570 and
    // 96 and is the only one with the first flag set; channel 4 gets 600 and 192 and is the only
    // one with the second flag cleared.
    for (int ch = 0; ch < kSurroundChannels; ++ch)
        setSurroundSpeaker(d, ch, SurroundSpeaker{uint16_t(540 + 15 * ch), uint16_t(48 * ch), uint8_t(ch == 2),
                                                  uint8_t(ch != 4), {}});
    // Every third strip, 0, 3, 6 and so on, gets a level of 100 for the first index and 60 for the
    // second; the loop leaves the strips between them alone.
    for (int i = 0; i < kMixStrips; i += 3) {
        setInputMixLevel(d, 0, i, 100);
        setInputMixLevel(d, 1, i, 60);
    }
    // Bass and treble rise at different rates: source 0 gets 2 and 0, source 1 gets 4 and 1.
    for (int source = 0; source < kLoudnessSources; ++source) {
        setLoudnessLevel(d, source, LoudnessBand::Bass, 2 + 2 * source);
        setLoudnessLevel(d, source, LoudnessBand::Treble, source);
    }
    setSurroundSettings(d, SurroundSettings{3, 1, 80, 15, 20, 1});
    // Channel 2 is the one whose first flag was set in the loop above.
    gMac.var.curSurroundCh = 2;
}

const ShotRegistration systemShots({
    {"UIMSYS",
     [] {
         {
             MutexLock lock(gMac.modelMutex);
             gMac.data.groupName[1] = "Jazz";
             gMac.data.groupName[4] = "流行音乐";
             gMac.data.masterData.noiseGate = 85;
         }
         gMac.var.languageAuto = 0;
         auto page = std::make_unique<UIMSYS>(nullptr);
         page->updateLanguage();
         // The path is only text for the page to list; no file is opened here.
         page->appendProgramInfo(false, "C:/firmware/tessaly_mcu.bin");
         page->setProgress(40);
         return std::unique_ptr<QWidget>(std::move(page));
     }},
    {"UIMSKYVEXIL",
     [] {
         fillSurround();
         auto page = std::make_unique<UIMSKYVEXIL>(nullptr);
         page->updateUI();
         return std::unique_ptr<QWidget>(std::move(page));
     }},
    {"UIMinput",
     [] {
         {
             MutexLock lock(gMac.modelMutex);
             gMac.data.inputSourceData.inputSource = 3;
         }
         auto page = std::make_unique<UIMinput>(nullptr);
         page->updateUI();
         return std::unique_ptr<QWidget>(std::move(page));
     }},
    {"DialogDebug",
     [] {
         auto debug = std::make_unique<DialogDebug>(nullptr);
         debug->addLine("fileSize: 270336");
         debug->addLine("<frame> 5A A5 01 00 02 03 00 08");
         return std::unique_ptr<QWidget>(std::move(debug));
     }},
    {"UITopFun",
     [] {
         {
             // UITopFun gets no refresh call here, so the volume and the on state are written
             // before its constructor runs.
             MutexLock lock(gMac.modelMutex);
             gMac.data.masterData.masterVolume = 42;
             gMac.data.masterData.masterOn = 1;
         }
         return std::unique_ptr<QWidget>(std::make_unique<UITopFun>(nullptr));
     }},
    {"QTitleBar",
     [] {
         auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
         window->resize(480, 120);
         window->setStyleSheet("background-color:#26282b;");
         // The window owns the bar as its Qt parent, so the plain pointer needs no delete.
         auto *bar = new QTitleBar(window.get());
         // No layout places the bar, so its width repeats the window's 480; change the two
         // together.
         bar->setGeometry(0, 0, 480, QTitleBar::kHeight);
         // The filter goes in before the title and the icon are set, so the bar sees the change
         // events that those two calls send to the window.
         window->installEventFilter(bar);
         window->setWindowTitle("Tessaly");
         window->setWindowIcon(QIcon(":/images/appss.ico"));
         return window;
     }},
    {"ViewEFFName", [] { return std::unique_ptr<QWidget>(std::make_unique<ViewEFFName>(nullptr)); }},
    {"ViewParamI", [] { return std::unique_ptr<QWidget>(std::make_unique<ViewParamI>(nullptr)); }},
});

} // namespace
