/*
 * Turns the controls of the master column into changes of gMac, dialogs or signals to the owner.
 * Volume and mute are stored here and shown at once, while preset recall, preset store and
 * encryption are only passed on. Link and lock are tied together: setLinkState gives the lock the
 * same state through setLockState, and both emit sendSignalsUpdateChByUITopFun. updateUI redraws
 * from one snapshot of the model and then refreshes several of the dialogs.
 */
#include "UITopFun.h"

#include <QEvent>
#include <QSignalBlocker>

#include "base/LangTable.h"
#include "dialogs/DialogACK.h"
#include "dialogs/DialogEffCall.h"
#include "dialogs/DialogEffSave.h"
#include "dialogs/DialogLook.h"
#include "inputs/InputSourceDialog.h"
#include "model/MacState.h"
#include "model/SpeakerTypes.h"
#include "outputs/DialogOutLink.h"
#include "outputs/DialogOutSpeakType.h"
#include "mixer/AssistSourceDialog.h"
#include "mixer/DialogMixCh.h"
#include "ui_UITopFun.h"
#include "model/LogCategories.h"

namespace {

constexpr char kButtonLook[] =
    "QPushButton{background-color:#333333;color:#cbcbcb;border:1px solid #aaaaaa;border-radius:3px;}";
// The side margins of -6px let the handle overhang the 5px groove, which makes it 17px wide.
constexpr char kSliderLook[] =
    "QSlider::groove:vertical{background:#666666;width:5px;border-radius:1px;}"
    "QSlider::add-page:vertical{background:#666666;border-radius:2px;}"
    "QSlider::sub-page:vertical{background:#666666;border-radius:2px;}"
    "QSlider::handle:vertical{border-image:url(:/images/sb_normal.png);height:10px;"
    "margin:1px -6px 1px -6px;}"
    "QSlider::handle:vertical:pressed{border-image:url(:/images/sb_press.png);}";

} // namespace

UITopFun::UITopFun(QWidget *parent) : QWidget(parent), ui(new Ui::UITopFun)
{
    ui->setupUi(this);
    iconSoundOn = QIcon(":/images/mutepress.png");
    iconMuted = QIcon(":/images/mutenormal.png");
    iconHover = QIcon(":/images/mutemove.png");
    // The dialogs are children of this widget, so Qt deletes them. They must exist before updateUI
    // runs at the end of the constructor, since it calls into them.
    inputSourceDialog = new InputSourceDialog(this);
    assistSourceDialog = new AssistSourceDialog(this);
    effCallDialog = new DialogEffCall(this);
    effSaveDialog = new DialogEffSave(this);
    mixDialog = new DialogMixCh(this);
    ackDialog = new DialogACK(this);
    speakTypeDialog = new DialogOutSpeakType(this);
    outLinkDialog = new DialogOutLink(this);

    connect(outLinkDialog, &DialogOutLink::sendClickOK, this, &UITopFun::recDialogOutLinkRes);
    connect(speakTypeDialog, &DialogOutSpeakType::send_Signals_Fun_SpeakTypeChange, this,
            &UITopFun::recDialogOutSpeakType_Signals_Fun_SpeakTypeChange);
    connect(inputSourceDialog, &InputSourceDialog::updateSource, this, &UITopFun::updateMainSource);
    connect(assistSourceDialog, &AssistSourceDialog::updateSource, this, &UITopFun::updateMixSource);
    connect(effCallDialog, &DialogEffCall::callGroup, this, &UITopFun::recCallEff);
    connect(effSaveDialog, &DialogEffSave::saveGroup, this, &UITopFun::recSaveEff);

    setAttribute(Qt::WA_StyledBackground);
    ui->gbFCon->setStyleSheet("background-color:#000000;color:#ffffff;");
    for (QPushButton *button : {ui->btnEffectCall, ui->btnEffectSave, ui->btnLink, ui->btnReset, ui->btnLock})
        button->setStyleSheet(kButtonLook);
    ui->btnEffectCall->setIcon(QIcon(":/images/effect_call.png"));
    ui->btnEffectCall->setIconSize(QSize(16, 16));
    ui->btnEffectSave->setIcon(QIcon(":/images/effect_save.png"));
    ui->btnEffectSave->setIconSize(QSize(16, 16));
    QFont volumeFont("Microsoft YaHei", 16);
    volumeFont.setBold(true);
    ui->lbMainVol->setFont(volumeFont);
    ui->hsMainVol->setRange(0, gMac.masterVolMax);
    ui->hsMainVol->setSingleStep(1);
    ui->hsMainVol->setPageStep(1);
    ui->hsMainVol->setStyleSheet(kSliderLook);
    // A button has no signal for the pointer entering or leaving, so the hover picture is driven
    // from eventFilter.
    ui->btnMainVol->installEventFilter(this);
    updateUI();
}

