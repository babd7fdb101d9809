/*
 * Runs the top panel: connection state, input source, Bluetooth priority, preset buttons and the
 * encrypt button. Source and priority are written to the shared model under its mutex, and the
 * panel is redrawn from that model. Other requests leave as signals for the owner to act on. The
 * preset dialogs belong to the panel, which passes their choices on and asks the controller for a
 * refusal before opening them. Code that shows model values in the combo blocks its signals, so
 * that a refresh is not taken for a user's choice.
 */
#include "UIMMainVol.h"

#include "MenuCodes.h"
#include "WindowLook.h"
#include "common/AppFont.h"
#include "base/LangTable.h"
#include "control/DeviceControl.h"
#include "dialogs/DialogEffCall.h"
#include "dialogs/DialogEffSave.h"
#include "dialogs/DialogLook.h"
#include "inputs/InputSourceDialog.h"
#include "model/MacState.h"
#include "ui_UIMMainVol.h"
#include "model/LogCategories.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <mutex>

namespace {

// Milliseconds between two ticks of the message countdown.
constexpr int kCountdownMs = 100;

constexpr char kStripStyleSheet[] =
    "background-color:#333333;color:#ffffff;border-radius:0px;border-width:0px;border-style: solid;";
constexpr char kLabelStyleSheet[] = "background-color:#00000000;border-width:0px;";
constexpr char kNameStyleSheet[] = "background-color:#00000000;color:#CBAF87;border-width:0px;";
constexpr char kComboStyleSheet[] =
    "QComboBox{   color:white;  background-color:#0025303C;  border-radius: 2px;  border-top: 1px solid rgb(170, 170,170);"
    "  border-left: 1px solid rgb(170, 170, 170);  border-right: 1px solid rgb(170, 170, 170);"
    "  border-bottom: 1px solid rgb(170, 170, 170);  padding-left: 20px;}"
    "QComboBox QAbstractItemView {selection-color:black;border-radius:1px;padding-left:0px;padding-right:0px;"
    "margin-top:2px;outline: 0px solid #000000;border: 0px solid #666666;background-color:#26282b;"
    "selection-background-color:#CBAF87;} QComboBox::drop-down { subcontrol-origin: padding;"
    " subcontrol-position: top right; width: 15px; border:none; } QComboBox::down-arrow { width: 15px;"
    "  background: transparent;  padding: 0px 3px 0px 0px;border-color:#00aaaaaa;border-width:0px;"
    "border-style: solid; image: url(:/images/downarrowready.png); }"
    " QComboBox::down-arrow:on { image: url(:/images/downarrowyes.png);}";
// The padding keeps the text clear of the status lamp at the left end of the
// background picture.
constexpr char kConnectedStyleSheet[] =
    "QPushButton{border: none; padding-left: 12px; padding-right: 4px; background-image: url(:/images/connected.png);}"
    "QPushButton:hover{background-image: url(:/images/connected.png);}"
    "QPushButton:pressed{background-image: url(:/images/connected.png);}";
constexpr char kDisconnectedStyleSheet[] =
    "QPushButton{border: none; padding-left: 12px; padding-right: 4px; background-image: url(:/images/disconnect.png);}"
    "QPushButton:hover{background-image: url(:/images/connected.png);}"
    "QPushButton:pressed{background-image: url(:/images/connected.png);}";

// The combo's items, index = inputSource; 5 (USB drive) shows as coaxial.
constexpr const char *kSourceTexts[] = {"光纤", "高电平", "蓝牙", "低电平", "同轴"};
// Taken from the array, so a new source text also extends the filling, relabelling and range
// checks of the combo.
constexpr int kSourceItems = int(std::size(kSourceTexts));
constexpr int kCoaxialItem = 4;
// The highest inputSource the combo can show; larger values leave it as it was.
constexpr int kLastShownSource = 5;

// The form's width of the source and Bluetooth labels.
constexpr int kLabelWidth = 100;

// A label as wide as the form gives it or as its text needs: a narrow window
// takes its room from the spacers, not from the words.
void keepTextWidth(QLabel *label)
{
    // The size hint follows the current text, so this must run after setText. A hint of 80 gives
    // 100, a hint of 130 gives 130.
    label->setMinimumWidth(std::max(kLabelWidth, label->sizeHint().width()));
}

} // namespace

