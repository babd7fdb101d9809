/*
 * Edits one band of whichever input is current, reading a snapshot, writing the live record under
 * modelMutex and signalling the page afterwards. No channel is stored: each access looks up the
 * current input again, so after a change of input the page must call updateValues to show the new
 * record. The active field is shared by the columns through gMac.inBandField, and graphic mode
 * narrows it to gain. Unlike the output editor, nothing here depends on who owns the keys.
 */
#include "UIEQItemIN.h"

#include <QWheelEvent>

#include <algorithm>
#include <mutex>

#include "EqLook.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "ui_UIEQItemIN.h"

namespace {

// The short input sliders keep the whole handle on the groove, at +6 dB too.
constexpr int kSliderHandleTop = 0;

// Reads gMac without a lock of its own, so modelMutex must be held; an invalid index gives input
// 0.
int currentInput()
{
    return isChannelIndex(gMac.var.curInCh) ? gMac.var.curInCh : 0;
}

} // namespace

UIEQItemIN::UIEQItemIN(QWidget *parent)
    : EQBandEditor(parent, ":/images/eq_reset_press1.png", ":/images/eq_reset_normal1.png"), ui(new Ui::UIEQItemIN)
{
    ui->setupUi(this);
    bindFields(kSliderHandleTop);
}

UIEQItemIN::~UIEQItemIN()
{
    delete ui;
}

UIEQItemIN::View UIEQItemIN::read() const
{
    MutexLock lock(gMac.modelMutex);
    const InputChannel &in = gMac.data.input[currentInput()];
    return View{in.band[id], in.eqMode != 0, gMac.inGainMin, gMac.inGainSpan, gMac.gainMax, gMac.inGainRange,
                gMac.var.curInBand, gMac.keyOwner, gMac.inBandField, gMac.inputBandCount};
}

// The reference points into the model and is good only under modelMutex; once the current input
// changes, a new call returns another record.
EqBand &UIEQItemIN::band()
{
    return gMac.data.input[currentInput()].band[id];
}

void UIEQItemIN::updateValues()
{
    showQText(0);
    showGain();
    showFreq();
}

void UIEQItemIN::showGainText()
{
    showText(leG, gainText(read().band.gain));
}

void UIEQItemIN::showGain()
{
    showGainText();
    showGainSlider();
    showResetIcon();
}

void UIEQItemIN::on_btnRG_clicked()
{
    if (pageEditsLocked())
        return;
    {
        MutexLock lock(gMac.modelMutex);
        // The saved gain belongs to input and band together. A band at 570 stores 570 and goes to
        // kZeroGain, and the next click restores 570.
        int32_t &saved = gMac.savedInGains[currentInput()][id];
        if (band().gain == kZeroGain) {
            band().gain = uint16_t(saved);
        } else {
            saved = band().gain;
            band().gain = kZeroGain;
        }
    }
    showGain();
    emit sendEQItem_singals_Update(3, id);
}

// The wheel acts on the editor under the pointer, which first becomes current.
void UIEQItemIN::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (event->modifiers() & Qt::ControlModifier)
        return;
    const View v = read();
    const bool up = event->angleDelta().y() > 0;
    // In graphic mode an active frequency or Q gives false and gain gives true. An unknown field
    // code steps nothing.
    const bool steps = (v.field == kFieldFreq || v.field == kFieldQ) ? !v.graphic : v.field == kFieldGain;
    if (!steps)
        return;
    // Must come before the step, so that the page has moved to this band when the edit arrives.
    announceIfNotCurrent();
    if (v.field == kFieldFreq)
        stepFreq(up);
    else if (v.field == kFieldQ)
        stepQ(up);
    else
        stepGain(up);
}

// Keys are always handled; Left and Right walk the seven bands round.
void UIEQItemIN::handleKey(QObject *watched, int key)
{
    const View v = read();
    if (stepByArrow(watched, key, v.graphic) || (key != Qt::Key_Left && key != Qt::Key_Right))
        return;
    const int count = std::max(1, v.bandCount);
    // The walk starts from the model's current band, not from this editor's id. With seven bands,
    // Right on 6 gives 0 and Left on 0 gives 6; a stored band past the end counts as the last.
    const int cur = std::min(v.curBand, count - 1);
    const int target = key == Qt::Key_Left ? (cur == 0 ? count - 1 : cur - 1) : (cur + 1 >= count ? 0 : cur + 1);
    {
        // Stored before the signal, so a receiver reading the model already finds the new band.
        MutexLock lock(gMac.modelMutex);
        gMac.var.curInBand = uint16_t(target);
    }
    emit sendEQItem_singals_Update(0, target);
}

void UIEQItemIN::handlePress(QObject *watched)
{
    const View v = read();
    QLineEdit *field = nullptr;
    int fieldCode = 0;
    if (watched == leF && !v.graphic) {
        field = leF;
        fieldCode = kFieldFreq;
    } else if (watched == leQ && !v.graphic) {
        field = leQ;
        fieldCode = kFieldQ;
    } else if (watched == leG) {
        field = leG;
        fieldCode = kFieldGain;
    }
    if (!field)
        return;
    {
        MutexLock lock(gMac.modelMutex);
        gMac.inBandField = fieldCode;
    }
    // The field code is in the model by now, and the signal below can select this column with the
    // right field active.
    focusAndSelectAll(field);
    emit sendEQItem_singals_Update(0, id);
}

void UIEQItemIN::setSelected(bool selected)
{
    const View v = read();
    // Frequency and Q are only dimmed here; handlePress and wheelEvent are what keep them from
    // being edited.
    if (v.graphic) {
        setStyleIfChanged(leF, kStyleDim);
        setStyleIfChanged(leQ, kStyleDim);
        setStyleIfChanged(leG, selected ? kStyleActive : kStyleNormal);
        if (selected) {
            {
                MutexLock lock(gMac.modelMutex);
                gMac.inBandField = kFieldGain;
            }
            leG->setFocus();
        }
        return;
    }
    if (!selected) {
        for (QLineEdit *f : {leF, leQ, leG})
            setStyleIfChanged(f, kStyleNormal);
        clearSelections(this);
        return;
    }
    int field = v.field;
    // A code that names no field becomes gain and is written back, so a later wheel step finds a
    // field to act on.
    if (field != kFieldFreq && field != kFieldQ && field != kFieldGain) {
        field = kFieldGain;
        MutexLock lock(gMac.modelMutex);
        gMac.inBandField = field;
    }
    QLineEdit *active = field == kFieldFreq ? leF : field == kFieldQ ? leQ : leG;
    for (QLineEdit *f : {leF, leQ, leG})
        setStyleIfChanged(f, f == active ? kStyleActive : kStyleChanged);
    focusAndSelectAll(active);
}
