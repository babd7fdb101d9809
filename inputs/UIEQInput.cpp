/*
 * Edits the EQ of one input channel through a row of band editors and a graph, both fed from gMac.
 * updateUI() forces parametric mode, then refreshes the bypass button, the curve, the editors and
 * the selected band. An edit in a band editor redraws the curve, and a drag in the graph updates
 * the editors, so each side refreshes the other. The bypass button swaps the gains for zero gain
 * and keeps the old ones in gMac.savedInGains. Access to gMac here is under modelMutex, in short
 * blocks that end before the widgets are updated.
 */
#include "UIEQInput.h"

#include <QLabel>

#include <algorithm>
#include <mutex>

#include "base/LangTable.h"
#include "dialogs/DialogACK.h"
#include "eq/BandEditing.h"
#include "eq/EqLook.h"
#include "eq/UIEQGraphIn.h"
#include "eq/UIEQItemIN.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "ui_UIEQInput.h"
#include "model/LogCategories.h"

namespace {

constexpr int kIndexColumnWidth = 41;
constexpr char kLabelStyle[] = "color:#888888;background-color:rgba(255, 255, 255,0);";
constexpr char kDarkStyle[] = "background-color:#001B1B1B;color:#ffffff;border-color:#00CBAF87;border-radius:0px;"
                              "border-width:0px;border-style: solid;";
// Text colour of the channel buttons while their curve is shown.
constexpr const char *kChannelColours[16] = {
    "rgba(252, 132,22,255)", "rgba(0, 102,255,255)", "rgba(50, 183, 225,255)", "rgba(65, 229,212,255)",
    "rgba(163, 208, 25,255)", "rgba(182,137,99,255)", "rgba(7, 93, 84,255)", "rgba(104, 75, 255,255)",
    "rgba(150, 33, 119,255)", "rgba(155, 133, 119,255)", "rgba(0, 209, 219,255)", "rgba(155, 85, 0,255)",
    "rgba(23, 130, 185,255)", "rgba(249, 7, 7,255)", "rgba(60, 204, 60,255)", "rgba(53,130, 204,255)",
};

// Reads gMac.var without locking, so it is called with modelMutex held. A cursor that is no
// channel index gives channel 0, which keeps the array accesses in range.
int currentInput()
{
    return isChannelIndex(gMac.var.curInCh) ? gMac.var.curInCh : 0;
}

} // namespace

UIEQInput::UIEQInput(QWidget *parent) : QWidget(parent), ui(new Ui::UIEQInput)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground, true);
    ui->wgCH->hide();
    {
        MutexLock lock(gMac.modelMutex);
        // Zero gain everywhere makes a restore before the first bypass write 0 dB. The
        // two-dimensional array is contiguous and is filled as one run. The store belongs to gMac,
        // so creating another of these widgets clears it.
        std::fill(&gMac.savedInGains[0][0], &gMac.savedInGains[0][0] + kChannelSlots * kBandSlots, kZeroGain);
    }

    channelStyleOff = kChannelOffStyle;
    for (QLabel *l : {ui->lbID, ui->lbFreq, ui->lbQ, ui->lbG, ui->lbR})
        l->setStyleSheet(kLabelStyle);
    for (int k = 0; k < kChannelSlots; ++k) {
        channelStylesOn[k] = QString("background-color:#333333;color:%1;border-radius:2px;border-color:#666666;"
                                     "border-width:1px;border-style: solid;")
                                 .arg(kChannelColours[k]);
        channelButtons[k] = findChild<QPushButton *>(QString("BtnEQCH_%1").arg(k + 1));
        channelButtons[k]->setStyleSheet(channelStyleOff);
    }
    for (int b = 0; b < kBandSlots; ++b) {
        items[b] = findChild<UIEQItemIN *>(QString("eqItem_%1").arg(b + 1));
        items[b]->setId(b);
        items[b]->setVisible(b < kInputWireBands);
        connect(items[b], &UIEQItemIN::sendEQItem_singals_Update, this, &UIEQInput::RecEQItem_singals_Update);
    }
    ui->BtnResetEQ->setStyleSheet(kPlainButtonStyle);
    ui->BtnResetGain->setStyleSheet(kPlainButtonStyle);
    connect(ui->eqGraph, &UIEQGraphIn::sendEQGraphDataChangeFun, this, &UIEQInput::recEQGraphDataChangeFun);
    connect(ui->eqGraph, &UIEQGraphIn::sendEQGraphChChangeFun, this, &UIEQInput::recEQGraphChChangeFun);
    connect(ui->eqGraph, &UIEQGraphIn::sendHLPassDataChange, this, &UIEQInput::recEQGraphHLPassDataChange);
    ui->RBGEQ->hide();
    ui->RBPEQ->hide();
    ui->BtnResetEQ->hide();
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(ui->gbEQParam),
                       static_cast<QWidget *>(ui->groupBox), static_cast<QWidget *>(ui->wgEQFun)})
        w->setStyleSheet(kDarkStyle);
    ackBox = new DialogACK(this);
}