UITopFun::~UITopFun()
{
    delete ui;
}

void UITopFun::updateUI()
{
    int volume;
    bool soundOn;
    bool locked;
    {
        // Volume, mute and lock are read under one lock, so the bar shows values from the same
        // moment.
        MutexLock lock(gMac.modelMutex);
        volume = gMac.data.masterData.masterVolume;
        soundOn = gMac.data.masterData.masterOn != 0;
        locked = gMac.var.isOutputLocked;
    }
    ui->lbMainVol->setText(QString::number(volume));
    {
        // Showing the stored volume is no edit: it must not unmute.
        const QSignalBlocker block(ui->hsMainVol);
        ui->hsMainVol->setValue(volume);
    }
    ui->btnMainVol->setIcon(soundOn ? iconSoundOn : iconMuted);
    ui->lbMainVolT->setText(langText("总音量"));
    ui->btnEffectCall->setText(langText("调用"));
    ui->btnEffectSave->setText(langText("保存"));
    ui->btnLink->setText(langText("联调"));
    ui->btnReset->setText(langText("加密"));
    showLock(locked);
    inputSourceDialog->updateUI();
    assistSourceDialog->updateUI();
    effCallDialog->updateUI();
    effSaveDialog->updateUI();
    mixDialog->updateUI();
}

// The slider signals only when its value changes, so a press that leaves it in place does not
// unmute.
void UITopFun::on_hsMainVol_valueChanged(int value)
{
    {
        MutexLock lock(gMac.modelMutex);
        MasterBlock &master = gMac.data.masterData;
        master.masterVolume = uint16_t(value);
        // Moving the volume always unmutes.
        master.masterOn = 1;
    }
    ui->lbMainVol->setText(QString::number(value));
    ui->btnMainVol->setIcon(iconSoundOn);
}

void UITopFun::on_btnMainVol_clicked()
{
    bool soundOn;
    {
        MutexLock lock(gMac.modelMutex);
        uint8_t &on = gMac.data.masterData.masterOn;
        on = on != 0 ? 0 : 1;
        soundOn = on != 0;
    }
    qCDebug(lcSpeakers) << "MainvolMuteFlg" << soundOn;
    ui->btnMainVol->setIcon(soundOn ? iconSoundOn : iconMuted);
}

bool UITopFun::eventFilter(QObject *watched, QEvent *event)
{
    const bool enter = event->type() == QEvent::Enter;
    // Only the mute button's enter and leave events are handled here; everything else goes to the
    // base class.
    if (watched != ui->btnMainVol || (!enter && event->type() != QEvent::Leave))
        return QWidget::eventFilter(watched, event);
    bool soundOn;
    {
        MutexLock lock(gMac.modelMutex);
        soundOn = gMac.data.masterData.masterOn != 0;
    }
    // The hover picture appears only while sound is on; a muted button keeps its muted icon under
    // the pointer.
    if (soundOn)
        ui->btnMainVol->setIcon(enter ? iconHover : iconSoundOn);
    // Returning true ends the event here, so the button does not receive its own enter and leave
    // events.
    return true;
}

void UITopFun::on_btnEffectCall_clicked()
{
    // The recall and store dialogs replace each other, so opening one hides the other.
    effSaveDialog->hide();
    effCallDialog->show();
    effCallDialog->updateUI();
}

void UITopFun::on_btnEffectSave_clicked()
{
    effCallDialog->hide();
    effSaveDialog->show();
    effSaveDialog->updateUI();
}

void UITopFun::on_btnReset_clicked()
{
    emit sendUITopFun_Signals_Encrypt();
}

