/*
 * Edits the high-pass and low-pass crossover of one output and runs the tools that link, lock and
 * reset outputs or pick the delay unit. updateUI copies the stored crossover into the widgets and
 * sets shownCh, the channel later edits write to. In the other direction a slot passes a highPass
 * flag to setType, setSlope or storeFreq, which writes gMac.data under modelMutex, releases it and
 * calls editDone to announce the change and update the link group. Widgets are filled with their
 * signals blocked, so a refresh is not mistaken for an edit. A mouse press in a frequency field
 * sets the grid position from which the wheel and arrow keys then step.
 */
#include "UIOutHLFilter.h"

#include "DialogOutLink.h"
#include "DialogOutSpeakType.h"
#include "OutputLook.h"
#include "ValueEdit.h"
#include "common/AppFont.h"
#include "common/TypedNumber.h"
#include "base/LangTable.h"
#include "dialogs/DialogACK.h"
#include "dialogs/DialogLook.h"
#include "dialogs/DialogShowMsg.h"
#include "eq/EQCurveCalc.h"
#include "inputs/DialogInputEQ.h"
#include "inputs/DialogMixI.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "model/RecordHelpers.h"
#include "model/SpeakerTypes.h"
#include "ui_UIOutHLFilter.h"
#include "model/LogCategories.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace {

constexpr char kFilterBoxStyleSheet[] =
    "QGroupBox{border-width:0px;border-style:solid;border-radius:3px;background-color:#0026282b;"
    "margin-top:10px;}"
    "QGroupBox::title{subcontrol-origin:margin;subcontrol-position:top left;color:#ffffff;font-size:10px;"
    "padding:1px;}";
constexpr char kToolBoxStyleSheet[] =
    "QGroupBox{border:1px solid #627790;border-radius:5px;margin-top:1ex;font-size:13px;}"
    "QGroupBox::title{subcontrol-origin:margin;subcontrol-position:top center;}";
constexpr char kComboStyleSheet[] =
    "QComboBox{color:#ffffff;background-color:#0025303C;border:1px solid rgb(170, 170, 170);"
    "border-radius:2px;padding-left:20px;}"
    "QComboBox QAbstractItemView{background-color:#26282b;color:#ffffff;selection-color:#000000;"
    "selection-background-color:#CBAF87;}"
    "QComboBox::drop-down{width:15px;border:none;}"
    "QComboBox::down-arrow{image:url(:/images/downarrowready.png);}"
    "QComboBox::down-arrow:on{image:url(:/images/downarrowyes.png);}";
constexpr char kFieldStyleSheet[] =
    "background-color:#000000;color:#e6e6e6;border-color:#aaaaaa;border-radius:3px;border-width:1px;"
    "border-style: solid;";
constexpr char kNormalStyleSheet[] =
    "background-color:#333333;color:#cbcbcb;border-color:#aaaaaa;border-radius:3px;border-width:1px;"
    "border-style: solid;";
constexpr char kGoldStyleSheet[] =
    "background-color:#333333;color:#CBAF87;border-color:#CBAF87;border-radius:3px;border-width:1px;"
    "border-style: solid;";

constexpr int kMinFreq = 20;
// The stored type code is also the position in kTypeNames and in the type combos, so this 0 ties
// the Linkwitz-Riley rules to the first entry. Reordering the names would change what stored types
// mean.
constexpr int kLinkwitzRiley = 0;
constexpr int kTypeCount = 3;
constexpr int kSlopeCount = 9;
// A slope code c below 8 stands for (c + 1) * 6 dB/oct: code 0 is 6 dB, code 3 is 24 dB, code 7 is
// 48 dB. Code 8 is the "off" entry that closes the full list.
constexpr int kSlopeOff = 8;
// The Linkwitz-Riley list offers 12, 24, 36 and 48 dB/oct and off.
constexpr uint8_t kLinkwitzSlopes[] = {1, 3, 5, 7, kSlopeOff};
constexpr int kLinkwitzSlopeCount = 5;
constexpr const char16_t *kTypeNames[kTypeCount] = {u" 宁克-锐", u" 贝塞尔", u" 巴特沃斯"};
constexpr int kDelayUnitChanged = 3;

