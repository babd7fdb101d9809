/*
 * Keeps ten preset buttons in step with the model and turns a right-button release over one of
 * them into a confirmed deletion. setUpPresets must run first, since the naming, highlighting and
 * hit test use the stored buttons. The names and the current preset are copied under
 * gMac.modelMutex, and the widgets are changed after it is released. A release goes through the
 * controller's refusal check, the hit test, and then deletePreset, which is given the question to
 * ask.
 */
#include "PresetDialog.h"

#include "control/DeviceControl.h"
#include "DialogACK.h"
#include "DialogLook.h"
#include "base/LangTable.h"
#include "model/MacState.h"
#include "model/LogCategories.h"

#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>

namespace {

constexpr int kTimerMs = 100;
// Lies above the button numbers 1 to 10, so a miss can't be mistaken for a button.
constexpr int kNoPreset = 255;
// The title bar sits above the preset area, which the hit test counts from.
constexpr int kTitleBarHeight = 30;

constexpr char kPresetStyleSheet[] =
    "background-color:#333333;color:#cbcbcb;border-color:#aaaaaa;border-radius:3px;"
    "border-width:1px;border-style: solid;";
constexpr char kPresetHighlightStyleSheet[] =
    "background-color:#333333;color:#CBAF87;border-color:#CBAF87;border-radius:3px;"
    "border-width:1px;border-style: solid;";
constexpr char kPresetAreaStyleSheet[] =
    "background-color:#333333;color:#ffffff;border-color:#12171b;border-radius:0px;"
    "border-width:0px;border-style: solid;";
constexpr char kPresetFrameStyleSheet[] =
    "background-color:#12171b;color:#ffffff;border-color:#12171b;border-radius:0px;"
    "border-width:1px;border-style: solid;";

} // namespace

PresetDialog::PresetDialog(QWidget *parent) : QDialog(parent), messages(this), question(new DialogACK(this))
{
    connect(&timer, &QTimer::timeout, this, &PresetDialog::timeoutSlot);
    timer.setInterval(kTimerMs);
    // The timer is not started here; showMsg starts it when a message has a reading time.
    messages.runWhileCounting(&timer);
}

void PresetDialog::setUpPresets(QGroupBox *frame, QGroupBox *groupBox,
                                const std::array<QPushButton *, kPresetButtonCount> &presetButtons)
{
    buttons = presetButtons;
    groupBox->setStyleSheet(kPresetAreaStyleSheet);
    frame->setStyleSheet(kPresetFrameStyleSheet);
    for (QPushButton *button : buttons)
        button->setStyleSheet(kPresetStyleSheet);
}

void PresetDialog::showNames()
{
    // One slot more than the buttons, so that presets 1 to 10 index it directly; slot 0 stays
    // unused.
    QString names[kPresetButtonCount + 1];
    {
        MutexLock lock(gMac.modelMutex);
        for (int n = 1; n <= kPresetButtonCount; ++n)
            names[n] = gMac.data.groupName[n];
    }
    for (int n = 1; n <= kPresetButtonCount; ++n)
        buttons[n - 1]->setText(names[n].isEmpty() ? langText(QString("预置%1").arg(n)) : names[n]);
    highlightPlaying();
}

void PresetDialog::highlightPlaying()
{
    int current;
    {
        MutexLock lock(gMac.modelMutex);
        current = gMac.var.curGroup;
    }
    highlightPreset(current);
}

void PresetDialog::highlightPreset(int n)
{
    for (QPushButton *button : buttons)
        button->setStyleSheet(kPresetStyleSheet);
    // Any other number, such as 0, leaves all ten buttons plain.
    if (n >= 1 && n <= kPresetButtonCount)
        buttons[n - 1]->setStyleSheet(kPresetHighlightStyleSheet);
}

int PresetDialog::presetAt(int x, int y) const
{
    // The first button's size stands for all ten.
    const int w = buttons[0]->width();
    const int h = buttons[0]->height();
    const int count = qMin<int>(gMac.groupCount, kPresetButtonCount);
    for (int k = 1; k <= count; ++k) {
        const QPoint at = buttons[k - 1]->pos();
        // Both edges count: a button at y = 10 with height 40 is hit from y = 40 to y = 80.
        if (at.x() <= x && x <= at.x() + w && at.y() + kTitleBarHeight <= y && y <= at.y() + h + kTitleBarHeight)
            return k;
    }
    return kNoPreset;
}

void PresetDialog::showMsg(int type, const QString &title, const QString &msg, MsgStay stay)
{
    messages.showMsg(type, title, msg, stay);
}

void PresetDialog::timeoutSlot()
{
    messages.tick();
}

void PresetDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (!control)
        return;
    const DeviceControl::Say say = [this](int type, const QString &title, const QString &text) {
        showMsg(type, title, text, MsgStay::UntilDismissed);
    };
    // Asked before the mouse button is looked at, so a left release can be refused too.
    if (control->refuse(DeviceControl::Command::Delete, say))
        return;
    event->accept();
    lastX = qRound(event->localPos().x());
    lastY = qRound(event->localPos().y());
    if (event->button() == Qt::LeftButton) {
        qCDebug(lcDialogs).noquote() << "LeftButton :" << presetAt(lastX, lastY);
        return;
    }
    if (event->button() != Qt::RightButton)
        return;
    const int k = presetAt(lastX, lastY);
    qCDebug(lcDialogs).noquote() << "RightButton :" << k;
    // While groupCount is below 255, a miss (255) stops here and no question is shown.
    if (k > gMac.groupCount)
        return;
    const auto ask = [this](const CommandConfirm &confirm) {
        question->setModal(true);
        question->show();
        question->setMsg(kMsgQuestion, langText("提示"), langText("是否删除此组场景！"));
        // exec blocks until the user answers; confirm is called only after a yes, just before the
        // result goes back to the controller.
        return question->exec() == QDialog::Accepted && confirm();
    };
    if (control->deletePreset(k, ask, say))
        updateUI();
}
