/*
 * Runs the surround page: it sets up the loudness bars, the input mixers and the speaker columns,
 * and edits the settings common to all speakers itself. Entries, buttons, wheel and arrow keys
 * change these through editSettings(), after which a show method reads the model again, so the
 * widgets display what was really stored. The speaker columns report user actions by signal; the
 * page keeps the reported channel in gMac.var.curSurroundCh and moves the mark. updateUI()
 * repaints the whole page from the model.
 */
#include "UIMSKYVEXIL.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QSignalBlocker>

#include "common/SharpPixmap.h"
#include "common/EntryCommit.h"
#include "common/PageInputGuard.h"
#include "common/TypedNumber.h"
#include "common/WheelStep.h"
#include "base/LangTable.h"
#include "model/MacState.h"
#include "ui_UIMSKYVEXIL.h"

#include <cmath>

namespace {

constexpr int kEffectCount = 7;
// The position in this list is the number stored as SurroundSettings::effect, so a new order would
// change what stored presets mean.
const char *const kEffects[kEffectCount] = {"舞曲", "流行", "广场", "影院", "歌厅", "摇滚", "爵士"};

constexpr int kSubFreqMin = 20;
constexpr int kSubFreqMax = 150;
// Depth and strength of the sub are stored in tenths: the limits 1 and 30 show as 0.1 and 3.0.
constexpr int kSubTenthsMin = 1;
constexpr int kSubTenthsMax = 30;

constexpr char kConLook[] =
    "QGroupBox{background-color:#000000;border:0px;border-radius:0px;}"
    "QGroupBox::title{subcontrol-origin:margin;subcontrol-position:top center;}";
constexpr char kSectionLook[] = "QGroupBox{background-color:#000000;color:#ffffff;}QLabel{color:#ffffff;}";
constexpr char kProcessorTitleLook[] =
    "background-color:#282828;color:#FC8416;border:0px;border-radius:20px;";
constexpr char kClearLook[] = "background-color:#00000000;border:0px;";
constexpr char kComboLook[] =
    "QComboBox{background-color:#333333;color:#ffffff;border:1px solid #aaaaaa;border-radius:2px;}"
    "QComboBox QAbstractItemView{background-color:#26282b;selection-background-color:#fc8416;"
    "border-radius:1px;padding-left:0px;padding-right:0px;margin-top:2px;outline:0px;}"
    "QComboBox::item{background-color:#26282b;color:#ffffff;}QComboBox::item:selected{background-color:#fc8416;}";
constexpr char kEntryLook[] =
    "QLineEdit{background-color:#000000;color:#FFFFFF;border:1px solid #888888;border-radius:0px;}";
constexpr char kStrongLook[] =
    "QPushButton{background-color:#333333;color:#FC8416;border:1px solid #FC8416;border-radius:10px;}";
constexpr char kWeakLook[] =
    "QPushButton{background-color:#333333;color:#888888;border:1px solid #888888;border-radius:10px;}";



} // namespace

