/*
 * Builds the program's main window and joins its panels, dialogs and overlay to the device
 * controller. User actions arrive as signals or menu codes and are passed to mControl, whose own
 * signals come back to the show functions here, which refresh panels or put up messages. The
 * panels read the shared model gMac, so a change is written there first and refreshAll or
 * flashCurPage then shows it. A housekeeping timer drives the message countdown, the controller
 * and the overlay's size. Construction order matters: the panels and dialogs exist before the
 * controller's signals are connected, and the link is opened after that.
 */
#include "MainWindow.h"

#include "common/PageInputGuard.h"
#include "DialogsOnScreen.h"
#include "PageScrollArea.h"
#include "MenuCodes.h"
#include "RateOfProgressQW.h"
#include "ScreenFit.h"
#include "UIMEQ.h"
#include "UIMMainVol.h"
#include "UITitleBar.h"
#include "UIUSBDevSelect.h"
#include "WindowLook.h"
#include "common/AppFont.h"
#include "common/QtLanguage.h"
#include "common/ShownModel.h"
#include "base/LangTable.h"
#include "base/Setting.h"
#include "dialogs/DialogACK.h"
#include "dialogs/DialogAboutUs.h"
#include "dialogs/DialogDeciphering.h"
#include "dialogs/DialogEncryption.h"
#include "dialogs/DialogNoiseT.h"
#include "dialogs/DialogShutDownDelay.h"
#include "dialogs/DialogUpgrade.h"
#include "dialogs/DialogLook.h"
#include "link/COMThread.h"
#include "model/DataLock.h"
#include "model/Defaults.h"
#include "model/MacState.h"
#include "scene/SceneFormat.h"
#include "model/RecordHelpers.h"
#include "outputs/DialogOutLink.h"
#include "ui_MainWindow.h"
#include "model/LogCategories.h"

#include <QGraphicsBlurEffect>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cstring>
#include <mutex>

namespace {

constexpr QSize kFormSize(400, 300);
constexpr QSize kWindowSize(1260, 720);
constexpr int kStatusBarHeight = 2;
constexpr int kLayoutMargin = 5;
constexpr int kLayoutSpacing = 2;
constexpr int kHousekeepingMs = 100;
constexpr int kPageNumberEq = 2;
constexpr int kBlurRadius = 5;
constexpr int kOverlayPointSize = 50;
constexpr int kOverlayMargin = 2;
constexpr QPoint kOverlayTopLeft(2, 72);
constexpr int kOverlayInset = 3;  // from the right and bottom edges
constexpr int kOverlayEncrypted = 1;
constexpr int kOverlayFirmware = 2;
constexpr int kProgressDx = 11;
constexpr int kProgressDy = 56;

constexpr char kTopPanelStyleSheet[] =
    "background-color:#26282b;color:#ffffff;border-color:#0012171B;border-radius:0px;border-width:0px;"
    "border-style: solid;";
constexpr char kPageStyleSheet[] = "background-color:#000000;color:#ffffff;";
constexpr char kOverlayStyleSheet[] = "background-color:#88222D37;color:#FF0000;";

// The lock dialogs' results that change a lock, queued in the hold of their change.
void queueLockChange(DeviceControl &control, int result) REQUIRES(gMac.modelMutex)
{
    if (result == DialogEncryption::kDataLockSet || result == DialogDeciphering::kDataUnlocked)
        control.queueLockChange(DeviceControl::LockChange::DataLock);
    else if (result == DialogEncryption::kDeviceLockSet || result == DialogDeciphering::kDeviceUnlocked)
        control.queueLockChange(DeviceControl::LockChange::DeviceLock);
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    {
        // The model gets its starting values before any panel is built, because the panels are
        // filled from it.
        MutexLock lock(gMac.modelMutex);
        initGlobalData();
    }
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint);
    ui->setupUi(this);
    resize(kFormSize);
    ui->statusBar->setMaximumHeight(kStatusBarHeight);
    // Without tracking, moves arrive only while a button is held, and FrameGrip could not learn
    // which edge is under the cursor before the press.
    setMouseTracking(true);
    ui->centralWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    resize(kWindowSize);
    setStyleSheet(kWindowStyleSheet);
    ui->statusBar->setStyleSheet(kWindowStyleSheet);
    setWindowIcon(QIcon(":/images/app.ico"));

    buildLayout();
    // Never smaller than its parts' design: where the screen has room, nothing scrolls.
    resize(kWindowSize.expandedTo(sizeHint()));
    qCDebug(lcWindow).noquote() << "gMac.var.language：" << gMac.var.language;
    connectPanels();
    createDialogs();
    createLink();
    createOverlay();

