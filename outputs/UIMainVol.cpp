/*
 * Edits the master volume and mute in gMac.data through a slider, a text field, the arrow keys,
 * the wheel and a button. Each edit first checks isEditBlocked, then changes the model under
 * modelMutex, and then refreshes the widgets from the model. The refresh functions block widget
 * signals while they write, so a refresh is not taken for a user edit. The model holds raw steps,
 * and the text field shows them as dB.
 */
#include "UIMainVol.h"

#include "OutputLook.h"
#include "ValueEdit.h"
#include "base/LangTable.h"
#include "common/TypedNumber.h"
#include "control/DeviceControl.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "ui_UIMainVol.h"
#include "model/LogCategories.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace {

constexpr char kSliderStyleSheet[] =
    "QSlider::groove:vertical{background:#666666;width:5px;border-radius:1px;left:-1px;right:-1px;}"
    "QSlider::sub-page:vertical{background:#666666;}"
    "QSlider::add-page:vertical{background:#666666;}"
    "QSlider::handle:vertical{border-image:url(:/images/sb_normal.png);height:10px;margin:1px -6px;}"
    "QSlider::handle:vertical:pressed{border-image:url(:/images/sb_press.png);}";
constexpr char kScaleStyleSheet[] = "QWidget#wgbg    {        border-image: url(:/images/main_vol60.png);    }";
constexpr int kVolumeEditLength = 5;
// Raw 60 is 0 dB; one raw step is 1 dB.
constexpr int kZeroDbRaw = 60;

// No edit may land while a firmware upgrade runs or a batch of frames is under
// way (the batch would overwrite it, or the upgrade would be disturbed), nor
// while the data are locked.
bool isEditBlocked()
{
    return DeviceControl::isBusy() || pageEditsLocked();
}

int masterVolume()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.masterData.masterVolume;
}

// Out-of-range values are clamped, so callers may pass a step past either end or any typed number.
void setMasterVolume(int raw)
{
    MutexLock lock(gMac.modelMutex);
    gMac.data.masterData.masterVolume = uint16_t(qBound(0, raw, int(gMac.masterVolMax)));
}

} // namespace

UIMainVol::UIMainVol(QWidget *parent) : QWidget(parent), ui(new Ui::UIMainVol)
{
    ui->setupUi(this);

    ui->leVol->setStyleSheet(kValueEditStyleSheet);
    ui->leVol->setContextMenuPolicy(Qt::NoContextMenu);
    // The filter supplies focus, arrow key and hover behaviour for the field and the mute button.
    ui->leVol->installEventFilter(this);
    takeTypedNumbers(ui->leVol, TypedEntry::MasterVolume);
    connect(ui->leVol, SIGNAL(returnPressed()), this, SLOT(leVol_returnPress()));
    connect(ui->leVol, SIGNAL(textChanged(QString)), this, SLOT(leVol_textChanged(QString)));

    ui->sbVol->setStyleSheet(kSliderStyleSheet);
    {
        // setupUi has already connected valueChanged, so a value moved by the new range would
        // otherwise be written to the model.
        const QSignalBlocker blocker(ui->sbVol);
        ui->sbVol->setRange(0, gMac.masterVolMax);
    }
    ui->sbVol->setSingleStep(1);
    ui->sbVol->setPageStep(1);

    iconMutePress = QIcon(":/images/mutepress.png");
    iconMuteNormal = QIcon(":/images/mutenormal.png");
    ui->btnMute->setIconSize(QSize(50, 21));
    ui->btnMute->installEventFilter(this);

    ui->wgbg->setStyleSheet(kScaleStyleSheet);
    for (QGroupBox *box : {ui->groupBox, ui->groupBox_2, ui->groupBox_3})
        box->setStyleSheet(kClearBoxStyleSheet);
}

UIMainVol::~UIMainVol()
{
    delete ui;
}

// Brings the widgets in line with the model; the title is translated only when the language has
// changed.
void UIMainVol::updateUI()
{
    updateVolumeText();
    updateVolumeSlider();
    updateMuteButton();
    if (gMac.var.language != lastLanguage) {
        lastLanguage = gMac.var.language;
        ui->lbVolTitle->setText(langText("主音量"));
    }
}

