/*
 * Shows the delay items of ten outputs beside a car picture with clickable speakers. Signals from
 * an item go first to the DelayItemSet, which updates the current output and marking, and then on
 * to the owner through this dialog's own signals. The set calls back into updateSpeakerButtons
 * whenever the picture must be redrawn. A click on a speaker toggles the sound of the output that
 * carries it, directly in the model under modelMutex.
 */
#include "DialogDelayI.h"

#include "common/PageInputGuard.h"
#include "UIDelayItemI.h"
#include "base/LangTable.h"
#include "dialogs/DialogLook.h"
#include "model/MacState.h"
#include "model/SpeakerTypes.h"
#include "ui_DialogDelayI.h"

#include <QPushButton>

#include <mutex>

namespace {

// Entry i of kSpots belongs to speaker type i + 1, so the order of the table matters.
constexpr int kDialogSpeakers = 29;
constexpr int kSpeakerSide = 40;

using A = ArrowFamily;
// Speaker types 1 to 29 on the car; the subwoofers 30 and 31 and the surrounds have no place here.
constexpr SpeakerSpot kSpots[kDialogSpeakers] = {
    {50, 40, A::Left}, {50, 80, A::Left}, {50, 120, A::Left}, {50, 160, A::Left}, {50, 200, A::Left},
    {330, 40, A::Right}, {330, 80, A::Right}, {330, 120, A::Right}, {330, 160, A::Right}, {330, 200, A::Right},
    {50, 300, A::Left}, {50, 340, A::Left}, {50, 380, A::Left}, {50, 420, A::Left}, {50, 460, A::Left},
    {330, 300, A::Right}, {330, 340, A::Right}, {330, 380, A::Right}, {330, 420, A::Right}, {330, 460, A::Right},
    {190, 40, A::Top}, {190, 100, A::Top},
    {190, 420, A::Down}, {190, 360, A::Down}, {110, 520, A::Down}, {270, 520, A::Down}, {190, 520, A::Down},
    {50, 250, A::Left}, {330, 250, A::Right},
};

} // namespace

DialogDelayI::DialogDelayI(QWidget *parent) : QDialog(parent), ui(new Ui::DialogDelayI)
{
    ui->setupUi(this);
    PageInputGuard::whileLocked(this);
    setWindowFlags(kDialogWindowFlags);
    // Freezes the size that setupUi has just given the dialog.
    setFixedSize(size());
    ui->titleBar->setTitle(langText("延时"));
    ui->titleBar->hideBtnMax(false);
    ui->titleBar->hideBtnMin(false);
    setStyleSheet(kDialogStyleSheet);
    ui->gbCon->setStyleSheet(kPanelStyleSheet);
    showCarPicture(ui->lbBg);

    speakers = std::make_unique<SpeakerButtons>(ui->groupBox, kSpots, kDialogSpeakers, kSpeakerSide);
    for (int type = 1; type <= kDialogSpeakers; ++type)
        connect(speakers->button(type), &QPushButton::clicked, this, &DialogDelayI::speakClicked);
    // Hidden until the first drawing shows the speakers the outputs carry.
    speakers->hideAll();

    // The order sets the binding: delayCH_1 shows output 0 and delayCH_10 shows output 9. The
    // callback is only stored here; it runs on the first selection update.
    items = std::make_unique<DelayItemSet>(QVector<UIDelayItemI *>{ui->delayCH_1, ui->delayCH_2, ui->delayCH_3,
        ui->delayCH_4, ui->delayCH_5, ui->delayCH_6, ui->delayCH_7, ui->delayCH_8, ui->delayCH_9, ui->delayCH_10},
        [this] { updateSpeakerButtons(); });
    items->bind();
    for (UIDelayItemI *item : items->all()) {
        // Five items a column leave each too little height for its limiter block.
        item->setLimiterShown(false);
        connect(item, &UIDelayItemI::sendDelayItem_Signals_Fun_UpdateChannelUI, this,
                &DialogDelayI::recDelayItem_Slots_Fun_UpdateChannelUI);
        connect(item, &UIDelayItemI::sendDelayItem_Signals_Fun_UpdateChannelData, this,
                &DialogDelayI::recDelayItem_Slots_Fun_UpdateChannelData);
    }
}

DialogDelayI::~DialogDelayI()
{
    // Hidden while whole: the focus leaving a delay edit commits it, and the
    // commit reaches this dialog's slots.
    hide();
    // Frees only the struct of pointers. The widgets are children of the dialog and go with its
    // base class, and the item set and speaker buttons outlive this body, so they still exist
    // during hide().
    delete ui;
}

void DialogDelayI::updateUI()
{
    // Set again here and not only in the constructor, so the title follows a change of language.
    ui->titleBar->setTitle(langText("延时"));
    // Also redraws the speakers through the set's callback, which is what first makes them
    // clickable.
    items->updateSelection();
    items->updateAll();
}

void DialogDelayI::updateSelection()
{
    items->updateSelection();
}

void DialogDelayI::selectSpeakerType(int type)
{
    items->selectSpeakerType(type);
}

QString DialogDelayI::delayMsText(int ch) const
{
    // The leading :: picks the free function; without it the method would call itself for ever.
    return ::delayMsText(ch);
}

void DialogDelayI::updateSpeakerButtons()
{
    const SpeakerState state = readSpeakerState();
    // Clears the picture first, so a speaker that no output carries any more disappears.
    speakers->hideAll();
    speakers->drawOutputs(state);
    isMapDrawn = true;
}

void DialogDelayI::recDelayItem_Slots_Fun_UpdateChannelUI(int ch)
{
    // Updates the dialog's own marking before the owner hears of it, so the owner's handlers find
    // outCh already set.
    items->followChannel(ch);
    emit sendUIDelay_Signals_Fun_UpdateChannelUI();
}

void DialogDelayI::recDelayItem_Slots_Fun_UpdateChannelData(int ch)
{
    items->followData(ch);
    emit sendUIDelay_Signals_Fun_UpdateChannelData();
}

// Toggles the sound without making the clicked output current. Clicks count only once the picture
// has been drawn, and a sender that is no speaker button gives type 0.
void DialogDelayI::speakClicked()
{
    const int type = speakers->typeOf(sender());
    if (type == 0 || !isMapDrawn)
        return;
    {
        MutexLock lock(gMac.modelMutex);
        // Only a speaker an output in use carries; no carrier would name output 0.
        const int pos = outputIndexOfType(type);
        if (pos >= gMac.outputCount || outputTypeOf(pos) != type)
            return;
        uint8_t &soundOn = gMac.data.output[pos].soundOn;
        // 0 becomes 1 and any other value becomes 0. The check above and this change share one
        // lock, so the output cannot get another type in between.
        soundOn = soundOn == 0 ? 1 : 0;
    }
    // Runs after the lock's scope has closed, as it takes modelMutex itself; its redraw reads the
    // new sound state.
    items->updateSelection();
    emit sendUIDelay_Signals_Fun_UpdateChannelData();
}
