/*
 * Keeps a slider, two step buttons, the wheel and a text entry in agreement over one delay stored
 * in the model. Each input writes the model under its lock, and updateText then rebuilds the text
 * from it. The slider's signals are blocked wherever the model already holds the value and the
 * slider only has to follow.
 */
#include "DialogShutDownDelay.h"

#include "DialogLook.h"
#include "base/LangTable.h"
#include "common/EntryCommit.h"
#include "common/TypedNumber.h"
#include "model/MacState.h"
#include "ui_DialogShutDownDelay.h"

#include <QSignalBlocker>
#include <QWheelEvent>

namespace {

// The largest value the model's uint8_t can hold.
constexpr int kMaxDelay = 255;

constexpr char kValueStyleSheet[] =
    "background-color:#00222D37;border-color: #00222D37;border-width:1px;border-style: solid;color:#ffffff;";
constexpr char kStepButtonStyleSheet[] = "background-color:#00222D37;";
constexpr char kSliderStyleSheet[] =
    "QSlider::groove:horizontal {background-color: rgb(50, 54, 63);background: #C0C0C0;height: 8px;"
    "border-radius: 2px;left: 6px; right: 6px;}"
    "QSlider::handle:horizontal {border-image: url(\":/images/sbeq.png\");width:14;margin: -3px -2px -3px -2px;}"
    "QSlider::handle:horizontal:hover {border-image: url(\":/images/sbeq.png\");width:14;"
    "margin: -3px -2px -3px -2px;}"
    "QSlider::sub-page:horizontal {background:  rgb(71, 140, 182);}"
    "QSlider::add-page:horizontal {background-color: gray;}";

int shutdownDelay()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.masterData.shutdownDelay;
}

} // namespace

DialogShutDownDelay::DialogShutDownDelay(QWidget *parent) : QDialog(parent), ui(new Ui::DialogShutDownDelay)
{
    ui->setupUi(this);
    setDialogFrame(this, ui->titleBar);
    setStyleSheet(kDialogStyleSheet);
    ui->gbCon->setStyleSheet(kPanelStyleSheet);
    ui->leVol->setStyleSheet(kValueStyleSheet);
    ui->btnVolSub->setStyleSheet(kStepButtonStyleSheet);
    ui->btnVolInc->setStyleSheet(kStepButtonStyleSheet);
    ui->hsVol->setStyleSheet(kSliderStyleSheet);
    ui->titleBar->setTitle(langText("关机延时"));
    ui->leVol->installEventFilter(this);
    takeTypedNumbers(ui->leVol, TypedEntry::ShutdownDelay);
    new EntryCommit(ui->leVol, [this] { commitTyped(); });
    showModel();
}

DialogShutDownDelay::~DialogShutDownDelay()
{
    // The entry's commit callback runs commitTyped, which reads ui, so the entries are released
    // while ui still exists.
    releaseEntries(this);
    delete ui;
}

// Showing is no edit: the slider's change handler, which stores its value, stays silent.
void DialogShutDownDelay::showModel()
{
    const QSignalBlocker block(ui->hsVol);
    ui->hsVol->setValue(shutdownDelay());
    updateText();
}

void DialogShutDownDelay::updateText()
{
    // The unit is part of the entry's text, so a commit can be handed 30秒 and not just 30.
    ui->leVol->setText(QString::asprintf("%d", shutdownDelay()) + langText("秒"));
}

void DialogShutDownDelay::step(int by)
{
    int value;
    {
        MutexLock lock(gMac.modelMutex);
        uint8_t &delay = gMac.data.masterData.shutdownDelay;
        // The sum is formed as an int and limited before the cast: 255 + 1 stays 255 and 0 - 1
        // stays 0, where a plain uint8_t would wrap round to the other end.
        delay = uint8_t(qBound(0, delay + by, kMaxDelay));
        value = delay;
    }
    // The slider is not blocked here, so its change handler runs and takes modelMutex itself; the
    // lock above is released before that.
    ui->hsVol->setValue(value);
    // Still needed after setValue, which emits nothing when the slider already stands at that
    // value.
    updateText();
}

void DialogShutDownDelay::commitTyped()
{
    long seconds = 0;
    // Text without a number leaves the model alone, and updateText below puts the stored delay
    // back into the entry. The range is left to typedSteps, as the cast does not limit anything.
    if (typedSteps(ui->leVol->text(), TypedEntry::ShutdownDelay, seconds)) {
        {
            MutexLock lock(gMac.modelMutex);
            gMac.data.masterData.shutdownDelay = uint8_t(seconds);
        }
        // The model has the value by now, so the slider follows without its handler storing it a
        // second time.
        const QSignalBlocker block(ui->hsVol);
        ui->hsVol->setValue(int(seconds));
    }
    updateText();
}

void DialogShutDownDelay::on_btnVolSub_clicked()
{
    step(-1);
}

void DialogShutDownDelay::on_btnVolInc_clicked()
{
    step(1);
}

void DialogShutDownDelay::on_hsVol_valueChanged(int value)
{
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.masterData.shutdownDelay = uint8_t(qBound(0, value, kMaxDelay));
    }
    updateText();
}

bool DialogShutDownDelay::eventFilter(QObject *watched, QEvent *event)
{
    return QDialog::eventFilter(watched, event);
}

void DialogShutDownDelay::wheelEvent(QWheelEvent *event)
{
    event->accept();
    // With Ctrl held the wheel event is consumed but changes nothing.
    if (event->modifiers() & Qt::ControlModifier)
        return;
    step(event->angleDelta().y() > 0 ? 1 : -1);
}
