/*
 * Asks for confirmation and then clears the output configuration in the model. The clearing is
 * done under modelMutex by a local helper; the signal that follows tells the owner that the types
 * have changed. Cancel just closes the dialog.
 */
#include "DialogOutSpeakType.h"

#include "base/LangTable.h"
#include "dialogs/DialogLook.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "ui_DialogOutSpeakType.h"

#include <algorithm>
#include <iterator>

namespace {

// The same corners that SpeakerTypes gives to outputs without a type, spanning 20 to 20000.
constexpr uint16_t kResetHpFreq = 20;
constexpr uint16_t kResetLpFreq = 20000;

// Linkwitz-Riley with slope code 0 on both filters; the crossover editor turns
// the even code into a Linkwitz-Riley slope when it shows the channel.
void clearOutputConfiguration()
{
    MutexLock lock(gMac.modelMutex);
    std::fill(std::begin(gMac.data.speakerType), std::end(gMac.data.speakerType), 0);
    // outputCount is capped so that the loop cannot run past the output array.
    const int count = qMin<int>(gMac.outputCount, kChannelSlots);
    for (int i = 0; i < count; ++i)
        gMac.data.output[i].crossover = Crossover{kResetHpFreq, 0, 0, kResetLpFreq, 0, 0};
}

} // namespace

DialogOutSpeakType::DialogOutSpeakType(QWidget *parent) : QDialog(parent), ui(new Ui::DialogOutSpeakType)
{
    ui->setupUi(this);
    setDialogFrame(this, ui->titleBar);
    ui->titleBar->setTitle(langText("通道重置"));
    setStyleSheet(kDialogStyleSheet);
    ui->gbCon->setStyleSheet(kPanelStyleSheet);
    ui->btnIndex->setStyleSheet(kClearStyleSheet);
    ui->lbMsg->setStyleSheet(kClearStyleSheet);
    ui->btnClean->setStyleSheet(buttonStyleSheet);
    ui->btnCannel->setStyleSheet(buttonStyleSheet);
    ui->btnIndex->setIcon(QIcon(":/images/alarmline.png"));
    ui->btnIndex->setIconSize(QSize(40, 40));
    ui->lbMsg->setWordWrap(true);
}

DialogOutSpeakType::~DialogOutSpeakType()
{
    delete ui;
}

void DialogOutSpeakType::updateLanguage()
{
    // Skips the work unless the language has changed; the message and button texts are set only
    // here.
    if (gMac.var.language == lastLanguage)
        return;
    lastLanguage = gMac.var.language;
    ui->titleBar->setTitle(langText("通道重置"));
    ui->lbMsg->setText(langText("是否清空配置？"));
    ui->btnCannel->setText(langText("取消"));
    ui->btnClean->setText(langText("清空"));
}

void DialogOutSpeakType::on_btnClean_clicked()
{
    // While edits are locked the click does nothing and the dialog stays open.
    if (pageEditsLocked())
        return;
    // The helper has released modelMutex when it returns, so slots of the signal below can lock it
    // themselves.
    clearOutputConfiguration();
    emit send_Signals_Fun_SpeakTypeChange();
    close();
}

void DialogOutSpeakType::on_btnCannel_clicked()
{
    close();
}
