/*
 * Edits the settings of one output channel in the shared model `gMac` and mirrors them in the
 * widgets. Clicks, wheel turns, arrow keys and typed numbers end in a few edit methods that change
 * the model under `modelMutex`, release it, refresh the widgets and, where the page must know,
 * emit a signal. Typed text is at first only marked as edited; it is committed on Return or when
 * the field loses the focus. The display methods fill edits and sliders with signals blocked, so
 * that shown values do not come back as user edits. The field clicked last is shared between
 * blocks through `gMac.delayItemField`.
 */
#include "UIDelayItemI.h"

#include "base/LangTable.h"
#include "common/DelayEntry.h"
#include "common/IconFit.h"
#include "common/TypedNumber.h"
#include "model/DelayEdits.h"
#include "model/LimiterFields.h"
#include "model/MacState.h"
#include "model/RecordHelpers.h"
#include "model/SpeakerTypes.h"
#include "ui_UIDelayItemI.h"
#include "model/LogCategories.h"

#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <mutex>

namespace {

// The page whose arrow keys are active while the phase fine-tune is typed in.
constexpr uint16_t PAGE_FUN_OUTPUT = 4;
constexpr int kGroupCount = 5;
constexpr int kPhaseTuneMax = 360;

// Its captions in light grey: the style's own black is lost on the item's grey.
constexpr char kConNormal[] =
    "#gbCon{background-color:#333333;color:#ffffff;border-color:#888888;border-width:1px;"
    "border-style:solid;border-radius:5px;}QLabel{color:#cbcbcb;}";
constexpr char kConSelected[] =
    "#gbCon{background-color:#22CBAF87;color:#ffffff;border-color:#CBAF87;border-width:1px;"
    "border-style:solid;border-radius:5px;}QLabel{color:#cbcbcb;}";
constexpr char kPressStyle[] =
    "#gbPress{background-color:#333333;color:#ffffff;border-color:#888888;border-width:1px;"
    "border-style:solid;border-radius:5px;}";
constexpr char kClear[] = "background-color:#00ffffff;border-width:0px;";
constexpr char kNameButton[] =
    "QPushButton{background-color:#333333;color:#cbcbcb;border-color:#aaaaaa;border-width:1px;"
    "border-style:solid;border-radius:3px;}";
constexpr char kPlainButton[] =
    "QPushButton{background-color:#333333;color:#ffffff;border-color:#888888;border-width:1px;"
    "border-style:solid;border-radius:0px;}";
constexpr char kInvertedButton[] =
    "QPushButton{background-color:#333333;color:#CBAF87;border-color:#CBAF87;border-width:1px;"
    "border-style:solid;border-radius:0px;}";
constexpr char kEditStyle[] =
    "QLineEdit{background:qradialgradient(cx:0.5,cy:0.5,radius:1,fx:0.5,fy:0.5,stop:0 #000000,"
    "stop:1 #000000);color:#ffffff;border-width:0px;}";
constexpr char kGroupNormal[] =
    "QPushButton{background-color:#666666;color:#ffffff;border-width:0px;border-radius:3px;}";
constexpr char kGroupSelected[] =
    "QPushButton{background-color:#CBAF87;color:#ffffff;border-width:0px;border-radius:3px;}";
constexpr char kSliderStyle[] =
    "QSlider::groove:horizontal{height:3px;background:#000000;border-radius:5px;margin-left:6px;"
    "margin-right:6px;}"
    "QSlider::handle:horizontal{border-image:url(:/images/sbh.png);width:14px;margin-top:-6px;"
    "margin-bottom:-6px;margin-left:-4px;margin-right:-4px;}"
    "QSlider::handle:horizontal:hover{border-image:url(:/images/sbh.png);width:14px;margin-top:-6px;"
    "margin-bottom:-6px;margin-left:-4px;margin-right:-4px;}"
    "QSlider::sub-page:horizontal{background:#CBAF87;}";

constexpr char kIncIcon[] = ":/images/delay_inc_button_press.png";
constexpr char kSubIcon[] = ":/images/delay_sub_button_press.png";
constexpr char kLedOff[] = ":/images/eq_reset_normal.png";
constexpr char kLedOn[] = ":/images/eq_reset_press.png";

// What each field holds, by Field; the delay fields by their own unit.
constexpr TypedEntry kFieldEntries[UIDelayItemI::kFieldCount] = {
    TypedEntry::DelayMs,   TypedEntry::DelayCm,          TypedEntry::DelayInch,   TypedEntry::PhaseTune,
    TypedEntry::LimiterThreshold, TypedEntry::LimiterTime, TypedEntry::LimiterTime,
};

bool isDelayField(int f) { return f >= UIDelayItemI::kMs && f <= UIDelayItemI::kInch; }

// The phase fine-tune has no storage of its own: it is kept in the release value, so a write to
// either field changes both and is subject to the same lock.
bool writesRelease(int f) { return f == UIDelayItemI::kRelease || f == UIDelayItemI::kPhaseTune; }

int limiterMin(int f)
{
    // Threshold and phase fine-tune may go down to 0; release and attack stop at
    // `kLimiterTimeMin`.
    return f == UIDelayItemI::kThreshold || f == UIDelayItemI::kPhaseTune ? 0 : kLimiterTimeMin;
}

int limiterMax(int f)
{
    return f == UIDelayItemI::kThreshold ? kThresholdMax
        : f == UIDelayItemI::kPhaseTune  ? kPhaseTuneMax
                                         : kLimiterTimeMax;
}

// The last branch also serves `kPhaseTune`, which reads the release value. Delay fields must not
// be passed here, as they would read the release too.
int storedLimiter(const OutputChannel &o, int f)
{
    return f == UIDelayItemI::kThreshold ? limiterThreshold(o)
        : f == UIDelayItemI::kAttack     ? limiterAttack(o)
                                         : limiterRelease(o);
}

// The shown value, within what the box and its slider hold (a locked output's
// release holds part of the password); showing it writes nothing.
int shownLimiter(int f, int stored)
{
    // A stored release of 400 shows as 360 in the phase field, while the model keeps 400.
    return std::clamp(stored, limiterMin(f), limiterMax(f));
}

// Stores a limiter value unless it would change the data lock's password.
bool storeLimiter(int ch, int f, int value) REQUIRES(gMac.modelMutex)
{
    // Only release and phase fine-tune can be refused; threshold and attack are stored even on a
    // locked output. The caller must hold `modelMutex`, so that the lock test and the write see
    // the same state.
    if (writesRelease(f) && isReleaseLocked(gMac.data, ch))
        return false;
    OutputChannel &o = gMac.data.output[ch];
    if (f == UIDelayItemI::kThreshold)
        setLimiterThreshold(o, value);
    else if (f == UIDelayItemI::kAttack)
        setLimiterAttack(o, value);
    else
        setLimiterRelease(o, value);
    return true;
}

} // namespace

