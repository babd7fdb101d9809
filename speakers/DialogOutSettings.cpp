/*
 * Runs the channel settings dialog on top of the shared gMac model. A typed delay, a wheel step,
 * an arrow click and a row signal each write the model under gMac.modelMutex, let go of it, redraw
 * from the model and then emit a signal. Arrows and delay edits are addressed by speaker type,
 * counted from 1, while rows and model outputs are counted from 0; outputTypeOf and
 * outputIndexOfType convert between the two. A delay edit that gains the focus gives it up and
 * grabs the keyboard instead, so several event handlers exist to end that grab.
 */
#include "DialogOutSettings.h"

#include "common/DelayEntry.h"
#include "common/PageInputGuard.h"
#include "common/SharpPixmap.h"
#include "common/PageLook.h"
#include "common/TypedNumber.h"
#include "UIOSCH.h"
#include "UIOSTitle.h"
#include "base/LangTable.h"
#include "model/DelayEdits.h"
#include "model/MacState.h"
#include "model/RecordHelpers.h"
#include "model/SpeakerTypes.h"
#include "ui_DialogOutSettings.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

#include <algorithm>
#include <mutex>

namespace {

constexpr int kMapSpeakers = 29;
constexpr int kSpeakerSide = 40;
constexpr int kRowCount = 16;

using A = ArrowFamily;
// The arrow buttons of speaker types 1 to 29 on the dialog.
constexpr SpeakerSpot kSpots[kMapSpeakers] = {
    {250, 40, A::Left}, {250, 80, A::Left}, {250, 120, A::Left}, {250, 160, A::Left}, {250, 200, A::Left},
    {530, 40, A::Right}, {530, 80, A::Right}, {530, 120, A::Right}, {530, 160, A::Right}, {530, 200, A::Right},
    {250, 300, A::Left}, {250, 340, A::Left}, {250, 380, A::Left}, {250, 420, A::Left}, {250, 460, A::Left},
    {530, 300, A::Right}, {530, 340, A::Right}, {530, 380, A::Right}, {530, 420, A::Right}, {530, 460, A::Right},
    {390, 40, A::Top}, {390, 100, A::Top},
    {390, 420, A::Down}, {390, 360, A::Down}, {310, 480, A::Down}, {470, 480, A::Down}, {390, 480, A::Down},
    {210, 250, A::Left}, {570, 250, A::Right},
};
// The delay edit beside each of them.
constexpr QRect kDelayEditRects[kMapSpeakers] = {
    {170, 40, 80, 40}, {170, 80, 80, 40}, {170, 120, 80, 40}, {170, 160, 80, 40}, {170, 200, 80, 40},
    {570, 40, 80, 40}, {570, 80, 80, 40}, {570, 120, 80, 40}, {570, 160, 80, 40}, {570, 200, 80, 40},
    {170, 300, 80, 40}, {170, 340, 80, 40}, {170, 380, 80, 40}, {170, 420, 80, 40}, {170, 460, 80, 40},
    {570, 300, 80, 40}, {570, 340, 80, 40}, {570, 380, 80, 40}, {570, 420, 80, 40}, {570, 460, 80, 40},
    {370, 20, 80, 21}, {370, 80, 80, 21},
    {370, 460, 80, 21}, {370, 400, 80, 21}, {290, 520, 80, 40}, {450, 520, 80, 40}, {370, 520, 80, 40},
    {130, 250, 80, 40}, {610, 250, 80, 40},
};

// White on a dark veil: black figures are lost on the dark parts of the car.
constexpr char kDelayEditStyle[] =
    "QLineEdit{background-color:#99000000;color:#ffffff;border:1px solid transparent;}";
constexpr char kUnitBoxStyle[] =
    "background-color:#333333;color:#cbcbcb;border:1px solid #aaaaaa;border-radius:3px;";
constexpr char kUnitComboStyle[] = "background-color:transparent;border-width:0px;";
constexpr char kFramedBoxStyle[] =
    "QGroupBox{border:1px solid #2588EE;border-radius:5px;margin-top:1ex;font-family:\"仿宋\";font-size:13px;"
    "font-weight:bold;}"
    "QGroupBox::title{subcontrol-origin:margin;subcontrol-position:top left;left:10px;padding:0px 3px;}";

// The index is the group mode that btnGroupClicked stores in gMac.outSettingsGroup, so the order
// must match btnGroup1 to btnGroup5.
const char *const kGroupTexts[] = {"前声场", "后声场", "超低", "全声场", "无"};
// The index is the unit number handed to ::delayText: 0 for milliseconds, 1 for centimetres, 2 for
// inches.
const char *const kUnitTexts[] = {"毫秒", "厘米", "英寸"};

// Rows shown for an output count; any count not listed shows all sixteen.
int rowsShown(int outputs)
{
    switch (outputs) {
    case 6:
    case 8:
    case 10:
        return outputs;
    // The one listed count that shows more rows than it has outputs: rows 0 to 13 stay visible.
    case 12:
        return 14;
    default:
        return kRowCount;
    }
}

} // namespace

