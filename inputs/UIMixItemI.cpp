/*
 * Edits one level byte of the shared model from a text field, a slider, a switch, the wheel and
 * the arrow keys, and shows that byte again. User input ends in setLevel, which writes the byte
 * under modelMutex and restyles the frame and switch; the caller then brings text and slider into
 * line. updateUI runs the other way, from model to widgets, with the widgets' signals blocked so
 * that showing a level never counts as an edit. The host hears through sendOpt of switch, slider,
 * wheel and cell changes, but not of a typed number or an Up or Down step.
 */
#include "UIMixItemI.h"

#include "MixLevel.h"
#include "SourceRows.h"
#include "WheelDelta.h"
#include "common/AppFont.h"
#include "common/TypedNumber.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "ui_UIMixItemI.h"
#include "model/LogCategories.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace {

// showLook tells these sheets and the switch images below apart by address, so pass the named
// constants themselves, never a copy of their text.
constexpr char kSelectedFrame[] =
    "#groupBox{background-color:#000000;color:#ffffff;border-color:#CBAF87;border-radius:5px;border-width:1px;"
    "border-style: solid;}";
constexpr char kOnFrame[] =
    "#groupBox{background-color:#000000;color:#ffffff;border-color:#aaaaaa;border-radius:5px;border-width:1px;"
    "border-style: solid;}";
constexpr char kOffFrame[] =
    "#groupBox{background-color:#333333;color:#ffffff;border-color:#aaaaaa;border-radius:5px;border-width:1px;"
    "border-style: solid;}";
// One sheet for the cell's field, switch and slider: hundreds of cells are
// built at once, and each sheet set re-polishes its widget.
constexpr char kCellStyleSheet[] =
    "#leVal, #btnSW {background-color:#00000000;border-width:0px;}"
    // The inner boxes let the frame's on/off colour through whatever page hosts the cell.
    "#groupBox_2, #groupBox_3, #groupBox_4, #groupBox_5 {background-color:#00000000;border-width:0px;}"
    "QSlider::groove:vertical {background: #666666;width: 5px;border-radius: 1px;padding-left:-1px;"
    "padding-right:-1px;padding-top:-1px;padding-bottom:-1px;}"
    "QSlider::sub-page:vertical {background: #666666;border-radius: 2px;}"
    "QSlider::add-page:vertical {background: #666666;border-radius: 2px;}"
    "QSlider::handle:vertical {height: 10px;margin: 1px -6px 1px -6px;border-image: url(:/images/sb_normal.png);}"
    "QSlider::handle:vertical:pressed {border-image: url(:/images/sb_press.png);}";
constexpr char kSwitchOff[] = ":/images/switch_normal.png";
constexpr char kSwitchOn[] = ":/images/switch_press.png";
constexpr char kSwitchSelectedOff[] = ":/images/switch_press1.png";

// Entry of mixLevel for a mix source: high-level 1-6, Bluetooth L/R, low-level
// 1-6, digital L/R in byte order; -1 for a source without a byte.
int mixEntryOf(int id)
{
    if (id >= 0 && id <= 5)
        return id;
    // The ids and the bytes run in different orders: ids 6 to 13 use bytes 8 to 15, while ids 14
    // and 15 use bytes 6 and 7, so id 6 gives 8 and id 14 gives 6.
    if (id >= 6 && id <= 13)
        return id + 2;
    if (id == 14 || id == 15)
        return id - 8;
    return -1;
}

} // namespace

UIMixItemI::UIMixItemI(QWidget *parent) : QWidget(parent), ui(new Ui::UIMixItemI)
{
    // setupUi also connects the on_btnSW_clicked and on_sbVal_valueChanged slots by their names,
    // so renaming either one silently disconnects it.
    ui->setupUi(this);
    setCursor(Qt::PointingHandCursor);
    QFont font = appFont(gMac.fontPixelSize);
    font.setWeight(QFont::Normal);

    ui->leVal->setFrame(false);
    ui->leVal->setContextMenuPolicy(Qt::NoContextMenu);
    takeTypedNumbers(ui->leVal, TypedEntry::MixLevel);
    ui->leVal->installEventFilter(this);
    ui->leVal->setFont(font);
    ui->leVal->setCursor(Qt::IBeamCursor);

    ui->btnSW->setFont(font);

    ui->sbVal->setRange(0, kMixLevelMax);
    ui->sbVal->setSingleStep(1);
    ui->sbVal->setPageStep(1);
    setStyleSheet(kCellStyleSheet);

    connect(ui->leVal, &QLineEdit::returnPressed, this, &UIMixItemI::leVal_returnPress);
    connect(ui->leVal, &QLineEdit::textChanged, this, &UIMixItemI::leVal_textChanged);
    // Until setChannel is called, the cell shows source 0 of output 0, the defaults of id and ch.
    setSelected(false);
}

