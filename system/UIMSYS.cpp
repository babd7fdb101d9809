/*
 * Drives the system page: buttons and the noise field become commands to a DeviceControl or edits
 * of the shared model gMac, and results come back as the controller's signals, shown in the
 * message box and on the progress bar. The user commands first ask isIdle, so a click is dropped
 * while the controller works or one of the page's dialogs is open. Preset buttons act by the
 * current mode, and storing continues later in recInputStr once a name is entered. Model data
 * touched by several threads is copied or changed under gMac.modelMutex, and the widgets are
 * redrawn after the lock is released. A 100 ms timer counts messages down and ticks the controller
 * when the page made it itself.
 */
#include "UIMSYS.h"

#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QSignalBlocker>
#include <QTextCursor>

#include "common/EntryCommit.h"
#include "common/PageInputGuard.h"
#include "common/QtLanguage.h"
#include "common/TypedNumber.h"
#include "common/WheelStep.h"
#include "base/LangTable.h"
#include "control/BatchReport.h"
#include "dialogs/DialogACK.h"
#include "dialogs/DialogInputStr.h"
#include "dialogs/DialogLook.h"
#include "dialogs/DialogShowMsg.h"
#include "dialogs/FirmwareFile.h"
#include "dialogs/PresetName.h"
#include "model/MacState.h"
#include "model/PageIds.h"
#include "ui_UIMSYS.h"
#include "model/LogCategories.h"

namespace {

// Presets are numbered from 1 to 6 in the model and in the commands, while the button arrays start
// at 0; hence the n - 1 and i + 1 below.
constexpr int kPagePresets = 6;
constexpr int kPercentDone = 100;
constexpr char kHardwareVersion[] = "V1.00";
constexpr char kRightsNotice[] = "Copyright © 2026 Tessaly. All rights reserved.";

// Noise-gate codes: the threshold in dB plus 145; 25 and below show "OFF".
constexpr int kNoiseOffset = 145;
// 25 stands for -120 dB, so the lowest threshold shown as a number is code 26, "-119dB".
constexpr int kNoiseOff = 25;
constexpr int kNoiseMax = 125;     // -20 dB

// Cascades to every box of the page: none draws a frame of its own.
constexpr char kPageBoxLook[] =
    "QGroupBox{background-color:#26282b;border:0px;border-radius:0px;}"
    "QGroupBox::title{subcontrol-origin:margin;subcontrol-position:top center;}";
// Names no border, so the sections take the 0px border from the page sheet; a widget's own sheet
// only wins for the properties it sets.
constexpr char kSectionLook[] = "QGroupBox{background-color:#000000;color:#ffffff;}";
constexpr char kBareSectionLook[] =
    "QGroupBox{background-color:#000000;color:#ffffff;border:0px;border-radius:0px;}";
constexpr char kTitleTextLook[] = "color:#898D91;";
constexpr char kProgramInfoLook[] = "background-color:#222D37;color:#ffffff;border:1px solid #32434F;";
constexpr char kLanguageLook[] =
    "QPushButton{background-color:#333333;color:#cbcbcb;border:1px solid #aaaaaa;border-radius:3px;}";
constexpr char kLanguageChosenLook[] =
    "QPushButton{background-color:#333333;color:#CBAF87;border:1px solid #CBAF87;border-radius:3px;}";
constexpr char kActionLook[] =
    "QPushButton{background-color:#2C9AFE;color:#ffffff;border:1px solid #0D7E9C;border-radius:5px;}";
constexpr char kPresetLook[] =
    "QPushButton{image:url(:/images/effbg.png);background-color:#25303C;color:#40ACFF;border-radius:5px;"
    "border:1px solid #496376;}";
constexpr char kPresetChosenLook[] =
    "QPushButton{image:url(:/images/effbg.png);background-color:#25303C;color:#40ACFF;border-radius:5px;"
    "border:1px solid #40ACFF;}";
constexpr char kSceneLook[] =
    "QPushButton{image:url(:/images/effbg.png);background-color:#25303C;color:#ffffff;border-radius:5px;"
    "border:1px solid #496376;}";
constexpr char kScenePressedLook[] =
    "QPushButton{image:url(:/images/effbg.png);background-color:#25303C;color:#ffffff;border-radius:5px;"
    "border:1px solid #40ACFF;}";
// The #gbNoise selector limits the picture and border to the box itself, so they do not spread to
// group boxes inside it.
constexpr char kNoiseBoxLook[] =
    "QGroupBox#gbNoise{image:url(:/images/misc_adv_f1.png);background-color:#25303C;color:#40ACFF;"
    "border-radius:5px;border:1px solid #496376;}";
// Eight-digit colours are read as alpha first, so #00000000 is fully transparent and the picture
// of the box shows through.
constexpr char kNoiseLabelLook[] = "background-color:#00000000;border:0px;color:#ffffff;";
constexpr char kNoiseEditLook[] = "background-color:#00000000;border:0px;color:#40ACFF;";
// A slider serves as the progress bar: the part before the handle is filled, and the handle is
// transparent and has no width.
constexpr char kProgressLook[] =
    "QSlider::groove:horizontal{border:0px;}"
    "QSlider::sub-page:horizontal{background:#0d7e9c;}"
    "QSlider::add-page:horizontal{background:rgb(34,45,55);}"
    "QSlider::handle:horizontal{background:transparent;width:0px;}";

// The mode buttons read as one segmented control: round outer corners only.
QString modeLook(const char *corners, bool chosen)
{
    return QString("QPushButton{background-color:%1;color:#ffffff;border:1px solid %2;%3}")
        .arg(chosen ? "#2C9AFE" : "#25303C", chosen ? "#0D7E9C" : "#496376", corners);
}
constexpr char kLeftCorners[] = "border-top-left-radius:10px;border-bottom-left-radius:10px;";
constexpr char kRightCorners[] = "border-top-right-radius:10px;border-bottom-right-radius:10px;";

// The pictures of btnAdvFun_2, btnAdvFun_3 and btnAdvFun_4.
const char *const kAdvancedImages[] = {":/images/misc_adv_f2.png", ":/images/misc_adv_f3.png",
                                       ":/images/misc_adv_f4.png"};

// n is the number in the button's name and must be 2, 3 or 4: it indexes kAdvancedImages as n - 2,
// with no range check.
QString advancedLook(int n, bool pressed)
{
    return QString("QPushButton{image:url(%1);background-color:#25303C;color:#ffffff;"
                   "text-align:bottom;padding-bottom:8px;border-radius:5px;border:1px solid %2;}")
        .arg(kAdvancedImages[n - 2], pressed ? "#40ACFF" : "#496376");
}

QString sceneFilter(const char *extension)
{
    return QString::asprintf("*.%s", extension);
}

// Both static dialogs block until the user answers.
QString defaultChooser(QWidget *parent, bool save, const QString &caption, const QString &filter)
{
    speakQtInProgramLanguage();
    return save ? QFileDialog::getSaveFileName(parent, caption, QDir::rootPath(), filter)
                : QFileDialog::getOpenFileName(parent, caption, QDir::rootPath(), filter);
}

} // namespace