// These three helpers return pointers to members, so one method can serve both filters:
// x.*typeOf(true) is x.hpType and can be assigned to.
uint8_t Crossover::*typeOf(bool highPass) { return highPass ? &Crossover::hpType : &Crossover::lpType; }
uint8_t Crossover::*slopeOf(bool highPass) { return highPass ? &Crossover::hpSlope : &Crossover::lpSlope; }
uint16_t Crossover::*freqOf(bool highPass) { return highPass ? &Crossover::hpFreq : &Crossover::lpFreq; }

// Returns a copy taken under the lock, so a caller sees fields from one moment and can fill
// widgets without holding modelMutex. ch is not checked here; callers pass shownCh, which updateUI
// keeps to a valid channel.
Crossover crossoverOf(int ch)
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.output[ch].crossover;
}

// After every edit the channel's link group follows it.
void applyLink(int ch)
{
    if (pageEditsLocked())
        return;
    MutexLock lock(gMac.modelMutex);
    applyOutputLink(ch);
}

// Turns a stored slope code into its position in the shorter Linkwitz-Riley list: code 5 (36 dB)
// gives 2 and code 8 (off) gives 4. A code outside that list, such as 2, gives -1.
int linkwitzEntry(int code)
{
    for (int i = 0; i < kLinkwitzSlopeCount; ++i) {
        if (kLinkwitzSlopes[i] == code)
            return i;
    }
    return -1;
}

bool hasTypedOutput()
{
    MutexLock lock(gMac.modelMutex);
    // Bounded by both the configured output count and the channel slots, so a large outputCount
    // cannot run the loop past them.
    const int count = qMin<int>(gMac.outputCount, kChannelSlots);
    for (int i = 0; i < count; ++i) {
        if (gMac.data.speakerType[i] != 0)
            return true;
    }
    return false;
}

} // namespace

UIOutHLFilter::UIOutHLFilter(QWidget *parent)
    : QWidget(parent), ui(new Ui::UIOutHLFilter), dialogMixI(this), dialogInputEQ(this), dialogACK(this),
      messages(this),
      dialogOutLink(this,
                    [this](DialogOutLink *d) {
                        connect(d, SIGNAL(sendClickOK()), this, SLOT(recDialogOutLinkRes()));
                    }),
      dialogOutSpeakType(this, [this](DialogOutSpeakType *d) {
          connect(d, SIGNAL(send_Signals_Fun_SpeakTypeChange()), this,
                  SLOT(recDialogOutSpeakType_Signals_Fun_SpeakTypeChange()));
      })
{
    // setupUi also connects the on_<widget>_<signal> slots by name, which is why no connect for
    // them appears below. Renaming such a widget or slot drops the connection without a compile
    // error.
    ui->setupUi(this);
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);

    ui->gBh->setTitle(langText("高通"));
    ui->gBl->setTitle(langText("低通"));
    ui->gBh->setStyleSheet(kFilterBoxStyleSheet);
    ui->gBl->setStyleSheet(kFilterBoxStyleSheet);
    ui->gbO->setStyleSheet(kToolBoxStyleSheet);
    ui->gbDelay->setStyleSheet(kBlackPanelStyleSheet);
    ui->gbO->hide();
    ui->gbDelay->hide();

    for (QComboBox *combo : {ui->cbTypeH, ui->cbTypeL, ui->cbDBH, ui->cbDBL})
        combo->setStyleSheet(kComboStyleSheet);
    for (QComboBox *combo : {ui->cbDBH, ui->cbDBL})
        combo->setFont(appFont(kComboPixelSize));
    for (QLineEdit *field : {ui->leFreqH, ui->leFreqL}) {
        field->setStyleSheet(kFieldStyleSheet);
        field->setContextMenuPolicy(Qt::NoContextMenu);
        takeTypedNumbers(field, TypedEntry::Frequency);
    }
    QFont buttonFont = appFont(gMac.fontPixelSize);
    buttonFont.setBold(true);
    ui->btnInput->setFont(buttonFont);
    ui->btnMixer->setFont(buttonFont);
    connect(ui->leFreqH, SIGNAL(returnPressed()), this, SLOT(leFreqH_returnPress()));
    connect(ui->leFreqL, SIGNAL(returnPressed()), this, SLOT(leFreqL_returnPress()));
    setMouseTracking(true);
    // The filter delivers mouse presses, arrow keys and focus loss of the two fields to
    // eventFilter; the buttons further down are watched for their hover look.
    ui->leFreqH->installEventFilter(this);
    ui->leFreqL->installEventFilter(this);
    connect(ui->leFreqH, SIGNAL(textChanged(QString)), this, SLOT(leFreqH_textChanged(QString)));
    connect(ui->leFreqL, SIGNAL(textChanged(QString)), this, SLOT(leFreqL_textChanged(QString)));
    for (QLabel *label : {ui->lbHT, ui->lbHF, ui->lbHS, ui->lbLT, ui->lbLF, ui->lbLS})
        label->setStyleSheet(kClearStyleSheet);

    // Filled before updateUI runs at the end of the constructor, because updateSlopes copies these
    // texts into the combos. k = 0 gives "6dB/Oct" and k = 7 gives "48dB/Oct".
    for (int k = 0; k < kSlopeOff; ++k)
        slopeTexts[k] = QString("%1dB/Oct").arg((k + 1) * 6);
    slopeTexts[kSlopeOff] = langText("关闭");

    for (QWidget *button : std::initializer_list<QWidget *>{ui->gbLine, ui->btnInput, ui->btnMixer, ui->btnMS,
                                                            ui->btnCM, ui->btnINCH, ui->btnLink, ui->btnLock,
                                                            ui->btnReset})
        button->setStyleSheet(kNormalStyleSheet);
    ui->btnLink->setIcon(QIcon(":/images/outlinknormal.png"));
    ui->btnLock->setIcon(QIcon(":/images/outlocknormal.png"));
    ui->btnReset->setIcon(QIcon(":/images/outreset.png"));
    ui->btnInput->installEventFilter(this);
    ui->btnMixer->installEventFilter(this);

    connect(&timer, &QTimer::timeout, this, &UIOutHLFilter::timeoutSlot);
    timer.setInterval(100);
    messages.runWhileCounting(&timer);

    updateUI();
    updateDelayUnitButtons();
}

