/*
 * Edits one band of an output in place: each handler takes a snapshot with read, changes the live
 * record under modelMutex, redraws from the model and then signals the page. Two values shared
 * through gMac steer the input handling: outBandField names the active field and keyOwner says
 * whether the band editors may react to keys. Graphic mode leaves only the gain editable, while an
 * all-pass band leaves only frequency and Q. Handlers store the field before they signal, so that
 * a receiver reading the model finds the new state.
 */
#include "UIEQItem.h"

#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>
#include <mutex>

#include "EqLook.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "ui_UIEQItem.h"
#include "model/LogCategories.h"

namespace {

constexpr int kOwnerBandEditor = 1;
constexpr int kFactoryQIndex = 7;
// The knob image reaches as far above the handle as below it, so it stays on
// the handle and inside the slider at the top of its travel too.
constexpr int kSliderHandleTop = -4;
constexpr int kSliderHandleBottom = -4;

} // namespace

UIEQItem::UIEQItem(QWidget *parent)
    : EQBandEditor(parent, ":/images/eq_reset_press.png", ":/images/eq_reset_normal.png"), ui(new Ui::UIEQItem),
      iconAllPass(":/images/eq_reset_APnormal.png")
{
    ui->setupUi(this);
    bindFields(kSliderHandleTop, kSliderHandleBottom);
    // A thin frame without the platform's inner margins, so five digits fit a column.
    ui->gbCon->setStyleSheet(kEditorFrameStyle);
    ui->cbType->setStyleSheet(kTypeComboStyle);
}

UIEQItem::~UIEQItem()
{
    delete ui;
}

void UIEQItem::setChannel(int ch)
{
    channel = isChannelIndex(ch) ? ch : 0;
}

// Copies all values under one lock, so they belong to the same moment. The copy does not follow
// later edits; methods that change the record call read again to show the result.
UIEQItem::View UIEQItem::read() const
{
    MutexLock lock(gMac.modelMutex);
    const OutputChannel &o = gMac.data.output[channel];
    return View{o.band[id], o.eqMode != 0, gMac.gainMin, gMac.gainSpan, gMac.gainMax, gMac.gainRange,
                gMac.var.curOutBand, gMac.keyOwner, gMac.outBandField, gMac.outputBandCount};
}

// Hands out a reference into the live record, which is why the caller must hold modelMutex for as
// long as it uses it. Code that only shows values goes through read instead.
EqBand &UIEQItem::band()
{
    return gMac.data.output[channel].band[id];
}

int UIEQItem::qType() const
{
    return read().band.type;
}

// An edit by button or type box makes the band editors the key owner, without which handleKey and
// handleFocusOut do nothing.
void UIEQItem::takeKeys()
{
    MutexLock lock(gMac.modelMutex);
    gMac.keyOwner = kOwnerBandEditor;
}

// --- showing

void UIEQItem::updateValues()
{
    showQ();
    showFreq();
    {
        // Without the blocker, showing a stored type would run on_cbType_currentIndexChanged and
        // count as an edit. The clamp shows a type beyond the list as its last entry.
        const QSignalBlocker block(ui->cbType);
        ui->cbType->setCurrentIndex(std::clamp<int>(read().band.type, 0, ui->cbType->count() - 1));
    }
    showGain();
}

void UIEQItem::showQ()
{
    showQText(qType());
}

void UIEQItem::showGainText()
{
    const EqBand b = read().band;
    // An all-pass band shows 0 dB whatever gain its record holds; the record itself is not changed
    // here.
    const bool allPass = b.type == kAllPassType;
    setStyleIfChanged(leG, allPass ? kStyleAllPass : b.gain == kZeroGain ? kStyleNormal : kStyleChanged);
    showText(leG, gainText(allPass ? kZeroGain : b.gain));
}

// Puts the gain controls into their locked all-pass look. With bypassClicked set, the text and
// slider are left as they are, because the click changed no gain.
void UIEQItem::showAllPassGain(bool bypassClicked)
{
    // Only moves a focus the gain field holds: a refresh never pulls it.
    if (leG->hasFocus())
        leF->setFocus();
    showIcon(iconAllPass);
    if (!bypassClicked) {
        showGainText();
        showGainSlider();
    }
    sbG->setEnabled(false);
    leG->setEnabled(false);
}

void UIEQItem::showGain()
{
    if (read().band.type == kAllPassType) {
        showAllPassGain(false);
        return;
    }
    // Undoes the disabling by showAllPassGain, so a band that leaves the all-pass type can be
    // edited again.
    sbG->setEnabled(true);
    leG->setEnabled(true);
    showGainText();
    showGainSlider();
    showResetIcon();
}

// --- edits