// Looked up on each press of the automatic button, so a replacement takes effect at once.
std::function<QString()> UIMSYS::systemLocaleName = [] { return QLocale::system().name(); };
UIMSYS::FileChooser UIMSYS::chooseFile = defaultChooser;

// Inside the initialisers "control" is the parameter, not the member. With null, the page creates
// a controller as its child and sets ownsControl; otherwise it shares the given one, and
// timeoutSlot leaves the ticking to that controller's owner.
UIMSYS::UIMSYS(QWidget *parent, DeviceControl *control)
    : QWidget(parent), ui(new Ui::UIMSYS), control(control ? control : new DeviceControl(this)), ownsControl(!control)
{
    // Has to come first: it creates the widgets that the rest of the constructor styles and
    // connects. It also connects the on_..._clicked slots by their names, so renaming one of those
    // slots or its button silently breaks the link.
    ui->setupUi(this);
    // The page offers the data lock: that button opens it again.
    PageInputGuard::whileLocked(this)->letThrough(ui->btnAdvFun_3);
    ackDialog = new DialogACK(this);
    messages = std::make_unique<MsgCountdown>(this);
    // Comes after the message box is made, because the handlers connected here show messages.
    listenTo(this->control);
    inputDialog = new DialogInputStr(this);
    connect(inputDialog, &DialogInputStr::sendOKMsg, this, &UIMSYS::recInputStr);

    ui->tbProgramInfo->setStyleSheet(kProgramInfoLook);
    for (QLabel *title : {ui->lbMACTitle, ui->lbMAC, ui->lbSWVTitle, ui->lbSWV, ui->lbHDVTitle, ui->lbHDV,
                          ui->lbCPYTitle, ui->lbCPY, ui->lbEffTitle, ui->lbEffFileTitle, ui->lbUpdateTitle,
                          ui->lbLanTitle, ui->lbAdvTitle})
        title->setStyleSheet(kTitleTextLook);
    // Set on the container and inherited by the boxes inside it; the section sheets below then
    // override the background and text colour.
    ui->gbCon->setStyleSheet(kPageBoxLook);
    for (QGroupBox *section : {ui->gbSysFun_1, ui->gbSysFun_2, ui->gbSysFun_3, ui->gbSysAdvFun_1,
                               ui->gbSysAdvFun_2, ui->gbSysAdvFun_3})
        section->setStyleSheet(kSectionLook);
    ui->gbSysFun_4->setStyleSheet(kBareSectionLook);
    for (QPushButton *language : {ui->btnLanAtuo, ui->btnLanCh, ui->btnLanEn})
        language->setStyleSheet(kLanguageLook);

    ui->lbMAC->setText(gMac.productName);
    ui->lbSWV->setText(gMac.version);
    ui->lbHDV->setText(kHardwareVersion);
    ui->lbCPY->setText(QString::fromUtf8(kRightsNotice));

    ui->BtnLoad->setStyleSheet(kActionLook);
    ui->BtnMCU->setStyleSheet(kActionLook);
    QPushButton *presets[kPagePresets] = {ui->btnEff_1, ui->btnEff_2, ui->btnEff_3,
                                          ui->btnEff_4, ui->btnEff_5, ui->btnEff_6};
    for (int i = 0; i < kPagePresets; ++i) {
        presets[i]->setStyleSheet(kPresetLook);
        // i is captured by value, so each button keeps its own number; btnEff_1 calls
        // effOptWithId(1).
        connect(presets[i], &QPushButton::clicked, this, [this, i] { effOptWithId(i + 1); });
    }
    QPushButton *scenes[] = {ui->btnEff_7, ui->btnEff_8, ui->btnEff_9, ui->btnEff_10};
    for (int code = 0; code < 4; ++code) {
        scenes[code]->setStyleSheet(kSceneLook);
        // The pressed look is not in the style sheet, so eventFilter swaps sheets on mouse press
        // and release.
        scenes[code]->installEventFilter(this);
        connect(scenes[code], &QPushButton::clicked, this, [this, code] { sceneFileOpt(code); });
    }
    for (QPushButton *advanced : {ui->btnAdvFun_2, ui->btnAdvFun_3, ui->btnAdvFun_4})
        advanced->installEventFilter(this);

    ui->leNoise->setFrame(false);
    ui->gbNoise->setStyleSheet(kNoiseBoxLook);
    ui->lbNoise->setStyleSheet(kNoiseLabelLook);
    ui->leNoise->setStyleSheet(kNoiseEditLook);
    ui->btnAdvFun_2->setStyleSheet(advancedLook(2, false));
    ui->btnAdvFun_3->setStyleSheet(advancedLook(3, false));
    ui->btnAdvFun_4->setStyleSheet(advancedLook(4, false));
    ui->groupBox_23->hide();
    ui->groupBox_21->hide();

    ui->hsProgress->setStyleSheet(kProgressLook);
    // Must precede any value of 100: a slider's default maximum is 99, and 100 would be clipped to
    // it.
    ui->hsProgress->setMaximum(kPercentDone);
    ui->hsProgress->setValue(0);
    // Disabled so that the user cannot drag it; setValue from code still works.
    ui->hsProgress->setEnabled(false);

    ui->leNoise->installEventFilter(this);
    takeTypedNumbers(ui->leNoise, TypedEntry::PageNoise);
    // The slot's name does not follow the on_ pattern, so it is hooked up by hand here, as is
    // textChanged below.
    new EntryCommit(ui->leNoise, [this] { leNoise_returnPress(); });
    connect(ui->leNoise, &QLineEdit::textChanged, this, &UIMSYS::leNoise_textChanged);

    // Overrides the kRecall default of the class: the page opens in store mode, and
    // updateModeButtons shows it.
    presetMode = kStore;
    updateModeButtons();

    timer = new QTimer(this);
    timer->setInterval(100);
    connect(timer, &QTimer::timeout, this, &UIMSYS::timeoutSlot);
    timer->start();
}

