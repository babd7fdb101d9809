/*
 * Builds and runs the strips that hold one side's input mix levels, with the values themselves in
 * gMac.data. Typing, the wheel, the arrow keys and the switches all end in setLevel for the model
 * and showLevel for the widgets, while updateUI repaints from the model. They share curStrip, the
 * strip that the wheel and the arrow keys work on. level() and setLevel() take gMac.modelMutex
 * themselves and hold it for that one access only.
 */
#include "UIInputMixer.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "common/EntryCommit.h"
#include "common/IconFit.h"
#include "common/TypedNumber.h"
#include "common/WheelStep.h"
#include "common/AppFont.h"
#include "base/LangTable.h"
#include "model/MacState.h"
#include "ui_UIInputMixer.h"

namespace {

// The first index is the side and the second the strip, in the same order as the levels in the
// model.
const char *const kLabels[2][kMixStrips] = {
    {"高电平1", "高电平3", "高电平5", "高电平7", "高电平9", "高电平11", "高电平13", "高电平15", "低电平左",
     "蓝牙左", "数字左"},
    {"高电平2", "高电平4", "高电平6", "高电平8", "高电平10", "高电平12", "高电平14", "高电平16", "低电平右",
     "蓝牙右", "数字右"},
};

constexpr char kStyleNormal[] =
    "QGroupBox{background-color:#333333;color:#ffffff;border:1px solid #666666;border-radius:0px;}";
constexpr char kStyleSelected[] =
    "QGroupBox{background-color:#333333;color:#ffffff;border:1px solid #FC8416;border-radius:0px;}";
constexpr char kConLook[] =
    "QGroupBox#gbCon{background-color:#333333;color:#ffffff;border:1px solid #666666;border-radius:10px;}";
constexpr char kClearLook[] = "background-color:#00000000;border:0px;";
constexpr char kEntryLook[] = "background-color:#00000000;border:0px;color:#ffffff;";
constexpr char kLabelLook[] = "background-color:#00000000;color:#aaaaaa;border:0px;";
constexpr int kStripsPerRow = 8;


} // namespace

UIInputMixer::UIInputMixer(QWidget *parent) : QWidget(parent), ui(new Ui::UIInputMixer)
{
    ui->setupUi(this);
    ui->gbCon->setStyleSheet(kConLook);
    for (QGroupBox *row : {ui->gbTitle, ui->gbMixer, ui->gbTitle_1, ui->gbMixer_1})
        row->setStyleSheet(kClearLook);
    // Fills the label, frame, entry and switch arrays, so it has to come before the loops below.
    buildStrips();
    // The handlers capture i by value, so each strip keeps its own index after the loop has ended.
    for (int i = 0; i < kMixStrips; ++i) {
        entries[i]->setStyleSheet(kEntryLook);
        takeTypedNumbers(entries[i], TypedEntry::MixLevel);
        entries[i]->installEventFilter(this);
        new EntryCommit(entries[i], [this, i] { applyEdit(i); }, i);
        switches[i]->setStyleSheet(kClearLook);
        switches[i]->setIcon(QIcon(":/images/switch_normal.png"));
        new IconFit(switches[i], QSize(24, 24));
        connect(switches[i], &QPushButton::clicked, this, [this, i] { toggleLevel(i); });
        frames[i]->setStyleSheet(kStyleNormal);
    }
    for (int i = kMixStrips; i < kFormStrips; ++i) {
        entries[i]->setEnabled(false);
        switches[i]->setEnabled(false);
        switches[i]->setStyleSheet(kClearLook);
        frames[i]->setStyleSheet(kStyleNormal);
    }
}

UIInputMixer::~UIInputMixer()
{
    // Has to run while the entries are still there; as children of this widget they are deleted by
    // the QWidget destructor, after this body.
    releaseEntries(this);
    delete ui;
}

// Eight strips per row pair: labels above, frames below.
void UIInputMixer::buildStrips()
{
    QFont small = font();
    small.setPointSize(8);
    for (int i = 0; i < kFormStrips; ++i) {
        const bool upper = i < kStripsPerRow;
        QGroupBox *titleRow = upper ? ui->gbTitle : ui->gbTitle_1;
        QGroupBox *frameRow = upper ? ui->gbMixer : ui->gbMixer_1;
        // Object names count from 1: index 8, the first strip of the second row pair, gives
        // leVal_9 and btnSW_9.
        const QString n = QString::number(i + 1);

        labels[i] = new QLabel(i < kMixStrips ? QString("高电平%1").arg(i + 1) : QString(), titleRow);
        labels[i]->setObjectName("lbMixer_" + n);
        labels[i]->setFixedSize(60, 20);
        labels[i]->setFont(small);
        labels[i]->setAlignment(Qt::AlignCenter);
        // layout() is null for a widget that has none, so the form has to give each title and
        // frame row its layout.
        titleRow->layout()->addWidget(labels[i]);

        frames[i] = new QGroupBox(frameRow);
        frames[i]->setObjectName("gbM_" + n);
        frames[i]->setFixedSize(60, 25);
        auto *layout = new QHBoxLayout(frames[i]);
        layout->setSpacing(i >= 8 && i < kMixStrips ? 3 : 4);
        layout->setContentsMargins(0, 0, 4, 0);
        entries[i] = new QLineEdit(i < kMixStrips ? QStringLiteral("0") : QString(), frames[i]);
        entries[i]->setObjectName("leVal_" + n);
        entries[i]->setMinimumSize(20, 20);
        entries[i]->setFrame(false);
        entries[i]->setAlignment(Qt::AlignCenter);
        switches[i] = new QPushButton(frames[i]);
        switches[i]->setObjectName("btnSW_" + n);
        switches[i]->setMinimumSize(20, 20);
        layout->addWidget(entries[i]);
        layout->addWidget(switches[i]);
        // Focus given to the frame goes to its entry.
        frames[i]->setFocusProxy(entries[i]);
        frameRow->layout()->addWidget(frames[i]);
    }
}

