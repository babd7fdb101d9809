/*
 * Changes the phase and volume of whichever output gMac.var.outCh names, storing under the mutex
 * and then emitting sendDataChange. Slider and gauge count in tens of stored units, so 605 shows
 * as 60. updateUI moves the slider with its signals blocked, while the minus and plus buttons let
 * it signal, so its slot can run inside theirs.
 */
#include "UIOutPhaseVol.h"

#include "common/PageLook.h"
#include "base/LangTable.h"
#include "model/MacState.h"
#include "ui_UIOutPhaseVol.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr int kVolumeStep = 10;

constexpr char kPhaseNormal[] = "QPushButton{background-color:#222D37;border:1px solid #32434F;color:#ffffff;}";
constexpr char kPhaseInverted[] = "QPushButton{background-color:#222D37;border:1px solid #32434F;color:#ff0000;}";

} // namespace

UIOutPhaseVol::UIOutPhaseVol(QWidget *parent) : QWidget(parent), ui(new Ui::UIOutPhaseVol)
{
    ui->setupUi(this);
    ui->vsVol->setStyleSheet(kVerticalSliderStyle);
    ui->vsVol->setRange(0, gMac.outVolMax / kVolumeStep);
    ui->vsVol->setSingleStep(1);
    ui->vsVol->setPageStep(1);
    updateUI();
}

UIOutPhaseVol::~UIOutPhaseVol()
{
    delete ui;
}

int UIOutPhaseVol::volumeNow() const
{
    // Takes the mutex itself, so the methods here call it only after their own lock scope has
    // closed.
    MutexLock lock(gMac.modelMutex);
    return int16_t(gMac.data.output[gMac.var.outCh].volume);
}

void UIOutPhaseVol::updateUI()
{
    ui->lbVolT->setText(langText("音量(dB)"));
    updatePhase();
    updateKnob();
    // Showing the volume is no edit: a slider moved here must not store its rounded value.
    const QSignalBlocker block(ui->vsVol);
    ui->vsVol->setValue(volumeNow() / kVolumeStep);
}

void UIOutPhaseVol::updatePhase()
{
    bool inverted;
    {
        MutexLock lock(gMac.modelMutex);
        inverted = gMac.data.output[gMac.var.outCh].phase != 0;
    }
    ui->btnPhase->setIcon(QIcon(inverted ? ":/images/phase_press.png" : ":/images/phase_normal.png"));
    ui->btnPhaseB->setText(langText(inverted ? "反相" : "正相"));
    ui->btnPhaseB->setStyleSheet(inverted ? kPhaseInverted : kPhaseNormal);
}

void UIOutPhaseVol::updateKnob()
{
    ui->QWOutVolGP->setValue(volumeNow() / kVolumeStep);
}

void UIOutPhaseVol::on_btnPhaseB_clicked()
{
    {
        MutexLock lock(gMac.modelMutex);
        uint8_t &phase = gMac.data.output[gMac.var.outCh].phase;
        // Any value other than 0 counts as inverted and goes back to 0.
        phase = phase == 0 ? 1 : 0;
    }
    updatePhase();
    emit sendDataChange();
}

// The slider follows the step, and when it moves its own handler stores the
// slider's multiple of ten and signals too.
void UIOutPhaseVol::stepVolume(bool up)
{
    int volume;
    {
        MutexLock lock(gMac.modelMutex);
        uint16_t &v = gMac.data.output[gMac.var.outCh].volume;
        const int max = gMac.outVolMax;
        const int now = int16_t(v);
        // The ends cut the step short: with a maximum of 600, 595 goes up to 600, and 5 goes down
        // to 0.
        volume = up ? (now + kVolumeStep >= max ? max : now + kVolumeStep)
                    : std::max(now - kVolumeStep, 0);
        v = uint16_t(volume);
    }
    updateKnob();
    // From 605 a step up stores 615, then the slider moves from 60 to 61 and its slot stores 610.
    // From 5 a step down stores 0 and the slider stays at 0, so its slot does not run.
    ui->vsVol->setValue(volume / kVolumeStep);
    emit sendDataChange();
}

void UIOutPhaseVol::on_btnOutVolSub_clicked() { stepVolume(false); }
void UIOutPhaseVol::on_btnOutVolInc_clicked() { stepVolume(true); }

void UIOutPhaseVol::on_vsVol_valueChanged(int value)
{
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[gMac.var.outCh].volume = uint16_t(value * kVolumeStep);
    }
    updateKnob();
    emit sendDataChange();
}
