#include "UIEQ.h"

#include <QLabel>

#include <algorithm>
#include <mutex>

#include "BandEditing.h"
#include "EqLook.h"
#include "UIEQItem.h"
#include "common/AppFont.h"
#include "base/LangTable.h"
#include "dialogs/DialogACK.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "model/RecordHelpers.h"
#include "ui_UIEQ.h"

namespace {

constexpr int kDefaultFontPx = 12;
constexpr int kIndexColumnWidth = 41;
constexpr char kLabelStyle[] = "color:#dddddd;background-color:rgba(255, 255, 255,0);";
constexpr char kLineStyle[] =
    "background-color:#00333333;border-color:#CBAF87;border-radius:0px;border-width:3px;border-style: solid;";

// Text and border colour of the channel buttons while their curve is shown.
struct ButtonColours {
    const char *text;
    const char *border;
};
constexpr ButtonColours kChannelColours[16] = {
    {"#006C90", "#006C90"}, {"#FF8576", "#FF8576"}, {"#00D1DB", "#00D1DB"}, {"#FF5600", "#FF5600"},
    {"#0000FF", "#0000FF"}, {"#FE00F5", "#FE00F5"}, {"#00CC00", "#00CC00"}, {"#9900CC", "#9900CC"},
    {"#952176", "#952176"}, {"rgba(155, 133, 119,255)", "#9B8576"}, {"rgba(0, 209, 219,255)", "#666666"},
    {"rgba(155, 85, 0,255)", "#666666"}, {"rgba(23, 130, 185,255)", "#666666"}, {"rgba(249, 7, 7,255)", "#666666"},
    {"rgba(60, 204, 60,255)", "#666666"}, {"rgba(53,130, 204,255)", "#666666"},
};

int currentOutput()
{
    return isChannelIndex(gMac.var.outCh) ? gMac.var.outCh : 0;
}

} // namespace

UIEQ::UIEQ(QWidget *parent) : QWidget(parent), ui(new Ui::UIEQ), timer(new QTimer(this)), msg(this)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground, true);
    uint16_t outputs;
    int gainRange;
    int fontPx;
    {
        MutexLock lock(gMac.modelMutex);
        std::fill(&gMac.savedOutGains[0][0], &gMac.savedOutGains[0][0] + kChannelSlots * kBandSlots, kZeroGain);
        outputs = gMac.outputCount;
        gainRange = gMac.gainRange;
        fontPx = gMac.fontPixelSize ? gMac.fontPixelSize : kDefaultFontPx;
    }

    ui->wgLine_1->setStyleSheet(kLineStyle);
    const QFont font = appFont(fontPx);
    for (QLabel *l : {ui->lbID, ui->lbType, ui->lbFreq, ui->lbQ, ui->lbG, ui->lbGMax, ui->lbZero, ui->lbGMin, ui->lbR}) {
        l->setStyleSheet(kLabelStyle);
        l->setFont(font);
    }
    channelStyleOff = kChannelOffStyle;
    for (int k = 0; k < kChannelSlots; ++k) {
        channelStyles[k] = QString("background-color:#000000;color:%1;border-color:%2;border-radius:2px;"
                                   "border-width:1px;border-style: solid;")
                               .arg(kChannelColours[k].text, kChannelColours[k].border);
        channelButtons[k] = findChild<QPushButton *>(QString("BtnEQCH_%1").arg(k + 1));
        channelButtons[k]->setFont(font);
        channelButtons[k]->setStyleSheet(channelStyleOff);
        channelButtons[k]->setVisible(k < outputs);
    }

    for (int b = 0; b < kBandSlots; ++b) {
        items[b] = findChild<UIEQItem *>(QString("eqItem_%1").arg(b + 1));
        items[b]->setId(b);
        connect(items[b], &UIEQItem::sendEQItem_singals_Update, this, &UIEQ::RecEQItem_singals_Update);
    }
    ui->BtnResetEQ->setStyleSheet(kPlainButtonStyle);
    ui->BtnResetGain->setStyleSheet(kPlainButtonStyle);
    connect(ui->eqGraph, &UIEQGraph::sendEQGraphDataChangeFun, this, &UIEQ::recEQGraphDataChangeFun);
    connect(ui->eqGraph, &UIEQGraph::sendEQGraphChChangeFun, this, &UIEQ::recEQGraphChChangeFun);
    connect(ui->eqGraph, &UIEQGraph::sendHLPassDataChange, this, &UIEQ::recEQGraphHLPassDataChange);
    ui->BtnResetEQ->hide();
    ui->RBPEQ->hide();
    ui->RBGEQ->hide();

    ui->lbGMax->setText(gainRange == 240 ? "+6dB" : "+20dB");
    ui->lbGMin->setText(gainRange == 240 ? "-12dB" : "-20dB");
    ackBox = new DialogACK(this);
    timer->setInterval(100);
    connect(timer, &QTimer::timeout, this, &UIEQ::timeoutSlot);
    msg.runWhileCounting(timer);
}

