/*
 * Shows the current output's delay, stored in samples, as milliseconds, centimetres and inches,
 * and lets a slider change it. The constructor loads the stored delay; from then on the slider's
 * slot stores each new value, redraws the labels and emits sendDataChange. The output index is
 * read again at each move, so the value goes to whichever output is current then.
 */
#include "UIOutDelay.h"

#include "common/PageLook.h"
#include "base/LangTable.h"
#include "model/MacState.h"
#include "model/RecordHelpers.h"
#include "ui_UIOutDelay.h"

#include <mutex>

namespace {

constexpr char kPanelStyle[] =
    "background-color:#333333;color:#cbcbcb;border-color:#aaaaaa;border-width:1px;border-style:solid;"
    "border-radius:3px;";
constexpr char kClearLabel[] = "background-color:#00000000;border-width:0px;";
} // namespace

UIOutDelay::UIOutDelay(QWidget *parent) : QWidget(parent), ui(new Ui::UIOutDelay)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    ui->qwDelay->setStyleSheet(kPanelStyle);
    for (QWidget *label : {ui->lbDelayMS, ui->lbUnitMS, ui->lbDelayCM, ui->lbUnitCM, ui->lbDelayInch, ui->lbUnitInch})
        label->setStyleSheet(kClearLabel);
    ui->vsDelay->setStyleSheet(kVerticalSliderStyle);
    // Set before the value, because a slider clamps setValue to its range.
    ui->vsDelay->setRange(0, gMac.delayMax);
    ui->vsDelay->setSingleStep(1);
    ui->vsDelay->setPageStep(1);

    ui->lbDelayT->setText(langText("延时"));
    ui->lbUnitMS->setText(langText("毫秒"));
    ui->lbUnitCM->setText(langText("厘米"));
    ui->lbUnitInch->setText(langText("英寸"));
    int delay;
    {
        MutexLock lock(gMac.modelMutex);
        delay = gMac.data.output[gMac.var.outCh].delay;
    }
    // Called directly because setValue signals nothing when the slider already stands at the
    // delay, such as 0.
    showDelay(delay);
    // Not blocked: when the slider has to move, the slot stores the same delay once more.
    ui->vsDelay->setValue(delay);
}

UIOutDelay::~UIOutDelay()
{
    delete ui;
}

void UIOutDelay::showDelay(int delay)
{
    ui->lbDelayMS->setText(QString::asprintf("%.3f", samplesToMs(delay)));
    ui->lbDelayCM->setText(QString::asprintf("%d", samplesToCm(delay)));
    ui->lbDelayInch->setText(QString::asprintf("%d", samplesToInch(delay)));
}

void UIOutDelay::on_vsDelay_valueChanged(int index)
{
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[gMac.var.outCh].delay = uint16_t(index);
    }
    showDelay(index);
    emit sendDataChange();
}