    connect(&mTimer, SIGNAL(timeout()), this, SLOT(timeoutSlot()));
    mTimer.start(kHousekeepingMs);
    mBlurEffect = new QGraphicsBlurEffect(this);
    // The condition is a function because its answer changes: it is asked again as input arrives,
    // and holds while the progress overlay is up or the page edits are locked.
    new PageInputGuard(mPageStack, [this] { return !mProgress->isHidden() || pageEditsLocked(); }, this);
    curPageNo = kPageNumberEq;
    // Reaches the buttons that exist by now, also those nested in panels and in dialogs owned by
    // the window. A button created later keeps its own policy. Without focus, a click on a button
    // leaves the keyboard focus where it was, and the space bar does not press it.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setFocusPolicy(Qt::NoFocus);
    // Comes last because it uses the page stack, the blur effect and the overlay.
    flashCurPage();
}

MainWindow::~MainWindow()
{
    mTimer.stop();
    // The link threads end before the widgets they report to.
    delete mControl;
    // This frees only the generated holder of pointers; the widgets themselves are deleted by
    // their parent.
    delete ui;
}

void MainWindow::buildLayout()
{
    // Each panel is built where it stays: moving a built panel re-polishes all its widgets.
    auto *layout = new QVBoxLayout(ui->centralWidget);
    layout->setContentsMargins(kLayoutMargin, kLayoutMargin, kLayoutMargin, kLayoutMargin);
    layout->setSpacing(kLayoutSpacing);
    mTitleBar = new UITitleBar(ui->centralWidget);
    // The title bar and the top panel stay put, the panel's controls drawn
    // together within the window's width, so its connect state shows on a
    // narrow screen too; the pages below them scroll on a small screen.
    mMainVol = new UIMMainVol(ui->centralWidget, mControl);
    mPageScroll = new PageScrollArea(ui->centralWidget);
    mPageStack = new QStackedWidget;
    // The stack goes into the scroll area while it is still empty, so the page built on it next
    // does not have to be moved afterwards.
    mPageScroll->setWidget(mPageStack);
    mPageEQ = new UIMEQ(mPageStack);
    mPageStack->addWidget(mPageEQ);
    layout->addWidget(mTitleBar);
    layout->addWidget(mMainVol);
    layout->addWidget(mPageScroll);
    // The central widget covers the window, so it needs tracking as well; moves it does not handle
    // go on to the window.
    ui->centralWidget->setMouseTracking(true);
}

void MainWindow::showOnScreen()
{
    // Installed before the window shows, so dialogs opened from then on are kept on the screen. A
    // second call adds no second filter.
    DialogsOnScreen::install();
    const QRect available = screen()->availableGeometry();
    // The width of the scroll bar is passed along because a side that has to scroll takes room
    // from the other one. The geometry is set before show, so the window does not jump after it
    // appears.
    setGeometry(openingFrame(size(), mPageScroll->verticalScrollBar()->sizeHint().width(), available));
    show();
}

void MainWindow::connectPanels()
{
    // SIGNAL and SLOT names are matched as text at run time. If a slot is renamed without its
    // entry here, the code still compiles, and the connection fails with just a warning in the
    // log.
    connect(mTitleBar, SIGNAL(send_Signals_Connect()), this, SLOT(recUITitleBar_Signals_Connect()));
    connect(mTitleBar, SIGNAL(sendUITitleBar_Signals_MenuOpt(int)), this, SLOT(recUITitleBar_Signals_MenuOpt(int)));
    mTitleBar->updateLanguage();

    mMainVol->setStyleSheet(kTopPanelStyleSheet);
    connect(mMainVol, SIGNAL(sendUITitleBar_Signals_MenuOpt(int)), this, SLOT(recUITitleBar_Signals_MenuOpt(int)));
    connect(mMainVol, SIGNAL(send_UIMMainVol_Signals_To_UpdateFuns(int)), this,
            SLOT(rec_UIMMainVol_Signals_To_UpdateFuns(int)));
    connect(mMainVol, SIGNAL(send_Signals_Connect()), this, SLOT(recUITitleBar_Signals_Connect()));
    connect(mMainVol, SIGNAL(send_Signals_InputSourceChange()), this, SLOT(rec_Signals_InputSourceChange()));
    connect(mMainVol, SIGNAL(callEff(int)), this, SLOT(recCallEff(int)));
    connect(mMainVol, SIGNAL(saveEff(int)), this, SLOT(recSaveEff(int)));
    mMainVol->updateUI();

    mPageEQ->setStyleSheet(kPageStyleSheet);
    mPageEQ->updateUI();
}

