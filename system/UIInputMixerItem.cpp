/*
 * Edits the volume, delay, phase and mute record of one surround channel in gMac.data. An edit of
 * the record reads the whole SurroundSpeaker with speaker(), changes one field, writes it back
 * with storeSpeaker() and repaints that field. The item does not mark itself as selected: it emits
 * sendVexilItem_singals_Update, and the receiver calls setSelected() on the columns.
 * gMac.modelMutex is held for short spans and is released before a signal goes out, so receivers
 * can lock it themselves.
 */
#include "UIInputMixerItem.h"

#include <QKeyEvent>
#include <QSignalBlocker>

#include "common/DelayEntry.h"
#include "common/EntryCommit.h"
#include "common/TypedNumber.h"
#include "common/PageLook.h"
#include "common/WheelStep.h"
#include "common/AppFont.h"
#include "base/LangTable.h"
#include "model/MacState.h"
#include "model/PageIds.h"
#include "model/RecordHelpers.h"
#include "model/DelayEdits.h"
#include "ui_UIInputMixerItem.h"
#include "model/LogCategories.h"

#include <cmath>

namespace {

const char *const kCaptions[kSurroundChannels] = {
    "全景声前左", "全景声前右", "全景声中置", "全景声左环绕", "全景声右环绕", "全景声左超低", "全景声右超低",
};

constexpr char kEntryLook[] =
    "QLineEdit{background-color:#000000;color:#FFFFFF;border:1px solid #888888;border-radius:0px;}";
constexpr char kButtonLook[] =
    "QPushButton{background-color:#333333;color:#FFFFFF;border:1px solid #888888;border-radius:0px;}";
constexpr char kInvertedLook[] =
    "QPushButton{background-color:#333333;color:#CBAF87;border:1px solid #CBAF87;border-radius:0px;}";
constexpr char kGroupLook[] = "QGroupBox{background-color:#00000000;color:#CDD6E1;border:0px;}";
constexpr char kClearLook[] = "background-color:#00000000;border:0px;";
constexpr char kSliderLook[] =
    "QSlider::groove:vertical{background:#666666;width:5px;border-radius:1px;}"
    "QSlider::add-page:vertical{background:#666666;border-radius:2px;}"
    "QSlider::sub-page:vertical{background:#666666;border-radius:2px;}"
    // The handle keeps inside the slider's own height at both ends.
    "QSlider::handle:vertical{border-image:url(:/images/sb_normal.png);height:10px;"
    "margin:1px -6px 1px -6px;}"
    "QSlider::handle:vertical:pressed{border-image:url(:/images/sb_press.png);}";


} // namespace

UIInputMixerItem::UIInputMixerItem(QWidget *parent) : QWidget(parent), ui(new Ui::UIInputMixerItem)
{
    // Connects the on_ slots by name, among them on_sbOutVol_valueChanged for the slider, so
    // widget and slot names have to stay in step.
    ui->setupUi(this);
    // Without this attribute a QWidget subclass does not paint the background a style sheet gives
    // it.
    setAttribute(Qt::WA_StyledBackground);
    ui->btnCH->setStyleSheet(channelButtonLook(false));
    ui->gbAll->setStyleSheet(kGroupLook);
    ui->leOutVol->setStyleSheet(kEntryLook);
    ui->leDelayVal->setStyleSheet(kEntryLook);
    ui->btnMute->setStyleSheet(kButtonLook);
    ui->btnPhase->setStyleSheet(kButtonLook);
    ui->btnDelayType->setStyleSheet(kClearLook);
    ui->gbPM->setStyleSheet(kClearLook);
    ui->gbVol->setStyleSheet(kClearLook);
    ui->sbOutVol->setStyleSheet(kSliderLook);

    ui->leOutVol->installEventFilter(this);
    ui->leDelayVal->installEventFilter(this);
    new EntryCommit(ui->leOutVol, [this] { leOutVol_returnPress(); });
    new EntryCommit(ui->leDelayVal, [this] { leDelayVal_returnPress(); });
    takeTypedNumbers(ui->leOutVol, TypedEntry::OutputVolume);
    // What may be typed as a delay depends on the unit in force, so a callable that reads
    // delayUnit is passed here instead of a fixed kind as for the volume.
    takeTypedNumbers(ui->leDelayVal, [] { return delayEntry(gMac.var.delayUnit); });
    connect(ui->leOutVol, &QLineEdit::textChanged, this, &UIInputMixerItem::leOutVol_textChanged);
    connect(ui->leDelayVal, &QLineEdit::textChanged, this, &UIInputMixerItem::leDelayVal_textChanged);

    ui->sbOutVol->setRange(0, kSurroundVolMax);
    ui->sbOutVol->setSingleStep(1);
    ui->sbOutVol->setPageStep(1);
    // Serves as the caption of the delay entry.
    ui->btnDelayType->setEnabled(false);
}