UIOutHLFilter::~UIOutHLFilter()
{
    delete ui;
}

void UIOutHLFilter::relabel()
{
    ui->btnMixer->setText(langText("混音"));
    ui->btnInput->setText(langText("输入"));
    ui->gBh->setTitle(langText("高通"));
    ui->gBl->setTitle(langText("低通"));
    for (QLabel *label : {ui->lbHT, ui->lbLT})
        label->setText(langText("类型"));
    for (QLabel *label : {ui->lbHS, ui->lbLS})
        label->setText(langText("斜率"));
    for (QLabel *label : {ui->lbHF, ui->lbLF})
        label->setText(langText("频率"));
    for (QComboBox *combo : {ui->cbTypeH, ui->cbTypeL}) {
        // Renaming entries in place keeps the current selection. Clearing and refilling the list
        // would move it and fire currentIndexChanged, which writes the type.
        for (int t = 0; t < kTypeCount; ++t)
            combo->setItemText(t, langText(QString::fromUtf16(kTypeNames[t])));
        fitEntries(combo, kComboPixelSize);
    }
    ui->btnLink->setText(langText("联调"));
    // The button names what a click does, so a relabel while locked keeps "unlock".
    ui->btnLock->setText(langText(gMac.var.isOutputLocked ? "解锁" : "锁定"));
    ui->btnReset->setText(langText("重置"));
    ui->lbDelayTitle->setText(langText("延时单位"));
    ui->btnMS->setText(langText("毫秒"));
    ui->btnCM->setText(langText("厘米"));
    ui->btnINCH->setText(langText("英寸"));
}

void UIOutHLFilter::updateUI()
{
    // lastLanguage starts at 255, so the first call labels the widgets unless that is the language
    // value itself.
    if (gMac.var.language != lastLanguage) {
        lastLanguage = gMac.var.language;
        relabel();
    }
    // An invalid current channel falls back to output 0, so shownCh can index the output array
    // everywhere else in the class.
    shownCh = isChannelIndex(gMac.var.outCh) ? gMac.var.outCh : 0;
    const Crossover x = crossoverOf(shownCh);
    {
        // Without the blockers, setCurrentIndex would run the type slots, which store the value
        // again and emit sendDataChange. An unknown type code selects -1, which leaves the combo
        // blank and the stored value untouched.
        const QSignalBlocker blockL(ui->cbTypeL);
        ui->cbTypeL->setCurrentIndex(x.lpType < kTypeCount ? x.lpType : -1);
        const QSignalBlocker blockH(ui->cbTypeH);
        ui->cbTypeH->setCurrentIndex(x.hpType < kTypeCount ? x.hpType : -1);
    }
    // relabel does not touch slopeTexts, so the translated "off" text is renewed here, before the
    // slope lists are rebuilt from it.
    slopeTexts[kSlopeOff] = langText("关闭");
    updateSlopesH();
    updateSlopesL();
    showFreqL(x.lpFreq);
    showFreqH(x.hpFreq);
}