// A snapshot of what `updateUI` shows, copied under one lock so that the widgets can be filled
// after the mutex is released. The first three entries of `limiter` belong to the delay fields and
// stay 0.
struct UIDelayItemI::View {
    int delay = 0;
    int phase = 0;
    int soundOn = 0;
    int group = 0;
    bool led = false;
    int limiter[kFieldCount] = {};
    QString typeName;
    int language = 0;
};

UIDelayItemI::UIDelayItemI(QWidget *parent) : QWidget(parent), ui(new Ui::UIDelayItemI)
{
    ui->setupUi(this);
    // The index here must match `Field`, because the event filter turns an edit's position in this
    // array back into its field. Release is the second limiter edit and attack the third.
    edits[kMs] = ui->leMS;
    edits[kCm] = ui->leCM;
    edits[kInch] = ui->leINCH;
    edits[kPhaseTune] = ui->lePhase;
    edits[kThreshold] = ui->lePressVal_1;
    edits[kRelease] = ui->lePressVal_2;
    edits[kAttack] = ui->lePressVal_3;
    QPushButton *const groups[kGroupCount] = {ui->btnG_1, ui->btnG_2, ui->btnG_3, ui->btnG_4, ui->btnG_5};
    std::copy(std::begin(groups), std::end(groups), groupButtons);
    // Indexed by field minus `kThreshold`: `kRelease` is 5 and `kThreshold` is 4, so the release
    // slider is entry 1.
    limiterSliders[0] = ui->sbPress_1;
    limiterSliders[1] = ui->sbPress_2;
    limiterSliders[2] = ui->sbPress_3;

    // These widgets are hidden but still filled by `updateUI`, so showing one again needs no
    // further refresh code.
    ui->gbG->hide();
    ui->btnSpeakType->hide();
    ui->lePhase->hide();

    ui->gbCon->setStyleSheet(kConNormal);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->gbG, ui->gbTitle, ui->gbOut, ui->gbSB, ui->gbDelayVal,
             ui->gbDelayUnit, ui->lbUnitMS, ui->lbUnitCM, ui->lbUnitINCH, ui->gbPress_1, ui->gbPress_2,
             ui->gbPress_3, ui->gbPressTitle_1, ui->gbPressTitle_2, ui->gbPressTitle_3, ui->gbPressAdj_1,
             ui->gbPressAdj_2, ui->gbPressAdj_3})
        w->setStyleSheet(kClear);
    ui->gbPress->setStyleSheet(kPressStyle);
    ui->btnCH->setStyleSheet(kNameButton);
    ui->btnSpeakType->setStyleSheet(kNameButton);
    ui->btnMute->setStyleSheet(kPlainButton);
    ui->btnPhase->setStyleSheet(kPlainButton);
    for (QPushButton *b : groupButtons)
        b->setStyleSheet(kGroupNormal);
    ui->slider->setStyleSheet(kSliderStyle);
    for (QSlider *s : limiterSliders)
        s->setStyleSheet(kSliderStyle);

    const QSize stepIcon(30, 30);
    for (QPushButton *b : {ui->btnInc, ui->btnPressInc_1, ui->btnPressInc_2, ui->btnPressInc_3}) {
        b->setIcon(QIcon(kIncIcon));
        new IconFit(b, stepIcon);
    }
    for (QPushButton *b : {ui->btnSub, ui->btnPressSub_1, ui->btnPressSub_2, ui->btnPressSub_3}) {
        b->setIcon(QIcon(kSubIcon));
        new IconFit(b, stepIcon);
    }
    ui->btnLED->setIcon(QIcon(kLedOff));
    ui->btnLED->setIconSize(QSize(20, 20));

    for (int f = 0; f < kFieldCount; ++f) {
        QLineEdit *e = edits[f];
        e->setStyleSheet(kEditStyle);
        e->setContextMenuPolicy(Qt::NoContextMenu);
        takeTypedNumbers(e, kFieldEntries[f]);
        // The filter brings mouse presses, arrow keys and focus losses of the edits to
        // `eventFilter`, which the line edits do not report by signals in the form needed here.
        e->installEventFilter(this);
    }

    // Qt's default page step is 10; with 1, a click on the groove moves the value by a single unit
    // too.
    for (QSlider *s : {ui->slider, ui->sbPress_1, ui->sbPress_2, ui->sbPress_3}) {
        s->setSingleStep(1);
        s->setPageStep(1);
    }
    ui->slider->setRange(0, gMac.delayMax);
    ui->sbPress_1->setRange(0, kThresholdMax);
    // The time sliders start at 0 even though the stored times have a minimum of their own;
    // `slideLimiter` lifts lower positions to it.
    ui->sbPress_2->setRange(0, kLimiterTimeMax);
    ui->sbPress_3->setRange(0, kLimiterTimeMax);

    // The slots named on_..._clicked and on_..._valueChanged are connected by name in `setupUi`.
    // The names of the edit slots do not follow that pattern, so they need these explicit
    // connections.
    connect(ui->leMS, &QLineEdit::returnPressed, this, &UIDelayItemI::leMS_returnPress);
    connect(ui->leMS, &QLineEdit::textChanged, this, &UIDelayItemI::leMS_textChanged);
    connect(ui->leCM, &QLineEdit::returnPressed, this, &UIDelayItemI::leCM_returnPress);
    connect(ui->leCM, &QLineEdit::textChanged, this, &UIDelayItemI::leCM_textChanged);
    connect(ui->leINCH, &QLineEdit::returnPressed, this, &UIDelayItemI::leINCH_returnPress);
    connect(ui->leINCH, &QLineEdit::textChanged, this, &UIDelayItemI::leINCH_textChanged);
    connect(ui->lePhase, &QLineEdit::returnPressed, this, &UIDelayItemI::lePhase_returnPress);
    connect(ui->lePhase, &QLineEdit::textChanged, this, &UIDelayItemI::lePhase_textChanged);
    connect(ui->lePressVal_1, &QLineEdit::returnPressed, this, &UIDelayItemI::lePressVal_1_returnPress);
    connect(ui->lePressVal_1, &QLineEdit::textChanged, this, &UIDelayItemI::lePressVal_1_textChanged);
    connect(ui->lePressVal_2, &QLineEdit::returnPressed, this, &UIDelayItemI::lePressVal_2_returnPress);
    connect(ui->lePressVal_2, &QLineEdit::textChanged, this, &UIDelayItemI::lePressVal_2_textChanged);
    connect(ui->lePressVal_3, &QLineEdit::returnPressed, this, &UIDelayItemI::lePressVal_3_returnPress);
    connect(ui->lePressVal_3, &QLineEdit::textChanged, this, &UIDelayItemI::lePressVal_3_textChanged);
}