// Order matters here. setupUi comes first because it creates the widgets and connects the
// on_..._... slots by name, so those slots are live for the rest of the constructor. The combo
// gets its items before updateUI selects one, and the timer has its slot and interval before the
// message countdown takes it over.
UIMMainVol::UIMMainVol(QWidget *parent, DeviceControl *control)
    : QWidget(parent), ui(new Ui::UIMMainVol), control(control), timer(nullptr), msg(this),
      connectedStyleSheet(kConnectedStyleSheet), disconnectedStyleSheet(kDisconnectedStyleSheet)
{
    ui->setupUi(this);
    ui->gbCon->setStyleSheet(kStripStyleSheet);
    ui->lbCurEFFTitle->setStyleSheet(kLabelStyleSheet);
    ui->lbEF->setStyleSheet(kLabelStyleSheet);
    ui->lbCurEFFName->setStyleSheet(kNameStyleSheet);
    for (QPushButton *button : {ui->btnEffectCall, ui->btnEffectSave, ui->btnEncrypt})
        button->setStyleSheet(kGreyButtonStyleSheet);
    presetRecall = new DialogEffCall(this);
    presetStore = new DialogEffSave(this);
    // Both dialogs get the controller here, before a click can open them.
    presetRecall->setControl(control);
    presetStore->setControl(control);
    connect(presetRecall, SIGNAL(callGroup(int)), this, SLOT(recCallEff(int)));
    connect(presetStore, SIGNAL(saveGroup(int)), this, SLOT(recSaveEff(int)));
    for (QWidget *hidden : {static_cast<QWidget *>(ui->lbMainVol), static_cast<QWidget *>(ui->sbMainVol),
                            static_cast<QWidget *>(ui->btnMainVolTitle), static_cast<QWidget *>(ui->btnMainVol)})
        hidden->hide();
    {
        // The first item added to an empty combo moves its index from -1 to 0. Unblocked, that
        // would run the index slot, write source 0 into the model and announce a change that
        // nobody made.
        const QSignalBlocker quiet(ui->cbInputSource);
        for (const char *text : kSourceTexts)
            ui->cbInputSource->addItem(langText(text));
    }
    ui->cbInputSource->setStyleSheet(kComboStyleSheet);
    btOnIcon = QIcon(":/images/switch1_press.png");
    btOffIcon = QIcon(":/images/switch1_normal.png");
    // Hover colours for these buttons are set in eventFilter.
    for (QPushButton *button : {ui->btnEffectCall, ui->btnEffectSave, ui->btnEncrypt})
        button->installEventFilter(this);
    // Kept for the whole run and never shown: the source is chosen in the combo.
    sourceChooser = new InputSourceDialog(this);
    connect(sourceChooser, SIGNAL(updateSource()), this, SLOT(updateMainSource()));
    updateUI();
    timer = new QTimer(this);
    connect(timer, SIGNAL(timeout()), this, SLOT(timeoutSlot()));
    timer->setInterval(kCountdownMs);
    msg.runWhileCounting(timer);
}

UIMMainVol::~UIMMainVol()
{
    delete ui;
}

// Encryption, priority, connection and source are shown again on each call. The fixed labels are
// costlier, so they are set again just when the language differs from the last one shown. The
// encrypt and connect buttons translate their own texts, so they need no part in relabel.
void UIMMainVol::updateUI()
{
    updateEncryptState();
    updateBtPriorityIcon();
    setConnectState(gMac.var.isConnected);
    qCDebug(lcWindow).noquote() << "UIMMainVol gMac.var.language：" << gMac.var.language;
    if (gMac.var.language != lastLanguage) {
        lastLanguage = gMac.var.language;
        relabel();
    }
    updateMainSource();
}

void UIMMainVol::relabel()
{
    ui->lbMainS->setText(langText("主音源"));
    ui->lbEF->setText(langText("蓝牙优先"));
    keepTextWidth(ui->lbMainS);
    keepTextWidth(ui->lbEF);
    // Renaming entries must not reach the index slot, which would write to the model.
    const QSignalBlocker quiet(ui->cbInputSource);
    for (int i = 0; i < kSourceItems; ++i)
        ui->cbInputSource->setItemText(i, langText(kSourceTexts[i]));
    // Comes after the loop so that it works on the entries in the new language.
    fitEntries(ui->cbInputSource, kComboPixelSize);
    ui->lbCurEFFTitle->setText(langText("预置音效"));
    ui->btnEffectCall->setText(langText("调用"));
    ui->btnEffectSave->setText(langText("保存"));
}

// A unit in its boot loader is connected but not fine: it is shown so.
void UIMMainVol::setConnectState(bool connected)
{
    // Three states come out of two flags: connected and fine; connected but needing firmware,
    // which has its own text on the disconnected picture; and not connected, whatever the firmware
    // flag says.
    const bool fine = connected && !gMac.var.isFirmwareNeeded;
    ui->btnConnect->setStyleSheet(fine ? connectedStyleSheet : disconnectedStyleSheet);
    // A text longer than the room beside the lamp is set smaller rather than over the lamp.
    setFittingText(ui->btnConnect, langText(fine ? "已连接" : connected ? "需要固件" : "未连接"));
}

void UIMMainVol::updateMainSourceNow()
{
    updateMainSource();
}

void UIMMainVol::updateMainSource()
{
    int source;
    {
        MutexLock lock(gMac.modelMutex);
        source = gMac.data.inputSourceData.inputSource;
    }
    // A source without an entry leaves the combo on its former item.
    if (source > kLastShownSource)
        return;
    // Showing the amplifier's source is not a choice of the user: a stored 5
    // shows as coaxial and stays 5.
    const QSignalBlocker quiet(ui->cbInputSource);
    // Sources 0 to 3 select the item of the same number; 4 and 5 both select item 4.
    ui->cbInputSource->setCurrentIndex(source < kCoaxialItem ? source : kCoaxialItem);
}