void UIOutHLFilter::updateSlopesH()
{
    updateSlopes(true);
}

void UIOutHLFilter::updateSlopesL()
{
    updateSlopes(false);
}

// Rebuilding the list is no choice of the user: the combo's signals stay
// blocked throughout, so data is written only by the Linkwitz-Riley rewrite.
void UIOutHLFilter::updateSlopes(bool highPass)
{
    QComboBox *combo = highPass ? ui->cbDBH : ui->cbDBL;
    const QSignalBlocker blocker(combo);
    combo->clear();
    int type;
    int slope;
    {
        // Type and slope are read, and if needed adjusted, within one locked section, so that the
        // list built below matches a consistent pair.
        MutexLock lock(gMac.modelMutex);
        Crossover &x = gMac.data.output[shownCh].crossover;
        type = x.*typeOf(highPass);
        uint8_t &code = x.*slopeOf(highPass);
        // Linkwitz-Riley has no odd multiples of 6 dB: 6 becomes 12, 18 becomes 24 and so on.
        if (type == kLinkwitzRiley && (code & ~6) == 0)
            code = uint8_t(code + 1);
        slope = code;
    }
    // For the other types the list position equals the slope code, so the code selects its entry
    // directly; a code of 9 or more shows blank.
    if (type != kLinkwitzRiley) {
        for (const QString &text : slopeTexts)
            combo->addItem(text);
        combo->setCurrentIndex(slope < kSlopeCount ? slope : -1);
        return;
    }
    // Stops one short of the end, since the last code is "off" and its text is added separately.
    // The list position no longer equals the code here, so linkwitzEntry translates it.
    for (int i = 0; i < kLinkwitzSlopeCount - 1; ++i)
        combo->addItem(slopeTexts[kLinkwitzSlopes[i]]);
    combo->addItem(langText("关闭"));
    const int entry = linkwitzEntry(slope);
    if (entry >= 0)
        combo->setCurrentIndex(entry);
}

void UIOutHLFilter::showFreqH(uint16_t freq)
{
    // Blocking textChanged keeps a value written by the program from setting isEditedH, which
    // would make the next focus loss commit it as if it had been typed.
    const QSignalBlocker blocker(ui->leFreqH);
    ui->leFreqH->setText(QString::asprintf("%dHz", freq));
}

void UIOutHLFilter::showFreqL(uint16_t freq)
{
    const QSignalBlocker blocker(ui->leFreqL);
    ui->leFreqL->setText(QString::asprintf("%dHz", freq));
}

// Finishes each crossover edit. It must be called without modelMutex held by the caller, because
// applyLink takes that mutex itself and the signal runs slots that may read the model.
void UIOutHLFilter::editDone()
{
    // The refresh behind the signal may show another output by now.
    const int ch = shownCh;
    emit sendDataChange();
    applyLink(ch);
}

// Stores a new filter type, then rebuilds the slope list that depends on it.
void UIOutHLFilter::setType(bool highPass, int index)
{
    // The combo already shows the user's choice at this point, so a refused edit needs updateUI to
    // bring the stored value back.
    if (pageEditsLocked()) {
        updateUI();
        return;
    }
    if (index < 0 || index >= kTypeCount)
        return;
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[shownCh].crossover.*typeOf(highPass) = uint8_t(index);
    }
    // Runs before editDone because a switch to Linkwitz-Riley may rewrite the slope. With slope
    // code 2 (18 dB) stored, it becomes 3 (24 dB), and listeners and the link group then get the
    // final value. The lock above is released first, as updateSlopes takes it again.
    updateSlopes(highPass);
    editDone();
}

void UIOutHLFilter::on_cbTypeH_currentIndexChanged(int index)
{
    // The slope is logged before and after, since setType can change it as well as the type.
    qCDebug(lcOutputs).noquote() << "on_cbTypeH h_level F:" << crossoverOf(shownCh).hpSlope;
    setType(true, index);
    qCDebug(lcOutputs).noquote() << "on_cbTypeH h_level R:" << crossoverOf(shownCh).hpSlope;
}

