#include "DialogUpgrade.h"

#include "control/DeviceControl.h"
#include "DialogLook.h"
#include "DialogShowMsg.h"
#include "FirmwareFile.h"
#include "common/FileChooser.h"
#include "control/BatchReport.h"
#include "base/LangTable.h"
#include "base/Setting.h"
#include "link/COMThread.h"
#include "link/FirmwareUpgrade.h"
#include "model/MacState.h"
#include "ui_DialogUpgrade.h"

namespace {

constexpr int kTimerMs = 100;
constexpr int kPercent = 100;
const QColor kInfoColour(200, 200, 200);

constexpr char kInfoStyleSheet[] =
    "background-color:#333333;color:#ffffff;border-color: #32434F;border-width:0px;border-style: solid;";
constexpr char kPercentStyleSheet[] =
    "background-color:#00222D37;border-color: #00222D37;border-width:1px;border-style: solid;color:#ffffff;";
constexpr char kProgressStyleSheet[] =
    "QSlider::groove:horizontal {border: 0px solid #bbb;}"
    "QSlider::sub-page:horizontal {background:#CBAF87;border-radius: 0px;margin-top:0px;margin-bottom:0px;}"
    "QSlider::add-page:horizontal {background:#333333;border: 0px solid #777;border-radius: 0px;margin-top:0px;"
    "margin-bottom:0px;}"
    "QSlider::handle:horizontal {background: #00484848;width:0px;border: 0px solid #00484848;border-radius: 0px;"
    "margin-top:0px;margin-bottom:0px;}"
    "QSlider::handle:horizontal:hover { background: #00484848;width: 0px;border: 0px solid #00484848;"
    "border-radius: 0px;margin-top:0px;margin-bottom:0px;}";

// What each upgrade step's reply adds to the info lines.
struct StepReport {
    ushort channelId;
    const char *text;
};
constexpr StepReport kStepReports[] = {
    {IAP_ENTER, "开始更新程序......"},
    {IAP_ERASE, "程序更新中......"},
    {DSP_UPGRADE, "进入DSP IAP程序 OK!"},
};

} // namespace

DialogUpgrade::DialogUpgrade(QWidget *parent, DeviceControl *control)
    : QDialog(parent), ui(new Ui::DialogUpgrade), control(control), messages(this)
{
    ui->setupUi(this);
    setDialogFrame(this, ui->titleBar);
    ui->titleBar->setTitle(langText("固件更新"));
    setStyleSheet(kDialogStyleSheet);
    ui->gbCon->setStyleSheet(kPanelStyleSheet);
    ui->BtnLoad->setStyleSheet(buttonStyleSheet);
    ui->BtnMCU->setStyleSheet(buttonStyleSheet);
    ui->tbProgramInfo->setStyleSheet(kInfoStyleSheet);
    ui->lbp->setStyleSheet(kPercentStyleSheet);
    ui->hsProgress->setStyleSheet(kProgressStyleSheet);
    showNoProgress();
    ui->hsProgress->setEnabled(false);
    updateLanguage();
    connect(&timer, &QTimer::timeout, this, &DialogUpgrade::timeoutSlot);
    timer.setInterval(kTimerMs);
    messages.runWhileCounting(&timer);
}

DialogUpgrade::~DialogUpgrade()
{
    timer.stop();
    delete ui;
}

void DialogUpgrade::updateLanguage()
{
    if (gMac.var.language == lastLanguage)
        return;
    lastLanguage = gMac.var.language;
    setWindowTitle(langText("固件更新"));
    ui->titleBar->setTitle(langText("固件更新"));
    ui->BtnLoad->setText(langText("加载固件"));
    ui->BtnMCU->setText(langText("升级"));
}

void DialogUpgrade::timeoutSlot()
{
    messages.tick();
}

// The box runs modally until the countdown hides it; a message shown during
// that run only replaces the text and restarts the count.
void DialogUpgrade::showMsg(int type, const QString &title, const QString &msg, MsgStay stay)
{
    const bool inRun = messages.box()->isVisible();
    messages.showMsg(type, title, msg, stay);
    if (!inRun)
        messages.box()->exec();
}

void DialogUpgrade::appendInfo(bool clear, const QString &text)
{
    if (clear) {
        ui->tbProgramInfo->clear();
        return;
    }
    ui->tbProgramInfo->setTextColor(kInfoColour);
    ui->tbProgramInfo->setPlainText(ui->tbProgramInfo->toPlainText() + text + "\r\n");
    ui->tbProgramInfo->moveCursor(QTextCursor::End);
}

void DialogUpgrade::updateProgress()
{
    int total;
    int queued;
    {
        MutexLock lock(gMac.modelMutex);
        total = gMac.var.upgradeTotal;
        queued = gMac.sendQueue.size();
    }
    if (total == 0)
        return;
    const int done = qMax(0, total - queued);
    ui->hsProgress->setMaximum(total);
    ui->hsProgress->setValue(done);
    ui->lbp->setText(QString::asprintf("%d%%", int(qint64(done) * kPercent / total)));
}

void DialogUpgrade::showNoProgress()
{
    ui->hsProgress->setMaximum(kPercent);
    ui->hsProgress->setValue(0);
    ui->lbp->setText(QStringLiteral("0%"));
}

void DialogUpgrade::forgetFirmware()
{
    firmwareLoaded = false;
    MutexLock lock(gMac.modelMutex);
    gMac.var.firmwareData.clear();
}