UIMixItemI::~UIMixItemI()
{
    delete ui;
}

void UIMixItemI::setChannel(int ch, int id)
{
    this->ch = ch;
    this->id = id;
    updateUI();
}

int UIMixItemI::level() const
{
    const int entry = mixEntryOf(id);
    if (entry < 0 || !isChannelIndex(ch))
        return 0;
    MutexLock lock(gMac.modelMutex);
    return gMac.data.output[ch].mixLevel[entry];
}

// While page edits are locked, neither the byte nor the look changes. The value is narrowed to a
// byte without a range check, so callers pass a level that is already in range.
void UIMixItemI::setLevel(int value)
{
    if (pageEditsLocked())
        return;
    const int entry = mixEntryOf(id);
    if (entry >= 0 && isChannelIndex(ch)) {
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[ch].mixLevel[entry] = uint8_t(value);
    }
    showLevelState(value);
}

void UIMixItemI::updateUI()
{
    const int value = shownMixLevel(level());
    setValueText(value);
    setSliderValue(value);
    showLevelState(value);
}

// Deselecting is a plain refresh, which puts back the on or off look. Selecting also gives the
// field the keyboard focus, so the arrow keys reach eventFilter of this cell.
void UIMixItemI::setSelected(bool selected)
{
    if (!selected) {
        updateUI();
        return;
    }
    const int value = shownMixLevel(level());
    showLook(kSelectedFrame, value > 0 ? kSwitchOn : kSwitchSelectedOff);
    setValueText(value);
    setSliderValue(value);
    ui->leVal->setFocus(Qt::OtherFocusReason);
}

void UIMixItemI::showLevelState(int value)
{
    showLook(value > 0 ? kOnFrame : kOffFrame, value > 0 ? kSwitchOn : kSwitchOff);
}

// A matrix restyles hundreds of cells on every selection; restyling a frame
// re-polishes all its children, so only a changed look is applied.
void UIMixItemI::showLook(const char *frame, const char *switchImage)
{
    // Both remembered pointers start as null, so the first call applies frame and icon in full.
    if (frame != shownFrame) {
        shownFrame = frame;
        ui->groupBox->setStyleSheet(frame);
    }
    if (switchImage != shownSwitch) {
        shownSwitch = switchImage;
        ui->btnSW->setIcon(QIcon(switchImage));
    }
}

void UIMixItemI::setValueText(int value)
{
    // Without the blocker, textChanged would set isEdited and the next loss of focus would commit
    // a number nobody typed.
    const QSignalBlocker blocker(ui->leVal);
    ui->leVal->setText(QString::number(value));
}

void UIMixItemI::setSliderValue(int value)
{
    // Unblocked, valueChanged would run on_sbVal_valueChanged, so a mere refresh would write the
    // level and emit sendOpt.
    const QSignalBlocker blocker(ui->sbVal);
    ui->sbVal->setValue(value);
}

// Steps from the level in the model, not from the text in the field, so a number typed but not yet
// committed is replaced.
void UIMixItemI::stepLevel(int step)
{
    const int value = steppedMixLevel(level(), step);
    setLevel(value);
    setValueText(value);
    setSliderValue(value);
}

void UIMixItemI::leVal_textChanged(QString edit)
{
    qCDebug(lcInputs).noquote() << "leVal_textChanged:" << edit;
    isEdited = true;
}

void UIMixItemI::leVal_returnPress()
{
    qCDebug(lcInputs).noquote() << "UIMixItemI::leVal_returnPress()";
    long value = 0;
    // Text that typedSteps rejects stores nothing, and updateUI then puts the model's level back
    // in the field.
    if (typedSteps(ui->leVal->text(), TypedEntry::MixLevel, value))
        setLevel(int(value));
    updateUI();
}

