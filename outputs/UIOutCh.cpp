/*
 * Keeps a row of channel strips in step with one shared selection, gMac.var.outCh. A strip reports
 * an event as a code and a channel number; RecOutItem_singals_Update stores that channel as the
 * current one, then refreshes the parts of the row that the code calls for and, for codes 0 and 1,
 * signals onward. The strips write gMac.data themselves, so a refresh here means that they read
 * their records again.
 */
#include "UIOutCh.h"

#include "DialogOutLink.h"
#include "OutputLook.h"
#include "UIMainVol.h"
#include "UIOutChItem.h"
#include "common/PendingEntry.h"
#include "model/MacState.h"
#include "ui_UIOutCh.h"

namespace {

// Strips from this channel on stay hidden: the amplifier drives ten outputs.
constexpr int kVisibleStrips = 10;

} // namespace

UIOutCh::UIOutCh(QWidget *parent) : QWidget(parent), ui(new Ui::UIOutCh)
{
    // Before the strips exist: set later, it would re-polish each of their widgets.
    setStyleSheet(kBlackPanelStyleSheet);
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    dialogOutLink = new DialogOutLink(this);
    connect(dialogOutLink, SIGNAL(sendClickOK()), this, SLOT(recLinkRes()));
    for (QWidget *line : {ui->wgLine_1, ui->wgLine_2, ui->wgLine_3, ui->wgLine_4, ui->wgLine_5, ui->wgLine_6,
                          ui->wgLine_7, ui->wgLine_8, ui->wgLine_9, ui->wgLine_10})
        line->setStyleSheet(kGoldLineStyleSheet);
    strips = {ui->lyCH1, ui->lyCH2, ui->lyCH3, ui->lyCH4, ui->lyCH5, ui->lyCH6, ui->lyCH7, ui->lyCH8,
              ui->lyCH9, ui->lyCH10, ui->lyCH11, ui->lyCH12, ui->lyCH13, ui->lyCH14, ui->lyCH15, ui->lyCH16};
    // A new strip stands at channel 0, so the numbers must be set before the first updateUI, or
    // each strip would show and edit the first output.
    for (int i = 0; i < kChannelSlots; ++i)
        strips[i]->setChannel(i);
    for (int i = kVisibleStrips; i < kChannelSlots; ++i)
        strips[i]->setHidden(true);
    for (UIOutChItem *strip : strips)
        connect(strip, SIGNAL(sendOutItem_singals_Update(int,int)), this, SLOT(RecOutItem_singals_Update(int,int)));
}

UIOutCh::~UIOutCh()
{
    delete ui;
}

void UIOutCh::updateUI()
{
    for (int i = 0; i < kVisibleStrips; ++i)
        strips[i]->updateUI();
    updateSelection();
    ui->mainVOlWG->updateUI();
}

void UIOutCh::updateSelection()
{
    // Clearing comes first because setSelected(false) restyles the channel button: run after
    // markLinkPartner, it could wipe the partner's mark.
    for (UIOutChItem *strip : strips)
        strip->setSelected(false);
    const int cur = gMac.var.outCh;
    selectStrip(cur);
    if (gMac.var.isChannelLinked && isChannelIndex(cur) && gMac.var.linkPairs[cur].active)
        markLinkPartner(gMac.var.linkPairs[cur].partner);
    for (UIOutChItem *strip : strips)
        strip->setLocked(gMac.var.isOutputLocked);
}

void UIOutCh::updateDelayTexts()
{
    for (UIOutChItem *strip : strips)
        strip->updateDelayText();
}

void UIOutCh::updateVolumeTexts()
{
    for (UIOutChItem *strip : strips)
        strip->updateVolumeText();
}

void UIOutCh::selectStrip(int ch)
{
    if (isChannelIndex(ch))
        strips[ch]->setSelected(true);
}

void UIOutCh::markLinkPartner(int ch)
{
    if (isChannelIndex(ch))
        strips[ch]->setLinkPartner(true);
}

void UIOutCh::RecOutItem_singals_Update(int signalsType, int ch)
{
    // Runs while outCh still holds the old channel, so whatever it applies to the current channel
    // goes to the strip being left, not to the new one.
    if (ch != gMac.var.outCh)
        commitPendingEntry();
    gMac.var.outCh = uint16_t(ch);
    switch (signalsType) {
    case 0:
        updateSelection();
        for (UIOutChItem *strip : strips) {
            if (strip->channel() != ch)
                strip->updateUI();
        }
        emit sendUIOutCh_Signals_Fun_UpdateChannelData();
        break;
    case 1:
        updateSelection();
        emit sendUIOutCh_Signals_Fun_UpdateChannelUI();
        break;
    case 3:
        for (UIOutChItem *strip : strips) {
            if (strip->channel() != ch)
                strip->updateDelayText();
        }
        break;
    case 5:
        // The sending strip is skipped because it rewrites its own volume text after the signal
        // returns.
        for (UIOutChItem *strip : strips) {
            if (strip->channel() != ch)
                strip->updateVolumeText();
        }
        break;
    default:
        break;
    }
}

void UIOutCh::recLinkRes() {}
