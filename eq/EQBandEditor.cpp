/*
 * Turns typing, slider moves and arrow keys into changes of one band in the shared model. An edit
 * path checks the page lock, writes the band under gMac.modelMutex, shows the stored value again
 * and then emits the update signal with the kind of change and the band id. The subclass supplies
 * the record through read() and band(), so no copy of the values is kept here. The edited flags
 * remember which fields hold text typed but not committed, and a focus loss commits only those.
 */
#include "EQBandEditor.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <mutex>

#include "EqLook.h"
#include "common/AppFont.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "model/LogCategories.h"

namespace {

constexpr int kFieldFontPx = 10;

} // namespace

EQBandEditor::EQBandEditor(QWidget *parent, const char *pressIcon, const char *normalIcon)
    : QWidget(parent), iconPress(pressIcon), iconNormal(normalIcon)
{
}

void EQBandEditor::bindFields(int sliderHandleTop, int sliderHandleBottom)
{
    // The fields are found by object name, so the form must use exactly these names. The pointers
    // are null until this has run, and the show and edit methods use them unchecked.
    lbId = findChild<QLabel *>("lbId");
    leF = findChild<QLineEdit *>("leF");
    leQ = findChild<QLineEdit *>("leQ");
    leG = findChild<QLineEdit *>("leG");
    sbG = findChild<QSlider *>("sbG");
    btnRG = findChild<QPushButton *>("btnRG");

    const QFont font = appFont(kFieldFontPx);
    for (QWidget *w : {static_cast<QWidget *>(lbId), static_cast<QWidget *>(leF), static_cast<QWidget *>(leQ),
                       static_cast<QWidget *>(leG)})
        w->setFont(font);
    takeTypedNumbers(leF, TypedEntry::Frequency);
    takeTypedNumbers(leQ, TypedEntry::BandQ);
    // Input and output gains are written alike; they differ in rounding only.
    takeTypedNumbers(leG, TypedEntry::OutputBandGain);
    sbG->setStyleSheet(gainSliderStyle(sliderHandleTop, sliderHandleBottom));
    for (QWidget *w : {static_cast<QWidget *>(leF), static_cast<QWidget *>(leQ), static_cast<QWidget *>(leG),
                       static_cast<QWidget *>(sbG)})
        w->installEventFilter(this);
    for (QLineEdit *field : {leF, leQ, leG})
        field->setContextMenuPolicy(Qt::NoContextMenu);
    connect(leF, &QLineEdit::returnPressed, this, &EQBandEditor::leF_returnPress);
    connect(leQ, &QLineEdit::returnPressed, this, &EQBandEditor::leQ_returnPress);
    connect(leG, &QLineEdit::returnPressed, this, &EQBandEditor::leG_returnPress);
    connect(leF, &QLineEdit::textChanged, this, &EQBandEditor::leF_textChanged);
    connect(leQ, &QLineEdit::textChanged, this, &EQBandEditor::leQ_textChanged);
    connect(leG, &QLineEdit::textChanged, this, &EQBandEditor::leG_textChanged);
    setMouseTracking(true);
}

void EQBandEditor::dropPendingEdits(QWidget *page)
{
    // With the flags cleared, handleFocusOut finds nothing to commit; the texts themselves stay in
    // the fields.
    for (EQBandEditor *editor : page->findChildren<EQBandEditor *>())
        editor->fEdited = editor->qEdited = editor->gEdited = false;
}

void EQBandEditor::setId(int bandId)
{
    // The id indexes the band records, so a number outside 0 to kBandSlots - 1 becomes 0. The
    // label counts from one: band 4 shows 5.
    id = bandId >= 0 && bandId < kBandSlots ? bandId : 0;
    lbId->setText(QString::number(bandId + 1));
}

// --- showing

void EQBandEditor::showFreq()
{
    const QString text = freqText(read().band.freq);
    // Five digits fit a column only a size smaller.
    const int px = text.size() > 4 ? kFieldFontPx - 1 : kFieldFontPx;
    if (leF->font().pixelSize() != px)
        leF->setFont(appFont(px));
    showText(leF, text);
}

void EQBandEditor::showQText(int type)
{
    showText(leQ, qText(type, read().band.qIndex));
}

void EQBandEditor::showGainSlider()
{
    const View v = read();
    // By the editor's own type: an input band is peaking whatever its type byte.
    const int gain = qType() == kAllPassType ? kZeroGain : v.band.gain;
    const int pos = sliderPosition(gain, v.gainMin, v.gainSpan, v.gainRange);
    if (sbG->value() != pos) {
        // Showing a value must not count as an edit: an unblocked setValue would reach
        // on_sbG_valueChanged, which would write the gain back, rounded to a slider position.
        const QSignalBlocker block(sbG);
        sbG->setValue(pos);
    }
}

void EQBandEditor::showIcon(const QIcon &icon)
{
    // Compares addresses, not pictures, to skip needless repaints. The argument must therefore
    // outlive the call, as the two member icons do; a temporary could leave a stale address that
    // matches a later icon.
    if (shownIcon != &icon) {
        shownIcon = &icon;
        btnRG->setIcon(icon);
    }
}

void EQBandEditor::showResetIcon()
{
    showIcon(read().band.gain == kZeroGain ? iconNormal : iconPress);
}

// --- edits. A commit clears the field's edited flag, so the focus loss that
// follows a Return does not commit (and report) the same text a second time.

void EQBandEditor::leF_returnPress()
{
    fEdited = false;
    takeKeys();
    // A graphic band has a fixed frequency, so Return in it, as on a locked page, stores and
    // reports nothing.
    const bool graphic = read().graphic || pageEditsLocked();
    if (!graphic) {
        MutexLock lock(gMac.modelMutex);
        band().freq = uint16_t(typedFreq(leF->text(), band().freq));
    }
    // Runs in every case, so a refused or unreadable text gives way to the stored frequency.
    showFreq();
    if (!graphic)
        emit sendEQItem_singals_Update(1, id);
}