UIMSYS::~UIMSYS()
{
    // Runs while ui still exists, because the commit handler given to EntryCommit reads
    // ui->leNoise.
    releaseEntries(this);
    // Frees only the struct of pointers; the widgets are children of the page, and QWidget's
    // destructor deletes them afterwards.
    delete ui;
}

// The gate for user commands. The visibility checks matter because the event loop keeps running
// while a dialog is open, so clicks and signals can still reach the page in the middle of a
// question.
bool UIMSYS::isIdle() const
{
    if (control->isBusy())
        return false;
    return !inputDialog->isVisible() && !messages->box()->isVisible() && !ackDialog->isVisible();
}

void UIMSYS::showMsg(int type, const QString &title, const QString &text, MsgStay stay)
{
    messages->showMsg(type, title, text, stay);
}

void UIMSYS::showOutcome(int type, const QString &text, MsgStay stay)
{
    // An empty text means the outcome needs no message, so no blank box appears.
    if (!text.isEmpty())
        showMsg(type, langText("提示"), text, stay);
}

// The page says what became of a command and follows a batch on its bar.
void UIMSYS::listenTo(DeviceControl *control)
{
    using Command = DeviceControl::Command;
    // Passing this as the context object ends the connections when the page is destroyed, which
    // matters for a shared controller that may live longer than the page.
    connect(control, &DeviceControl::refused, this,
            [this](Command, int type, const QString &text) { showOutcome(type, text, MsgStay::UntilDismissed); });
    connect(control, &DeviceControl::done, this, [this](Command, const QString &text) { showOutcome(kMsgResult, text, MsgStay::Reading); });
    connect(control, &DeviceControl::failed, this,
            [this](Command, int type, const QString &title, const QString &text) {
                showMsg(type, title, text, MsgStay::UntilDismissed);
            });
    // A cut connection empties the bar, unlike batchEnded below, which fills it to 100.
    connect(control, &DeviceControl::cut, this, [this](Command, const QString &text) {
        ui->hsProgress->setValue(0);
        showOutcome(kMsgConnection, text, MsgStay::UntilDismissed);
    });
    connect(control, &DeviceControl::batchStarted, this, [this] { setProgress(0); });
    connect(control, &DeviceControl::progress, this, &UIMSYS::setProgress);
    connect(control, &DeviceControl::batchEnded, this, [this] { setProgress(kPercentDone); });
}