void DialogUpgrade::on_BtnLoad_clicked()
{
    const QString path = chooseFile(this, FileChoice::Open, langText("读取文件"), Setting::fileDialogStartFolder(),
                                    QString(), langText("程序文件(*.bin *.BIN)"));
    if (!path.isEmpty())
        loadFirmwareFile(path);
}

// A refused file also drops the image loaded before, so the next upgrade can
// never send bytes of an earlier file.
void DialogUpgrade::loadFirmwareFile(const QString &path)
{
    Setting::rememberChosenFile(path);
    // The bar of a finished run belongs to its file; a running one keeps counting.
    if (!gMac.var.isUpgrading)
        showNoProgress();
    const FirmwareFile file = readFirmwareFile(path);
    if (file.result == FirmwareFileResult::CannotOpen) {
        forgetFirmware();
        showMsg(kMsgResult, langText("打开失败"), langText("抱歉!未能打开此文件, 这可能是由于没有足够的权限造成的。"), MsgStay::UntilDismissed);
        return;
    }
    appendInfo(true, QString());
    appendInfo(false, langText("文件路径：") + path);
    appendInfo(false, langText("文件大小：") + QString::number(file.fileSize) + langText("字节"));
    forgetFirmware();
    if (file.result == FirmwareFileResult::TooLarge || file.result == FirmwareFileResult::BadHeader) {
        showMsg(kMsgResult, langText("提示"), langText("Bin 文件错误！"), MsgStay::UntilDismissed);
        return;
    }
    if (file.result == FirmwareFileResult::NoImage) {
        showMsg(kMsgResult, langText("提示"), langText("固件文件只有文件头，没有程序！"), MsgStay::UntilDismissed);
        return;
    }
    if (file.result == FirmwareFileResult::Loaded) {
        MutexLock lock(gMac.modelMutex);
        gMac.var.firmwareData = file.image;
        firmwareLoaded = true;
    }
}

void DialogUpgrade::on_BtnMCU_clicked()
{
    // A running upgrade has consumed its file: the controller says that it runs.
    if (!firmwareLoaded && !gMac.var.isUpgrading) {
        showMsg(kMsgResult, langText("提示"), langText("未加载程序！"), MsgStay::UntilDismissed);
        return;
    }
    // Unplugged: the bar starts again; a running upgrade is still said by the controller.
    if (!gMac.var.isConnected && !gMac.var.isUpgrading) {
        showNoProgress();
        return;
    }
    QByteArray image;
    {
        MutexLock lock(gMac.modelMutex);
        image = gMac.var.firmwareData;
    }
    const DeviceControl::Say say = [this](int type, const QString &title, const QString &text) {
        showMsg(type, title, text, MsgStay::UntilDismissed);
    };
    if (!control->startUpgrade(image, false, say))
        return;
    // A notice, no refusal: it stays for its reading time.
    showMsg(kMsgResult, langText("提示"), langText(kUpgradeStartedText), MsgStay::Reading);
    // The image has been queued and consumed; another upgrade needs the file again.
    firmwareLoaded = false;
    updateProgress();
}

// The upgrade's state is the link's: it ended the upgrade before any of this is shown.
void DialogUpgrade::upgradeEnded(bool ok, const char *failure, bool restarts)
{
    if (!ok) {
        const QString text = langText(failure ? failure : kUpgradeFailedText);
        appendInfo(false, text);
        showMsg(kMsgResult, langText("提示"), text, MsgStay::UntilDismissed);
        return;
    }
    appendInfo(false, langText(kUpgradeDoneText));
    // The unit starts its new program: its link drops and comes back by itself.
    if (restarts)
        appendInfo(false, langText(kUpgradeRestartingText));
    ui->hsProgress->setMaximum(kPercent);
    ui->hsProgress->setValue(kPercent);
    ui->lbp->setText("100%");
    showMsg(kMsgResult, langText("提示"), langText(kUpgradeDoneText), MsgStay::Reading);
}

void DialogUpgrade::showUpgradeStatus(ushort Type, ushort FrameType, ushort, ushort DataType, ushort ChannelID, ushort)
{
    if (Type == UPDATE_UPGRADE_FAILED) {
        upgradeEnded(false);
        return;
    }
    if (DataType != DT_SYSTEM)
        return;
    if (Type == UPDATE_BATCH_REFUSED) {
        stepRefused(ChannelID);
        return;
    }
    for (const StepReport &step : kStepReports) {
        if (ChannelID == step.channelId) {
            if (FrameType == FT_ACK)
                appendInfo(false, langText(step.text));
            return;
        }
    }
    if (ChannelID == IAP_PACKAGE || ChannelID == DSP_PACKAGE) {
        updateProgress();
    } else if ((ChannelID == IAP_END || ChannelID == DSP_END) && (FrameType == FT_ERROR || FrameType == FT_ACK)) {
        upgradeEnded(FrameType == FT_ACK, nullptr, ChannelID == IAP_END);
    }
}

void DialogUpgrade::showRestarted(const QString &text)
{
    appendInfo(false, text);
    showMsg(kMsgResult, langText("提示"), text, MsgStay::Reading);
}

// The unit refused a step, and the link sent none after it. A refused end is
// said with its reply; a refused start left the unit running its program.
void DialogUpgrade::stepRefused(ushort channelId)
{
    if (channelId == IAP_END || channelId == DSP_END)
        return;
    const bool started = channelId != IAP_ENTER && channelId != DSP_UPGRADE;
    upgradeEnded(false, started ? kUpgradeFailedText : kUpgradeNotStartedText);
}