void UIEQItem::on_btnRG_clicked()
{
    if (pageEditsLocked())
        return;
    takeKeys();
    // All-pass has no gain to bypass: the click only refreshes the look and may make the band
    // current, without an update signal of its own.
    if (read().band.type == kAllPassType) {
        showAllPassGain(true);
        announceIfNotCurrent();
        return;
    }
    {
        MutexLock lock(gMac.modelMutex);
        int32_t &saved = gMac.savedOutGains[channel][id];
        // The button toggles: a gain of 630 is saved and replaced by kZeroGain, and the next click
        // brings 630 back. The saved gain is kept per channel and band, so it survives when this
        // editor shows another channel.
        if (band().gain == kZeroGain) {
            band().gain = uint16_t(saved);
        } else {
            saved = band().gain;
            band().gain = kZeroGain;
        }
    }
    showGainText();
    showGainSlider();
    showResetIcon();
    announceIfNotCurrent();
    emit sendEQItem_singals_Update(3, id);
}

void UIEQItem::on_cbType_currentIndexChanged(int index)
{
    takeKeys();
    // The box has already switched to the new entry by now, so a refused edit has to redraw the
    // stored type.
    if (pageEditsLocked()) {
        updateValues();
        return;
    }
    {
        const QSignalBlocker block(ui->cbType);
        ui->cbType->setCurrentIndex(index);
    }
    {
        MutexLock lock(gMac.modelMutex);
        EqBand &b = band();
        // An index above kMaxQIndex counts as the maximum in the line below, so the mirrored index
        // stops at 0 instead of wrapping round in the unsigned field.
        b.type = uint8_t(index);
        // The same Q over the other table.
        b.qIndex = uint16_t(kMaxQIndex - std::min<int>(b.qIndex, kMaxQIndex));
        // Choosing all-pass sets 0 dB; a stored all-pass band with another
        // gain only shows 0 dB.
        if (index == kAllPassType) {
            gMac.var.isAPTrigger[channel][id] = 1;
            b.gain = kZeroGain;
        }
    }
    updateValues();
    emit sendEQItem_singals_Update(0, id);
}

// Up widens the band: a lower Q, whichever table the band uses.
bool UIEQItem::qStepsUp(bool up) const
{
    return (read().band.type == kAllPassType) != up;
}

void UIEQItem::wheelEvent(QWheelEvent *event)
{
    // Accepted even when nothing is stepped, so the wheel does not pass on to the parent widget.
    event->accept();
    const View v = read();
    // The wheel acts on the current band alone, even when the pointer is over another band's
    // column.
    if ((event->modifiers() & Qt::ControlModifier) || v.curBand != id)
        return;
    const bool up = event->angleDelta().y() > 0;
    if (v.field == kFieldFreq && !v.graphic)
        stepFreq(up);
    else if (v.field == kFieldQ && !v.graphic)
        stepQ(qStepsUp(up));
    else if (v.field == kFieldGain)
        stepGain(up);
}

// --- keys, presses and focus: only while the band editors own the keys

void UIEQItem::handleKey(QObject *watched, int key)
{
    const View v = read();
    // While something else owns the keys, the press is only logged.
    if (v.keyOwner != kOwnerBandEditor) {
        uint16_t page;
        {
            MutexLock lock(gMac.modelMutex);
            page = gMac.var.curPage;
        }
        qCDebug(lcEq).noquote() << "Not in PAGE_FUN_OUTPUT!->" << page;
        return;
    }
    // Arrow steps within the band end here; of the remaining keys only Left and Right go on to
    // change the band.
    if (stepByArrow(watched, key, v.graphic) || (key != Qt::Key_Left && key != Qt::Key_Right))
        return;
    // Past either end of the row the active field moves on, so Left and
    // Right walk through every field of every band.
    static constexpr int kBack[4] = {0, kFieldGain, kFieldFreq, kFieldQ};
    static constexpr int kOn[4] = {0, kFieldQ, kFieldGain, kFieldFreq};
    // With 31 bands, Right on band 30 leads to band 0 and takes the next field from kOn. Left on
    // band 0 leads to band 30 and takes it from kBack. Between the ends the field stays the same.
    int target = key == Qt::Key_Left ? id - 1 : id + 1;
    int field = v.field;
    if (target < 0) {
        target = v.bandCount - 1;
        // The range test keeps the lookup inside the four entries; another field code passes
        // through unchanged.
        field = field >= 1 && field <= 3 ? kBack[field] : field;
    } else if (target >= v.bandCount) {
        target = 0;
        field = field >= 1 && field <= 3 ? kOn[field] : field;
    }
    {
        MutexLock lock(gMac.modelMutex);
        gMac.outBandField = field;
    }
    clearSelections(this);
    emit sendEQItem_singals_Update(0, target);
}