UIDelayItemI::~UIDelayItemI()
{
    delete ui;
}

UIDelayItemI::View UIDelayItemI::readView() const
{
    View v;
    // One lock covers the whole copy, so delay, phase, group and limiter values belong to the same
    // moment.
    MutexLock lock(gMac.modelMutex);
    const OutputChannel &o = gMac.data.output[channel];
    v.delay = o.delay;
    v.phase = o.phase;
    v.soundOn = o.soundOn;
    v.group = gMac.var.delayGroup[channel];
    v.led = ledFlagOf(channel);
    // The delay fields are left out, since the three of them are derived from the single `delay`
    // value.
    for (int f = kPhaseTune; f < kFieldCount; ++f)
        v.limiter[f] = storedLimiter(o, f);
    v.typeName = speakerTypeName(outputTypeOf(channel));
    v.language = gMac.var.language;
    return v;
}

void UIDelayItemI::setChannel(int ch)
{
    // `channel` indexes the model arrays without further checks, so a bad index falls back to
    // output 0 here.
    channel = isChannelIndex(ch) ? ch : 0;
    updateUI();
}

void UIDelayItemI::updateUI()
{
    const View v = readView();
    // The captions are translated only when the language changes. `lastLanguage` starts at 255, so
    // the first refresh fills them for any other language number.
    if (v.language != lastLanguage) {
        lastLanguage = v.language;
        ui->lbPressTitle_1->setText(langText("压限门槛(dB)"));
        ui->lbPressTitle_2->setText(langText("压限释放(MS)"));
        ui->lbPressTitle_3->setText(langText("压限启动(MS)"));
        // The unit under the inch field: "Zoll" in German, as on every other screen.
        ui->lbUnitCM->setText(langText("英寸"));
    }
    ui->btnCH->setText(QString::asprintf("OUT%d", channel + 1));
    ui->btnSpeakType->setText(v.typeName);
    showGroup(v.group);
    showDelay(v.delay);
    {
        // Without the blocker, `setValue` would run `on_slider_valueChanged`, which stores the
        // delay again and emits the data signal in the middle of a refresh.
        const QSignalBlocker block(ui->slider);
        ui->slider->setValue(v.delay);
    }
    showPhase(v.phase);
    showLimiter(kPhaseTune, v.limiter[kPhaseTune]);
    ui->lePhase->setToolTip(langText("相位微调"));
    ui->lePhase->setToolTipDuration(2000);
    showMute(v.soundOn);
    ui->btnLED->setIcon(QIcon(v.led ? kLedOn : kLedOff));
    for (int f = kThreshold; f < kFieldCount; ++f)
        showLimiter(Field(f), v.limiter[f]);
}