// setupUi must come first, since the rest works on the widgets it creates, and updateLanguage
// last, since it fills the rows, edits and arrows built in between.
DialogOutSettings::DialogOutSettings(QWidget *parent) : QDialog(parent), ui(new Ui::DialogOutSettings)
{
    ui->setupUi(this);
    PageInputGuard::whileLocked(this);
    setWindowTitle(langText("通道设置"));
    setWindowFlags(Qt::Dialog);
    setFixedSize(800, 675);
    ui->lbBg->setPixmap(sharpPixmap(":images/delayset_mcar.png"));
    ui->lbBg->setScaledContents(true);

    ui->gbDelayUnit->setStyleSheet(kUnitBoxStyle);
    ui->cbDelayUnit->setStyleSheet(kUnitComboStyle);
    groupSelectedStyle = kChosenButtonStyle;
    groupNormalStyle = kUnchosenButtonStyle;
    ui->gbSpeak->setStyleSheet(kFramedBoxStyle);
    ui->groupBox->setStyleSheet(kFramedBoxStyle);

    rows = {ui->OutCh1, ui->OutCh2, ui->OutCh3, ui->OutCh4, ui->OutCh5, ui->OutCh6, ui->OutCh7, ui->OutCh8,
            ui->OutCh9, ui->OutCh10, ui->OutCh11, ui->OutCh12, ui->OutCh13, ui->OutCh14, ui->OutCh15, ui->OutCh16};
    // The position in rows is the output number, which selectRow relies on when it is given a
    // channel.
    for (int k = 0; k < kRowCount; ++k)
        rows[k]->setChannel(k);
    // With 8 outputs this hides rows 8 to 15; with 12 it hides only rows 14 and 15.
    for (int k = rowsShown(gMac.outputCount); k < kRowCount; ++k)
        rows[k]->hide();
    // The row signals are not forwarded directly: the slots first make the row's output current
    // and redraw, then pass the signal on.
    for (UIOSCH *row : rows) {
        connect(row, &UIOSCH::send_Signals_Fun_ChannelChange, this, &DialogOutSettings::rec_Signals_Fun_ChannelChange);
        connect(row, &UIOSCH::send_Signals_Fun_PhaseChange, this, &DialogOutSettings::rec_Signals_Fun_PhaseChange);
        connect(row, &UIOSCH::send_Signals_Fun_VolChange, this, &DialogOutSettings::rec_Signals_Fun_VolChange);
    }
    for (QPushButton *b : {ui->btnGroup1, ui->btnGroup2, ui->btnGroup3, ui->btnGroup4, ui->btnGroup5})
        connect(b, &QPushButton::clicked, this, &DialogOutSettings::btnGroupClicked);

    speakers = std::make_unique<SpeakerButtons>(this, kSpots, kMapSpeakers, kSpeakerSide);
    QFont editFont = font();
    editFont.setPointSize(11);
    // Edits are appended in type order, so the edit of type 1 is delayEdits[0] and lies at
    // kDelayEditRects[0], beside the arrow from kSpots[0]. The three tables have to stay in step.
    for (int type = 1; type <= kMapSpeakers; ++type) {
        connect(speakers->button(type), &QPushButton::clicked, this, &DialogOutSettings::speakClicked);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("leSpeakDelay%1").arg(type));
        edit->setGeometry(kDelayEditRects[type - 1]);
        edit->setFont(editFont);
        edit->setAlignment(Qt::AlignCenter);
        edit->setStyleSheet(kDelayEditStyle);
        edit->installEventFilter(this);
        // A lambda rather than a value, so that the unit is read from the combo box when the entry
        // rule is asked for.
        takeTypedNumbers(edit, [this] { return delayEntry(ui->cbDelayUnit->currentIndex()); });
        // Return is what commits a typed delay; text left without it never reaches the model.
        connect(edit, &QLineEdit::returnPressed, this, [this, type] { applyDelayText(type); });
        delayEdits.append(edit);
    }
    ui->lbBg->lower();
    // Focus changes are watched across the whole application, because the grab would otherwise
    // keep taking keys meant for another widget or window.
    connect(qApp, &QApplication::focusChanged, this, &DialogOutSettings::recFocusChanged);

    markGroupButton(kFrontStage);
    updateLanguage();
}