void UIMixItemI::on_btnSW_clicked()
{
    // Any level above 0 switches to 0, and 0 switches to the maximum; the earlier level is not
    // remembered.
    const int value = level() == 0 ? kMixLevelMax : 0;
    setLevel(value);
    setValueText(value);
    setSliderValue(value);
    qCDebug(lcInputs).noquote() << "on_btnSW_clicked sendOpt";
    emit sendOpt(ch, id);
}

void UIMixItemI::on_sbVal_valueChanged(int value)
{
    setLevel(value);
    setValueText(value);
    emit sendOpt(ch, id);
}

// Left and Right walk the rows of one output channel, then on to the next
// channel, from the shared current cell rather than from this cell.
void UIMixItemI::moveCurrentCell(int step)
{
    int outCh = 0;
    int source = 0;
    {
        MutexLock lock(gMac.modelMutex);
        const SourceRows &rows = sourceRowsOf(gMac.data.inputSourceData.inputSource);
        // At least one channel is assumed, which keeps the modulo below from dividing by zero.
        const int channels = std::max<int>(gMac.outputCount, 1);
        // A cursor left by a mode with more rows, or a channel beyond those
        // shown, starts from the nearest cell that exists.
        int row = std::min<int>(gMac.var.curMixCursor, rows.count - 1) + step;
        outCh = std::min<int>(gMac.var.outCh, channels - 1);
        // With 16 rows and 2 channels, Right from row 15 of channel 1 lands on row 0 of channel 0,
        // and Left from there goes back.
        if (row >= rows.count) {
            row = 0;
            outCh = (outCh + 1) % channels;
        } else if (row < 0) {
            row = rows.count - 1;
            // Adding channels first keeps the result from going negative when outCh is 0.
            outCh = (outCh + channels - 1) % channels;
        }
        // The cursor counts rows within the current mode, while curMixSource holds the source id
        // that cells compare with their own.
        source = rows.firstInput + row;
        gMac.var.curMixCursor = uint16_t(row);
        gMac.var.outCh = uint16_t(outCh);
        gMac.var.curMixSource = uint16_t(source);
    }
    // Emitted after the lock is released, so connected slots do not run with modelMutex held.
    emit sendOpt(outCh, source);
}

bool UIMixItemI::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ui->leVal)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        bool isCurrent = false;
        {
            MutexLock lock(gMac.modelMutex);
            isCurrent = gMac.var.outCh == ch && gMac.var.curMixSource == id;
        }
        // A press in the current cell is left to the field, so it can place the caret instead of
        // selecting the whole number.
        if (isCurrent)
            break;
        ui->leVal->setFocus(Qt::OtherFocusReason);
        // The field handles this press only after the filter returns, which would clear a
        // selection made now; the zero timer selects afterwards.
        QTimer::singleShot(0, ui->leVal, &QLineEdit::selectAll);
        qCDebug(lcInputs).noquote() << "eventFilter MouseButtonPress sendOpt";
        emit sendOpt(ch, id);
        break;
    }
    case QEvent::FocusOut:
        // Leaving the field commits a typed number just as Return does; an untouched field writes
        // nothing.
        if (isEdited) {
            isEdited = false;
            leVal_returnPress();
        }
        break;
    case QEvent::KeyPress:
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up: stepLevel(1); break;
        case Qt::Key_Down: stepLevel(-1); break;
        case Qt::Key_Right: moveCurrentCell(1); break;
        case Qt::Key_Left: moveCurrentCell(-1); break;
        default: break;
        }
        break;
    default:
        break;
    }
    // Returning false lets the field handle the event as well, so typing and caret movement still
    // work.
    return false;
}

void UIMixItemI::wheelEvent(QWheelEvent *event)
{
    // Accepted even with Ctrl held, so the wheel does not go on to scroll a parent widget.
    event->accept();
    if (event->modifiers() & Qt::ControlModifier)
        return;
    stepLevel(wheelDelta(event) > 0 ? 1 : -1);
    qCDebug(lcInputs).noquote() << "wheelEvent sendOpt";
    emit sendOpt(ch, id);
}
