// The output EQ page and its graph with several channels' curves shown, and
// the input EQ page.
#include "ShotRegistry.h"

#include "eq/UIEQ.h"
#include "eq/UIEQGraph.h"
#include "inputs/UIEQInput.h"
#include "model/MacState.h"

#include <QComboBox>
#include <QPushButton>

namespace {

// Bands of every type, a crossover on output 0 and curves on outputs 1 to 3.
void tuneOutputs()
{
    MutexLock lock(gMac.modelMutex);
    OutputChannel &o = gMac.data.output[0];
    o.band[2] = EqBand{45, 650, 60, 0, 2};
    o.band[9] = EqBand{170, 560, 30, 0, 0};
    o.band[14] = EqBand{520, 600, 150, 0, 3};
    o.band[17] = EqBand{1000, 630, 90, 0, 0};
    o.band[24] = EqBand{4800, 540, 20, 0, 0};
    o.band[28] = EqBand{11000, 640, 40, 1, 1};
    o.crossover = Crossover{40, 0, 3, 16000, 2, 1};
    o.linkGroup = 0;
    gMac.data.output[1].band[12] = EqBand{300, 660, 50, 0, 0};
    gMac.data.output[2].crossover = Crossover{80, 1, 5, 3000, 0, 7};
    gMac.data.output[3].band[20] = EqBand{2000, 500, 100, 0, 0};
    gMac.var.curOutBand = 17;
}

std::unique_ptr<QWidget> buildOutputEq()
{
    tuneOutputs();
    auto page = std::make_unique<UIEQ>(nullptr);
    page->resize(1091, 467);
    page->setStyleSheet("background-color:#000000;color:#ffffff;");
    page->updateUI();
    for (const char *ch : {"BtnEQCH_2", "BtnEQCH_3", "BtnEQCH_4"})
        page->findChild<QPushButton *>(ch)->click();
    return page;
}

const ShotRegistration eqShots({
    {"UIEQ", buildOutputEq},
    // A band's type list opened, over the page as the installer sees it.
    {"UIEQ-typeList", buildOutputEq,
     [](QWidget &page) { page.findChild<QWidget *>("eqItem_17")->findChild<QComboBox *>("cbType")->showPopup(); }},
    {"UIEQGraph",
     [] {
         tuneOutputs();
         auto graph = std::make_unique<UIEQGraph>(nullptr);
         graph->resize(1020, 240);
         graph->setAttribute(Qt::WA_StyledBackground, true);
         graph->setStyleSheet("background-color:#000000;");
         for (int ch = 1; ch <= 3; ++ch)
             graph->setChannelVisible(ch, true);
         graph->updateCurve();
         return std::unique_ptr<QWidget>(std::move(graph));
     }},
    {"UIEQInput",
     [] {
         {
             MutexLock lock(gMac.modelMutex);
             InputChannel &in = gMac.data.input[0];
             in.band[1] = EqBand{158, 640, 80, 0, 0};
             in.band[4] = EqBand{1261, 560, 30, 0, 0};
             in.band[6] = EqBand{8000, 620, 120, 0, 0};
             gMac.var.curInBand = 4;
         }
         // On the dark ground of the input settings dialog that holds it.
         auto ground = std::make_unique<QWidget>();
         QPalette dark = ground->palette();
         dark.setColor(QPalette::Window, QColor("#333333"));
         ground->setPalette(dark);
         ground->setAutoFillBackground(true);
         auto *page = new UIEQInput(ground.get());
         ground->resize(1009, 395);
         page->resize(1009, 395);
         page->updateUI();
         return ground;
     }},
});

} // namespace