void EQBandEditor::leQ_returnPress()
{
    qEdited = false;
    takeKeys();
    if (pageEditsLocked()) {
        // A graphic band shows its Q from the table of type 0, whatever qType() says.
        showQText(read().graphic ? 0 : qType());
        return;
    }
    if (read().graphic) {
        showQText(0);
        return;
    }
    const int type = qType();
    {
        MutexLock lock(gMac.modelMutex);
        band().qIndex = uint16_t(typedQIndex(leQ->text(), type, band().qIndex));
    }
    showQText(type);
    emit sendEQItem_singals_Update(2, id);
}

void EQBandEditor::leG_returnPress()
{
    gEdited = false;
    takeKeys();
    if (pageEditsLocked()) {
        showGain();
        return;
    }
    // Taken before the block below, as read() holds modelMutex itself and must not be called while
    // this thread has it. Unlike frequency and Q, the gain stays editable in a graphic band.
    const View v = read();
    {
        MutexLock lock(gMac.modelMutex);
        band().gain = uint16_t(typedGain(leG->text(), band().gain, v.gainMin, v.gainMax, gainEntry()));
    }
    showGain();
    emit sendEQItem_singals_Update(3, id);
}

void EQBandEditor::leF_textChanged(QString edit)
{
    qCDebug(lcEq).noquote() << "leF_textChanged:" << edit;
    // showText blocks the field's signals, so showing a stored value does not raise this flag;
    // only other changes of the text do.
    fEdited = true;
}

void EQBandEditor::leQ_textChanged(QString edit)
{
    qCDebug(lcEq).noquote() << "leQ_textChanged:" << edit;
    qEdited = true;
}

void EQBandEditor::leG_textChanged(QString edit)
{
    qCDebug(lcEq).noquote() << "leG_textChanged:" << edit;
    gEdited = true;
}

void EQBandEditor::announceIfNotCurrent()
{
    if (read().curBand != id)
        emit sendEQItem_singals_Update(0, id);
}

void EQBandEditor::on_sbG_valueChanged(int value)
{
    takeKeys();
    if (pageEditsLocked()) {
        showGainSlider();
        return;
    }
    const View v = read();
    {
        MutexLock lock(gMac.modelMutex);
        band().gain = uint16_t(gainAtSlider(value, v.gainMin, v.gainSpan, v.gainRange));
    }
    showGainText();
    // Puts the handle where the stored, rounded gain belongs. The signal is blocked in there, so
    // this slot does not call itself again.
    showGainSlider();
    showResetIcon();
    // Sent before the gain report, so the receiver hears of the band that wants to be current
    // first.
    announceIfNotCurrent();
    emit sendEQItem_singals_Update(3, id);
}

// --- steps

void EQBandEditor::stepFreq(bool up)
{
    takeKeys();
    if (pageEditsLocked())
        return;
    {
        MutexLock lock(gMac.modelMutex);
        // Steps from the stored frequency, not from a text still being typed; showFreq then
        // replaces that text.
        band().freq = uint16_t(steppedFreq(band().freq, up));
    }
    showFreq();
    emit sendEQItem_singals_Update(1, id);
}

void EQBandEditor::stepQ(bool higherIndex)
{
    takeKeys();
    if (pageEditsLocked())
        return;
    {
        MutexLock lock(gMac.modelMutex);
        // An index past the table is first brought to its end: 400 counts as 295, so a step down
        // gives 294 and a step up stays at 295.
        band().qIndex = uint16_t(steppedQIndex(std::min<int>(band().qIndex, kMaxQIndex), higherIndex));
    }
    showQText(qType());
    emit sendEQItem_singals_Update(2, id);
}

void EQBandEditor::stepGain(bool up)
{
    if (pageEditsLocked())
        return;
    const View v = read();
    {
        MutexLock lock(gMac.modelMutex);
        band().gain = uint16_t(steppedGain(band().gain, up, v.gainMin, v.gainSpan));
    }
    showGain();
    emit sendEQItem_singals_Update(3, id);
}

// --- keys, presses and focus

bool EQBandEditor::stepByArrow(QObject *watched, int key, bool graphic)
{
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    const bool up = key == Qt::Key_Up;
    // In a graphic band, arrows in the frequency and Q fields change nothing but still count as
    // handled, so the result is true.
    if (watched == leF && !graphic)
        stepFreq(up);
    else if (watched == leQ && !graphic)
        stepQ(qStepsUp(up));
    else if (watched == leG)
        stepGain(up);
    return true;
}

void EQBandEditor::handleFocusOut(QObject *watched)
{
    const bool graphic = read().graphic;
    // Without the flag, merely passing through a field with Tab would store its rounded text and
    // send a report.
    if (watched == leF && fEdited && !graphic)
        leF_returnPress();
    else if (watched == leQ && qEdited && !graphic)
        leQ_returnPress();
    else if (watched == leG && gEdited)
        leG_returnPress();
}

bool EQBandEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Runs before the watched widget sees the event. Apart from the slider's wheel, events are
    // passed on, so a field still does its own cursor and focus work afterwards. Keys pressed on
    // the slider are left to the slider.
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched != sbG)
            handleKey(watched, static_cast<QKeyEvent *>(event)->key());
        break;
    case QEvent::MouseButtonPress:
        handlePress(watched);
        break;
    case QEvent::FocusOut:
        handleFocusOut(watched);
        break;
    case QEvent::Wheel:
        // The wheel never moves the slider.
        if (watched == sbG)
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