// Raw 54 is shown as -6db. With signals blocked, textChanged does not set isEdited for text the
// program wrote.
void UIMainVol::updateVolumeText()
{
    const int raw = masterVolume();
    const QSignalBlocker blocker(ui->leVol);
    ui->leVol->setText(QString::asprintf("%ddb", raw - kZeroDbRaw));
}

// Without the blocker, setValue would emit valueChanged and write the value back to the model.
void UIMainVol::updateVolumeSlider()
{
    const int raw = masterVolume();
    const QSignalBlocker blocker(ui->sbVol);
    ui->sbVol->setValue(raw);
}

void UIMainVol::updateVolume()
{
    updateVolumeText();
    updateVolumeSlider();
}

void UIMainVol::updateMuteButton()
{
    // The flag is copied under the lock, so the widget calls below run without holding it.
    bool on;
    {
        MutexLock lock(gMac.modelMutex);
        on = gMac.data.masterData.masterOn != 0;
    }
    ui->btnMute->setIcon(on ? iconMutePress : iconMuteNormal);
    // The lit look stands for masterOn being 0, the muted state.
    ui->btnMute->setStyleSheet(on ? kFlatStyleSheet : kFlatLitStyleSheet);
}

// Moves by one raw step, which is 1 dB; at 0 or masterVolMax a further step leaves the volume
// unchanged.
void UIMainVol::stepVolume(bool up)
{
    if (isEditBlocked())
        return;
    setMasterVolume(masterVolume() + (up ? 1 : -1));
    updateVolume();
}

void UIMainVol::on_sbVol_valueChanged(int value)
{
    if (isEditBlocked())
        return;
    setMasterVolume(value);
    updateVolume();
}

void UIMainVol::on_btnMute_clicked()
{
    if (isEditBlocked())
        return;
    {
        MutexLock lock(gMac.modelMutex);
        uint8_t &on = gMac.data.masterData.masterOn;
        // Any nonzero value counts as on, so the result is always exactly 0 or 1.
        on = on == 0 ? 1 : 0;
    }
    updateMuteButton();
}

// Marks the field as touched, so that losing focus commits the text as Return does.
void UIMainVol::leVol_textChanged(QString edit)
{
    qCDebug(lcOutputs).noquote() << "leVol_textChanged:" << edit;
    isEdited = true;
}

// Typing -6 stores raw 54. Text that typedSteps rejects, or a blocked edit, leaves the model
// alone.
void UIMainVol::leVol_returnPress()
{
    qCDebug(lcOutputs).noquote() << "UIMainVol:leVol_returnPress()";
    long db = 0;
    if (typedSteps(ui->leVol->text(), TypedEntry::MasterVolume, db) && !isEditBlocked()) {
        setMasterVolume(int(db) + kZeroDbRaw);
        updateVolumeSlider();
    }
    // Runs in every case, so rejected or clamped input is replaced by the volume actually stored.
    updateVolumeText();
}

bool UIMainVol::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (watched == ui->leVol) {
            // The field handles the press after this filter and would drop a selection made right
            // now, so selecting is left for later.
            selectAllWhenIdle(ui->leVol);
            ui->leVol->setFocus();
        }
        break;
    case QEvent::KeyPress:
        // Arrow keys change the volume only while the output part of the page owns them; the key
        // still goes on to the field.
        if (gMac.var.curPage != PAGE_FUN_OUTPUT) {
            qCDebug(lcOutputs).noquote() << "Not in PAGE_FUN_OUTPUT!->" << gMac.var.curPage;
        } else if (watched == ui->leVol) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down)
                stepVolume(key == Qt::Key_Up);
        }
        break;
    case QEvent::FocusOut:
        if (watched == ui->leVol && isEdited) {
            // Cleared before the commit, so one edit is committed once per loss of focus.
            isEdited = false;
            leVol_returnPress();
        }
        break;
    case QEvent::Enter:
        if (watched == ui->btnMute)
            ui->btnMute->setStyleSheet(kFlatLitStyleSheet);
        // Enter and Leave stop here for both watched widgets, so neither handles its own hover
        // events.
        return true;
    case QEvent::Leave:
        if (watched == ui->btnMute)
            updateMuteButton();
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void UIMainVol::wheelEvent(QWheelEvent *event)
{
    // Accepted even when nothing is stepped, so the event does not travel on to the parent widget.
    event->accept();
    if (event->modifiers() & Qt::ControlModifier)
        return;
    // One event is one step, however large its delta.
    stepVolume(event->angleDelta().y() > 0);
}
