/*
 * Builds the name input in code and guards its edit. Each change passes leStr_textChanged, which
 * keeps the last accepted name and puts it back after a refusal. Return and Save both go through
 * confirm, which either emits sendOKMsg and closes or asks for a shake. The caller runs setGroup
 * before setText, since setGroup empties the edit.
 */
#include "DialogInputStr.h"

#include "DialogLook.h"
#include "PresetName.h"
#include "UIDialogTitleBar.h"
#include "base/LangTable.h"
#include "model/LogCategories.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr QSize kSize(260, 160);
constexpr int kTitleBarHeight = 30;
constexpr QRect kLabelRect(20, 30, 60, 21);
constexpr QRect kEditRect(80, 30, 141, 20);
constexpr QRect kHintRect(10, 52, 240, 34);
constexpr QRect kCancelRect(30, 90, 75, 23);
constexpr QRect kOkRect(160, 90, 75, 23);
constexpr int kShakeMs = 50;
constexpr int kShakeStep = 5;
constexpr int kShakeMoves = 5;
constexpr int kPresetButtons = 10;

// The object name is more than a label: connectSlotsByName matches it against slots of the form
// on_name_clicked, so renaming a button here disconnects its slot.
QPushButton *fixedButton(QWidget *parent, const char *name, QRect rect)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setGeometry(rect);
    button->setFixedSize(rect.size());
    button->setStyleSheet(buttonStyleSheet);
    return button;
}

} // namespace

DialogInputStr::DialogInputStr(QWidget *parent) : QDialog(parent)
{
    setObjectName("DialogInputStr");
    resize(kSize);
    setMinimumSize(kSize);
    setMaximumSize(kSize);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    titleBar = new UIDialogTitleBar(this);
    titleBar->setObjectName("titleBar");
    titleBar->setMinimumHeight(kTitleBarHeight);
    titleBar->setMaximumHeight(kTitleBarHeight);
    verticalLayout->addWidget(titleBar);
    gbCon = new QGroupBox(this);
    gbCon->setObjectName("gbCon");
    verticalLayout->addWidget(gbCon);

    lbT = new QLabel("音效名字：", gbCon);
    lbT->setObjectName("lbT");
    lbT->setGeometry(kLabelRect);
    leStr = new QLineEdit(gbCon);
    leStr->setObjectName("leStr");
    leStr->setGeometry(kEditRect);
    leStr->setAlignment(Qt::AlignCenter);
    lbHint = new QLabel(gbCon);
    lbHint->setObjectName("lbHint");
    lbHint->setGeometry(kHintRect);
    lbHint->setAlignment(Qt::AlignCenter);
    lbHint->setWordWrap(true);
    lbHint->hide();
    BtnCannel = fixedButton(gbCon, "BtnCannel", kCancelRect);
    BtnOK = fixedButton(gbCon, "BtnOK", kOkRect);
    setWindowTitle("Dialog");
    // Has to follow the creation of the buttons, as it connects only children that already exist
    // under their names. The slots of the edit do not have the on_ form and are connected by hand
    // below.
    QMetaObject::connectSlotsByName(this);

    setDialogFrame(this, titleBar);
    setStyleSheet(kDialogStyleSheet);
    gbCon->setStyleSheet(kPanelStyleSheet);
    lbT->setStyleSheet(kClearStyleSheet);
    lbHint->setStyleSheet(kClearStyleSheet);
    leStr->setStyleSheet(kEditStyleSheet);
    leStr->setFocus();
    // This cap counts characters only; whether the name also fits the amplifier is decided in
    // leStr_textChanged.
    leStr->setMaxLength(kPresetNameMaxChars);
    connect(leStr, &QLineEdit::textChanged, this, &DialogInputStr::leStr_textChanged);
    connect(leStr, &QLineEdit::returnPressed, this, &DialogInputStr::leStr_returnPress);
    relabel();
    connect(&shakeTimer, &QTimer::timeout, this, &DialogInputStr::shake);
    // The timer ticks for as long as the dialog exists, and shake returns at once until confirm
    // sets isShakeRequested.
    shakeTimer.start(kShakeMs);
}

void DialogInputStr::relabel()
{
    titleBar->setTitle(langText("请输入场景名字"));
    BtnCannel->setText(langText("取消"));
    BtnOK->setText(langText("保存"));
    lbHint->setText(langText("功放无法保存 ä、ö、ß 等字符。"));
}

void DialogInputStr::setGroup(int n)
{
    group = n;
    relabel();
    if (n >= 1 && n <= kPresetButtons)
        lbT->setText(langText(QString("序号%1：").arg(n)));
    leStr->clear();
    // Hidden before the caller sets the stored name, whose own check may show the hint again.
    lbHint->hide();
    leStr->setEnabled(true);
    leStr->setStyleSheet(kEditStyleSheet);
    leStr->setPlaceholderText(QString());
}

void DialogInputStr::setText(const QString &text)
{
    leStr->setText(text);
}

QString DialogInputStr::text() const
{
    return leStr->text();
}

// Every change of the edit, typed or set, must leave a name the amplifier can
// store whole; anything else is undone, and a character the amplifier's name
// encoding lacks is named in the hint.
void DialogInputStr::leStr_textChanged(QString edit)
{
    if (!presetNameFits(edit)) {
        // A name that is encodable but too wide is undone without showing the hint.
        if (!presetNameEncodable(edit))
            lbHint->show();
        // Putting the old name back is itself a change of the edit; without the blocker this slot
        // would run again for it.
        const QSignalBlocker blocker(leStr);
        leStr->setText(lastAccepted);
        return;
    }
    const PresetNameWidth width = presetNameWidth(edit);
    qCDebug(lcDialogs).noquote() << "中文字数:" << width.ideographs << ",字符总数：" << width.units;
    lastAccepted = edit;
}

void DialogInputStr::confirm()
{
    const QString name = leStr->text();
    // The text has already passed leStr_textChanged, so emptiness is all that is left to check. An
    // empty name emits nothing.
    if (name.isEmpty()) {
        isShakeRequested = true;
        return;
    }
    emit sendOKMsg(name);
    close();
}

void DialogInputStr::leStr_returnPress()
{
    confirm();
}

void DialogInputStr::on_BtnOK_clicked()
{
    confirm();
}

void DialogInputStr::on_BtnCannel_clicked()
{
    close();
}

void DialogInputStr::shake()
{
    if (!isShakeRequested)
        return;
    // Odd steps move the dialog 5 pixels up and left, even steps the same distance back. The run
    // ends when the count reaches 6, the first value above kShakeMoves, so three moves each way
    // leave the dialog where it started, after about 300 ms.
    ++shakeSteps;
    const int d = shakeSteps % 2 ? -kShakeStep : kShakeStep;
    move(pos() + QPoint(d, d));
    if (shakeSteps > kShakeMoves) {
        shakeSteps = 0;
        isShakeRequested = false;
    }
}
