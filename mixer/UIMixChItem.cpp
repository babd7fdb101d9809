/*
 * Edits one mixing level, that of source id into output ch, through a slider, a number field, two
 * step buttons and the wheel. Each way of editing stores the level in gMac.data.output at once and
 * brings the slider and the field into line. sendOpt tells the owner which cell was operated, and
 * the owner answers with setSelected(). setChannel() has to come first, as it decides which entry
 * the cell reads and writes.
 */
#include "UIMixChItem.h"

#include "common/EntryCommit.h"
#include "common/TypedNumber.h"
#include "inputs/MixLevel.h"
#include "inputs/WheelDelta.h"
#include "model/MacState.h"
#include "ui_UIMixChItem.h"
#include "model/LogCategories.h"

#include <QSignalBlocker>

#include <algorithm>
#include <mutex>

namespace {

// Bound for id in level() and setLevel().
constexpr int kEntries = 16;

constexpr char kNormalStyleSheet[] =
    "QGroupBox {            border: 1px solid #627790;            border-radius: 5px;            margin-top: 1ex;"
    "             font-family:仿宋;            font:blod 13px;            font-size: 13px;"
    "                        }            QGroupBox::title {            subcontrol-origin: margin;"
    "            subcontrol-position: top center;            }";
// Differs from the normal style only in the border colour, so selecting a cell does not shift its
// contents.
constexpr char kSelectedStyleSheet[] =
    "QGroupBox {            border: 1px solid #0D8BE7;            border-radius: 5px;            margin-top: 1ex;"
    "             font-family:仿宋;            font:blod 13px;            font-size: 13px;"
    "                        }            QGroupBox::title {            subcontrol-origin: margin;"
    "            subcontrol-position: top center;            }";
constexpr char kSliderStyleSheet[] =
    "QSlider::groove:horizontal {border: 0px solid #eeeeee;}"
    "QSlider::sub-page:horizontal {background: #3DA6FF;border-radius: 0px;margin-top:0px;margin-bottom:0px;}"
    "QSlider::add-page:horizontal {background: rgb(130, 130, 130);border: 0px solid #777;border-radius: 0px;"
    "margin-top:0px;margin-bottom:0px;}"
    "QSlider::handle:horizontal {background: #ffffff;width:5px;border: 0px solid #ffffff;border-radius: 4px;"
    "margin-top:-3px;margin-bottom:-3px;}"
    "QSlider::handle:horizontal:hover { background: #CBAF87;width: 5px;border: 0px solid #CBAF87;"
    "border-radius: 4px;margin-top:-3px;margin-bottom:-3px;}";

} // namespace

UIMixChItem::UIMixChItem(QWidget *parent) : QWidget(parent), ui(new Ui::UIMixChItem)
{
    ui->setupUi(this);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(kNormalStyleSheet);
    ui->leVal->setContextMenuPolicy(Qt::NoContextMenu);
    takeTypedNumbers(ui->leVal, TypedEntry::MixLevel);
    new EntryCommit(ui->leVal, [this] { commitTyped(); });
    ui->hsVal->setStyleSheet(kSliderStyleSheet);
    ui->hsVal->setMaximum(kMixLevelMax);
    ui->btnINC->setIcon(QIcon(":/images/toning_mv_inc_press.png"));
    ui->btnSUB->setIcon(QIcon(":/images/toning_mv_sub_press.png"));
}

UIMixChItem::~UIMixChItem()
{
    // Must precede the delete: a pending entry would run commitTyped(), which reads ui->leVal.
    releaseEntries(this);
    delete ui;
}

void UIMixChItem::setChannel(int ch, int id)
{
    this->ch = ch;
    this->id = id;
    updateUI();
}

int UIMixChItem::level() const
{
    // A cell without a valid output or source reads as 0 and, in setLevel(), drops the write, so
    // neither indexes outside the model's arrays.
    if (!isChannelIndex(ch) || id < 0 || id >= kEntries)
        return 0;
    MutexLock lock(gMac.modelMutex);
    return gMac.data.output[ch].mixLevel[id];
}

void UIMixChItem::setLevel(int level)
{
    if (!isChannelIndex(ch) || id < 0 || id >= kEntries)
        return;
    MutexLock lock(gMac.modelMutex);
    gMac.data.output[ch].mixLevel[id] = uint8_t(level);
}

void UIMixChItem::setSelected(bool selected)
{
    setStyleSheet(selected ? kSelectedStyleSheet : kNormalStyleSheet);
}

// The slider holds at most 100: a stored level above it shows as 100 and
// stays stored until the user edits it.
void UIMixChItem::updateUI()
{
    const int shown = shownMixLevel(level());
    {
        // Without the blocker, setValue() would run on_hsVal_valueChanged(), and merely showing a
        // stored 120 would overwrite it with 100.
        const QSignalBlocker block(ui->hsVal);
        ui->hsVal->setValue(shown);
    }
    ui->leVal->setText(QString::number(shown));
}

void UIMixChItem::showAndStore(int level)
{
    setLevel(level);
    // Signals stay on here, so a changed value runs on_hsVal_valueChanged() and stores the same
    // level again; setLevel() has released the lock by then. If the slider already stands at this
    // level no signal comes, and the next line still sets the text.
    ui->hsVal->setValue(level);
    ui->leVal->setText(QString::number(level));
}

void UIMixChItem::on_btnINC_clicked()
{
    // Steps from the stored level and not from the slider, which may show a capped value.
    showAndStore(steppedMixLevel(level(), 1));
    emit sendOpt(ch, id);
}

void UIMixChItem::on_btnSUB_clicked()
{
    showAndStore(steppedMixLevel(level(), -1));
    emit sendOpt(ch, id);
}

void UIMixChItem::on_hsVal_valueChanged(int value)
{
    // Runs for each change during a drag and does not emit sendOpt; the press that starts the drag
    // has already reported the cell.
    ui->leVal->setText(QString::number(value));
    setLevel(value);
}

void UIMixChItem::on_hsVal_sliderPressed()
{
    qCDebug(lcMixer).noquote() << "on_hsVal_valueChanged";
    emit sendOpt(ch, id);
}

void UIMixChItem::commitTyped()
{
    qCDebug(lcMixer).noquote() << "UIMixChItem::commitTyped()";
    long typed = 0;
    // Rejected text is replaced by the stored level, with nothing written and no sendOpt.
    if (!typedSteps(ui->leVal->text(), TypedEntry::MixLevel, typed)) {
        updateUI();
        return;
    }
    setLevel(int(typed));
    updateUI();
    emit sendOpt(ch, id);
}

void UIMixChItem::on_groupBox_clicked()
{
    emit sendOpt(ch, id);
}

void UIMixChItem::wheelEvent(QWheelEvent *event)
{
    // Accepted before the Ctrl test, so the event does not pass on to a parent widget even when
    // the level stays unchanged.
    event->accept();
    if (event->modifiers() & Qt::ControlModifier)
        return;
    const int step = wheelDelta(event) > 0 ? 1 : -1;
    // No sendOpt follows, so the wheel changes the level without moving the selection.
    showAndStore(steppedMixLevel(level(), step));
}