UIEQ::~UIEQ()
{
    EQBandEditor::dropPendingEdits(this);
    delete ui;
}

void UIEQ::relabel()
{
    ui->BtnResetEQ->setText(langText("重置"));
    ui->RBGEQ->setText(langText("图示"));
    ui->RBPEQ->setText(langText("参量"));
    ui->lbID->setText(langText("标号"));
    ui->lbType->setText(langText("类型"));
    ui->lbFreq->setText(langText("频率"));
    ui->lbQ->setText(langText("Q 值"));
    ui->lbG->setText(langText("增益"));
    ui->lbR->setText(langText(" 直通"));
    ui->BtnResetGain->setText(langText(gainsSet ? "直通" : "恢复"));
    // The row labels' column is as wide as its longest text in this language.
    ui->gbEqIndex->setMinimumWidth(std::max(kIndexColumnWidth, ui->gbEqIndex->sizeHint().width()));
}

void UIEQ::updateUI()
{
    uint16_t language;
    {
        MutexLock lock(gMac.modelMutex);
        language = gMac.var.language;
    }
    if (language != lastLanguage) {
        lastLanguage = language;
        relabel();
    }
    for (int k = 0; k < kChannelSlots; ++k)
        setStyleIfChanged(channelButtons[k], channelShown[k] ? channelStyles[k] : channelStyleOff);
    setItemsChannel();
    checkBypassButton();
    ui->eqGraph->updateCurve();
    updateModeIcons();
    updateBands();
    int16_t band;
    {
        MutexLock lock(gMac.modelMutex);
        band = gMac.var.curOutBand;
    }
    selectBand(band);
}

void UIEQ::updateBand(int band)
{
    if (band >= 0 && band < kBandSlots)
        items[band]->updateValues();
}

void UIEQ::updateBands()
{
    for (int b = 0; b < kBandSlots; ++b)
        updateBand(b);
}

void UIEQ::selectBand(int band)
{
    for (UIEQItem *item : items)
        item->setSelected(false);
    if (band >= 0 && band < kBandSlots)
        items[band]->setSelected(true);
}

void UIEQ::showMsg(int type, QString title, QString text)
{
    msg.showMsg(type, title, text);
}

void UIEQ::timeoutSlot()
{
    msg.tick();
}

void UIEQ::setItemsChannel()
{
    int ch;
    {
        MutexLock lock(gMac.modelMutex);
        ch = currentOutput();
    }
    for (UIEQItem *item : items)
        item->setChannel(ch);
}

void UIEQ::applyLink(int ch)
{
    if (pageEditsLocked())
        return;
    MutexLock lock(gMac.modelMutex);
    applyOutputLink(ch);
}

// --- band editors and graph

void UIEQ::RecEQItem_singals_Update(int type, int eqCh)
{
    {
        MutexLock lock(gMac.modelMutex);
        gMac.var.curOutBand = int16_t(eqCh);
    }
    if (type == 0)
        selectBand(eqCh);
    checkBypassButton();
    ui->eqGraph->updateCurve();
    // A field left by a click on another output committed to the output it showed.
    if (eqCh >= 0 && eqCh < kBandSlots)
        applyLink(items[eqCh]->shownChannel());
}

void UIEQ::recEQGraphDataChangeFun()
{
    updateBands();
}

void UIEQ::recEQGraphChChangeFun()
{
    int16_t band;
    {
        MutexLock lock(gMac.modelMutex);
        band = gMac.var.curOutBand;
    }
    selectBand(band);
}

void UIEQ::recEQGraphHLPassDataChange()
{
    emit sendEQGraphHLPassDataChange();
}

// --- channel curves

void UIEQ::toggleChannel(int ch)
{
    channelShown[ch] = !channelShown[ch];
    setStyleIfChanged(channelButtons[ch], channelShown[ch] ? channelStyles[ch] : channelStyleOff);
    ui->eqGraph->setChannelVisible(ch, channelShown[ch]);
}

void UIEQ::on_BtnEQCH_1_clicked() { toggleChannel(0); }
void UIEQ::on_BtnEQCH_2_clicked() { toggleChannel(1); }
void UIEQ::on_BtnEQCH_3_clicked() { toggleChannel(2); }
void UIEQ::on_BtnEQCH_4_clicked() { toggleChannel(3); }
void UIEQ::on_BtnEQCH_5_clicked() { toggleChannel(4); }
void UIEQ::on_BtnEQCH_6_clicked() { toggleChannel(5); }
void UIEQ::on_BtnEQCH_7_clicked() { toggleChannel(6); }
void UIEQ::on_BtnEQCH_8_clicked() { toggleChannel(7); }
void UIEQ::on_BtnEQCH_9_clicked() { toggleChannel(8); }
void UIEQ::on_BtnEQCH_10_clicked() { toggleChannel(9); }
void UIEQ::on_BtnEQCH_11_clicked() { toggleChannel(10); }
void UIEQ::on_BtnEQCH_12_clicked() { toggleChannel(11); }
void UIEQ::on_BtnEQCH_13_clicked() { toggleChannel(12); }
void UIEQ::on_BtnEQCH_14_clicked() { toggleChannel(13); }
void UIEQ::on_BtnEQCH_15_clicked() { toggleChannel(14); }
void UIEQ::on_BtnEQCH_16_clicked() { toggleChannel(15); }