// Besides the frame colour, selecting moves the keyboard focus to the same field the user had in
// the previous block. With `delayItemField` at 2, going to another output puts the cursor in that
// block's inch edit. The focus moves only if this block shows the current output.
void UIDelayItemI::setSelected(bool selected)
{
    ui->gbCon->setStyleSheet(selected ? kConSelected : kConNormal);
    if (!selected || !isCurrentChannel())
        return;
    int field;
    {
        // The lock ends before `setFocus`: the edit that loses the focus may commit its text at
        // once, and that commit takes `modelMutex` again.
        MutexLock lock(gMac.modelMutex);
        field = gMac.delayItemField;
    }
    // A remembered field outside the range falls back to the ms edit.
    edits[field >= 0 && field < kFieldCount ? field : kMs]->setFocus(Qt::OtherFocusReason);
}

void UIDelayItemI::updateDelay()
{
    int delay;
    {
        MutexLock lock(gMac.modelMutex);
        delay = gMac.data.output[channel].delay;
    }
    showDelay(delay);
    // An unblocked slider would call `setDelay` for a delay already in the model and send another
    // data signal.
    const QSignalBlocker block(ui->slider);
    ui->slider->setValue(delay);
}

void UIDelayItemI::updateIndicator()
{
    bool on;
    {
        MutexLock lock(gMac.modelMutex);
        on = ledFlagOf(channel);
    }
    ui->btnLED->setIcon(QIcon(on ? kLedOn : kLedOff));
}