DialogOutSettings::~DialogOutSettings()
{
    // Deleting the edits moves the focus; the dialog must not hear of it half destroyed.
    disconnect(qApp, &QApplication::focusChanged, this, &DialogOutSettings::recFocusChanged);
    delete ui;
}

// Display

QLineEdit *DialogOutSettings::delayEdit(int type) const
{
    // Type 0, the value selectedSpeaker starts with, has no edit and gives nullptr, so callers
    // that may hold it have to check.
    return type >= 1 && type <= delayEdits.size() ? delayEdits[type - 1] : nullptr;
}

// Copies the delay out under the lock and formats it afterwards in the unit chosen in the combo
// box. A channel number out of range reads output 0.
QString DialogOutSettings::delayText(int ch) const
{
    int delay;
    {
        MutexLock lock(gMac.modelMutex);
        delay = gMac.data.output[isChannelIndex(ch) ? ch : 0].delay;
    }
    return ::delayText(delay, ui->cbDelayUnit->currentIndex());
}

// Outputs that share a speaker type share one edit, so when a loop runs through the outputs the
// last of them decides the text.
void DialogOutSettings::setChannelDelayText(int ch, const QString &text)
{
    int type;
    {
        MutexLock lock(gMac.modelMutex);
        type = outputTypeOf(ch);
    }
    setSpeakerDelayText(type, text);
}

void DialogOutSettings::setSpeakerDelayText(int type, const QString &text)
{
    if (QLineEdit *edit = delayEdit(type))
        edit->setText(text);
}

// Writes the stored delay back into the edit, taking it from the output that outputIndexOfType
// picks for the type. This also discards whatever was typed there.
void DialogOutSettings::showSpeakerDelay(int type)
{
    int carrier;
    {
        MutexLock lock(gMac.modelMutex);
        carrier = outputIndexOfType(type);
    }
    setSpeakerDelayText(type, delayText(carrier));
}

void DialogOutSettings::showSpeaker(int type)
{
    speakers->show(type);
    if (QLineEdit *edit = delayEdit(type))
        edit->show();
}

// Works on one snapshot of the model. Everything is hidden first, so positions that no output
// carries any more disappear. pressGroup must follow drawOutputs, which sets plain icons and would
// wipe out the pressed ones.
void DialogOutSettings::updateSpeakerButtons()
{
    const SpeakerState state = readSpeakerState();
    speakers->hideAll();
    for (QLineEdit *edit : delayEdits)
        edit->hide();
    speakers->drawOutputs(state);
    for (int i = 0; i < state.outputs; ++i)
        showSpeaker(state.type[i]);
    speakers->pressGroup(state);
}