UIEQInput::~UIEQInput()
{
    // Called while the band editors still exist: delete ui frees only the struct of pointers, and
    // the child widgets go later, in the QWidget destructor.
    EQBandEditor::dropPendingEdits(this);
    delete ui;
}

void UIEQInput::relabel()
{
    ui->BtnResetEQ->setText(langText("重置"));
    // The key kept by setGainBypassState() is translated again, so a language change does not
    // alter what the button offers.
    ui->BtnResetGain->setText(langText(bypassTextKey));
    ui->RBGEQ->setText(langText("图示"));
    ui->RBPEQ->setText(langText("参量"));
    ui->lbID->setText(langText("标号"));
    ui->lbFreq->setText(langText("频率"));
    ui->lbQ->setText(langText("Q 值"));
    ui->lbG->setText(langText("增益"));
    ui->lbR->setText(langText(" 直通"));
    // The row labels' column is as wide as its longest text in this language.
    ui->gbEqIndex->setMinimumWidth(std::max(kIndexColumnWidth, ui->gbEqIndex->sizeHint().width()));
}

// Only the mode is changed; the bands keep their values, unlike in switchMode(), which loads the
// defaults. updateUI() runs this each time, so a graphic mode lasts until its next call at most.
void UIEQInput::makeParametric()
{
    MutexLock lock(gMac.modelMutex);
    uint8_t &mode = gMac.data.input[currentInput()].eqMode;
    if (mode != 0)
        mode = 0;
}

void UIEQInput::updateUI()
{
    uint16_t language;
    int ch;
    {
        MutexLock lock(gMac.modelMutex);
        language = gMac.var.language;
        ch = currentInput();
    }
    qCDebug(lcInputs).noquote() << "input CH:" << ch;
    if (language != lastLanguage) {
        lastLanguage = language;
        relabel();
    }
    for (int k = 0; k < kChannelSlots; ++k)
        setStyleIfChanged(channelButtons[k], chVisible[k] ? channelStylesOn[k] : channelStyleOff);
    // Before the graph lays out its handles, so they stand where the editors say.
    makeParametric();
    showBands();
    ui->RBPEQ->hide();
    ui->RBGEQ->hide();
    uint16_t band;
    {
        MutexLock lock(gMac.modelMutex);
        band = gMac.var.curInBand;
    }
    selectBand(band);
}

void UIEQInput::showBands()
{
    checkGainBypass();
    ui->eqGraph->updateCurve();
    updateModeButtons();
    updateBands();
}

void UIEQInput::updateBand(int band)
{
    if (band >= 0 && band < kBandSlots)
        items[band]->updateValues();
}

void UIEQInput::updateBands()
{
    for (int b = 0; b < kBandSlots; ++b)
        updateBand(b);
}

void UIEQInput::selectBand(int band)
{
    for (UIEQItemIN *item : items)
        item->setSelected(false);
    if (band >= 0 && band < kBandSlots)
        items[band]->setSelected(true);
}

// --- band editors and graph

void UIEQInput::RecEQItem_singals_Update(int type, int eqCh)
{
    {
        MutexLock lock(gMac.modelMutex);
        gMac.var.curInBand = uint16_t(eqCh);
    }
    // Type 0 alone moves the highlight. Each type stores the band as current and refreshes the
    // bypass button and the curve; the sending editor is not refreshed, as the change came from
    // it.
    if (type == 0)
        selectBand(eqCh);
    checkGainBypass();
    ui->eqGraph->updateCurve();
}