void UIMSYS::timeoutSlot()
{
    // A message shown during an upgrade stays until the upgrade has ended.
    if (!gMac.var.isUpgrading)
        messages->tick();
    // A shared controller is ticked by its owner.
    if (ownsControl)
        control->tick();
}

void UIMSYS::setProgress(int percent)
{
    // The slider clips values outside 0 to 100, so an out-of-range percentage cannot overrun the
    // bar.
    ui->hsProgress->setValue(percent);
}

// Full refresh from the model. Preset names and the noise value are redrawn on every call because
// they can change without a change of language; the fixed captions are redone only when the
// language differs from the last one applied. lastLanguage starts at 255, so the first call labels
// the page even when the language is 0.
void UIMSYS::updateLanguage()
{
    ui->hsProgress->setValue(0);
    updatePresetNames();
    updateLanguageButtons();
    updateNoise();
    if (gMac.var.language != lastLanguage) {
        lastLanguage = gMac.var.language;
        relabel();
    }
}

void UIMSYS::relabel()
{
    // Captions are looked up by their Chinese source text. Preset buttons are left out on purpose
    // of the table's scope: updatePresetNames translates their default names.
    const struct {
        QAbstractButton *button;
        const char *text;
    } buttons[] = {
        {ui->btnEffCall, "调用"},      {ui->btnEffSave, "保存"},         {ui->btnEffDelete, "删除"},
        {ui->btnLanAtuo, "自动"},      {ui->btnLanCh, "中文"},           {ui->btnLanEn, "英文"},
        {ui->BtnLoad, "加载固件"},     {ui->BtnMCU, "升级"},             {ui->btnEff_7, "导入单组音效"},
        {ui->btnEff_8, "导入整机音效"}, {ui->btnEff_9, "导出单组音效"},   {ui->btnEff_10, "导出整机音效"},
        {ui->btnAdvFun_2, "机器锁定"}, {ui->btnAdvFun_3, "音效加密"},     {ui->btnAdvFun_4, "出厂设置"},
    };
    for (const auto &b : buttons)
        b.button->setText(langText(b.text));
    const struct {
        QLabel *label;
        const char *text;
    } labels[] = {
        {ui->lbMACTitle, "设备型号："},  {ui->lbSWVTitle, "软件版本："}, {ui->lbHDVTitle, "固件版本："},
        {ui->lbCPYTitle, "软件版权："},  {ui->lbEffTitle, "机器内置音效"}, {ui->lbEffFileTitle, "音效导入导出"},
        {ui->lbUpdateTitle, "固件升级"}, {ui->lbLanTitle, "语言"},         {ui->lbAdvTitle, "高级功能"},
        {ui->lbNoise, "噪声门限"},
    };
    for (const auto &l : labels)
        l.label->setText(langText(l.text));
}