// --- gain bypass

void UIEQ::setBypassButton(bool on)
{
    gainsSet = on;
    setStyleIfChanged(ui->BtnResetGain, on ? kBypassOnStyle : kPlainButtonStyle);
    ui->BtnResetGain->setText(langText(on ? "直通" : "恢复"));
}

void UIEQ::checkBypassButton()
{
    bool anySet = false;
    {
        MutexLock lock(gMac.modelMutex);
        const OutputChannel &o = gMac.data.output[currentOutput()];
        const int bands = std::min<int>(gMac.outputBandCount, kBandSlots);
        anySet = std::any_of(o.band, o.band + bands, [](const EqBand &b) { return b.gain != kZeroGain; });
    }
    if (anySet && !gainsSet)
        setBypassButton(true);
    else if (!anySet && gainsSet)
        setBypassButton(false);
}

void UIEQ::on_BtnResetGain_clicked()
{
    if (pageEditsLocked())
        return;
    const bool bypass = gainsSet;
    {
        MutexLock lock(gMac.modelMutex);
        const int ch = currentOutput();
        OutputChannel &o = gMac.data.output[ch];
        for (int b = 0; b < kBandSlots; ++b) {
            if (bypass) {
                gMac.savedOutGains[ch][b] = o.band[b].gain;
                o.band[b].gain = kZeroGain;
            } else {
                o.band[b].gain = uint16_t(gMac.savedOutGains[ch][b]);
            }
        }
    }
    updateBands();
    ui->eqGraph->updateCurve();
    applyLink(currentOutput());
    if (bypass)
        setBypassButton(false);
    else
        checkBypassButton();
}

// --- mode switch and reset

void UIEQ::showModeIcons(bool graphic)
{
    ui->RBGEQ->setIcon(QIcon(graphic ? kModeOnIcon : kModeOffIcon));
    ui->RBPEQ->setIcon(QIcon(graphic ? kModeOffIcon : kModeOnIcon));
}

void UIEQ::updateModeIcons()
{
    bool graphic;
    {
        MutexLock lock(gMac.modelMutex);
        graphic = gMac.data.output[currentOutput()].eqMode != 0;
    }
    showModeIcons(graphic);
}

bool UIEQ::confirm(const char *question)
{
    ackBox->setMsg(1, langText("提示"), langText(question));
    return ackBox->exec() == 1;
}

void UIEQ::loadDefaultBands()
{
    MutexLock lock(gMac.modelMutex);
    const int ch = currentOutput();
    std::copy(std::begin(gMac.dataDefault.output[ch].band), std::end(gMac.dataDefault.output[ch].band),
              std::begin(gMac.data.output[ch].band));
    std::fill(std::begin(gMac.savedOutGains[ch]), std::end(gMac.savedOutGains[ch]), kZeroGain);
}

void UIEQ::switchMode(bool graphic)
{
    showModeIcons(graphic);
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[currentOutput()].eqMode = graphic ? 1 : 0;
    }
    loadDefaultBands();
    updateBands();
    recEQGraphChChangeFun();
    ui->eqGraph->updateCurve();
    applyLink(currentOutput());
}

void UIEQ::on_RBGEQ_clicked()
{
    if (pageEditsLocked())
        return;
    bool graphic;
    {
        MutexLock lock(gMac.modelMutex);
        graphic = gMac.data.output[currentOutput()].eqMode == 1;
    }
    if (graphic || !confirm("是否由参量均衡切换到图示均衡？（所有设置将会丢失）"))
        return;
    switchMode(true);
}

void UIEQ::on_RBPEQ_clicked()
{
    if (pageEditsLocked())
        return;
    bool parametric;
    {
        MutexLock lock(gMac.modelMutex);
        parametric = gMac.data.output[currentOutput()].eqMode == 0;
    }
    if (parametric || !confirm("是否由图示均衡切换到参量均衡？（所有设置将会丢失）"))
        return;
    switchMode(false);
}

void UIEQ::on_BtnResetEQ_clicked()
{
    if (pageEditsLocked())
        return;
    if (!confirm("是否重置均衡？"))
        return;
    loadDefaultBands();
    checkBypassButton();
    updateBands();
    ui->eqGraph->updateCurve();
    applyLink(currentOutput());
}