// A drag may move a gain off 0 dB: the bypass button follows, so a restore
// never puts old gains over dragged ones.
void UIEQInput::recEQGraphDataChangeFun()
{
    updateBands();
    checkGainBypass();
}

void UIEQInput::recEQGraphChChangeFun()
{
    // The signal carries no band, so the current one is taken from gMac.var. switchMode() calls
    // this too, to mark the band again.
    uint16_t band;
    {
        MutexLock lock(gMac.modelMutex);
        band = gMac.var.curInBand;
    }
    selectBand(band);
}

void UIEQInput::recEQGraphHLPassDataChange()
{
    emit sendEQGraphHLPassDataChange();
}

// --- channel curves

void UIEQInput::toggleChannel(int ch)
{
    // chVisible sets the button's style here and in updateUI(), and the graph gets the same value,
    // so button and curve agree. The slots pass one less than the button's number, 0 to 15.
    chVisible[ch] = !chVisible[ch];
    setStyleIfChanged(channelButtons[ch], chVisible[ch] ? channelStylesOn[ch] : channelStyleOff);
    ui->eqGraph->setChannelVisible(ch, chVisible[ch]);
}

void UIEQInput::on_BtnEQCH_1_clicked() { toggleChannel(0); }
void UIEQInput::on_BtnEQCH_2_clicked() { toggleChannel(1); }
void UIEQInput::on_BtnEQCH_3_clicked() { toggleChannel(2); }
void UIEQInput::on_BtnEQCH_4_clicked() { toggleChannel(3); }
void UIEQInput::on_BtnEQCH_5_clicked() { toggleChannel(4); }
void UIEQInput::on_BtnEQCH_6_clicked() { toggleChannel(5); }
void UIEQInput::on_BtnEQCH_7_clicked() { toggleChannel(6); }
void UIEQInput::on_BtnEQCH_8_clicked() { toggleChannel(7); }
void UIEQInput::on_BtnEQCH_9_clicked() { toggleChannel(8); }
void UIEQInput::on_BtnEQCH_10_clicked() { toggleChannel(9); }
void UIEQInput::on_BtnEQCH_11_clicked() { toggleChannel(10); }
void UIEQInput::on_BtnEQCH_12_clicked() { toggleChannel(11); }
void UIEQInput::on_BtnEQCH_13_clicked() { toggleChannel(12); }
void UIEQInput::on_BtnEQCH_14_clicked() { toggleChannel(13); }
void UIEQInput::on_BtnEQCH_15_clicked() { toggleChannel(14); }
void UIEQInput::on_BtnEQCH_16_clicked() { toggleChannel(15); }

// --- gain bypass

void UIEQInput::setGainBypassState(bool active)
{
    // active means that some gain differs from zero, so the next click would bypass. The text
    // names that coming action: bypass while gains are set, restore once all are zero.
    gainBypassActive = active;
    setStyleIfChanged(ui->BtnResetGain, active ? kBypassOnStyle : kPlainButtonStyle);
    bypassTextKey = active ? "直通" : "恢复";
    ui->BtnResetGain->setText(langText(bypassTextKey));
}

void UIEQInput::checkGainBypass()
{
    bool anySet;
    {
        MutexLock lock(gMac.modelMutex);
        const InputChannel &in = gMac.data.input[currentInput()];
        // Only the bands in use count, so a gain left in a later slot does not light the button;
        // the cap keeps the scan inside the array.
        const int bands = std::min<int>(gMac.inputBandCount, kBandSlots);
        anySet = std::any_of(in.band, in.band + bands, [](const EqBand &b) { return b.gain != kZeroGain; });
    }
    if (anySet && !gainBypassActive)
        setGainBypassState(true);
    else if (!anySet && gainBypassActive)
        setGainBypassState(false);
}