void MainWindow::createDialogs()
{
    mDialogEncryption = new DialogEncryption(this);
    connect(mDialogEncryption, SIGNAL(sendSignals_ShowMsg(int,QString,QString)), this,
            SLOT(RecSignals_ShowMsg(int,QString,QString)));
    mDialogDeciphering = new DialogDeciphering(this);
    // One callback serves both dialogs, since queueLockChange knows the results of each. It is
    // called with modelMutex held, so the change of the model and its place in the queue belong to
    // the same hold.
    const auto committed = [this](int result) REQUIRES(gMac.modelMutex) { queueLockChange(*mControl, result); };
    mDialogEncryption->setCommitted(committed);
    mDialogDeciphering->setCommitted(committed);
    connect(mDialogDeciphering, SIGNAL(sendSignals_ShowMsg(int,QString,QString)), this,
            SLOT(RecSignals_ShowMsg(int,QString,QString)));
    mDialogUpgrade = new DialogUpgrade(this, mControl);
    mDialogAboutUs = new DialogAboutUs(this);
    msg = std::make_unique<MsgCountdown>(this);
    mDialogACK = new DialogACK(this);
    mDialogShutDownDelay = new DialogShutDownDelay(this);
    mDialogUSBDevSelect = new UIUSBDevSelect(this);
    connect(mDialogUSBDevSelect, SIGNAL(usbDevSelected()), this, SLOT(recUsbDevSelected()));
    // The dialogs here live as long as the window and are shown again on demand, so their state
    // carries over from one opening to the next and has to be refreshed when they open.
    mDialogUSBDevSelect->hide();
    mProgress = new RateOfProgressQW(this);
    mProgress->hide();
    mDialogOutLink = new DialogOutLink(this);
    connect(mDialogOutLink, SIGNAL(sendClickOK()), this, SLOT(recDialogOutLinkRes()));
    mDialogNoiseT = new DialogNoiseT(this);
}

void MainWindow::createLink()
{
    grip = std::make_unique<FrameGrip>(this, mTitleBar);
    // Refusals and failures stay until dismissed, so they are not missed. With the window as
    // context object, the lambda runs in the window's thread and its connection ends with the
    // window.
    const auto say = [this](DeviceControl::Command, int type, const QString &text) {
        showMsg(type, langText("提示"), text, MsgStay::UntilDismissed);
    };
    connect(mControl, &DeviceControl::refused, this, say);
    connect(mControl, &DeviceControl::failed, this,
            [this](DeviceControl::Command, int type, const QString &title, const QString &text) {
                showMsg(type, title, text, MsgStay::UntilDismissed);
            });
    connect(mControl, &DeviceControl::done, this, &MainWindow::showDone);
    connect(mControl, &DeviceControl::cut, this, &MainWindow::showCut);
    connect(mControl, &DeviceControl::linkLost, this, &MainWindow::showLinkLost);
    connect(mControl, &DeviceControl::restarted, this, &MainWindow::showRestarted);
    connect(mControl, &DeviceControl::synced, this, &MainWindow::showSynced);
    connect(mControl, &DeviceControl::connectionChanged, this, &MainWindow::setConnectState);
    connect(mControl, &DeviceControl::batchStarted, this, &MainWindow::showProgress);
    connect(mControl, &DeviceControl::progress, this, &MainWindow::showProgressValue);
    connect(mControl, &DeviceControl::batchEnded, this, &MainWindow::endProgress);
    connect(mControl, &DeviceControl::modelChanged, this, &MainWindow::refreshAll);
    connect(mControl, &DeviceControl::playingPresetChanged, this, &MainWindow::showPlayingPreset);
    connect(mControl, &DeviceControl::sourceChanged, mMainVol, &UIMMainVol::updateMainSourceNow);
    connect(mControl, &DeviceControl::firmwareNeeded, this, &MainWindow::showFirmwareNeeded);
    connect(mControl, &DeviceControl::upgradeReply, this, &MainWindow::showUpgradeStatus);
    connect(mControl, &DeviceControl::upgradeFailed, this, &MainWindow::reportUpgradeFailure);
    // Opened after the connections above, so that nothing the link reports early goes unheard.
    mControl->openLink();
}