// The button names what a click asks for, not the present state: locked data offers decryption, in
// gold, and open data offers encryption, in grey.
void UIMMainVol::updateEncryptState()
{
    const bool locked = gMac.var.isEncrypted;
    ui->btnEncrypt->setText(langText(locked ? "解密" : "加密"));
    ui->btnEncrypt->setStyleSheet(locked ? kGoldButtonStyleSheet : kGreyButtonStyleSheet);
}

void UIMMainVol::updateBtPriorityIcon()
{
    bool on;
    {
        MutexLock lock(gMac.modelMutex);
        on = gMac.data.masterData.btPriority != 0;
    }
    ui->btnBTF->setIcon(on ? btOnIcon : btOffIcon);
}

void UIMMainVol::showMsg(int type, const QString &title, const QString &text, MsgStay stay)
{
    msg.showMsg(type, title, text, stay);
}

// Each timer tick drives the message countdown one step.
void UIMMainVol::timeoutSlot()
{
    msg.tick();
}

void UIMMainVol::showPlayingPreset()
{
    presetRecall->highlightPlaying();
}

// Passes the dialog's choice on as the panel's own signal, so the owner connects to the panel and
// need not know the dialog.
void UIMMainVol::recCallEff(int group)
{
    emit callEff(group);
}

void UIMMainVol::recSaveEff(int group)
{
    emit saveEff(group);
}

// The master-volume group stays hidden, so these are never reached.
void UIMMainVol::on_sbMainVol_valueChanged(int) {}

void UIMMainVol::on_btnMainVol_clicked() {}

void UIMMainVol::on_btnMainVolTitle_clicked() {}

// Runs for a user's choice, since the code that fills, relabels or sets the combo blocks its
// signals. Choosing coaxial stores 4, never 5.
void UIMMainVol::on_cbInputSource_currentIndexChanged(int index)
{
    // An index of -1 means that no item is selected, and it must not be cast into the model's
    // byte.
    if (index >= 0 && index < kSourceItems) {
        MutexLock lock(gMac.modelMutex);
        gMac.data.inputSourceData.inputSource = uint8_t(index);
    }
    // Sent after the lock is released, so directly connected slots do not run while the model is
    // held.
    emit send_Signals_InputSourceChange();
}

void UIMMainVol::on_btnConnect_clicked()
{
    emit send_Signals_Connect();
}

// The refusal comes first, so a refused recall leaves both dialogs as they were. Otherwise the
// store dialog is hidden, so the two are not open together.
void UIMMainVol::on_btnEffectCall_clicked()
{
    if (refuseCommand(DeviceControl::Command::Recall))
        return;
    presetStore->hide();
    // Modality takes effect when a dialog is shown, so it has to be set before show().
    presetRecall->setModal(true);
    presetRecall->show();
    presetRecall->updateUI();
}

// Mirrors the recall button, with the Store command and the two dialogs exchanged.
void UIMMainVol::on_btnEffectSave_clicked()
{
    if (refuseCommand(DeviceControl::Command::Store))
        return;
    presetRecall->hide();
    presetStore->setModal(true);
    presetStore->show();
    presetStore->updateUI();
}

// The preset dialogs recall, store and delete presets: commands like any other,
// refused over the panel before their dialog opens.
bool UIMMainVol::refuseCommand(DeviceControl::Command command)
{
    // Returns true when the controller refuses, and the caller must then stop. The controller
    // supplies the words and the lambda shows them over this panel until they are dismissed.
    return control->refuse(command, [this](int type, const QString &title, const QString &text) {
        showMsg(type, title, text, MsgStay::UntilDismissed);
    });
}

// Nothing is encrypted here: the panel sends the same kind of menu code as the title bar, and the
// button changes when updateEncryptState next runs.
void UIMMainVol::on_btnEncrypt_clicked()
{
    emit sendUITitleBar_Signals_MenuOpt(kMenuEncrypt);
}

void UIMMainVol::on_btnBTF_clicked()
{
    {
        MutexLock lock(gMac.modelMutex);
        uint8_t &priority = gMac.data.masterData.btPriority;
        // Any non-zero priority counts as on, so a click turns 0 into 1 and everything else into
        // 0.
        priority = priority == 0 ? 1 : 0;
    }
    // Called after the block above because it takes the model lock itself.
    updateBtPriorityIcon();
}

bool UIMMainVol::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        // The cast holds because the filter is installed on push buttons alone; install it on
        // widgets only.
        static_cast<QWidget *>(watched)->setStyleSheet(event->type() == QEvent::Enter ? kGoldButtonStyleSheet
                                                                                      : kGreyButtonStyleSheet);
        // True ends the event here, so the button's own enter and leave handling does not run.
        // Other events go on to the base class.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