// A negative language keeps the current one and changes only the automatic flag. The lock ends
// with the inner block, before the signal: a directly connected receiver that refreshes this page
// would lock the same mutex again in updatePresetNames.
void UIMSYS::setLanguage(int language, int automatic)
{
    {
        MutexLock lock(gMac.modelMutex);
        if (language >= 0)
            gMac.var.language = uint16_t(language);
        gMac.var.languageAuto = uint16_t(automatic);
    }
    updateLanguageButtons();
    emit sendUIMSYS_Signals_Fun_UpdateLanguage();
}

// A toggle: when automatic is on, it is switched off and the language stays as it is; when off, it
// is switched on and the system's language is taken.
void UIMSYS::on_btnLanAtuo_clicked()
{
    if (!isIdle())
        return;
    if (gMac.var.languageAuto != 0) {
        setLanguage(-1, 0);
        return;
    }
    const QString name = systemLocaleName();
    qCDebug(lcSystem).noquote() << "System Language:" << name;
    // Only the exact name "zh_CN" selects language 0. "en_US" gives 1, and so does "zh_TW".
    setLanguage(name == "zh_CN" ? 0 : 1, 1);
}

void UIMSYS::on_btnLanCh_clicked()
{
    if (isIdle())
        setLanguage(0, 0);
}

void UIMSYS::on_btnLanEn_clicked()
{
    if (isIdle())
        setLanguage(1, 0);
}

// Highlights at most one button: the automatic flag wins over the language, so in automatic mode
// neither language button is lit.
void UIMSYS::updateLanguageButtons()
{
    ui->btnLanAtuo->setStyleSheet(kLanguageLook);
    ui->btnLanCh->setStyleSheet(kLanguageLook);
    ui->btnLanEn->setStyleSheet(kLanguageLook);
    if (gMac.var.languageAuto == 1)
        ui->btnLanAtuo->setStyleSheet(kLanguageChosenLook);
    else if (gMac.var.language == 0)
        ui->btnLanCh->setStyleSheet(kLanguageChosenLook);
    else if (gMac.var.language == 1)
        ui->btnLanEn->setStyleSheet(kLanguageChosenLook);
}

// ---- presets

void UIMSYS::updatePresetNames()
{
    // One entry more than there are presets, so that names[n] matches groupName[n]; entry 0 stays
    // unused.
    QString names[kPagePresets + 1];
    {
        // Names are copied under the lock and shown after it, so the mutex is not held during
        // widget work.
        MutexLock lock(gMac.modelMutex);
        for (int n = 1; n <= kPagePresets; ++n)
            names[n] = gMac.data.groupName[n];
    }
    QPushButton *presets[kPagePresets] = {ui->btnEff_1, ui->btnEff_2, ui->btnEff_3,
                                          ui->btnEff_4, ui->btnEff_5, ui->btnEff_6};
    // A preset with an empty name gets a translated default with its number, so preset 3 looks up
    // "预置3".
    for (int n = 1; n <= kPagePresets; ++n)
        presets[n - 1]->setText(!names[n].isEmpty() ? names[n] : langText(QString("预置%1").arg(n)));
}

// No button has number 0, so markPreset(0) clears the highlight from all six.
void UIMSYS::markPreset(int group)
{
    QPushButton *presets[kPagePresets] = {ui->btnEff_1, ui->btnEff_2, ui->btnEff_3,
                                          ui->btnEff_4, ui->btnEff_5, ui->btnEff_6};
    for (int n = 1; n <= kPagePresets; ++n)
        presets[n - 1]->setStyleSheet(n == group ? kPresetChosenLook : kPresetLook);
}

void UIMSYS::updateModeButtons()
{
    // A highlight belongs to the command that set it, so a change of mode removes it.
    markPreset(0);
    ui->btnEffCall->setStyleSheet(modeLook(kLeftCorners, presetMode == kRecall));
    ui->btnEffSave->setStyleSheet(modeLook("border-radius:0px;", presetMode == kStore));
    ui->btnEffDelete->setStyleSheet(modeLook(kRightCorners, presetMode == kDelete));
}