UIMSKYVEXIL::UIMSKYVEXIL(QWidget *parent) : QWidget(parent), ui(new Ui::UIMSKYVEXIL)
{
    ui->setupUi(this);
    PageInputGuard::whileLocked(this);
    styleStrong = kStrongLook;
    styleWeak = kWeakLook;
    ui->gbCon->setStyleSheet(kConLook);
    for (QWidget *section : std::initializer_list<QWidget *>{ui->gbTop, ui->gbSig, ui->gbInput, ui->gbVexilDLC,
                                                             ui->gbDLCVexil, ui->gbCar, ui->gbVexil,
                                                             ui->gbInputMixerItem})
        section->setStyleSheet(kSectionLook);
    ui->lbVexilTitle_2->setStyleSheet(kProcessorTitleLook);
    for (QWidget *clear : std::initializer_list<QWidget *>{ui->lbBg, ui->btnSPK_1, ui->btnSPK_2, ui->btnSPK_3,
                                                           ui->btnSPK_4, ui->btnSPK_5, ui->btnSPK_6, ui->btnSPK_7,
                                                           ui->btnSubSW, ui->btnDir_1, ui->btnDir_2, ui->btnDir_3})
        clear->setStyleSheet(kClearLook);
    ui->cbVexilEff->setStyleSheet(kComboLook);
    for (QLineEdit *entry : {ui->leSubFreq, ui->leSubDepth, ui->leSubStr})
        entry->setStyleSheet(kEntryLook);
    {
        // The first item added to an empty box becomes the current one. Unblocked, that would run
        // on_cbVexilEff_currentIndexChanged(0) and overwrite the stored preset with 0.
        const QSignalBlocker block(ui->cbVexilEff);
        for (const char *effect : kEffects)
            ui->cbVexilEff->addItem(QString::fromUtf8(effect));
    }

    // setIndex() and, below, setSide() repaint at once, so the model is already read while the
    // page is being built.
    UIEQSigLevel *bars[kLoudnessSources] = {ui->sigWG_1, ui->sigWG_2, ui->sigWG_3, ui->sigWG_4};
    for (int i = 0; i < kLoudnessSources; ++i)
        bars[i]->setIndex(i);
    ui->inputMixL->setSide(0);
    ui->inputMixR->setSide(1);
    UIInputMixerItem *items[kSurroundChannels] = {ui->lyCH1, ui->lyCH2, ui->lyCH3, ui->lyCH4,
                                                  ui->lyCH5, ui->lyCH6, ui->lyCH7};
    // A column reads and writes its record by this index, which is 0 in a new item, so it has to
    // be set before the first updateUI().
    for (int ch = 0; ch < kSurroundChannels; ++ch) {
        items[ch]->setChannel(ch);
        connect(items[ch], &UIInputMixerItem::sendVexilItem_singals_Update, this,
                &UIMSKYVEXIL::RecOutItem_singals_Update);
    }

    ui->lbBg->setPixmap(sharpPixmap(":images/vexil_car.png"));
    ui->lbBg->setScaledContents(true);
    // Puts the picture beneath its sibling widgets, which it could otherwise cover.
    ui->lbBg->lower();
    for (QPushButton *speaker : {ui->btnSPK_1, ui->btnSPK_2, ui->btnSPK_3, ui->btnSPK_4, ui->btnSPK_5,
                                 ui->btnSPK_6, ui->btnSPK_7})
        speaker->setIcon(QIcon(":images/vexil_car_spkl.png"));

    new EntryCommit(ui->leSubFreq, [this] { leSubFreq_returnPress(); });
    new EntryCommit(ui->leSubDepth, [this] { leSubDepth_returnPress(); });
    new EntryCommit(ui->leSubStr, [this] { leSubStr_returnPress(); });
    takeTypedNumbers(ui->leSubFreq, TypedEntry::SubFrequency);
    takeTypedNumbers(ui->leSubDepth, TypedEntry::SubTenths);
    takeTypedNumbers(ui->leSubStr, TypedEntry::SubTenths);
    for (QLineEdit *entry : {ui->leSubFreq, ui->leSubDepth, ui->leSubStr})
        entry->installEventFilter(this);

    iconSwitchOff = QIcon(":/images/switch1_normal.png");
    iconSwitchOn = QIcon(":/images/switch1_press.png");
    for (QPushButton *arrow : {ui->btnDir_1, ui->btnDir_2, ui->btnDir_3})
        arrow->setIcon(QIcon(":images/dir.png"));
}

UIMSKYVEXIL::~UIMSKYVEXIL()
{
    // Comes first, while the entries still exist; the base class destructor deletes them later.
    releaseEntries(this);
    delete ui;
}

SurroundSettings UIMSKYVEXIL::settings() const
{
    MutexLock lock(gMac.modelMutex);
    return surroundSettings(gMac.data);
}

// Reads the settings, lets edit change them and writes them back, all under one lock, so that no
// other holder of the mutex can change them in between. As edit runs with the mutex held, it
// should work on its argument only and not call settings() or a show method, which take the same
// lock.
void UIMSKYVEXIL::editSettings(const std::function<void(SurroundSettings &)> &edit)
{
    MutexLock lock(gMac.modelMutex);
    SurroundSettings s = surroundSettings(gMac.data);
    edit(s);
    setSurroundSettings(gMac.data, s);
}

void UIMSKYVEXIL::selectItem(int ch)
{
    UIInputMixerItem *items[kSurroundChannels] = {ui->lyCH1, ui->lyCH2, ui->lyCH3, ui->lyCH4,
                                                  ui->lyCH5, ui->lyCH6, ui->lyCH7};
    // A channel outside the columns selects none.
    if (ch >= 0 && ch < kSurroundChannels)
        items[ch]->setSelected(true);
}