void UITopFun::showLock(bool locked)
{
    // The icon shows the present state but the caption names what a click will do: a locked output
    // setup offers to unlock.
    ui->btnLock->setIcon(QIcon(locked ? ":/images/outlockpress.png" : ":/images/outlocknormal.png"));
    ui->btnLock->setText(langText(locked ? "解锁" : "锁定"));
}

void UITopFun::setLockState(bool on)
{
    {
        MutexLock lock(gMac.modelMutex);
        gMac.var.isOutputLocked = on;
    }
    // Drawing and signalling come after the lock scope, so a receiver that takes the mutex does
    // not find it held here.
    showLock(on);
    emit sendSignalsUpdateChByUITopFun();
}

void UITopFun::setLinkState(bool on)
{
    {
        MutexLock lock(gMac.modelMutex);
        gMac.var.isChannelLinked = on;
    }
    // This already emits the update signal once, before the partners are cleared below; the second
    // emit at the end lets receivers see the cleared pairs.
    setLockState(on);
    // Only switching off touches the partners; switching on keeps the pairs that are already set.
    if (!on) {
        MutexLock lock(gMac.modelMutex);
        for (int i = 0; i < gMac.outputCount; ++i)
            gMac.var.linkPairs[i].partner = 0;
    }
    ui->btnLink->setIcon(QIcon(on ? ":/images/outlinkpress.png" : ":/images/outlinknormal.png"));
    emit sendSignalsUpdateChByUITopFun();
}

// Runs the confirmation box modally; true for OK.
bool UITopFun::ask(const char *question)
{
    ackDialog->setMsg(kMsgQuestion, langText("提示"), langText(question));
    // A result of 1 is QDialog::Accepted. Callers with a mere notice use the same box and ignore
    // the answer.
    return ackDialog->exec() == 1;
}

void UITopFun::on_btnLink_clicked()
{
    bool linked;
    bool pairFound;
    {
        MutexLock lock(gMac.modelMutex);
        linked = gMac.var.isChannelLinked;
        pairFound = hasLeftRightPair();
    }
    // A linked setup is unlinked at once, without a question, and setLinkState(false) also unlocks
    // it. With a pair available this only opens the link dialog; the link itself is set when its
    // OK reaches recDialogOutLinkRes.
    if (linked) {
        setLinkState(false);
    } else if (pairFound) {
        outLinkDialog->show();
        outLinkDialog->updateLanguage();
    } else {
        ask("没有左右通道可以联调！");
    }
}

void UITopFun::on_btnLock_clicked()
{
    bool locked;
    bool anyType = false;
    {
        // The scope closes before any question is asked, because the box waits for the user and
        // the mutex would stay held all that time.
        MutexLock lock(gMac.modelMutex);
        locked = gMac.var.isOutputLocked;
        // One output with a type other than 0 is enough: types 0, 0, 7 allow locking, and all
        // zeros lead to the notice.
        for (int ch = 0; ch < gMac.outputCount; ++ch)
            anyType = anyType || outputTypeOf(ch) != 0;
    }
    if (locked) {
        if (ask("确定解锁输出配置吗?")) {
            // Unlocking also drops the link: the next call clears the partners and repeats the
            // unlocked state.
            setLockState(false);
            setLinkState(false);
        }
    } else if (!anyType) {
        ask("所有输出配置为空，输出配置不能锁定。");
    } else if (ask("确定锁定输出配置吗?")) {
        setLockState(true);
    }
}

void UITopFun::recDialogOutLinkRes()
{
    // Linking locks the output setup as well, through setLockState.
    setLinkState(true);
}

void UITopFun::recDialogOutSpeakType_Signals_Fun_SpeakTypeChange()
{
    // A changed speaker type is announced with the same signal as a lock or link change, so
    // receivers cannot tell them apart.
    emit sendSignalsUpdateChByUITopFun();
}

void UITopFun::recCallEff(int group)
{
    emit callEff(group);
}

void UITopFun::recSaveEff(int group)
{
    emit saveEff(group);
}

// A source chosen in the source dialogs changes nothing on the bar.
void UITopFun::updateMainSource() {}

void UITopFun::updateMixSource() {}