void UIOutHLFilter::on_cbTypeL_currentIndexChanged(int index)
{
    setType(false, index);
}

// index is a position in the list on display, not a slope code; what it means depends on the
// stored type, which is read under the same lock as the write.
void UIOutHLFilter::setSlope(bool highPass, int index)
{
    if (pageEditsLocked()) {
        updateUI();
        return;
    }
    // The cast turns -1, a combo without a selection, into a huge number, so one comparison
    // rejects both ends of the range.
    if (unsigned(index) >= unsigned(kSlopeCount))
        return;
    {
        MutexLock lock(gMac.modelMutex);
        Crossover &x = gMac.data.output[shownCh].crossover;
        // With Linkwitz-Riley, position 2 stores code 5 (36 dB) and position 4 stores code 8
        // (off). With the other types, position 2 stores code 2 (18 dB).
        if (x.*typeOf(highPass) != kLinkwitzRiley)
            x.*slopeOf(highPass) = uint8_t(index);
        else if (index < kLinkwitzSlopeCount)
            x.*slopeOf(highPass) = kLinkwitzSlopes[index];
    }
    editDone();
}

void UIOutHLFilter::on_cbDBH_currentIndexChanged(int index)
{
    setSlope(true, index);
}

void UIOutHLFilter::on_cbDBL_currentIndexChanged(int index)
{
    setSlope(false, index);
}

// Stores a frequency so that the high-pass never lies above the low-pass.
void UIOutHLFilter::storeFreq(bool highPass, int freq)
{
    // Refused edits put the stored frequency back into the field, replacing whatever was typed.
    if (pageEditsLocked()) {
        const Crossover x = crossoverOf(shownCh);
        highPass ? showFreqH(x.hpFreq) : showFreqL(x.lpFreq);
        return;
    }
    uint16_t stored;
    {
        MutexLock lock(gMac.modelMutex);
        Crossover &x = gMac.data.output[shownCh].crossover;
        // The edited filter gives way, never the other one: with the low-pass at 2000, a high-pass
        // of 3000 is stored as 2000. Equal frequencies are allowed.
        if (highPass)
            x.hpFreq = uint16_t(qMin(freq, int(x.lpFreq)));
        else
            x.lpFreq = uint16_t(qMax(freq, int(x.hpFreq)));
        // The value is read back after limiting, so the field shows what was stored rather than
        // what was asked for.
        stored = x.*freqOf(highPass);
    }
    highPass ? showFreqH(stored) : showFreqL(stored);
    editDone();
}

// Commits typed text on Return or on focus loss. Text that typedSteps rejects changes nothing in
// the model; the field goes back to the stored frequency.
void UIOutHLFilter::commitFreq(bool highPass)
{
    long freq = 0;
    if (!typedSteps((highPass ? ui->leFreqH : ui->leFreqL)->text(), TypedEntry::Frequency, freq)) {
        // Nothing is pending once the stored value shows again.
        (highPass ? isEditedH : isEditedL) = false;
        const Crossover x = crossoverOf(shownCh);
        highPass ? showFreqH(x.hpFreq) : showFreqL(x.lpFreq);
        return;
    }
    storeFreq(highPass, int(freq));
}

void UIOutHLFilter::leFreqH_returnPress()
{
    qCDebug(lcOutputs).noquote() << "UIOutHLFilter::leFreqH_returnPress()";
    commitFreq(true);
}

void UIOutHLFilter::leFreqL_returnPress()
{
    qCDebug(lcOutputs).noquote() << "UIOutHLFilter::leFreqL_returnPress()";
    commitFreq(false);
}

// Reached through user edits, as showFreqH blocks this signal. The flag tells the FocusOut branch
// of eventFilter that there is text to commit.
void UIOutHLFilter::leFreqH_textChanged(QString edit)
{
    qCDebug(lcOutputs).noquote() << "leFreqH_textChanged:" << edit;
    isEditedH = true;
}

void UIOutHLFilter::leFreqL_textChanged(QString edit)
{
    qCDebug(lcOutputs).noquote() << "leFreqL_textChanged:" << edit;
    isEditedL = true;
}