// Clearing all rows first keeps at most one selected; a channel outside the rows leaves none
// selected.
void DialogOutSettings::selectRow(int ch)
{
    for (UIOSCH *row : rows)
        row->setSelected(false);
    if (ch >= 0 && ch < rows.size())
        rows[ch]->setSelected(true);
}

void DialogOutSettings::markGroupButton(int mode)
{
    QPushButton *const buttons[] = {ui->btnGroup1, ui->btnGroup2, ui->btnGroup3, ui->btnGroup4, ui->btnGroup5};
    for (int m = 0; m < int(std::size(buttons)); ++m)
        buttons[m]->setStyleSheet(m == mode ? groupSelectedStyle : groupNormalStyle);
}

// The two readouts show the current output's delay in the two units that are not chosen. Unit 0
// gives centimetres and inches, unit 1 milliseconds and inches, unit 2 centimetres and
// milliseconds. An index outside 0 to 2, such as the -1 of a combo box without a selection, leaves
// the labels as they are.
void DialogOutSettings::updateDelayReadout(int unit)
{
    if (unit < 0 || unit > 2)
        return;
    int delay;
    {
        MutexLock lock(gMac.modelMutex);
        delay = gMac.data.output[gMac.var.outCh].delay;
    }
    const QString ms = ::delayText(delay, 0);
    const QString cm = ::delayText(delay, 1);
    const QString inch = ::delayText(delay, 2);
    ui->lbDelayVal1->setText(unit == 1 ? ms : cm);
    ui->lbDelayUnit1->setText(langText(unit == 1 ? "毫秒" : "厘米"));
    ui->lbDelayVal2->setText(unit == 2 ? ms : inch);
    ui->lbDelayUnit2->setText(langText(unit == 2 ? "毫秒" : "英寸"));
}

void DialogOutSettings::refreshDelayReadout()
{
    updateDelayReadout(ui->cbDelayUnit->currentIndex());
}

void DialogOutSettings::showChannelReadout()
{
    QString name;
    {
        MutexLock lock(gMac.modelMutex);
        name = speakerTypeName(outputTypeOf(gMac.var.outCh));
    }
    ui->lbChannelSpeakType->setText(name);
    refreshDelayReadout();
}

// The delay texts are rebuilt here too, so the constructor can use this call as its first full
// display.
void DialogOutSettings::updateLanguage()
{
    setWindowTitle(langText("通道设置"));
    ui->lbgroup->setText(langText("延时群组"));
    QPushButton *const buttons[] = {ui->btnGroup1, ui->btnGroup2, ui->btnGroup3, ui->btnGroup4, ui->btnGroup5};
    for (int m = 0; m < int(std::size(buttons)); ++m)
        buttons[m]->setText(langText(kGroupTexts[m]));
    for (int u = 0; u < int(std::size(kUnitTexts)); ++u)
        ui->cbDelayUnit->setItemText(u, langText(kUnitTexts[u]));
    for (UIOSCH *row : rows)
        row->updateUI();
    ui->TitleQW->updateLanguage();
    int current;
    int outputs;
    {
        MutexLock lock(gMac.modelMutex);
        current = gMac.var.outCh;
        outputs = gMac.outputCount;
    }
    selectRow(current);
    showChannelReadout();
    // delayText and setChannelDelayText each take the lock for themselves, which is why only the
    // count is copied above.
    for (int i = 0; i < outputs; ++i)
        setChannelDelayText(i, delayText(i));
    updateSpeakerButtons();
}

// Delay edits

void DialogOutSettings::clearDelayEditFocus()
{
    for (QLineEdit *edit : delayEdits)
        edit->clearFocus();
}

// Makes an output of this type current and shows it in the arrows, rows and readout. Clearing the
// edit focus does not end a keyboard grab, because recFocusChanged ignores a change to no widget.
void DialogOutSettings::selectSpeaker(int type)
{
    clearDelayEditFocus();
    if (type == 0)
        return;
    const int current = selectOutputOfType(type);
    updateSpeakerButtons();
    selectRow(current);
    showChannelReadout();
}