void MainWindow::createOverlay()
{
    // A direct child of the window and in no layout, so it can lie over the pages; its place is
    // set by hand in placeOverlay.
    mOverlay = new QPushButton(this);
    mOverlay->setObjectName("mOverlay");
    QFont font = appFont(gMac.fontPixelSize > 0 ? gMac.fontPixelSize : 12);
    // A point size replaces the pixel size the font came with, so the text is drawn at 50 points
    // whatever the size passed above.
    font.setPointSize(kOverlayPointSize);
    mOverlay->setFont(font);
    mOverlay->setStyleSheet(kOverlayStyleSheet);
    mOverlay->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mOverlay->setContentsMargins(kOverlayMargin, kOverlayMargin, kOverlayMargin, kOverlayMargin);
    mOverlay->hide();
    connect(mOverlay, SIGNAL(clicked()), this, SLOT(onENPageClicked()));
}

void MainWindow::timeoutSlot()
{
    msg->tick();
    mControl->tick();
    // isHidden tells whether the overlay was hidden on purpose, unlike isVisible, which is also
    // false while the window itself is not shown. The size is compared so that the overlay is
    // moved only after a resize.
    if (!mOverlay->isHidden() && (width() != overlayWidth || height() != overlayHeight)) {
        overlayWidth = width();
        overlayHeight = height();
        placeOverlay();
    }
    bool sourceChanged;
    {
        // The flag is read and cleared in one hold; between two holds, a change set by another
        // thread could be wiped unseen. The panel is updated after the lock is released.
        MutexLock lock(gMac.modelMutex);
        sourceChanged = gMac.var.isSourceChanged;
        gMac.var.isSourceChanged = false;
    }
    if (sourceChanged)
        mMainVol->updateMainSourceNow();
    grip->updateCursor();
}

void MainWindow::placeOverlay()
{
    // QRect takes its second point as the last pixel inside. In a window of 1260 by 720 the
    // overlay runs from (2, 72) to (1257, 717), which is 1256 by 646, and the top 72 rows stay
    // uncovered.
    mOverlay->setGeometry(QRect(kOverlayTopLeft, QPoint(overlayWidth - kOverlayInset, overlayHeight - kOverlayInset)));
}

void MainWindow::showMsg(int type, const QString &title, const QString &text, MsgStay stay)
{
    qCDebug(lcWindow).noquote() << "showMsg:" << title << text;
    msg->showMsg(type, title, text, stay);
}

void MainWindow::retranslate()
{
    // refreshAll runs after many events that have nothing to do with the language, so the texts
    // are rebuilt only when it differs from the one last shown.
    if (gMac.var.language == lastLanguage)
        return;
    lastLanguage = gMac.var.language;
    if (!mOverlay->isHidden())
        mOverlay->setText(overlayText());
    mDialogAboutUs->updateUI();
    mProgress->updateLanguage();
}

void MainWindow::refreshAll()
{
    retranslate();
    flashCurPage();
    mTitleBar->updateLanguage();
    mMainVol->updateUI();
    showModelInOpenDialogs(this);
    // A closed upgrade dialog can be left out, because showUpgradeDialog updates it each time it
    // opens.
    if (mDialogUpgrade->isVisible())
        mDialogUpgrade->updateLanguage();
}

void MainWindow::flashCurPage()
{
    qCDebug(lcWindow).noquote() << "flashCurPage :" << curPageNo;
    mPageEQ->updateUI();
    const bool locked = gMac.var.isEncrypted;
    // A need for firmware counts only while a unit is connected, so losing the connection lifts
    // this reason for the overlay. When both reasons hold, the firmware one decides the type and
    // the text.
    const bool needsFirmware = gMac.var.isConnected && gMac.var.isFirmwareNeeded;
    // The effect stays installed and is switched by its radius: 5 while the pages are closed, 0
    // when they are open.
    mBlurEffect->setBlurRadius(locked || needsFirmware ? kBlurRadius : 0);
    mPageStack->setGraphicsEffect(mBlurEffect);
    // Disabled, the area gives up the focus and Tab skips it: no key reaches a field behind
    // the overlay, nor an edit a unit that needs its firmware.
    mPageStack->setEnabled(!locked && !needsFirmware);
    showOverlay(locked || needsFirmware, needsFirmware ? kOverlayFirmware : kOverlayEncrypted);
}

// Tests the same condition as flashCurPage and onENPageClicked. The three must agree, or the
// overlay would offer one thing and a click on it would open another.
QString MainWindow::overlayText() const
{
    return langText(gMac.var.isConnected && gMac.var.isFirmwareNeeded ? "请更新固件!" : kDataLockedText);
}