void UIEQItem::handlePress(QObject *watched)
{
    const View v = read();
    QLineEdit *field = nullptr;
    int fieldCode = 0;
    // A press counts only on a field that can be edited now: frequency and Q not in graphic mode,
    // gain not on an all-pass band. The slider stands for the gain text field, which then gets the
    // focus.
    if (watched == leF && !v.graphic) {
        field = leF;
        fieldCode = kFieldFreq;
    } else if (watched == leQ && !v.graphic) {
        field = leQ;
        fieldCode = kFieldQ;
    } else if ((watched == leG || watched == sbG) && v.band.type != kAllPassType) {
        field = leG;
        fieldCode = kFieldGain;
    }
    if (!field)
        return;
    {
        // Ownership is stored before the focus moves, because handleFocusOut ignores a field
        // losing focus while the band editors do not own the keys.
        MutexLock lock(gMac.modelMutex);
        gMac.outBandField = fieldCode;
        gMac.keyOwner = kOwnerBandEditor;
    }
    focusAndSelectAll(field);
    emit sendEQItem_singals_Update(0, id);
}

void UIEQItem::handleFocusOut(QObject *watched)
{
    if (read().keyOwner == kOwnerBandEditor)
        EQBandEditor::handleFocusOut(watched);
}

// --- selection look

void UIEQItem::setSelected(bool selected)
{
    const View v = read();
    const bool allPass = v.band.type == kAllPassType;
    const bool owner = v.keyOwner == kOwnerBandEditor;
    // Graphic mode has fixed frequencies and Q, so a selected band makes gain the active field
    // whatever was active before. The type box stays usable.
    if (v.graphic) {
        setStyleIfChanged(leF, kStyleDim);
        setStyleIfChanged(leQ, kStyleDim);
        leF->setEnabled(false);
        leQ->setEnabled(false);
        ui->cbType->setEnabled(true);
        setStyleIfChanged(leG, selected ? kStyleActive : kStyleNormal);
        if (selected) {
            {
                MutexLock lock(gMac.modelMutex);
                gMac.outBandField = kFieldGain;
            }
            if (owner)
                focusAndSelectAll(leG);
        }
        return;
    }
    // Needed after graphic mode, which disabled both fields.
    leF->setEnabled(true);
    leQ->setEnabled(true);
    if (!selected) {
        if (allPass) {
            setStyleIfChanged(leF, kStyleAllPass);
            setStyleIfChanged(leQ, kStyleAllPass);
            setStyleIfChanged(leG, kStyleDim);
        } else {
            // An unselected band shows what differs from its defaults: a Q index of 7 looks normal
            // and 8 looks changed, while frequency is compared with the standard one for this
            // band.
            setStyleIfChanged(leF, v.band.freq == standardBandFreq(id) ? kStyleNormal : kStyleChanged);
            setStyleIfChanged(leG, v.band.gain == kZeroGain ? kStyleNormal : kStyleChanged);
            setStyleIfChanged(leQ, v.band.qIndex == kFactoryQIndex ? kStyleNormal : kStyleChanged);
        }
        clearSelections(this);
        return;
    }

    const char *styleF = allPass ? kStyleAllPass : kStyleNormal;
    const char *styleQ = styleF;
    const char *styleG = allPass ? kStyleDim : kStyleNormal;
    const char *active = allPass ? kStyleActiveAllPass : kStyleActive;
    QLineEdit *focus = nullptr;
    int field = v.field;
    if (field == kFieldFreq) {
        styleF = active;
        focus = owner ? leF : nullptr;
    } else if (field == kFieldQ) {
        styleQ = active;
        focus = owner ? leQ : nullptr;
    } else if (allPass && field == kFieldGain) {
        // The gain of an all-pass band cannot be edited: the frequency field takes over.
        field = kFieldFreq;
        styleF = kStyleActiveAllPass;
        // A gain field that still holds the focus gives it up even when the band editors do not
        // own the keys, since an all-pass band disables that field.
        focus = owner || leG->hasFocus() ? leF : nullptr;
    } else {
        // Also catches a field code that is none of the three, such as 0, and turns it into gain.
        field = kFieldGain;
        styleG = kStyleActive;
        focus = owner ? leG : nullptr;
    }
    // Writes back only a replaced field, so the wheel and keys step the same field that is
    // highlighted here.
    if (field != v.field) {
        MutexLock lock(gMac.modelMutex);
        gMac.outBandField = field;
    }
    setStyleIfChanged(leF, styleF);
    setStyleIfChanged(leQ, styleQ);
    setStyleIfChanged(leG, styleG);
    if (focus)
        focusAndSelectAll(focus);
}