UIInputMixerItem::~UIInputMixerItem()
{
    releaseEntries(this);
    delete ui;
}

// Only keeps the index; the widgets show the new channel's values at the next updateUI().
void UIInputMixerItem::setChannel(int channel)
{
    ch = channel;
}

// Returns a copy made under the lock. A change to it reaches the model only through
// storeSpeaker().
SurroundSpeaker UIInputMixerItem::speaker() const
{
    MutexLock lock(gMac.modelMutex);
    return surroundSpeaker(gMac.data, ch);
}

void UIInputMixerItem::storeSpeaker(const SurroundSpeaker &value)
{
    MutexLock lock(gMac.modelMutex);
    setSurroundSpeaker(gMac.data, ch, value);
}

// The arrow keys in eventFilter work only while curPage is kPageSurround, so the user actions of
// this column call this first.
void UIInputMixerItem::selectPage()
{
    MutexLock lock(gMac.modelMutex);
    gMac.var.curPage = kPageSurround;
}

// Reports the channel only if it is not yet the selected one. With channel 3 selected, a volume
// step on 3 emits nothing, while one on 5 emits (1, 5) and lets the receiver move the selection
// there.
void UIInputMixerItem::notifyUnlessSelected()
{
    int selected;
    {
        MutexLock lock(gMac.modelMutex);
        selected = gMac.var.curSurroundCh;
    }
    if (ch != selected)
        emit sendVexilItem_singals_Update(1, ch);
}

void UIInputMixerItem::updateUI()
{
    SurroundSpeaker value;
    int selected;
    {
        MutexLock lock(gMac.modelMutex);
        value = surroundSpeaker(gMac.data, ch);
        selected = gMac.var.curSurroundCh;
    }
    if (ch >= 0 && ch < kSurroundChannels)
        ui->btnCH->setText(langText(kCaptions[ch]));
    ui->btnCH->setStyleSheet(channelButtonLook(ch == selected));
    showMute(value.soundOn);
    showPhase(value.phase);
    showDelay();
    showVolume();
}

void UIInputMixerItem::setSelected(bool selected)
{
    ui->btnCH->setStyleSheet(channelButtonLook(selected));
    ui->gbAll->setStyleSheet(kGroupLook);
    // The focus goes to the entry pressed last in this column, which is the volume until the delay
    // has been pressed.
    if (selected)
        (wheelTarget == kVolume ? ui->leOutVol : ui->leDelayVal)->setFocus(Qt::OtherFocusReason);
}

void UIInputMixerItem::showVolume()
{
    const uint16_t volume = speaker().volume;
    {
        const QSignalBlocker block(ui->leOutVol);
        // The volume counts tenths of a dB, with 600 as 0 dB: 585 shows as -1.5dB, and 0 as
        // -60.0dB.
        ui->leOutVol->setText(QString::asprintf("%.1fdB", (volume - 600) / 10.0));
    }
    // Unblocked, setValue would run on_sbOutVol_valueChanged, which stores the volume and calls
    // this method again.
    const QSignalBlocker block(ui->sbOutVol);
    ui->sbOutVol->setValue(volume);
}

void UIInputMixerItem::showDelay()
{
    int unit;
    {
        MutexLock lock(gMac.modelMutex);
        unit = gMac.var.delayUnit;
    }
    // With a unit outside the known ones, the text shown so far stays.
    if (unit < 0 || unit >= kDelayUnitCount)
        return;
    const QSignalBlocker block(ui->leDelayVal);
    ui->leDelayVal->setText(delayText(speaker().delay, unit));
    setFittingText(ui->btnDelayType, langText("延时"));
}