// An index outside the grid yields kMinFreq instead of reading past freqGrid.
int UIOutHLFilter::gridFreq(int index)
{
    return index >= 0 && index < kGridPoints ? int(freqGrid[index]) : kMinFreq;
}

int UIOutHLFilter::gridIndex(int freq)
{
    return EQCurveCalc::freqToIndex(freq);
}

// The grid position moves on every step, even while the stored value is held
// at the other filter's frequency.
void UIOutHLFilter::stepFreq(bool highPass, bool up)
{
    int &index = highPass ? hpGridIndex : lpGridIndex;
    // Stepping stops at either end of the grid and does not wrap around.
    index = qBound(0, index + (up ? 1 : -1), kGridLast);
    storeFreq(highPass, gridFreq(index));
}

void UIOutHLFilter::stepFreqH(bool up)
{
    stepFreq(true, up);
}

void UIOutHLFilter::stepFreqL(bool up)
{
    stepFreq(false, up);
}

// Prepares a pressed frequency field for stepping. The event filter also passes presses on the two
// buttons, which are turned away here.
void UIOutHLFilter::armFreqEdit(QObject *pressed)
{
    const bool highPass = pressed == ui->leFreqH;
    if (!highPass && pressed != ui->leFreqL)
        return;
    QLineEdit *field = highPass ? ui->leFreqH : ui->leFreqL;
    // 1 selects the high-pass and 2 the low-pass for wheelEvent; 0, the initial value, means no
    // field has been pressed yet and the wheel does nothing.
    wheelTarget = highPass ? 1 : 2;
    field->setFocus(Qt::OtherFocusReason);
    // Key and wheel stepping both check curPage, so this press is what lets them act on the
    // crossover.
    gMac.var.curPage = PAGE_FUN_CROSSOVER;
    selectAllWhenIdle(field);
    // The grid position is taken anew from the stored frequency, so stepping starts at the current
    // value and not where an earlier series of steps ended.
    const Crossover x = crossoverOf(shownCh);
    (highPass ? hpGridIndex : lpGridIndex) = gridIndex(highPass ? x.hpFreq : x.lpFreq);
}

// Returning false lets the watched widget handle the event as well; this is how typing still
// reaches the field after a key has been inspected here.
bool UIOutHLFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        armFreqEdit(watched);
        return false;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        qCDebug(lcOutputs).noquote() << "UIOutHLFilter KeyPress:" << key;
        if (gMac.var.curPage != PAGE_FUN_CROSSOVER) {
            qCDebug(lcOutputs).noquote() << "curPage:" << gMac.var.curPage;
            return false;
        }
        if (watched != ui->leFreqH && watched != ui->leFreqL)
            return false;
        const bool highPass = watched == ui->leFreqH;
        if (key == Qt::Key_Left || key == Qt::Key_Down)
            stepFreq(highPass, false);
        else if (key == Qt::Key_Up || key == Qt::Key_Right)
            stepFreq(highPass, true);
        static_cast<QWidget *>(watched)->setFocus();
        return false;
    }
    case QEvent::FocusOut:
        if (watched == ui->leFreqH) {
            if (isEditedH) {
                // Cleared before the commit, because the commit emits signals: a further FocusOut
                // arriving meanwhile finds nothing pending and does not commit twice.
                isEditedH = false;
                leFreqH_returnPress();
            }
            qCDebug(lcOutputs).noquote() << "UIOutHLFilter FocusOut leFreqH";
        } else if (watched == ui->leFreqL) {
            if (isEditedL) {
                isEditedL = false;
                leFreqL_returnPress();
            }
            qCDebug(lcOutputs).noquote() << "UIOutHLFilter FocusOut leFreqL";
        } else {
            qCDebug(lcOutputs).noquote() << "UIOutHLFilter FocusOut 其他";
        }
        return false;
    case QEvent::Enter:
    case QEvent::Leave:
        if (watched == ui->btnInput || watched == ui->btnMixer)
            static_cast<QWidget *>(watched)->setStyleSheet(event->type() == QEvent::Enter ? kGoldStyleSheet
                                                                                          : kNormalStyleSheet);
        // Enter and Leave end here for every watched widget, the frequency fields included, though
        // only the two buttons change their look.
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void UIOutHLFilter::wheelEvent(QWheelEvent *event)
{
    // Accepted before any check, so that a wheel turn ignored below does not go on to the parent
    // widget.
    event->accept();
    if ((event->modifiers() & Qt::ControlModifier) || gMac.var.curPage != PAGE_FUN_CROSSOVER || wheelTarget == 0)
        return;
    // The field pressed last is stepped, wherever the pointer is over this widget.
    const bool highPass = wheelTarget == 1;
    stepFreq(highPass, event->angleDelta().y() > 0);
    (highPass ? ui->leFreqH : ui->leFreqL)->setFocus();
}