void MainWindow::showOverlay(bool on, int type)
{
    if (!on) {
        if (!mOverlay->isHidden())
            mOverlay->hide();
        return;
    }
    if (type != kOverlayEncrypted && type != kOverlayFirmware)
        return;
    // The text is set on each call, so an overlay already on view can change from the password to
    // the firmware message without being placed again.
    mOverlay->setText(overlayText());
    if (mOverlay->isHidden()) {
        // Placed for the window's size now: the timer's next tick is too late for a quick click.
        overlayWidth = width();
        overlayHeight = height();
        placeOverlay();
        mOverlay->show();
    }
}

// --- moving and resizing

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    grip->press(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    grip->release(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    grip->move(event);
}

// --- what the controller tells

void MainWindow::setConnectState(bool connected)
{
    mTitleBar->setConnectState(connected);
    mMainVol->setConnectState(connected);
    if (connected)
        return;
    // A batch cut off by the lost connection would otherwise leave its progress overlay standing,
    // and the pages held by the input guard with it.
    if (!mProgress->isHidden())
        mProgress->hide();
    // The firmware overlay depends on the connection, so it is worked out again. flashCurPage
    // reads isConnected from gMac and not this argument, so the model must have been updated
    // before this call.
    if (gMac.var.isFirmwareNeeded)
        flashCurPage();
}

// Every panel shows what was last read from the unit: the edits it could not take went back.
void MainWindow::showFirmwareNeeded()
{
    refreshAll();
    // An open upgrade dialog has said so already, and stays usable for the next try.
    if (!mDialogUpgrade->isVisible())
        showMsg(kMsgResult, langText("提示"), langText(kFirmwareNeededText));
}

// The progress overlay for the frames now queued.
void MainWindow::showProgress()
{
    // A message that says what did not happen stays over the overlay until it is
    // dismissed; what was said before a restart the program asked for stays over the read after it.
    if (!mControl->isRestarting())
        msg->endReading();
    // Closing a QDialog rejects it, so a factory reset question still waiting in exec comes back
    // as a no.
    if (!mDialogACK->isHidden())
        mDialogACK->close();
    if (mProgress->isHidden()) {
        mProgress->show();
        // Centred in the window and then shifted by a fixed amount: a progress box of 400 by 100
        // in a window of 1260 by 720 goes to (441, 366).
        mProgress->move((width() - mProgress->width()) / 2 + kProgressDx,
                        (height() - mProgress->height()) / 2 + kProgressDy);
    }
    if (gMac.var.language != lastLanguage) {
        lastLanguage = gMac.var.language;
        mProgress->setText(langText("数据传输......"));
    }
    // The box may still be up from the batch before, so the value starts again from zero whether
    // or not it was just shown.
    mProgress->setValue(0);
}

void MainWindow::showProgressValue(int percent)
{
    mProgress->setValue(percent);
}

void MainWindow::endProgress()
{
    mProgress->setValue(100);
    mProgress->hide();
}

void MainWindow::showLinkLost()
{
    showMsg(kMsgConnection, langText("提示"), langText("USB连接已断开!"));
}

// The upgrade's dialog said its outcome, and says what followed it, in its own box.
void MainWindow::showRestarted(DeviceControl::Command command, const QString &text)
{
    if (command == DeviceControl::Command::Upgrade)
        mDialogUpgrade->showRestarted(text);
    else
        showMsg(kMsgResult, langText("提示"), text);
}

void MainWindow::showCut(DeviceControl::Command, const QString &text)
{
    // An empty text means there is nothing to tell the user, and no box is opened.
    if (!text.isEmpty())
        showMsg(kMsgConnection, langText("提示"), text, MsgStay::UntilDismissed);
}

void MainWindow::showDone(DeviceControl::Command command, const QString &text)
{
    if (!text.isEmpty())
        showMsg(kMsgResult, langText("提示"), text);
    // The refresh does not depend on the text: a lock change without a message still updates the
    // view. A data lock refreshes the panels and open dialogs, a device lock just the page and its
    // overlay.
    if (command == DeviceControl::Command::DataLock)
        refreshAll();
    else if (command == DeviceControl::Command::DeviceLock)
        flashCurPage();
}

void MainWindow::showSynced()
{
    refreshAll();
    showPlayingPreset();
}

// The recall dialog shows the preset the unit plays, also after a recall that did not run.
void MainWindow::showPlayingPreset()
{
    mMainVol->showPlayingPreset();
}

// Serves the connect signal of both the title bar and the top panel. A press is ignored while a
// message is counting down. Otherwise the controller decides what the press means, and the window
// steps in only when a device has to be chosen.
void MainWindow::recUITitleBar_Signals_Connect()
{
    if (msg->isCounting())
        return;
    if (mControl->pressConnect() == DeviceControl::ConnectStep::ChooseDevice)
        showUsbDevSelectDialog();
}

void MainWindow::showUsbDevSelectDialog()
{
    qCDebug(lcWindow).noquote() << "showUsbDevSelectDialog";
    // The list is filled after the dialog is shown, at each opening, so it does not keep the
    // devices of the last time.
    mDialogUSBDevSelect->show();
    mDialogUSBDevSelect->updateDevList();
}

void MainWindow::recUsbDevSelected()
{
    qCDebug(lcWindow).noquote() << "mDialogUSBDevSelect Accepted";
    mControl->openChosenDevice();
}

// --- commands

void MainWindow::recUITitleBar_Signals_MenuOpt(int opt)
{
    switch (opt) {
    case kMenuEncrypt:
        encryptionMenu();
        break;
    case kMenuFactoryReset:
        factoryResetMenu();
        break;
    case kMenuShutDownDelay:
        showShutDownDelayDialog();
        break;
    case kMenuFirmwareUpdate:
        showUpgradeDialog();
        break;
    case kMenuChinese:
        setLanguageZh();
        break;
    case kMenuEnglish:
        setLanguageEn();
        break;
    case kMenuGerman:
        setLanguageDe();
        break;
    case kMenuAbout:
        showAboutDialog();
        break;
    case kMenuNoiseGate:
        showNoiseGateDialog();
        break;
    case kMenuChannelLink:
        showChannelLinkDialog();
        break;
    case kMenuLoadSingle:
        loadSingleScene();
        break;
    case kMenuSaveSingle:
        saveSingleScene();
        break;
    case kMenuLoadComplete:
        loadCompleteScene();
        break;
    case kMenuSaveComplete:
        saveCompleteScene();
        break;
    default:
        break;
    }
}

// A reset would open the data lock and drop the tuning it keeps; the controller
// asks the rule again when the question returns.
void MainWindow::factoryResetMenu()
{
    mControl->factoryReset([this](const CommandConfirm &confirm) {
        mDialogACK->setModal(true);
        mDialogACK->show();
        mDialogACK->setMsg(kMsgQuestion, langText("提示"), langText("是否恢复出厂设置? 所有数据会丢失！"));
        // exec waits for the answer, and confirm is called only after a yes. If confirm then
        // returns false, the reset does not go ahead although the user accepted it.
        return mDialogACK->exec() == QDialog::Accepted && confirm();
    });
}

void MainWindow::setLanguage(uint16_t language)
{
    gMac.var.language = language;
    Setting::setValue(SETTINGS_LANGUAGE, QString::number(language));
    speakQtInProgramLanguage();
    refreshAll();
}

void MainWindow::setLanguageZh()
{
    setLanguage(0);
}

void MainWindow::setLanguageEn()
{
    setLanguage(1);
}

void MainWindow::setLanguageDe()
{
    setLanguage(2);
}

void MainWindow::recCallEff(int group)
{
    qCDebug(lcWindow).noquote() << "音效调用:" << group;
    mControl->recall(group);
}

void MainWindow::recSaveEff(int group)
{
    qCDebug(lcWindow).noquote() << "音效调用:" << group;
    mControl->store(group);
}

void MainWindow::showChannelLinkDialog()
{
    // The menu entry works as a switch: an existing link is dissolved at once, while a new one
    // goes through the dialog and is set in recDialogOutLinkRes. The flag is copied out because
    // setLinkState takes modelMutex itself, so this hold must end first.
    bool linked;
    {
        MutexLock lock(gMac.modelMutex);
        linked = gMac.var.isChannelLinked;
    }
    if (linked)
        setLinkState(false);
    else
        openChannelLinkDialog();
}

// The link flag and the output lock change together in one hold. Switching off also clears the
// partner of each output, bounded by kChannelSlots so the loop stays inside the table; switching
// on leaves the partners as they are.
void MainWindow::setLinkState(bool on)
{
    {
        MutexLock lock(gMac.modelMutex);
        gMac.var.isChannelLinked = on;
        gMac.var.isOutputLocked = on;
        if (!on) {
            for (int ch = 0; ch < gMac.outputCount && ch < kChannelSlots; ++ch)
                gMac.var.linkPairs[ch].partner = 0;
        }
    }
    mTitleBar->setLinkState(on);
    mPageEQ->updateUI();
}

void MainWindow::recDialogOutLinkRes()
{
    // Called before the block below because it locks modelMutex itself.
    setLinkState(true);
    {
        MutexLock lock(gMac.modelMutex);
        const bool leftToRight = gMac.var.linkDirection == 0;
        // Outputs are paired as 0 and 1, 2 and 3, and so on. With an odd count the last one has no
        // partner and is left alone: 5 outputs give two pairs, and output 4 keeps its tuning.
        for (int pair = 0; pair < gMac.outputCount / 2; ++pair) {
            const int left = 2 * pair;
            if (leftToRight)
                copyOutputEq(left, left + 1);
            else
                copyOutputEq(left + 1, left);
        }
    }
    // setLinkState drew the page before the tuning was copied, so it is drawn again.
    mPageEQ->updateUI();
}

// --- scene files

QString MainWindow::chooseSceneFile(FileChoice choice, const char *caption, const char *suffix)
{
    const QString folder = Setting::fileDialogStartFolder();
    // The suffixes are C strings, so their characters are compared; == would compare addresses.
    if (choice == FileChoice::Open && std::strcmp(suffix, kSceneExtSingle) == 0)
        qCDebug(lcWindow).noquote() << "fileRoot:" << folder;
    const QString path = chooseFile(this, choice, langText(caption), folder, suffix);
    // An empty path means the user cancelled, and the remembered folder then stays as it was.
    if (!path.isEmpty())
        Setting::rememberChosenFile(path);
    return path;
}

// Hands the controller a way to ask for a file, so it decides when the dialog opens, if at all.
// The function captures the window and must not be called after it is gone.
DeviceControl::ChooseFile MainWindow::sceneChooser()
{
    return [this](FileChoice choice, const char *caption, const char *suffix) {
        return chooseSceneFile(choice, caption, suffix);
    };
}

void MainWindow::loadSingleScene()
{
    mControl->loadScene(SceneKind::Single, sceneChooser());
}

void MainWindow::saveSingleScene()
{
    mControl->saveSingleScene(sceneChooser());
}

void MainWindow::loadCompleteScene()
{
    mControl->loadScene(SceneKind::Complete, sceneChooser());
}

void MainWindow::saveCompleteScene()
{
    mControl->saveWholeScene(sceneChooser());
}

// --- slots that nothing in the window reaches

void MainWindow::recEncryptionCleanMsg()
{
    mControl->clearLockedTuning();
}

void MainWindow::recUITopFunSignalsUpdateCh()
{
    refreshAll();
}

void MainWindow::recUIMSYS_Signals_Fun_EFFFILEOPT(int funId)
{
    // These numbers are a numbering of their own, separate from the kMenu codes.
    switch (funId) {
    case 0:
        loadSingleScene();
        break;
    case 1:
        loadCompleteScene();
        break;
    case 2:
        saveSingleScene();
        break;
    case 3:
        saveCompleteScene();
        break;
    default:
        break;
    }
}

void MainWindow::recUIMSYS_Signals_Fun_UpdateLanguage()
{
    // Stores what gMac.var already holds, so the caller has to set the new language there first.
    Setting::setValue(SETTINGS_LANGUAGE, QString::number(gMac.var.language));
    Setting::setValue(SETTINGS_LANGUAGEAUTO, QString::number(gMac.var.languageAuto));
    refreshAll();
}

void MainWindow::recUIMSYS_Signals_Fun_MenuOPT(int funId)
{
    switch (funId) {
    case kMenuEncrypt:
        encryptionMenu();
        break;
    case kMenuFactoryReset:
        factoryResetMenu();
        break;
    case kMenuDeviceLock:
        deviceLockMenu();
        break;
    default:
        break;
    }
}

// The overlay offers what opens the pages: the upgrade, or the password.
void MainWindow::onENPageClicked()
{
    // Firmware is tested first, as in flashCurPage, so a locked unit that also needs firmware
    // leads to the upgrade.
    if (gMac.var.isConnected && gMac.var.isFirmwareNeeded)
        showUpgradeDialog();
    else if (gMac.var.isEncrypted)
        encryptionMenu();
}

// The lock dialogs say why they took no code.
void MainWindow::RecSignals_ShowMsg(int type, QString title, QString text)
{
    showMsg(type, title, text, MsgStay::UntilDismissed);
}

// Does nothing, but connectPanels names it as a slot, so that connection would fail at run time
// without it.
void MainWindow::rec_UIMMainVol_Signals_To_UpdateFuns(int) {}

void MainWindow::rec_Signals_InputSourceChange()
{
    // The same update the timer makes for isSourceChanged, done at once for a change made in the
    // panel.
    mMainVol->updateMainSourceNow();
}

// --- the dialogs of the other areas

namespace {

// A long-lived dialog made modal and shown without waiting; `refresh` runs after it shows.
template <class Dialog>
void showModal(Dialog *dialog, void (Dialog::*refresh)())
{
    // Set before show, because a change of modality has no effect on a window already visible. The
    // call returns at once, so nothing after it may count on the user's answer.
    dialog->setModal(true);
    dialog->show();
    (dialog->*refresh)();
}

// Runs a lock dialog in `mode` (0 the data lock, 1 the device lock); its result.
// `confirm` is asked as its entry is confirmed, before the model changes.
template <class Dialog>
int runLockDialog(Dialog *dialog, int mode, const char *title, const char *prompt, const CommandConfirm &confirm)
{
    dialog->setModal(true);
    dialog->show();
    // The mode and texts are set anew on each run, since one dialog object serves both the data
    // lock and the device lock. run then gives the result that the callers compare with the
    // constant they expect.
    dialog->setMode(mode, langText(title), langText(prompt));
    return dialog->run(confirm);
}

} // namespace

// The pages lock (or open) at once; the controller says when the unit took it.
void MainWindow::encryptionMenu()
{
    if (mControl->changeDataLock([this](const CommandConfirm &confirm) {
            // The lock state is read when the controller calls this function, not when the menu is
            // clicked, so the dialog fits the state at that moment.
            return openEncryptionDialog(DeviceControl::isDataLocked(), confirm);
        }))
        refreshAll();
}

bool MainWindow::openEncryptionDialog(bool locked, const CommandConfirm &confirm)
{
    const int result = locked
                           ? runLockDialog(mDialogDeciphering, 0, "输入解密密码", "请输入6位数字密码解密！", confirm)
                           : runLockDialog(mDialogEncryption, 0, "输入加密密码", "请输入6位数字密码！", confirm);
    // The same flag picks the dialog and the result that counts as success. A locked unit must
    // return kDataUnlocked; a cancelled entry matches neither constant and gives false.
    return result == (locked ? DialogDeciphering::kDataUnlocked : DialogEncryption::kDataLockSet);
}

void MainWindow::deviceLockMenu()
{
    if (mControl->changeDeviceLock([this](const CommandConfirm &confirm) {
        // Read once, so the dialog shown and the result expected below cannot disagree if the
        // state changes meanwhile.
        const bool locked = DeviceControl::isDeviceLocked();
        const int result = locked
                               ? runLockDialog(mDialogDeciphering, 1, "输入解锁密码", "请输入6位数字密码！", confirm)
                               : runLockDialog(mDialogEncryption, 1, "输入锁定密码", "请输入6位数字密码！", confirm);
        return result == (locked ? DialogDeciphering::kDeviceUnlocked : DialogEncryption::kDeviceLockSet);
    }))
        flashCurPage();
}

// The dialog opens only when an upgrade could start, or to show the one running.
void MainWindow::showUpgradeDialog()
{
    if (!mControl->refuseUpgrade())
        showModal(mDialogUpgrade, &DialogUpgrade::updateLanguage);
}

void MainWindow::showAboutDialog()
{
    showModal(mDialogAboutUs, &DialogAboutUs::updateUI);
}

void MainWindow::showShutDownDelayDialog()
{
    // Asked before the dialog opens, so the user does not fill in a setting that would be turned
    // down.
    if (mControl->refuseUnitSetting())
        return;
    showModal(mDialogShutDownDelay, &DialogShutDownDelay::showModel);
}

void MainWindow::showNoiseGateDialog()
{
    showModal(mDialogNoiseT, &DialogNoiseT::updateUI);
}

void MainWindow::openChannelLinkDialog()
{
    showModal(mDialogOutLink, &DialogOutLink::updateLanguage);
}

void MainWindow::reportUpgradeFailure()
{
    // There is no reply frame behind this failure, so the frame fields are passed as zero.
    mDialogUpgrade->showUpgradeStatus(UPDATE_UPGRADE_FAILED, 0, 0, 0, 0, 0);
}

void MainWindow::showUpgradeStatus(ushort type, ushort frameType, ushort userId, ushort dataType, ushort channelId,
                                   ushort dataId)
{
    // The type goes through whole, while each frame field is cut to its low byte: 0x1234 arrives
    // as 0x34.
    mDialogUpgrade->showUpgradeStatus(type, frameType & 0xFF, userId & 0xFF, dataType & 0xFF, channelId & 0xFF,
                                      dataId & 0xFF);
}