void UIInputMixerItem::showPhase(uint8_t phase)
{
    ui->btnPhase->setStyleSheet(phase != 0 ? kInvertedLook : kButtonLook);
    ui->btnPhase->setText(langText(phase != 0 ? "反相" : "正相"));
}

// The flag says that sound is on, the reverse of the button's name: 0 shows the speaker as off.
void UIInputMixerItem::showMute(uint8_t soundOn)
{
    ui->btnMute->setIcon(QIcon(soundOn != 0 ? ":/images/speakon.png" : ":/images/speakoff.png"));
}

void UIInputMixerItem::on_btnCH_clicked()
{
    selectPage();
    emit sendVexilItem_singals_Update(1, ch);
}

void UIInputMixerItem::on_btnMute_clicked()
{
    selectPage();
    SurroundSpeaker value = speaker();
    value.soundOn = value.soundOn != 0 ? 0 : 1;
    storeSpeaker(value);
    showMute(value.soundOn);
    emit sendVexilItem_singals_Update(1, ch);
}

void UIInputMixerItem::on_btnPhase_clicked()
{
    selectPage();
    qCDebug(lcSystem).noquote() << "on_btnPhase_clicked";
    SurroundSpeaker value = speaker();
    value.phase = value.phase == 0 ? 1 : 0;
    storeSpeaker(value);
    showPhase(value.phase);
    emit sendVexilItem_singals_Update(1, ch);
}

// Runs when the user moves the slider, since showVolume() sets it with its signals blocked. The
// showVolume() call here brings the entry into line with the slider.
void UIInputMixerItem::on_sbOutVol_valueChanged(int value)
{
    selectPage();
    SurroundSpeaker record = speaker();
    record.volume = uint16_t(value);
    storeSpeaker(record);
    showVolume();
    notifyUnlessSelected();
}

void UIInputMixerItem::on_btnDelayType_clicked()
{
    {
        MutexLock lock(gMac.modelMutex);
        gMac.var.curPage = kPageSurround;
        gMac.var.delayUnit = gMac.var.delayUnit + 1 > 2 ? 0 : gMac.var.delayUnit + 1;
    }
    showDelay();
    emit sendVexilItem_singals_Update(3, ch);
}

void UIInputMixerItem::leOutVol_returnPress()
{
    qCDebug(lcSystem).noquote() << "UIInputMixerItem::leOutVol_returnPress()";
    long tenths = 0;
    if (!typedSteps(ui->leOutVol->text(), TypedEntry::OutputVolume, tenths)) {
        showVolume();
        return;
    }
    SurroundSpeaker value = speaker();
    // The typed tenths of a dB are moved to the stored scale: -125 becomes 475. The bound is
    // applied before the cast because -700 would give -100, which wraps to a large number in
    // uint16_t; it is stored as 0 instead.
    value.volume = uint16_t(qBound<long>(0, tenths + 600, kSurroundVolMax));
    storeSpeaker(value);
    showVolume();
    notifyUnlessSelected();
}

void UIInputMixerItem::leDelayVal_returnPress()
{
    qCDebug(lcSystem).noquote() << "UIInputMixerItem::leDelayVal_returnPress()";
    int unit;
    {
        MutexLock lock(gMac.modelMutex);
        unit = gMac.var.delayUnit;
    }
    SurroundSpeaker value = speaker();
    int samples = 0;
    // The text is read in the unit in force, with gMac.delayMax passed as the limit. If it is
    // refused, the stored delay is shown again and no signal goes out.
    if (!typedDelay(ui->leDelayVal->text(), value.delay, unit, gMac.delayMax, samples)) {
        showDelay();
        return;
    }
    value.delay = uint16_t(samples);
    storeSpeaker(value);
    showDelay();
    emit sendVexilItem_singals_Update(1, ch);
}