void UIEQInput::on_BtnResetGain_clicked()
{
    if (pageEditsLocked())
        return;
    const bool bypass = gainBypassActive;
    {
        MutexLock lock(gMac.modelMutex);
        const int ch = currentInput();
        InputChannel &in = gMac.data.input[ch];
        for (int b = 0; b < kBandSlots; ++b) {
            if (bypass) {
                // Each gain is saved before it is zeroed, and the next click puts it back. All
                // kBandSlots are handled, not just the bands that checkGainBypass() looks at.
                gMac.savedInGains[ch][b] = in.band[b].gain;
                in.band[b].gain = kZeroGain;
            } else {
                in.band[b].gain = uint16_t(gMac.savedInGains[ch][b] & 0xFFFF);
            }
        }
    }
    updateBands();
    ui->eqGraph->updateCurve();
    // After a bypass all gains are zero, so the state is known. Restored gains may all be zero as
    // well, so there the model is asked, and the button then goes on offering restore.
    if (bypass)
        setGainBypassState(false);
    else
        checkGainBypass();
}

// --- reset and mode switches (hidden buttons)

bool UIEQInput::confirm(const char *question)
{
    ackBox->setMsg(1, langText("提示"), langText(question));
    // exec() blocks in an event loop of its own until the box closes, so the callers here release
    // modelMutex before asking. A result other than 1 counts as no.
    return ackBox->exec() == 1;
}

void UIEQInput::loadDefaultBands()
{
    MutexLock lock(gMac.modelMutex);
    const int ch = currentInput();
    // Only the band array is copied; eqMode stays as it is, which is why switchMode() sets the
    // mode itself.
    std::copy(std::begin(gMac.dataDefault.input[ch].band), std::end(gMac.dataDefault.input[ch].band),
              std::begin(gMac.data.input[ch].band));
}

void UIEQInput::on_BtnResetEQ_clicked()
{
    if (pageEditsLocked())
        return;
    if (!confirm("是否重置均衡？"))
        return;
    loadDefaultBands();
    {
        MutexLock lock(gMac.modelMutex);
        // Without this, a later restore would bring back gains from before the reset.
        std::fill(std::begin(gMac.savedInGains[currentInput()]), std::end(gMac.savedInGains[currentInput()]), kZeroGain);
    }
    checkGainBypass();
    updateBands();
    ui->eqGraph->updateCurve();
}

void UIEQInput::showModeButtons(bool graphic)
{
    ui->RBGEQ->setIcon(QIcon(graphic ? kModeOnIcon : kModeOffIcon));
    ui->RBPEQ->setIcon(QIcon(graphic ? kModeOffIcon : kModeOnIcon));
}

void UIEQInput::updateModeButtons()
{
    bool graphic;
    {
        MutexLock lock(gMac.modelMutex);
        graphic = gMac.data.input[currentInput()].eqMode != 0;
    }
    showModeButtons(graphic);
}

void UIEQInput::switchMode(bool graphic)
{
    showModeButtons(graphic);
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.input[currentInput()].eqMode = graphic ? 1 : 0;
    }
    // This takes modelMutex itself, so it stands between the two locked blocks. It has to run
    // before the second one, which copies the new gains; a later restore then gives this channel's
    // defaults, not gains from the old mode.
    loadDefaultBands();
    {
        // The bypass memory takes the gains just loaded.
        MutexLock lock(gMac.modelMutex);
        const int ch = currentInput();
        for (int b = 0; b < kBandSlots; ++b)
            gMac.savedInGains[ch][b] = gMac.data.input[ch].band[b].gain;
    }
    updateBands();
    recEQGraphChChangeFun();
    ui->eqGraph->updateCurve();
}

void UIEQInput::on_RBGEQ_clicked()
{
    if (pageEditsLocked())
        return;
    bool graphic;
    {
        MutexLock lock(gMac.modelMutex);
        graphic = gMac.data.input[currentInput()].eqMode != 0;
    }
    // The mode test comes first, so clicking the mode already in force asks nothing and loses no
    // settings.
    if (graphic || !confirm("是否由参量均衡切换到图示均衡？（所有设置将会丢失）"))
        return;
    switchMode(true);
}

void UIEQInput::on_RBPEQ_clicked()
{
    if (pageEditsLocked())
        return;
    bool parametric;
    {
        MutexLock lock(gMac.modelMutex);
        parametric = gMac.data.input[currentInput()].eqMode == 0;
    }
    if (parametric || !confirm("是否由图示均衡切换到参量均衡？（所有设置将会丢失）"))
        return;
    switchMode(false);
}