// Clears the mark on all columns and then sets it on the one the model names. Only the selected
// column gets setSelected(true), because that also pulls the keyboard focus to one of its entries.
void UIMSKYVEXIL::updateSelection()
{
    for (UIInputMixerItem *item : {ui->lyCH1, ui->lyCH2, ui->lyCH3, ui->lyCH4, ui->lyCH5, ui->lyCH6, ui->lyCH7})
        item->setSelected(false);
    int selected;
    {
        MutexLock lock(gMac.modelMutex);
        selected = gMac.var.curSurroundCh;
    }
    selectItem(selected);
}

void UIMSKYVEXIL::updateItems()
{
    for (UIInputMixerItem *item : {ui->lyCH1, ui->lyCH2, ui->lyCH3, ui->lyCH4, ui->lyCH5, ui->lyCH6, ui->lyCH7})
        item->updateUI();
    // The columns have coloured their buttons by now; this also gives the selected one the focus.
    updateSelection();
}

// Receives the reports of the speaker columns. The channel has to be stored before
// updateSelection(), which reads it back from the model, and the lock is given up first because
// that method takes it again.
void UIMSKYVEXIL::RecOutItem_singals_Update(int signalsType, int ch)
{
    {
        MutexLock lock(gMac.modelMutex);
        gMac.var.curSurroundCh = uint16_t(ch);
    }
    if (signalsType == 1)
        updateSelection();
}

void UIMSKYVEXIL::showSubFreq()
{
    const QSignalBlocker block(ui->leSubFreq);
    ui->leSubFreq->setText(QString::asprintf("%dHz", settings().subFreq));
}

void UIMSKYVEXIL::showSubDepth()
{
    const QSignalBlocker block(ui->leSubDepth);
    ui->leSubDepth->setText(QString::asprintf("%.1f", settings().subDepth / 10.0));
}

void UIMSKYVEXIL::showSubStrength()
{
    const QSignalBlocker block(ui->leSubStr);
    ui->leSubStr->setText(QString::asprintf("%.1f", settings().subStrength / 10.0));
}

void UIMSKYVEXIL::showSubSwitch()
{
    ui->btnSubSW->setIcon(settings().subOn != 0 ? iconSwitchOn : iconSwitchOff);
}

void UIMSKYVEXIL::showSurroundStrength()
{
    const bool strong = settings().strong != 0;
    ui->btnVexilStr->setStyleSheet(strong ? styleStrong : styleWeak);
    ui->btnVexilStr->setText(langText(strong ? "强" : "弱"));
}

void UIMSKYVEXIL::updateUI()
{
    for (UIEQSigLevel *bar : {ui->sigWG_1, ui->sigWG_2, ui->sigWG_3, ui->sigWG_4})
        bar->updateUI();
    ui->inputMixL->updateUI();
    ui->inputMixR->updateUI();
    updateItems();
    showSubSwitch();
    showSurroundStrength();
    showSubFreq();
    showSubDepth();
    showSubStrength();
    {
        // Showing the stored preset is no edit.
        const QSignalBlocker block(ui->cbVexilEff);
        ui->cbVexilEff->setCurrentIndex(settings().effect);
    }
    int language;
    {
        MutexLock lock(gMac.modelMutex);
        language = gMac.var.language;
    }
    // The bars and mixers above watch the language themselves; this check covers the page's own
    // captions and the preset names.
    if (language != lastLanguage) {
        lastLanguage = language;
        relabel();
    }
}

void UIMSKYVEXIL::relabel()
{
    ui->lbEQTitle->setText(langText("等响度参数配置"));
    ui->lbVexilTitle->setText(langText("全景声配置"));
    ui->lbVexilTitle_2->setText(langText("全景声处理器"));
    ui->lbVexilEffTitle->setText(langText("全景声音效"));
    ui->lbVexilStrTitle->setText(langText("全景声强度"));
    ui->lbSubSWTitle->setText(langText("超低音开关"));
    ui->lbSubFreqTitle->setText(langText("超低音频率"));
    ui->lbSubDepthTitle->setText(langText("超低音深度"));
    ui->lbSubStrTitle->setText(langText("超低音强度"));
    // The texts are replaced in place, so the current index, and with it the preset shown, stays
    // the same.
    for (int i = 0; i < kEffectCount; ++i)
        ui->cbVexilEff->setItemText(i, langText(kEffects[i]));
}