// showVolume() blocks the entry's signals when it writes the text, so this runs for the user's
// edits. Typing thus makes the surround page current even before the entry is committed.
void UIInputMixerItem::leOutVol_textChanged(const QString &edit)
{
    qCDebug(lcSystem).noquote() << "leOutVol_textChanged:" << edit;
    selectPage();
}

void UIInputMixerItem::leDelayVal_textChanged(const QString &edit)
{
    qCDebug(lcSystem).noquote() << "leDelayVal_textChanged:" << edit;
    selectPage();
}

// Moves the volume by a tenth of a dB. The limits are tested before the step, so the unsigned
// value cannot pass below 0 or above kSurroundVolMax; at a limit the record is written back
// unchanged.
void UIInputMixerItem::stepVolume(bool up)
{
    SurroundSpeaker value = speaker();
    if (up && value.volume < kSurroundVolMax)
        ++value.volume;
    else if (!up && value.volume > 0)
        --value.volume;
    storeSpeaker(value);
    showVolume();
    notifyUnlessSelected();
}

// The size of a step is left to delayStepUp() and delayStepDown(), which work on the stored delay
// and not on the unit shown.
void UIInputMixerItem::stepDelay(bool up)
{
    SurroundSpeaker value = speaker();
    value.delay = uint16_t(up ? delayStepUp(value.delay) : delayStepDown(value.delay));
    storeSpeaker(value);
    showDelay();
}

void UIInputMixerItem::wheelEvent(QWheelEvent *event)
{
    const int step = wheelStep(event);
    if (step == 0)
        return;
    // wheelTarget changes only in entryPressed(), so focus that reaches an entry in another way
    // leaves the wheel on the former value.
    if (wheelTarget == kVolume)
        stepVolume(step > 0);
    else
        stepDelay(step > 0);
}

void UIInputMixerItem::entryPressed(WheelTarget target)
{
    // Has to be set before notifyUnlessSelected(): the signal can lead straight back to
    // setSelected(true), which reads wheelTarget to choose the entry that gets the focus.
    wheelTarget = target;
    qCDebug(lcSystem).noquote() << (target == kVolume ? "调节音量" : "调节延时");
    selectPage();
    notifyUnlessSelected();
    (target == kVolume ? ui->leOutVol : ui->leDelayVal)->setFocus(Qt::OtherFocusReason);
}

void UIInputMixerItem::moveSelection(int by)
{
    int selected;
    {
        MutexLock lock(gMac.modelMutex);
        // The sum is made in int so that -1 can be seen and held at 0 before the cast to uint16_t.
        // The ends do not wrap: Left on channel 0 stays there, and so does Right on the last one.
        const int moved = gMac.var.curSurroundCh + by;
        gMac.var.curSurroundCh = uint16_t(moved < 0 ? 0 : moved > kSurroundChannels - 1 ? kSurroundChannels - 1 : moved);
        selected = gMac.var.curSurroundCh;
    }
    qCDebug(lcSystem).noquote() << (by < 0 ? "Key_Left" : "Key_Right");
    // Carries the channel moved to, not this item's own, so that the receiver marks the new
    // column.
    emit sendVexilItem_singals_Update(1, selected);
}

bool UIInputMixerItem::eventFilter(QObject *watched, QEvent *event)
{
    const bool onVolume = watched == ui->leOutVol;
    if (!onVolume && watched != ui->leDelayVal)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        entryPressed(onVolume ? kVolume : kDelay);
    } else if (event->type() == QEvent::KeyPress) {
        int page;
        {
            MutexLock lock(gMac.modelMutex);
            page = gMac.var.curPage;
        }
        // While another page is current the keys change nothing here, but the entry still receives
        // them.
        if (page != kPageSurround) {
            qCDebug(lcSystem).noquote() << "Not in PAGE_FUN_INPUT!->" << page;
            return false;
        }
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Left: moveSelection(-1); break;
        case Qt::Key_Right: moveSelection(1); break;
        // Up and Down step the entry that received the key, whatever wheelTarget holds.
        case Qt::Key_Up: onVolume ? stepVolume(true) : stepDelay(true); break;
        case Qt::Key_Down: onVolume ? stepVolume(false) : stepDelay(false); break;
        default: break;
        }
    }
    return false;
}