void UIDelayItemI::setLimiterShown(bool shown)
{
    ui->gbPress->setVisible(shown);
}

// Takes `modelMutex` itself, so it is called while the caller does not hold it.
bool UIDelayItemI::isCurrentChannel() const
{
    MutexLock lock(gMac.modelMutex);
    return gMac.var.outCh == channel;
}

// Brings the page to this output after a limiter edit on a block that is not the current one; if
// it is current already, no signal is needed.
void UIDelayItemI::emitUiUnlessCurrent()
{
    if (!isCurrentChannel())
        emit sendDelayItem_Signals_Fun_UpdateChannelUI(channel);
}

// Returns the position in `edits`, which equals the `Field` value, or -1 for an object that is not
// one of the edits.
int UIDelayItemI::fieldOf(const QObject *watched) const
{
    const auto end = std::end(edits);
    const auto it = std::find(std::begin(edits), end, watched);
    return it == end ? -1 : int(it - std::begin(edits));
}

// Display

void UIDelayItemI::showDelay(int delay)
{
    // The three edits are rewritten from the stored delay, including the one just typed in, so its
    // text also changes to the stored value. The unit number passed on is 0 for ms, 1 for cm and 2
    // for inch.
    for (int f = kMs; f <= kInch; ++f) {
        const QSignalBlocker block(edits[f]);
        edits[f]->setText(delayText(delay, f - kMs));
    }
}

void UIDelayItemI::showGroup(int group)
{
    // Groups count from 1, so group 0, meaning no group, matches none of the buttons and leaves
    // them in the normal style.
    for (int k = 0; k < kGroupCount; ++k)
        groupButtons[k]->setStyleSheet(group == k + 1 ? kGroupSelected : kGroupNormal);
}

void UIDelayItemI::showPhase(int phase)
{
    ui->btnPhase->setText(langText(phase != 0 ? "反相" : "正相"));
    ui->btnPhase->setStyleSheet(phase != 0 ? kInvertedButton : kPlainButton);
}

void UIDelayItemI::showMute(int soundOn)
{
    ui->btnMute->setIcon(QIcon(soundOn != 0 ? ":/images/speakon.png" : ":/images/speakoff.png"));
}

void UIDelayItemI::showLimiter(Field f, int stored)
{
    // The clamped value is used for both edit and slider, so the two agree even when the stored
    // one is out of range.
    const int shown = shownLimiter(f, stored);
    {
        const QSignalBlocker block(edits[f]);
        edits[f]->setText(f == kPhaseTune ? QString::number(shown) + QStringLiteral("°") : QString::number(shown));
    }
    // The phase fine-tune, field 3, lies below `kThreshold` and has no slider.
    if (f >= kThreshold) {
        QSlider *s = limiterSliders[f - kThreshold];
        const QSignalBlocker block(s);
        s->setValue(shown);
    }
}

// Reads the model again instead of taking a value from the caller, so after a refused write the
// widgets return to what is really stored.
void UIDelayItemI::showLimiter(Field f)
{
    int stored;
    {
        MutexLock lock(gMac.modelMutex);
        stored = storedLimiter(gMac.data.output[channel], f);
    }
    showLimiter(f, stored);
}

// Edits