void UIMSKYVEXIL::on_cbVexilEff_currentIndexChanged(int index)
{
    // An index of no item (none shown) is not a preset.
    if (index < 0 || index >= kEffectCount)
        return;
    editSettings([index](SurroundSettings &s) { s.effect = uint8_t(index); });
}

void UIMSKYVEXIL::on_btnVexilStr_clicked()
{
    // Any value other than 0 counts as strong and turns to 0; 0 turns to 1.
    editSettings([](SurroundSettings &s) { s.strong = s.strong == 0 ? 1 : 0; });
    showSurroundStrength();
}

void UIMSKYVEXIL::on_btnSubSW_clicked()
{
    editSettings([](SurroundSettings &s) { s.subOn = s.subOn == 0 ? 1 : 0; });
    showSubSwitch();
}

// Commits the typed frequency. showSubFreq() runs in both cases: refused text gives way to the
// stored value, and an accepted 80 is shown as 80Hz.
void UIMSKYVEXIL::leSubFreq_returnPress()
{
    long typed = 0;
    if (typedSteps(ui->leSubFreq->text(), TypedEntry::SubFrequency, typed))
        editSettings([typed](SurroundSettings &s) { s.subFreq = uint16_t(typed); });
    showSubFreq();
}

void UIMSKYVEXIL::leSubDepth_returnPress()
{
    long typed = 0;
    // typed counts tenths, the scale showSubDepth() divides by 10: 1.5 in the entry is stored as
    // 15.
    if (typedSteps(ui->leSubDepth->text(), TypedEntry::SubTenths, typed))
        editSettings([typed](SurroundSettings &s) { s.subDepth = uint8_t(typed); });
    showSubDepth();
}

void UIMSKYVEXIL::leSubStr_returnPress()
{
    long typed = 0;
    if (typedSteps(ui->leSubStr->text(), TypedEntry::SubTenths, typed))
        editSettings([typed](SurroundSettings &s) { s.subStrength = uint8_t(typed); });
    showSubStrength();
}

// Moves one setting by a single step, for the wheel and the arrow keys alike. The reading, the
// limit and the writing all happen inside editSettings(), so a step starts from the value stored
// at that moment.
void UIMSKYVEXIL::step(int target, bool up)
{
    editSettings([target, up](SurroundSettings &s) {
        if (target == kFreq) {
            const int f = s.subFreq + (up ? 1 : -1);
            // Only the limit in the direction of the step applies: 150 stays 150 going up and 20
            // stays 20 going down, while a stored 200 would go down to 199 and not jump to 150.
            s.subFreq = uint16_t(up ? qMin(f, kSubFreqMax) : qMax(f, kSubFreqMin));
        } else {
            // Any target other than kFreq and kDepth is taken as the strength.
            uint8_t &tenths = target == kDepth ? s.subDepth : s.subStrength;
            // Worked out in int, since 0 less 1 would wrap to 255 in uint8_t; as -1 it is raised
            // to kSubTenthsMin.
            const int t = tenths + (up ? 1 : -1);
            tenths = uint8_t(up ? qMin(t, kSubTenthsMax) : qMax(t, kSubTenthsMin));
        }
    });
    // The show methods lock the model themselves, so they are called after editSettings() has let
    // it go.
    if (target == kFreq)
        showSubFreq();
    else if (target == kDepth)
        showSubDepth();
    else
        showSubStrength();
}

void UIMSKYVEXIL::wheelEvent(QWheelEvent *event)
{
    // The wheel steps the setting whose entry was pressed last, by one whatever the size of the
    // wheel step.
    const int direction = wheelStep(event);
    if (direction != 0)
        step(wheelTarget, direction > 0);
}

bool UIMSKYVEXIL::eventFilter(QObject *watched, QEvent *event)
{
    // -1 stands for a widget that is none of the three entries, so the target constants must not
    // be negative.
    const int target = watched == ui->leSubFreq ? kFreq
        : watched == ui->leSubDepth             ? kDepth
        : watched == ui->leSubStr               ? kStrength
                                                : -1;
    if (target < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        // Only a mouse press redirects the wheel; the keys below act on the entry that received
        // them and leave wheelTarget alone.
        wheelTarget = target;
    } else if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        // Left lowers the value just as Down does, and Right raises it like Up.
        case Qt::Key_Left:
        case Qt::Key_Down: step(target, false); break;
        case Qt::Key_Up:
        case Qt::Key_Right: step(target, true); break;
        default: break;
        }
    }
    // The entry goes on to handle the event itself, so a press still places its cursor.
    return false;
}