// Reached from the event filter when an edit gains the focus. Any other object is not found in
// delayEdits and is ignored. Setting isDelayEditActive is what lets the wheel change this delay.
void DialogOutSettings::delayEditFocused(QObject *edit)
{
    const int index = delayEdits.indexOf(qobject_cast<QLineEdit *>(edit));
    if (index < 0)
        return;
    selectedSpeaker = index + 1;
    isDelayEditActive = true;
    selectSpeaker(selectedSpeaker);
    // The focus was cleared above; the grab lets typed keys and Return reach the edit.
    delayEdits[index]->grabKeyboard();
}

// Touches the grab only when a delay edit holds it, so a grab by some other widget survives.
void DialogOutSettings::releaseDelayGrab()
{
    QWidget *grabber = QWidget::keyboardGrabber();
    if (grabber && delayEdits.contains(qobject_cast<QLineEdit *>(grabber)))
        grabber->releaseKeyboard();
}

// Commits the text of one edit. typedDelay gets the old delay, the unit and gMac.delayMax and
// fills samples; if it refuses the text, the stored delay is shown again and nothing is emitted.
// Otherwise the typed speaker is written and shown first, then its group follows, and the signal
// goes out once after both.
void DialogOutSettings::applyDelayText(int type)
{
    int samples = 0;
    bool taken;
    {
        MutexLock lock(gMac.modelMutex);
        taken = typedDelay(delayEdit(type)->text(), delayOfSpeakerType(type), ui->cbDelayUnit->currentIndex(),
                           gMac.delayMax, samples);
        if (taken)
            setDelayOfSpeakerType(type, samples);
    }
    if (!taken) {
        showSpeakerDelay(type);
        return;
    }
    showSpeakerDelay(type);
    refreshDelayReadout();
    applyDelayGroup(type, uint16_t(samples));
    emit send_Signals_Fun_DelayChange();
}

// Gives the same delay to the other speakers in the group of the given type under the current
// group mode. The type itself is skipped because both callers have already stored it.
void DialogOutSettings::applyDelayGroup(int type, uint16_t samples)
{
    QVector<int> moved;
    {
        MutexLock lock(gMac.modelMutex);
        const uint64_t group = speakerDelayGroup(gMac.outSettingsGroup, type);
        for (int i = 0; i < gMac.outputCount; ++i) {
            const int d = outputTypeOf(i);
            if (isInSpeakerGroup(group, d) && d != type) {
                setDelayOfSpeakerType(d, samples);
                moved.append(d);
            }
        }
    }
    // Shown after the hold has ended, since showSpeakerDelay locks the model itself.
    for (int d : moved)
        showSpeakerDelay(d);
}

// Events

bool DialogOutSettings::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only observes: the base class returns false, so the edit still receives its focus
    // event.
    if (event->type() == QEvent::FocusIn)
        delayEditFocused(watched);
    return QDialog::eventFilter(watched, event);
}

void DialogOutSettings::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // The edits are direct children of the dialog, so their geometry and the event position share
    // one coordinate system. A release anywhere outside the selected edit ends both wheel editing
    // and the grab.
    const QLineEdit *edit = delayEdit(selectedSpeaker);
    if (!edit || !edit->geometry().contains(event->pos())) {
        isDelayEditActive = false;
        releaseDelayGrab();
    }
}

// Steps the delay of the selected speaker while its edit is active; with Ctrl held the event is
// swallowed without a change.
void DialogOutSettings::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if ((event->modifiers() & Qt::ControlModifier) || !isDelayEditActive)
        return;
    int samples;
    int carrier;
    {
        MutexLock lock(gMac.modelMutex);
        const int d = delayOfSpeakerType(selectedSpeaker);
        // A downward step takes off one sample and stops at zero: 5 becomes 4, and 0 stays 0.
        samples = event->angleDelta().y() > 0 ? delayStepUp(d) : std::max(d - 1, 0);
        setDelayOfSpeakerType(selectedSpeaker, samples);
        carrier = outputIndexOfType(selectedSpeaker);
    }
    setSpeakerDelayText(selectedSpeaker, delayText(carrier));
    // The group receives the resulting delay itself, not the step, so members that differed before
    // are now equal.
    applyDelayGroup(selectedSpeaker, uint16_t(samples));
    refreshDelayReadout();
    emit send_Signals_Fun_DelayChange();
}