void UIDelayItemI::toggleGroup(int group)
{
    int now;
    {
        MutexLock lock(gMac.modelMutex);
        uint16_t &g = gMac.var.delayGroup[channel];
        // Pressing the button of the group the output is in takes it out: in group 2, button 2
        // gives 0, while button 3 moves it to group 3.
        g = g == group ? 0 : group;
        now = g;
    }
    showGroup(now);
    emit sendDelayItem_Signals_Fun_UpdateChannelUI(channel);
}

// The one place where this block changes a delay. `value` counts only for `To` and is not checked
// here: it comes from the slider, ranged 0 to `delayMax`, or from `typedDelay`, which is given the
// same maximum.
void UIDelayItemI::setDelay(DelayEdit how, int value, bool fromSlider)
{
    int now;
    {
        MutexLock lock(gMac.modelMutex);
        uint16_t &d = gMac.data.output[channel].delay;
        const int old = d;
        // `delta` is the old delay minus the new one, so it is negative when the delay grows: -1
        // for a step up, 1 for a step down, and -30 when 100 is set to 130.
        int delta;
        switch (how) {
        case DelayEdit::Up:
            now = delayStepUp(old);
            delta = -1;
            break;
        case DelayEdit::Down:
            now = delayStepDown(old);
            delta = 1;
            break;
        case DelayEdit::To:
        default:
            now = value;
            delta = old - value;
            break;
        }
        // The own delay and the group's shift are written under the same lock, so no other holder
        // of the mutex sees one moved without the other.
        d = uint16_t(now);
        moveDelayGroup(channel, delta);
    }
    showDelay(now);
    // When the slider itself caused the change it already stands at the value and is left alone.
    if (!fromSlider) {
        const QSignalBlocker block(ui->slider);
        ui->slider->setValue(now);
    }
    // Sent after the lock is released, so a receiver can lock the model to read the new delays.
    emit sendDelayItem_Signals_Fun_UpdateChannelData(channel);
}

void UIDelayItemI::commitDelay(Field f)
{
    int stored;
    {
        MutexLock lock(gMac.modelMutex);
        stored = gMac.data.output[channel].delay;
    }
    int samples = 0;
    // Text that gives no delay changes nothing in the model; `updateDelay` puts the stored delay
    // back into the edits. On success `setDelay` reads the old delay again under its own lock, so
    // the group's shift does not depend on `stored` still being current.
    if (!typedDelay(edits[f]->text(), stored, f - kMs, gMac.delayMax, samples)) {
        updateDelay();
        return;
    }
    setDelay(DelayEdit::To, samples, false);
}

void UIDelayItemI::stepLimiter(Field f, bool up)
{
    {
        MutexLock lock(gMac.modelMutex);
        // The step starts from the stored value, not from the clamped one on screen or from text
        // still being typed. Reading and writing share one lock so that a change in between cannot
        // be lost.
        const int old = storedLimiter(gMac.data.output[channel], f);
        storeLimiter(channel, f, stepWithin(old, up, limiterMin(f), limiterMax(f)));
    }
    // The result of `storeLimiter` is not needed, because this reads back whatever is stored,
    // changed or not.
    showLimiter(f);
    if (f != kPhaseTune)
        emitUiUnlessCurrent();
}

void UIDelayItemI::slideLimiter(Field f, int value)
{
    bool stored;
    {
        MutexLock lock(gMac.modelMutex);
        // Slider positions below the field's minimum are stored as that minimum.
        stored = storeLimiter(channel, f, std::max(value, limiterMin(f)));
    }
    // A locked release was not written, so edit and slider go back to the stored value.
    if (!stored) {
        showLimiter(f);
        return;
    }
    // Only the text is updated; the slider is where the user put it. The blocker keeps this text
    // from marking the field as edited, which would commit it again on leaving.
    const QSignalBlocker block(edits[f]);
    edits[f]->setText(QString::number(std::max(value, limiterMin(f))));
}

// Unreadable text and a locked release both end the same way: nothing is stored, the old value is
// shown again and no signal is sent. The lock lives in the inner block because `showLimiter` locks
// again.
void UIDelayItemI::commitLimiter(Field f)
{
    long v = 0;
    bool stored = false;
    if (typedSteps(edits[f]->text(), kFieldEntries[f], v)) {
        MutexLock lock(gMac.modelMutex);
        stored = storeLimiter(channel, f, int(v));
    }
    showLimiter(f);
    if (stored)
        emitUiUnlessCurrent();
}