void UIInputMixer::setSide(int value)
{
    side = value;
    updateUI();
}

int UIInputMixer::level(int index) const
{
    MutexLock lock(gMac.modelMutex);
    return inputMixLevel(gMac.data, side, index);
}

void UIInputMixer::setLevel(int index, int value)
{
    MutexLock lock(gMac.modelMutex);
    setInputMixLevel(gMac.data, side, index, value);
}

void UIInputMixer::showLevel(int index, int value)
{
    {
        // Text that comes from the model must not send textChanged as if the user had typed it.
        const QSignalBlocker block(entries[index]);
        entries[index]->setText(QString::number(value));
    }
    switches[index]->setIcon(QIcon(value != 0 ? ":/images/switch_press.png" : ":/images/switch_normal.png"));
}

// Marks one strip and gives it the keyboard focus, which the frame passes on to its entry. The old
// mark is cleared before the range check, so an index out of range leaves no strip marked.
void UIInputMixer::selectStrip(int index)
{
    for (int i = 0; i < kMixStrips; ++i)
        frames[i]->setStyleSheet(kStyleNormal);
    if (index < 0 || index >= kMixStrips)
        return;
    frames[index]->setStyleSheet(kStyleSelected);
    frames[index]->setFocus(Qt::OtherFocusReason);
}

// Moving the focus commits an edited entry, which makes that strip current;
// the strip moved to stays current afterwards.
void UIInputMixer::moveToStrip(int index)
{
    curStrip = index;
    selectStrip(index);
    // Going from an edited strip 2 to strip 5, applyEdit(2) has set curStrip to 2 by now, and this
    // puts it back to 5.
    curStrip = index;
}

void UIInputMixer::updateUI()
{
    int levels[kMixStrips];
    int language;
    {
        MutexLock lock(gMac.modelMutex);
        for (int i = 0; i < kMixStrips; ++i)
            levels[i] = inputMixLevel(gMac.data, side, i);
        language = gMac.var.language;
    }
    // This asks for the keyboard focus as well as marking the strip.
    selectStrip(curStrip);
    for (int i = 0; i < kMixStrips; ++i)
        showLevel(i, levels[i]);
    // Starting from 255, lastLanguage makes the first update write the labels. They are taken for
    // the side set at that moment, so the side is best set before the first update.
    if (language != lastLanguage) {
        lastLanguage = language;
        relabel();
    }
}

void UIInputMixer::relabel()
{
    // side is the row index into kLabels, which has two rows; with any other value the labels stay
    // as they are.
    if (side != 0 && side != 1)
        return;
    for (int i = 0; i < kMixStrips; ++i) {
        setFittingText(labels[i], langText(kLabels[side][i]));
        labels[i]->setStyleSheet(kLabelLook);
    }
}

// Switches a level between off and full. The strip is made current first, because moving the focus
// can commit an edit, and only then is the level read. The old level is not remembered: from 37
// one click gives 0, and the next gives kMixLevelMax.
void UIInputMixer::toggleLevel(int index)
{
    moveToStrip(index);
    const int value = level(index) == 0 ? kMixLevelMax : 0;
    setLevel(index, value);
    showLevel(index, value);
}

// Commits the text of one entry. Text that typedSteps refuses leaves the model alone, and the
// stored level is put back in the entry. An accepted value is stored as typedSteps gives it, so
// its range rests on TypedEntry::MixLevel.
void UIInputMixer::applyEdit(int index)
{
    long typed = 0;
    curStrip = index;
    if (!typedSteps(entries[index]->text(), TypedEntry::MixLevel, typed)) {
        showLevel(index, level(index));
        return;
    }
    const int value = int(typed);
    setLevel(index, value);
    showLevel(index, value);
}

void UIInputMixer::stepLevel(bool up)
{
    const int value = level(curStrip);
    // At kMixLevelMax a step up changes nothing, and at 0 neither does a step down.
    const int stepped = up ? qMin(value + 1, kMixLevelMax) : qMax(value - 1, 0);
    setLevel(curStrip, stepped);
    if (curStrip >= 0 && curStrip < kMixStrips)
        showLevel(curStrip, stepped);
}

void UIInputMixer::wheelEvent(QWheelEvent *event)
{
    // Only the sign counts: however large the step, the level moves by one.
    const int step = wheelStep(event);
    if (step != 0)
        stepLevel(step > 0);
}

bool UIInputMixer::eventFilter(QObject *watched, QEvent *event)
{
    int index = -1;
    for (int i = 0; i < kMixStrips; ++i) {
        if (watched == entries[i])
            index = i;
    }
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        moveToStrip(index);
        entries[index]->setFocus(Qt::OtherFocusReason);
    } else if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        // Left and Right wrap round within the mix strips: Left from strip 0 goes to 10, and Right
        // from 10 goes to 0.
        case Qt::Key_Left: moveToStrip(curStrip == 0 ? kMixStrips - 1 : curStrip - 1); break;
        case Qt::Key_Right: moveToStrip(curStrip == kMixStrips - 1 ? 0 : curStrip + 1); break;
        case Qt::Key_Up: stepLevel(true); break;
        case Qt::Key_Down: stepLevel(false); break;
        default: break;
        }
    }
    // The entry still gets the event, also when it was acted on here.
    return false;
}