// The keyboard must never stay with a delay edit once the dialog is gone.
void DialogOutSettings::hideEvent(QHideEvent *event)
{
    releaseDelayGrab();
    QDialog::hideEvent(event);
}

// Slots

void DialogOutSettings::recFocusChanged(QWidget *, QWidget *now)
{
    // A null widget means that the focus was merely cleared, as selectSpeaker does just before the
    // grab, so it must not release anything.
    if (now && now != QWidget::keyboardGrabber())
        releaseDelayGrab();
}

// Toggles the sound of the output that outputIndexOfType finds for the clicked arrow. The current
// output stays the same, and the redraw swaps in the muted or unmuted icon.
void DialogOutSettings::speakClicked()
{
    const int type = speakers->typeOf(sender());
    if (type == 0)
        return;
    int current;
    {
        MutexLock lock(gMac.modelMutex);
        uint8_t &soundOn = gMac.data.output[outputIndexOfType(type)].soundOn;
        soundOn = soundOn == 0 ? 1 : 0;
        current = gMac.var.outCh;
    }
    updateSpeakerButtons();
    selectRow(current);
    emit send_Signals_Fun_VolChange(current);
}

// The position of the clicked button is the mode, 0 to 4; a sender that is none of them counts as
// kFrontStage. The stored mode decides which arrows are drawn pressed and which speakers follow
// later edits, while the delays themselves stay unchanged.
void DialogOutSettings::btnGroupClicked()
{
    QPushButton *const buttons[] = {ui->btnGroup1, ui->btnGroup2, ui->btnGroup3, ui->btnGroup4, ui->btnGroup5};
    const auto it = std::find(std::begin(buttons), std::end(buttons), sender());
    const int mode = it == std::end(buttons) ? kFrontStage : int(it - std::begin(buttons));
    int current;
    {
        MutexLock lock(gMac.modelMutex);
        gMac.outSettingsGroup = mode;
        current = gMac.var.outCh;
    }
    markGroupButton(mode);
    updateSpeakerButtons();
    emit send_Signals_Fun_ChannelChange(current);
}

// setupUi connects this slot by its name, so renaming the slot or the combo box breaks the link
// without a compile error. Only the texts are converted; the stored delays stay in samples.
void DialogOutSettings::on_cbDelayUnit_currentIndexChanged(int index)
{
    updateDelayReadout(index);
    int outputs;
    {
        MutexLock lock(gMac.modelMutex);
        outputs = gMac.outputCount;
    }
    for (int i = 0; i < outputs; ++i)
        setChannelDelayText(i, delayText(i));
}

// Makes the row's output current before anything is redrawn or emitted, so that both the display
// and the receivers of the signals find the new output in the model.
void DialogOutSettings::followRow(int ch)
{
    {
        MutexLock lock(gMac.modelMutex);
        gMac.var.outCh = uint16_t(ch);
    }
    updateSpeakerButtons();
    selectRow(ch);
    showChannelReadout();
}

void DialogOutSettings::rec_Signals_Fun_ChannelChange(int ch)
{
    followRow(ch);
    emit send_Signals_Fun_ChannelChange(ch);
}

// The phase signal goes first and the channel signal second, both after the output has become
// current.
void DialogOutSettings::rec_Signals_Fun_PhaseChange(int ch)
{
    followRow(ch);
    emit send_Signals_Fun_PhaseChange(ch);
    emit send_Signals_Fun_ChannelChange(ch);
}

void DialogOutSettings::rec_Signals_Fun_VolChange(int ch)
{
    followRow(ch);
    emit send_Signals_Fun_VolChange(ch);
    emit send_Signals_Fun_ChannelChange(ch);
}