void UIDelayItemI::commit(Field f)
{
    if (isDelayField(f))
        commitDelay(f);
    else
        commitLimiter(f);
}

// The three delay fields step alike, by the model's own delay step and not by one unit of the
// field. The 0 is a filler that `Up` and `Down` ignore.
void UIDelayItemI::step(Field f, bool up)
{
    if (isDelayField(f))
        setDelay(up ? DelayEdit::Up : DelayEdit::Down, 0, false);
    else
        stepLimiter(f, up);
}

// Only sets the mark; the model stays unchanged until Return or the loss of focus, so half-typed
// numbers do not reach it.
void UIDelayItemI::markEdited(Field f, const char *tag, const QString &text)
{
    edited[f] = true;
    qCDebug(lcSpeakers).noquote() << tag << text;
}

// Events

bool UIDelayItemI::eventFilter(QObject *watched, QEvent *event)
{
    const int f = fieldOf(watched);
    if (f < 0)
        return QWidget::eventFilter(watched, event);
    QLineEdit *edit = edits[f];
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        {
            // Remembered for the wheel, which steps this field, and for `setSelected`, which
            // focuses it in the next block.
            MutexLock lock(gMac.modelMutex);
            gMac.delayItemField = f;
        }
        // Delayed until the edit has handled the press itself; done at once, the selection would
        // be undone by the cursor being placed at the click.
        QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        // A click in a delay field makes this output the page's current one; a click in a limiter
        // field does not send the signal.
        if (isDelayField(f))
            emit sendDelayItem_Signals_Fun_UpdateChannelUI(channel);
        edit->setFocus(Qt::OtherFocusReason);
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            int ch;
            {
                MutexLock lock(gMac.modelMutex);
                uint16_t &out = gMac.var.outCh;
                // Moves the current output, not this block's channel, and stops at both ends. `out
                // - 1` is computed as a signed int, so at output 0 it gives -1 and is held at 0
                // instead of wrapping round.
                out = key == Qt::Key_Left ? std::max(out - 1, 0) : std::min(out + 1, gMac.outputCount - 1);
                ch = out;
            }
            qCDebug(lcSpeakers).noquote() << (key == Qt::Key_Left ? "Key_Left" : "Key_Right");
            emit sendDelayItem_Signals_Fun_UpdateChannelUI(ch);
        } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(Field(f), key == Qt::Key_Up);
        }
        break;
    }
    case QEvent::FocusOut:
        if (edited[f]) {
            // The mark is cleared before the commit, so a focus change caused by the commit's
            // signals finds nothing left to commit.
            edited[f] = false;
            commit(Field(f));
        }
        break;
    default:
        break;
    }
    // The event is not consumed: the line edit still gets its key, click or focus change
    // afterwards.
    return QWidget::eventFilter(watched, event);
}

void UIDelayItemI::wheelEvent(QWheelEvent *event)
{
    // Accepting it, even where nothing is changed below, keeps the turn from also reaching the
    // parent widget.
    event->accept();
    if (event->modifiers() & Qt::ControlModifier)
        return;
    int field;
    {
        MutexLock lock(gMac.modelMutex);
        // The field is shared by the blocks, so turning the wheel over this one steps its own copy
        // of the field last clicked, even if that click was in another block.
        field = gMac.delayItemField;
    }
    // A limiter value nobody can see must not move.
    if (field >= kThreshold && ui->gbPress->isHidden())
        return;
    // One event is one step however large its angle is. The range check keeps a field number
    // outside the enum from being used as an index.
    if (field >= 0 && field < kFieldCount)
        step(Field(field), event->angleDelta().y() > 0);
}

// Slots

