/*
 * Shows and changes the noise-gate code held in the model. Typed text, arrow keys and the wheel
 * all write the code first and then call updateText, which reads it back, so the field shows what
 * is stored and not what was entered. isEdited separates a user's edit from text the dialog set
 * itself, and decides whether losing the focus commits anything.
 */
#include "DialogNoiseT.h"

#include "DialogLook.h"
#include "UIDialogTitleBar.h"
#include "base/LangTable.h"
#include "common/TypedNumber.h"
#include "control/DeviceControl.h"
#include "model/MacState.h"
#include "model/LogCategories.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QWheelEvent>

namespace {

constexpr QSize kSize(260, 160);
constexpr QRect kTitleBarRect(0, 0, 260, 30);
constexpr QRect kPanelRect(0, 30, 260, 130);
constexpr QRect kEditRect(60, 40, 141, 20);
constexpr QRect kOkRect(90, 90, 81, 23);
constexpr QSize kOkMin(75, 23);
constexpr QSize kOkMax(100, 23);
// Code n means a threshold of n - 145 dB; 0 is off.
constexpr int kCodeOffset = 145;
constexpr uint8_t kOff = 0;
constexpr uint8_t kMaxEditCode = 115;   // -30 dB, the highest the dialog sets
// Higher than kMaxEditCode, so a stored code from 116 to 125 is shown as it is although this
// dialog cannot enter it.
constexpr uint8_t kMaxShownCode = 125;  // -20 dB, the highest it shows
constexpr int kNoisePage = 8;

uint8_t noiseGate()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.masterData.noiseGate;
}

void setNoiseGate(uint8_t code)
{
    MutexLock lock(gMac.modelMutex);
    gMac.data.masterData.noiseGate = code;
}

} // namespace

bool noiseGateCodeOf(const QString &entry, uint8_t &code)
{
    long n = 0;
    if (!typedSteps(entry, TypedEntry::DialogNoise, n))
        return false;
    // Only the lower end is handled here: -145 and below become off, -144 becomes 1 and -30
    // becomes 115. The upper end is left to typedSteps. When the entry holds no number, code is
    // not written, so callers read it only after true.
    code = n <= -kCodeOffset ? kOff : uint8_t(n + kCodeOffset);
    return true;
}

DialogNoiseT::DialogNoiseT(QWidget *parent) : QDialog(parent)
{
    setObjectName("DialogNoiseT");
    resize(kSize);
    titleBar = new UIDialogTitleBar(this);
    titleBar->setObjectName("titleBar");
    titleBar->setGeometry(kTitleBarRect);
    gbCon = new QGroupBox(this);
    gbCon->setObjectName("gbCon");
    gbCon->setGeometry(kPanelRect);
    leNoise = new QLineEdit(gbCon);
    leNoise->setObjectName("leNoise");
    leNoise->setGeometry(kEditRect);
    leNoise->setAlignment(Qt::AlignCenter);
    BtnOK = new QPushButton(gbCon);
    BtnOK->setObjectName("BtnOK");
    BtnOK->setGeometry(kOkRect);
    BtnOK->setMinimumSize(kOkMin);
    BtnOK->setMaximumSize(kOkMax);
    QMetaObject::connectSlotsByName(this);

    setDialogFrame(this, titleBar);
    setStyleSheet(kDialogStyleSheet);
    gbCon->setStyleSheet(kPanelStyleSheet);
    leNoise->setStyleSheet(kEditStyleSheet);
    BtnOK->setStyleSheet(buttonStyleSheet);
    relabel();
    leNoise->setFocus();
    takeTypedNumbers(leNoise, TypedEntry::DialogNoise);
    leNoise->installEventFilter(this);
    connect(leNoise, &QLineEdit::textChanged, this, &DialogNoiseT::leNoise_textChanged);
    connect(leNoise, &QLineEdit::returnPressed, this, &DialogNoiseT::leNoise_returnPress);
}

void DialogNoiseT::relabel()
{
    titleBar->setTitle(langText("噪声门限"));
    BtnOK->setText(langText("退出"));
}

void DialogNoiseT::updateUI()
{
    updateText();
    // lastLanguage starts at 255, so the first call relabels for any other language number.
    if (gMac.var.language == lastLanguage)
        return;
    lastLanguage = gMac.var.language;
    relabel();
}

// Brings a code beyond the highest threshold down to it, then shows the code.
void DialogNoiseT::updateText()
{
    uint8_t code;
    {
        MutexLock lock(gMac.modelMutex);
        uint8_t &stored = gMac.data.masterData.noiseGate;
        // Limiting and reading happen under one lock, so the code shown is the one stored: 130
        // becomes 125 and appears as -20dB.
        stored = qMin(stored, kMaxShownCode);
        code = stored;
    }
    // Without the blocker, showing a value would reach leNoise_textChanged and count as an edit,
    // to be committed at the next loss of focus.
    const QSignalBlocker blocker(leNoise);
    leNoise->setText(code == kOff ? QString("OFF") : QString::asprintf("%ddB", int(code) - kCodeOffset));
}

void DialogNoiseT::on_BtnOK_clicked()
{
    close();
}

void DialogNoiseT::leNoise_textChanged(QString edit)
{
    qCDebug(lcDialogs).noquote() << "leNoise_textChanged:" << edit;
    isEdited = true;
    MutexLock lock(gMac.modelMutex);
    gMac.var.curPage = kNoisePage;
}

void DialogNoiseT::leNoise_returnPress()
{
    qCDebug(lcDialogs).noquote() << "UIMSYS::leNoise_returnPress()";
    uint8_t code;
    if (noiseGateCodeOf(leNoise->text(), code))
        setNoiseGate(code);
    // Runs even when no number was read, which replaces the unusable text with the stored
    // threshold. A typed -60 is stored as 85 and comes back as -60dB.
    updateText();
}

// Moves the code by one and stays within its limits: up from off gives 1, which is -144 dB, and
// down from off stays off. The sum is an int and is limited before the cast, as -1 would otherwise
// become 255.
void DialogNoiseT::step(int by)
{
    const int code = noiseGate();
    // A shown code above the highest threshold steps from that threshold.
    setNoiseGate(uint8_t(by > 0 ? qMin(code + by, int(kMaxEditCode)) : qMax(code + by, int(kOff))));
    updateText();
}

void DialogNoiseT::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (event->modifiers() & Qt::ControlModifier)
        return;
    // Only the sign of the rotation counts, so one event is one step however far the wheel turned.
    step(event->angleDelta().y() > 0 ? 1 : -1);
}

bool DialogNoiseT::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != leNoise)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        leNoise->setFocus();
        // The filter sees the press before the edit does, and the edit then places its cursor and
        // drops any selection. Selecting therefore waits until the press has been handled.
        QTimer::singleShot(0, leNoise, &QLineEdit::selectAll);
        break;
    case QEvent::KeyPress:
        // A step starts from the stored code, not from text still being typed, which updateText
        // overwrites.
        if (!DeviceControl::isBusy()) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Left || key == Qt::Key_Down)
                step(-1);
            else if (key == Qt::Key_Up || key == Qt::Key_Right)
                step(1);
        }
        break;
    case QEvent::FocusOut:
        // Leaving an unedited field must not commit its text: a shown -20dB would be read as an
        // entry and limited to -30 dB, changing the stored code from 125 to 115.
        if (isEdited) {
            isEdited = false;
            leNoise_returnPress();
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