// Both dialogs block the other windows while open; a click while one is
// already shown only refreshes it.
void UIOutHLFilter::on_btnInput_clicked()
{
    if (pageEditsLocked())
        return;
    // Modality takes effect only when set on a hidden window, so it is set just before show.
    if (dialogInputEQ->isHidden()) {
        dialogInputEQ->setModal(true);
        dialogInputEQ->show();
    }
    dialogInputEQ->updateUI();
}

void UIOutHLFilter::on_btnMixer_clicked()
{
    if (pageEditsLocked())
        return;
    if (dialogMixI->isHidden()) {
        dialogMixI->setModal(true);
        dialogMixI->show();
    }
    dialogMixI->updateUI();
}

// exec runs a nested event loop and returns once the box closes. Callers must not hold modelMutex
// here, or other users of the model would wait as long as the message is open.
void UIOutHLFilter::showMsg(int type, const QString &title, const QString &msg, MsgStay stay)
{
    messages.showMsg(type, title, msg, stay);
    messages.box()->exec();
}

void UIOutHLFilter::timeoutSlot()
{
    messages.tick();
}

// Safe to call from a change notification: updateUI blocks the signals of the widgets it fills, so
// it does not answer with another sendDataChange.
void UIOutHLFilter::recDataChange()
{
    updateUI();
}

void UIOutHLFilter::setLock(bool on)
{
    gMac.var.isOutputLocked = on;
    ui->btnLock->setIcon(QIcon(on ? ":/images/outlockpress.png" : ":/images/outlocknormal.png"));
    ui->btnLock->setText(langText(on ? "解锁" : "锁定"));
    emit sendDataChange();
}

// A link brings the lock with it: linking also locks the outputs, and unlinking also unlocks them.
void UIOutHLFilter::setLink(bool on)
{
    gMac.var.isChannelLinked = on;
    ui->btnLink->setIcon(QIcon(on ? ":/images/outlinkpress.png" : ":/images/outlinknormal.png"));
    setLock(on);
    if (!on) {
        const int count = qMin<int>(gMac.outputCount, kChannelSlots);
        for (int i = 0; i < count; ++i)
            gMac.var.linkPairs[i].partner = 0;
    }
    // setLock has already emitted once, but before the loop above ran; this second signal lets
    // listeners see the state after it.
    emit sendDataChange();
}

// A click while linked unlinks at once, without asking. Otherwise the link dialog opens, provided
// some outputs form a left/right pair.
void UIOutHLFilter::on_btnLink_clicked()
{
    if (pageEditsLocked())
        return;
    if (gMac.var.isChannelLinked) {
        setLink(false);
        return;
    }
    bool pairs;
    {
        // The scope ends before any dialog opens, so the model is not locked while the user
        // decides.
        MutexLock lock(gMac.modelMutex);
        pairs = hasLeftRightPair();
    }
    if (pairs) {
        // show returns immediately; the link itself is made in recDialogOutLinkRes when the dialog
        // sends sendClickOK.
        dialogOutLink->setModal(true);
        dialogOutLink->show();
        dialogOutLink->updateLanguage();
    } else {
        showMsg(kMsgQuestion, langText("提示"), langText("没有左右通道可以联调！"), MsgStay::UntilDismissed);
    }
}

