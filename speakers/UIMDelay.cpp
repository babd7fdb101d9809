/*
 * Ties eight delay blocks to a picture of a car with speaker buttons. `items` keeps the blocks in
 * step with the model and calls back to redraw the buttons, which `speakers` owns. A signal from a
 * block first goes to `items`, so that the other blocks follow, and is then passed on as the
 * page's own signal. Each output has a fixed speaker type on this page, taken from
 * `channelSpeakerType`.
 */
#include "UIMDelay.h"

#include "common/PageInputGuard.h"
#include "UIDelayItemI.h"
#include "base/LangTable.h"
#include "model/MacState.h"
#include "model/SpeakerTypes.h"
#include "ui_UIMDelay.h"

#include <QApplication>
#include <QPushButton>
#include <QWheelEvent>

#include <algorithm>
#include <iterator>
#include <mutex>

namespace {

constexpr int kPageSpeakers = 35;
constexpr int kSpeakerSide = 40;

constexpr char kConStyle[] =
    "QGroupBox{background-color:#26282b;border-width:0px;border-radius:0px;}"
    "QGroupBox::title{subcontrol-origin:margin;subcontrol-position:top center;}";
constexpr char kResetNormal[] =
    "QPushButton{color:#cbcbcb;background-color:#333333;border-width:1px;border-style:solid;"
    "border-color:#aaaaaa;border-radius:3px;}";
constexpr char kResetPressed[] =
    "QPushButton{color:#CBAF87;background-color:#333333;border-width:1px;border-style:solid;"
    "border-color:#CBAF87;border-radius:3px;}";
constexpr char kClearLabel[] = "background-color:#00000000;border-width:0px;";

using A = ArrowFamily;
// Speaker types 1 to 35 on the car: front left and right, rear left and right,
// front and rear centre, subwoofers, surrounds.
constexpr SpeakerSpot kSpots[kPageSpeakers] = {
    {100, 70, A::Left}, {100, 110, A::Left}, {100, 150, A::Left}, {100, 190, A::Left}, {100, 230, A::Left},
    {380, 70, A::Right}, {380, 110, A::Right}, {380, 150, A::Right}, {380, 190, A::Right}, {380, 230, A::Right},
    {100, 330, A::Left}, {100, 370, A::Left}, {100, 410, A::Left}, {100, 450, A::Left}, {100, 490, A::Left},
    {380, 330, A::Right}, {380, 370, A::Right}, {380, 410, A::Right}, {380, 450, A::Right}, {380, 490, A::Right},
    {240, 70, A::Top}, {240, 130, A::Top}, {240, 180, A::Top},
    {240, 360, A::Down}, {240, 420, A::Down}, {240, 480, A::Down},
    {120, 540, A::Down}, {360, 540, A::Down}, {180, 540, A::Down}, {300, 540, A::Down}, {240, 540, A::Down},
    {50, 150, A::Left}, {430, 150, A::Right}, {50, 410, A::Left}, {430, 410, A::Right},
};

} // namespace

// Speaker type by output index, counted from 1 as in `kSpots`: output index 2 has type 5, the
// fifth spot, at 100, 230. From index 8 on, types 2 and 7 alternate, so those outputs share
// buttons already used by the first two.
const uint8_t UIMDelay::channelSpeakerType[kChannelSlots] = {2, 7, 5, 10, 12, 17, 29, 30, 2, 7, 2, 7, 2, 7, 2, 7};