void UIMSYS::on_btnEffCall_clicked()
{
    if (!isIdle())
        return;
    presetMode = kRecall;
    updateModeButtons();
}

void UIMSYS::on_btnEffSave_clicked()
{
    if (!isIdle())
        return;
    presetMode = kStore;
    updateModeButtons();
}

void UIMSYS::on_btnEffDelete_clicked()
{
    if (!isIdle())
        return;
    presetMode = kDelete;
    updateModeButtons();
}

// Runs the current mode on preset group, 1 to 6. The controller may refuse before anything is
// highlighted or asked. Recall goes straight to the controller, store first asks for a name, and
// delete asks for confirmation.
void UIMSYS::effOptWithId(int group)
{
    if (!isIdle())
        return;
    // Kept for recInputStr, which runs later from a dialog signal that carries the name but not
    // the preset number.
    curPreset = group;
    qCDebug(lcSystem).noquote() << "effOptWithId:" << group << ",OPT:" << presetMode << ",group:" << group;
    using Command = DeviceControl::Command;
    const Command command = presetMode == kRecall ? Command::Recall : presetMode == kStore ? Command::Store : Command::Delete;
    if (control->refuse(command))
        return;
    markPreset(group);
    if (presetMode == kRecall) {
        control->recall(group);
    } else if (presetMode == kStore) {
        askPresetName(group);
    } else {
        // The question is handed to the controller as a callback. confirm() is evaluated only
        // after the user accepts (exec() returns 1), and both must hold for the answer to be yes.
        const auto ask = [this](const CommandConfirm &confirm) {
            ackDialog->setMsg(kMsgQuestion, langText("提示"), langText("是否删除此组场景！"));
            return ackDialog->exec() == 1 && confirm();
        };
        if (control->deletePreset(group, ask))
            updatePresetNames();
    }
}

void UIMSYS::askPresetName(int group)
{
    if (control->refuse(DeviceControl::Command::Store))
        return;
    QString name;
    {
        MutexLock lock(gMac.modelMutex);
        name = gMac.data.groupName[group];
    }
    // show() does not block: this method returns at once, and an accepted name arrives through
    // recInputStr. Meanwhile the visible dialog makes isIdle false, so another preset button
    // cannot change curPreset.
    inputDialog->show();
    inputDialog->setGroup(group);
    inputDialog->setText(name);
}

// The unit may have gone, or begun an upgrade, while the name was typed: the
// controller asks again, and a refused store takes the name back.
void UIMSYS::recInputStr(QString Str)
{
    // An empty name leaves the current one in place, and the store still goes ahead under it.
    // Otherwise the text and its encoded bytes change under one lock, so a reader holding the
    // mutex sees them agree.
    if (!Str.isEmpty()) {
        MutexLock lock(gMac.modelMutex);
        gMac.data.groupName[curPreset] = Str;
        encodePresetName(Str, gMac.data.groupNameBytes[curPreset]);
    }
    if (control->store(curPreset))
        updatePresetNames();
}

// ---- scene files

void UIMSYS::sceneFileOpt(int funId)
{
    if (!isIdle())
        return;
    // The codes follow the order of the buttons in the constructor: 0 is btnEff_7 and 3 is
    // btnEff_10.
    switch (funId) {
    case 0: loadSingleScene(); break;
    case 1: loadCompleteScene(); break;
    case 2: saveSingleScene(); break;
    case 3: saveCompleteScene(); break;
    default: break;
    }
}

// The page's dialogs start at the root folder and remember nothing.
DeviceControl::ChooseFile UIMSYS::sceneChooser()
{
    // The returned function captures the page, so it must not be called after the page is gone.
    return [this](FileChoice choice, const char *caption, const char *suffix) {
        return chooseFile(this, choice == FileChoice::Save, langText(caption), sceneFilter(suffix));
    };
}

void UIMSYS::loadSingleScene()
{
    // Loading replaces model data, so the page is redrawn; a failed or cancelled load leaves it
    // alone.
    if (control->loadScene(SceneKind::Single, sceneChooser(), true))
        updateLanguage();
}

void UIMSYS::loadCompleteScene()
{
    if (!control->loadScene(SceneKind::Complete, sceneChooser()))
        return;
    // A complete scene also signals the language update after the page's own redraw, so that
    // listeners outside the page refresh too.
    updateLanguage();
    emit sendUIMSYS_Signals_Fun_UpdateLanguage();
}

