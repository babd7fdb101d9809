// The output strips with the master volume, the link-group chooser and the
// output dialogs.
#include "ShotRegistry.h"

#include "model/MacState.h"
#include "outputs/DialogOutLink.h"
#include "outputs/OutputLook.h"
#include "outputs/DialogOutSpeakType.h"
#include "outputs/UIGroupLinkABC.h"
#include "outputs/UIOutCh.h"
#include "outputs/UIOutHLFilter.h"

#include "app/WindowLook.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A few channels off their defaults, so every look of a strip shows once.
void varyOutputs()
{
    MutexLock lock(gMac.modelMutex);
    gMac.data.output[1].soundOn = 0;
    gMac.data.output[2].phase = 1;
    gMac.data.output[3].linkPaired = 1;
    gMac.data.output[4].volume = 455;
    gMac.data.output[5].delay = 480;
    gMac.data.output[6].linkGroup = 0;
    gMac.data.masterData.masterVolume = 40;
    gMac.var.outCh = 2;
}

// The strips under the window's sheet, as the window shows them: without it
// every row keeps room for a group title and loses its bottom.
std::unique_ptr<QWidget> hostedStrips()
{
    auto host = std::make_unique<QWidget>();
    host->setStyleSheet(kWindowStyleSheet);
    auto *layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new UIOutCh(host.get()));
    host->resize(1260, 251);
    host->findChild<UIOutCh *>()->updateUI();
    return host;
}

const ShotRegistration outputShots({
    {"UIOutCh",
     [] {
         varyOutputs();
         return hostedStrips();
     }},
    {"UIOutCh-popup",
     [] {
         auto host = hostedStrips();
         // The pop-up places itself by its button, which needs the panel laid out.
         host->show();
         QApplication::processEvents();
         host->findChild<QWidget *>("lyCH3")->findChild<QPushButton *>("btnLinkGroup")->click();
         return host;
     }},
    {"UIOutHLFilter",
     [] {
         {
             MutexLock lock(gMac.modelMutex);
             gMac.data.output[0].crossover = Crossover{80, 0, 3, 3150, 2, 2};
         }
         auto editor = std::make_unique<UIOutHLFilter>(nullptr);
         editor->setStyleSheet(kBlackPanelStyleSheet);  // as the page container sets it
         editor->resize(150, 629);
         editor->updateUI();
         return std::unique_ptr<QWidget>(std::move(editor));
     }},
    // The channel tools the running program keeps hidden, shown here for review.
    {"UIOutHLFilter-tools",
     [] {
         auto editor = std::make_unique<UIOutHLFilter>(nullptr);
         editor->setStyleSheet(kBlackPanelStyleSheet);
         editor->resize(150, 900);
         for (const char *box : {"gbDelay", "gbO"})
             editor->findChild<QWidget *>(box)->show();
         return std::unique_ptr<QWidget>(std::move(editor));
     }},
    {"UIGroupLinkABC",
     [] {
         auto chooser = std::make_unique<UIGroupLinkABC>(nullptr);
         chooser->updateLanguage();
         chooser->markGroup(2);
         return std::unique_ptr<QWidget>(std::move(chooser));
     }},
    {"DialogOutLink",
     [] {
         auto dialog = std::make_unique<DialogOutLink>(nullptr);
         dialog->updateLanguage();
         return std::unique_ptr<QWidget>(std::move(dialog));
     }},
    {"DialogOutSpeakType",
     [] {
         auto dialog = std::make_unique<DialogOutSpeakType>(nullptr);
         dialog->updateLanguage();
         return std::unique_ptr<QWidget>(std::move(dialog));
     }},
});

} // namespace