UIMDelay::UIMDelay(QWidget *parent) : QWidget(parent), ui(new Ui::UIMDelay)
{
    ui->setupUi(this);
    PageInputGuard::whileLocked(this);
    ui->gbCon->setStyleSheet(kConStyle);
    ui->btnResetDelayGroup->setStyleSheet(kResetNormal);
    ui->btnResetDelayGroup->installEventFilter(this);
    ui->btnResetDelayGroup->hide();
    ui->lbBg->setStyleSheet(kClearLabel);
    showCarPicture(ui->lbBg);

    // Built before `items`, whose callback draws through `speakers`.
    speakers = std::make_unique<SpeakerButtons>(ui->groupBox, kSpots, kPageSpeakers, kSpeakerSide);
    for (int type = 1; type <= kPageSpeakers; ++type)
        connect(speakers->button(type), &QPushButton::clicked, this, &UIMDelay::speakClicked);

    items = std::make_unique<DelayItemSet>(QVector<UIDelayItemI *>{ui->delayCH_1, ui->delayCH_2, ui->delayCH_3,
        ui->delayCH_4, ui->delayCH_5, ui->delayCH_6, ui->delayCH_7, ui->delayCH_8},
        [this] { updateSpeakerButtons(); });
    items->bind();
    // Connected for every block, since any of them can become the current one or start a change
    // that moves its group.
    for (UIDelayItemI *item : items->all())
        connect(item, &UIDelayItemI::sendDelayItem_Signals_Fun_UpdateChannelUI, this,
                &UIMDelay::recDelayItem_Slots_Fun_UpdateChannelUI);
    for (UIDelayItemI *item : items->all())
        connect(item, &UIDelayItemI::sendDelayItem_Signals_Fun_UpdateChannelData, this,
                &UIMDelay::recDelayItem_Slots_Fun_UpdateChannelData);

    speakers->hideAll();
    // Only the types of outputs that exist are shown, after all buttons were hidden. The minimum
    // keeps the index inside the table when there are more outputs than slots.
    for (int i = 0; i < std::min<int>(gMac.outputCount, kChannelSlots); ++i)
        speakers->show(channelSpeakerType[i]);
}

UIMDelay::~UIMDelay()
{
    // The focus leaves a delay edit while the page is whole: its commit reaches the page's slots.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    delete ui;
}

void UIMDelay::updateUI()
{
    // The selection is brought up to date before the blocks are refilled from the model.
    items->updateSelection();
    items->updateAll();
    int language;
    {
        MutexLock lock(gMac.modelMutex);
        language = gMac.var.language;
    }
    if (language != lastLanguage) {
        lastLanguage = language;
        ui->btnResetDelayGroup->setText(langText("重置编组"));
    }
}

void UIMDelay::updateSelection()
{
    items->updateSelection();
}

void UIMDelay::selectSpeakerType(int type)
{
    items->selectSpeakerType(type);
}

void UIMDelay::updateItemIndicators()
{
    items->updateIndicators();
}

QString UIMDelay::delayMsText(int ch) const
{
    // The leading `::` picks the free function; without it the method would call itself without
    // end.
    return ::delayMsText(ch);
}

void UIMDelay::updateSpeakerButtons()
{
    SpeakerState state = readSpeakerState();
    // Replaces the types read from the model by this page's fixed ones, so the drawing matches the
    // buttons the constructor has shown.
    std::copy(std::begin(channelSpeakerType), std::end(channelSpeakerType), state.type);
    speakers->drawOutputs(state);
}

void UIMDelay::recDelayItem_Slots_Fun_UpdateChannelUI(int ch)
{
    // The blocks follow the new channel before the page's signal goes out, so a receiver finds the
    // page already settled.
    items->followChannel(ch);
    emit sendUIDelay_Signals_Fun_UpdateChannelUI();
}

void UIMDelay::recDelayItem_Slots_Fun_UpdateChannelData(int ch)
{
    // The same order as for a channel change: the page's blocks take in the new data first, then
    // the owner is told.
    items->followData(ch);
    emit sendUIDelay_Signals_Fun_UpdateChannelData();
}

// A click on the car changes nothing on this page.
void UIMDelay::speakClicked() {}

void UIMDelay::on_btnResetDelayGroup_clicked()
{
    {
        MutexLock lock(gMac.modelMutex);
        // Group 0 means no group, so this dissolves them for every output, not only for the eight
        // on the page. The lock is released before `updateUI`, which takes it again.
        std::fill(std::begin(gMac.var.delayGroup), std::end(gMac.var.delayGroup), 0);
    }
    updateUI();
}

bool UIMDelay::eventFilter(QObject *watched, QEvent *event)
{
    // Only the colour changes here; the event goes on to the button, so its click still arrives.
    if (watched == ui->btnResetDelayGroup) {
        if (event->type() == QEvent::MouseButtonPress)
            ui->btnResetDelayGroup->setStyleSheet(kResetPressed);
        else if (event->type() == QEvent::MouseButtonRelease)
            ui->btnResetDelayGroup->setStyleSheet(kResetNormal);
    }
    return QWidget::eventFilter(watched, event);
}

void UIMDelay::wheelEvent(QWheelEvent *event)
{
    // Stops wheel turns that reach the page from going on to its parent.
    event->accept();
}