void UIMSYS::saveSingleScene()
{
    control->saveSingleScene(sceneChooser());
}

void UIMSYS::saveCompleteScene()
{
    if (control->saveWholeScene(sceneChooser()))
        emit sendUIMSYS_Signals_Fun_UpdateLanguage();
}

// ---- firmware

void UIMSYS::appendProgramInfo(bool clear, const QString &text)
{
    // With clear set, text is ignored; to start afresh with a line, call it twice, as
    // on_BtnLoad_clicked does.
    if (clear) {
        ui->tbProgramInfo->clear();
        return;
    }
    // A separate cursor moved to the end makes the text append wherever the user last clicked.
    // Handing it to the widget afterwards scrolls the new line into view.
    QTextCursor cursor(ui->tbProgramInfo->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text + "\n");
    ui->tbProgramInfo->setTextCursor(cursor);
}

void UIMSYS::on_BtnLoad_clicked()
{
    if (!isIdle())
        return;
    const QString path = chooseFile(this, false, langText("读取文件"), langText("程序文件(*.bin *.BIN)"));
    // Cancelling returns before the image is dropped, so firmware loaded earlier stays ready.
    if (path.isEmpty())
        return;
    const FirmwareFile file = readFirmwareFile(path);
    // A refused file also drops the one loaded before.
    firmwareImage.clear();
    isFirmwareLoaded = false;
    if (file.result == FirmwareFileResult::CannotOpen) {
        showMsg(kMsgResult, langText("打开失败"), langText("抱歉!未能打开此文件, 这可能是由于没有足够的权限造成的。"), MsgStay::UntilDismissed);
        return;
    }
    // The log is restarted only once the file could be opened, and path and size are written
    // before the content is judged, so they also appear for a file that is then rejected.
    appendProgramInfo(true, QString());
    appendProgramInfo(false, langText("文件路径：") + path);
    appendProgramInfo(false, QString::asprintf("%s%lld%s", qUtf8Printable(langText("文件大小：")),
                                               static_cast<long long>(file.fileSize),
                                               qUtf8Printable(langText("字节"))));
    if (file.result == FirmwareFileResult::TooLarge || file.result == FirmwareFileResult::BadHeader) {
        showMsg(kMsgResult, langText("提示"), langText("Bin 文件错误！"), MsgStay::UntilDismissed);
        return;
    }
    if (file.result == FirmwareFileResult::NoImage) {
        showMsg(kMsgResult, langText("提示"), langText("固件文件只有文件头，没有程序！"), MsgStay::UntilDismissed);
        return;
    }
    // The image and its flag are set together, and only for this result; on_BtnMCU_clicked relies
    // on the flag alone.
    if (file.result == FirmwareFileResult::Loaded) {
        firmwareImage = file.image;
        isFirmwareLoaded = true;
    }
}

void UIMSYS::on_BtnMCU_clicked()
{
    if (!isIdle())
        return;
    if (!isFirmwareLoaded) {
        showMsg(kMsgResult, langText("提示"), langText("未加载程序！"), MsgStay::UntilDismissed);
        return;
    }
    // With no unit connected, nothing is sent and no message appears; the bar just goes back to
    // zero.
    if (!gMac.var.isConnected) {
        ui->hsProgress->setMaximum(kPercentDone);
        ui->hsProgress->setValue(0);
        return;
    }
    // The bar is reset only when the upgrade really starts; otherwise it keeps its value.
    if (control->startUpgrade(firmwareImage, true))
        ui->hsProgress->setValue(0);
}

void UIMSYS::upgradeFinished()
{
    // Ends the controller's progress first, then reports the same text in the message box and in
    // the program log.
    control->endProgress();
    showMsg(kMsgResult, langText("提示"), langText(kUpgradeFinishedText));
    appendProgramInfo(false, langText(kUpgradeFinishedText));
}

// ---- noise threshold and advanced functions

void UIMSYS::updateNoise()
{
    int code;
    {
        MutexLock lock(gMac.modelMutex);
        code = gMac.data.masterData.noiseGate;
    }
    // Without the blocker, setText would fire textChanged, and leNoise_textChanged would make this
    // the current page on a mere refresh.
    const QSignalBlocker block(ui->leNoise);
    // Code 85 shows as 85 - 145, "-60dB"; code 25 shows as "OFF".
    ui->leNoise->setText(code > kNoiseOff ? QString::asprintf("%ddB", code - kNoiseOffset) : QString("OFF"));
}