void UIDelayItemI::on_btnG_1_clicked() { toggleGroup(1); }
void UIDelayItemI::on_btnG_2_clicked() { toggleGroup(2); }
void UIDelayItemI::on_btnG_3_clicked() { toggleGroup(3); }
void UIDelayItemI::on_btnG_4_clicked() { toggleGroup(4); }
void UIDelayItemI::on_btnG_5_clicked() { toggleGroup(5); }
void UIDelayItemI::on_btnCH_clicked() { emit sendDelayItem_Signals_Fun_UpdateChannelUI(channel); }
void UIDelayItemI::on_btnSpeakType_clicked() { emit sendDelayItem_Signals_Fun_UpdateChannelUI(channel); }
// `kMs` stands for the delay as a whole here; the cm or inch field would give the same step.
void UIDelayItemI::on_btnInc_clicked() { step(kMs, true); }
void UIDelayItemI::on_btnSub_clicked() { step(kMs, false); }
// Runs for changes made by the user, since the block's own slider updates are signal-blocked. The
// true tells `setDelay` to leave the slider alone.
void UIDelayItemI::on_slider_valueChanged(int value) { setDelay(DelayEdit::To, value, true); }
void UIDelayItemI::leMS_returnPress() { commit(kMs); }
void UIDelayItemI::leCM_returnPress() { commit(kCm); }
void UIDelayItemI::leINCH_returnPress() { commit(kInch); }
void UIDelayItemI::lePhase_returnPress() { commit(kPhaseTune); }
void UIDelayItemI::on_btnPressInc_1_clicked() { step(kThreshold, true); }
void UIDelayItemI::on_btnPressInc_2_clicked() { step(kRelease, true); }
void UIDelayItemI::on_btnPressInc_3_clicked() { step(kAttack, true); }
void UIDelayItemI::on_btnPressSub_1_clicked() { step(kThreshold, false); }
void UIDelayItemI::on_btnPressSub_2_clicked() { step(kRelease, false); }
void UIDelayItemI::on_btnPressSub_3_clicked() { step(kAttack, false); }
void UIDelayItemI::on_sbPress_1_valueChanged(int value) { slideLimiter(kThreshold, value); }
void UIDelayItemI::on_sbPress_2_valueChanged(int value) { slideLimiter(kRelease, value); }
void UIDelayItemI::on_sbPress_3_valueChanged(int value) { slideLimiter(kAttack, value); }
void UIDelayItemI::lePressVal_1_returnPress() { commit(kThreshold); }
void UIDelayItemI::lePressVal_2_returnPress() { commit(kRelease); }
void UIDelayItemI::lePressVal_3_returnPress() { commit(kAttack); }

void UIDelayItemI::on_btnPhase_clicked()
{
    int phase;
    {
        MutexLock lock(gMac.modelMutex);
        uint8_t &p = gMac.data.output[channel].phase;
        // Any nonzero phase counts as inverted and goes back to 0.
        p = p == 0 ? 1 : 0;
        phase = p;
    }
    showPhase(phase);
    emit sendDelayItem_Signals_Fun_UpdateChannelData(channel);
}

void UIDelayItemI::on_btnMute_clicked()
{
    int soundOn;
    {
        MutexLock lock(gMac.modelMutex);
        uint8_t &s = gMac.data.output[channel].soundOn;
        // 1 means the output sounds and 0 means muted, so the button flips it; a nonzero value
        // other than 1 is also taken as sounding.
        s = s != 0 ? 0 : 1;
        soundOn = s;
    }
    showMute(soundOn);
    emit sendDelayItem_Signals_Fun_UpdateChannelData(channel);
}

void UIDelayItemI::leMS_textChanged(const QString &edit) { markEdited(kMs, "leMS_textChanged:", edit); }
void UIDelayItemI::leCM_textChanged(const QString &edit) { markEdited(kCm, "leCM_textChanged:", edit); }
void UIDelayItemI::leINCH_textChanged(const QString &edit) { markEdited(kInch, "leINCH_textChanged:", edit); }
void UIDelayItemI::lePressVal_1_textChanged(const QString &edit) { markEdited(kThreshold, "lePressVal_1_textChanged:", edit); }
void UIDelayItemI::lePressVal_2_textChanged(const QString &edit) { markEdited(kRelease, "lePressVal_2_textChanged:", edit); }
void UIDelayItemI::lePressVal_3_textChanged(const QString &edit) { markEdited(kAttack, "lePressVal_3_textChanged:", edit); }

void UIDelayItemI::lePhase_textChanged(const QString &edit)
{
    markEdited(kPhaseTune, "lePhase_textChanged:", edit);
    // The lock is taken after `markEdited`, which needs no model data, and lasts to the end of the
    // slot.
    MutexLock lock(gMac.modelMutex);
    gMac.var.curPage = PAGE_FUN_OUTPUT;
}