void UIOutHLFilter::recDialogOutLinkRes()
{
    // Checked again because time has passed between the click that opened the dialog and its OK.
    if (pageEditsLocked())
        return;
    setLink(true);
    bool copied = false;
    {
        MutexLock lock(gMac.modelMutex);
        const int count = qMin<int>(gMac.outputCount, kChannelSlots);
        for (int i = 0; i < count; ++i) {
            const int t = outputTypeOf(i);
            if (t == 0) {
                gMac.var.linkPairs[i] = {0, 0};
                qCDebug(lcOutputs).noquote() << "通道" << i << "不能联调";
                continue;
            }
            // The table gives the speaker type that belongs opposite type t. A type beyond the
            // table counts as 0, which means no partner.
            const int partnerType = t < kSpeakerTypeCount ? speakerPairTable[t][1] : 0;
            for (int j = 0; j < count; ++j) {
                // An output is never paired with itself. If several outputs carry the partner
                // type, the last one found stays in linkPairs.
                if (j != i && partnerType != 0 && outputTypeOf(j) == partnerType) {
                    gMac.var.linkPairs[i] = {j, 1};
                    qCDebug(lcOutputs).noquote() << "通道:" << i << "->联调通道:" << j;
                }
            }
        }
        // Runs after the first loop has gone through all outputs, still under the same lock, so no
        // other holder of the mutex can change the types in between.
        for (int i = 0; i < count; ++i) {
            uint8_t partner = 0;
            uint8_t pair[2] = {};
            if (!findPairedOutput(i, partner, pair))
                continue;
            qCDebug(lcOutputs).noquote() << "有联调组:" << i << "<->" << partner << ",linkArr[0]:" << pair[0]
                               << ",linkArr[1]" << pair[1];
            // linkDirection decides which side of the pair is passed first to copyOutputEq: 0
            // keeps the order of pair, any other value swaps it.
            if (gMac.var.linkDirection == 0)
                copyOutputEq(pair[0], pair[1]);
            else
                copyOutputEq(pair[1], pair[0]);
            copied = true;
        }
    }
    // Emitted after the lock is released, since slots such as updateUI take modelMutex themselves.
    if (copied)
        emit sendDataChange();
}

void UIOutHLFilter::on_btnLock_clicked()
{
    if (pageEditsLocked())
        return;
    if (gMac.var.isOutputLocked) {
        dialogACK->setModal(true);
        dialogACK->show();
        dialogACK->setMsg(kMsgQuestion, langText("提示"), langText("确定解锁输出配置吗?"));
        // Only a result of 1 confirms; closing the dialog in another way leaves lock and link as
        // they are.
        if (dialogACK->exec() == 1) {
            setLock(false);
            // Unlocking ends the link too, keeping to the rule in setLink that linked outputs are
            // locked.
            setLink(false);
        }
    } else if (hasTypedOutput()) {
        dialogACK->setModal(true);
        dialogACK->show();
        dialogACK->setMsg(kMsgQuestion, langText("提示"), langText("确定锁定输出配置吗?"));
        if (dialogACK->exec() == 1)
            setLock(true);
    } else {
        showMsg(kMsgQuestion, langText("提示"), langText("所有输出配置为空，输出配置不能锁定。"), MsgStay::UntilDismissed);
    }
}

void UIOutHLFilter::on_btnReset_clicked()
{
    if (pageEditsLocked())
        return;
    dialogOutSpeakType->setModal(true);
    dialogOutSpeakType->show();
    dialogOutSpeakType->updateLanguage();
    // Blocks until the dialog closes. The signal after it is sent however the dialog ended, while
    // changes made in the open dialog are passed on by the slot below.
    dialogOutSpeakType->exec();
    emit sendDataChange();
}

void UIOutHLFilter::recDialogOutSpeakType_Signals_Fun_SpeakTypeChange()
{
    emit sendDataChange();
}

// Units are 0 for milliseconds, 1 for centimetres and 2 for inches, the same order as the buttons
// in updateDelayUnitButtons.
void UIOutHLFilter::setDelayUnit(uint16_t unit)
{
    gMac.var.delayUnit = unit;
    updateDelayUnitButtons();
    emit sendUIOutHLFilter_singals_Update(kDelayUnitChanged, gMac.var.outCh);
}

void UIOutHLFilter::on_btnMS_clicked()
{
    setDelayUnit(0);
}

void UIOutHLFilter::on_btnCM_clicked()
{
    setDelayUnit(1);
}

void UIOutHLFilter::on_btnINCH_clicked()
{
    setDelayUnit(2);
}

void UIOutHLFilter::updateDelayUnitButtons()
{
    QPushButton *const buttons[] = {ui->btnMS, ui->btnCM, ui->btnINCH};
    for (QPushButton *button : buttons)
        button->setStyleSheet(kNormalStyleSheet);
    // A unit outside the three known ones leaves every button in the normal look instead of
    // indexing past the array.
    if (gMac.var.delayUnit < std::size(buttons))
        buttons[gMac.var.delayUnit]->setStyleSheet(kGoldStyleSheet);
}