void UIMSYS::leNoise_textChanged(QString edit)
{
    qCDebug(lcSystem).noquote() << "leNoise_textChanged:" << edit;
    MutexLock lock(gMac.modelMutex);
    // Reached when the user edits the field, since updateNoise blocks the signal: typing here
    // makes the system page the current one.
    gMac.var.curPage = kPageSystem;
}

void UIMSYS::leNoise_returnPress()
{
    if (!isIdle())
        return;
    qCDebug(lcSystem).noquote() << "UIMSYS::leNoise_returnPress()";
    long db = 0;
    if (typedSteps(ui->leNoise->text(), TypedEntry::PageNoise, db)) {
        MutexLock lock(gMac.modelMutex);
        // Turns dB back into a code: -60 + 145 gives 85. The cast keeps the value only if the sum
        // lies within 0 to 255, so the accepted range of PageNoise has to respect that.
        gMac.data.masterData.noiseGate = uint8_t(db + kNoiseOffset);
    }
    // Also runs after a rejected entry, which puts the stored value back in place of what was
    // typed.
    updateNoise();
}

void UIMSYS::stepNoise(bool up)
{
    {
        MutexLock lock(gMac.modelMutex);
        uint8_t &code = gMac.data.masterData.noiseGate;
        // Moves one dB and stops at the ends: from 125 up, min(126, 125) stays 125; from 25 down,
        // max(24, 25) stays 25. The subtraction is done in int, so 0 - 1 is -1 and becomes 25
        // instead of wrapping to 255.
        code = up ? uint8_t(qMin(int(uint8_t(code + 1)), kNoiseMax)) : uint8_t(qMax(code - 1, kNoiseOff));
    }
    updateNoise();
}

void UIMSYS::on_btnAdvFun_2_clicked()
{
    // The page does not carry out this function itself; it passes a menu code to whoever is
    // connected, as the two slots below do with their own codes.
    if (isIdle())
        emit sendUIMSYS_Signals_Fun_MenuOPT(109);
}

void UIMSYS::on_btnAdvFun_3_clicked()
{
    if (isIdle())
        emit sendUIMSYS_Signals_Fun_MenuOPT(100);
}

void UIMSYS::on_btnAdvFun_4_clicked()
{
    if (isIdle())
        emit sendUIMSYS_Signals_Fun_MenuOPT(101);
}

void UIMSYS::wheelEvent(QWheelEvent *event)
{
    // The wheel changes the threshold from anywhere on the page where a child widget has not taken
    // the event, whether or not leNoise has the focus. Zero means no full step to apply.
    const int step = wheelStep(event);
    if (step == 0 || control->isBusy())
        return;
    stepNoise(step > 0);
}

// Adds behaviour without swallowing events: the noise field gets focus and arrow-key steps, and
// the picture buttons get their pressed look.
bool UIMSYS::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool press = type == QEvent::MouseButtonPress;
    const bool release = type == QEvent::MouseButtonRelease;
    if (watched == ui->leNoise) {
        if (press) {
            ui->leNoise->setFocus(Qt::MouseFocusReason);
        } else if (type == QEvent::KeyPress && !control->isBusy()) {
            // The cast is valid because the type was just checked to be KeyPress.
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Left || key == Qt::Key_Down)
                stepNoise(false);
            else if (key == Qt::Key_Up || key == Qt::Key_Right)
                stepNoise(true);
        }
    } else if (press || release) {
        // Release restores the normal look even if the mouse has left the button and no click
        // follows.
        if (watched == ui->btnEff_7 || watched == ui->btnEff_8 || watched == ui->btnEff_9 || watched == ui->btnEff_10)
            static_cast<QWidget *>(watched)->setStyleSheet(press ? kScenePressedLook : kSceneLook);
        else if (watched == ui->btnAdvFun_2)
            ui->btnAdvFun_2->setStyleSheet(advancedLook(2, press));
        else if (watched == ui->btnAdvFun_3)
            ui->btnAdvFun_3->setStyleSheet(advancedLook(3, press));
        else if (watched == ui->btnAdvFun_4)
            ui->btnAdvFun_4->setStyleSheet(advancedLook(4, press));
    }
    // The base class returns false, so the event goes on to the widget and buttons still click and
    // text is still typed. Returning true here would block them.
    return QWidget::eventFilter(watched, event);
}

// Its meta-object here, not in the pages' shared moc file: a program that shows no system page needs no link.
#include "moc_UIMSYS.cpp"
