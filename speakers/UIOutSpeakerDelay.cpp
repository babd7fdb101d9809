/*
 * Draws a car with speaker buttons and turns a click into a choice of output followed by the
 * settings dialog. The dialog's signals return to the rec slots, which make the reported output
 * current before they signal onwards. The outgoing signals carry no channel number, so a receiver
 * has to read gMac.var.outCh. A delay change arrives without a channel and leaves the current
 * output as it is.
 */
#include "UIOutSpeakerDelay.h"

#include "common/SharpPixmap.h"
#include "DialogOutSettings.h"
#include "model/MacState.h"
#include "ui_UIOutSpeakerDelay.h"
#include "model/LogCategories.h"

#include <QPushButton>

#include <mutex>

namespace {

constexpr int kPanelSpeakers = 29;
constexpr int kSpeakerSide = 28;

using A = ArrowFamily;
// The first numbers mirror about 105: 35 and 175 lie 70 to either side, 10 and 200 lie 95.
constexpr SpeakerSpot kSpots[kPanelSpeakers] = {
    {35, 0, A::Left}, {35, 25, A::Left}, {35, 50, A::Left}, {35, 75, A::Left}, {35, 100, A::Left},
    {175, 0, A::Right}, {175, 25, A::Right}, {175, 50, A::Right}, {175, 75, A::Right}, {175, 100, A::Right},
    {35, 140, A::Left}, {35, 165, A::Left}, {35, 190, A::Left}, {35, 215, A::Left}, {35, 240, A::Left},
    {175, 140, A::Right}, {175, 165, A::Right}, {175, 190, A::Right}, {175, 215, A::Right}, {175, 240, A::Right},
    {105, 0, A::Top}, {105, 30, A::Top},
    {105, 220, A::Down}, {105, 190, A::Down}, {70, 250, A::Down}, {140, 250, A::Down}, {105, 250, A::Down},
    {10, 120, A::Left}, {200, 120, A::Right},
};

} // namespace

UIOutSpeakerDelay::UIOutSpeakerDelay(QWidget *parent) : QWidget(parent), ui(new Ui::UIOutSpeakerDelay)
{
    ui->setupUi(this);
    ui->lbBg->setPixmap(sharpPixmap(":images/delayset_mcar.png"));
    ui->lbBg->setScaledContents(true);
    speakers = std::make_unique<SpeakerButtons>(this, kSpots, kPanelSpeakers, kSpeakerSide);
    for (int type = 1; type <= kPanelSpeakers; ++type)
        connect(speakers->button(type), &QPushButton::clicked, this, &UIOutSpeakerDelay::speakClicked);
    // Built once and reused for each click; as a child of this widget it is deleted by Qt.
    settings = new DialogOutSettings(this);
    connect(settings, &DialogOutSettings::send_Signals_Fun_ChannelChange, this,
            &UIOutSpeakerDelay::rec_Signals_Fun_ChannelChange);
    connect(settings, &DialogOutSettings::send_Signals_Fun_PhaseChange, this,
            &UIOutSpeakerDelay::rec_Signals_Fun_PhaseChange);
    connect(settings, &DialogOutSettings::send_Signals_Fun_VolChange, this,
            &UIOutSpeakerDelay::rec_Signals_Fun_VolChange);
    connect(settings, &DialogOutSettings::send_Signals_Fun_DelayChange, this,
            &UIOutSpeakerDelay::rec_Signals_Fun_DelayChange);
}

UIOutSpeakerDelay::~UIOutSpeakerDelay()
{
    delete ui;
}

void UIOutSpeakerDelay::updateUI()
{
    // One snapshot serves both drawing and pressing, so the two agree even if the model changes in
    // between.
    const SpeakerState state = readSpeakerState();
    // Everything is hidden first, so a position that no output carries any longer disappears.
    speakers->hideAll();
    speakers->drawOutputs(state);
    settings->updateLanguage();
    speakers->pressGroup(state);
}

void UIOutSpeakerDelay::updateLanguage()
{
    settings->updateLanguage();
}

void UIOutSpeakerDelay::speakClicked()
{
    // sender() is only meaningful while a signal is being delivered, so this slot must be reached
    // through a button's clicked signal.
    const int type = speakers->typeOf(sender());
    if (type == 0)
        return;
    const int ch = selectOutputOfType(type);
    qCDebug(lcSpeakers).noquote() << "UIOutSpeakerDelay ch:" << ch << "SpeakType:" << type;
    // Sent before exec(), which does not return until the dialog closes, so receivers learn of the
    // new output while it is open.
    emit send_Fun_ChannelChange();
    // exec() shows the dialog itself: shown beforehand, it would not become modal.
    settings->updateLanguage();
    settings->exec();
}

void UIOutSpeakerDelay::setCurrent(int ch)
{
    MutexLock lock(gMac.modelMutex);
    gMac.var.outCh = uint16_t(ch);
}

void UIOutSpeakerDelay::rec_Signals_Fun_ChannelChange(int ch)
{
    setCurrent(ch);
    emit send_Fun_ChannelChange();
}

void UIOutSpeakerDelay::rec_Signals_Fun_PhaseChange(int ch)
{
    setCurrent(ch);
    emit send_Fun_PhaseChange();
}

void UIOutSpeakerDelay::rec_Signals_Fun_VolChange(int ch)
{
    setCurrent(ch);
    emit send_Fun_VolChange();
}

void UIOutSpeakerDelay::rec_Signals_Fun_DelayChange()
{
    emit send_Fun_DelayChange();
}
