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
#include "base/LangTable.h"
#include "base/Setting.h"
#include "dialogs/DialogACK.h"
#include "dialogs/DialogAboutUs.h"
#include "dialogs/DialogDeciphering.h"
#include "dialogs/DialogEncryption.h"
#include "dialogs/DialogNoiseT.h"
#include "dialogs/DialogShutDownDelay.h"
#include "dialogs/DialogUpgrade.h"
#include "dialogs/CommandRefusal.h"
#include "dialogs/DialogLook.h"
#include "dialogs/DialogShowMsg.h"
#include "link/COMThread.h"
#include "link/CommandSequences.h"
#include "link/FactoryResetBound.h"
#include "link/USBThread.h"
#include "link/UsbDevTable.h"
#include "model/DataLock.h"
#include "model/Defaults.h"
#include "model/MacState.h"
#include "model/WireIds.h"
#include "scene/SceneFormat.h"
#include "link/ChangeSync.h"
#include "link/Frame.h"
#include "link/WholeDeviceRead.h"
#include "model/RecordHelpers.h"
#include "outputs/DialogOutLink.h"
#include "ui_MainWindow.h"
#include "model/LogCategories.h"

#include <QGraphicsBlurEffect>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

constexpr QSize kFormSize(400, 300);
constexpr QSize kWindowSize(1260, 720);
constexpr int kStatusBarHeight = 2;
constexpr int kLayoutMargin = 5;
constexpr int kLayoutSpacing = 2;
constexpr int kHousekeepingMs = 100;
constexpr uint8_t kThreadStartTick = 10;
constexpr uint8_t kReconnectTicks = 30;
constexpr int kPageNumberEq = 2;
constexpr int kBandWidth = 3;     // pixels of each edge that resize
constexpr int kCursorInset = 20;  // the cursor is reset this deep inside the window
constexpr int kBlurRadius = 5;
constexpr int kOverlayPointSize = 50;
constexpr int kOverlayMargin = 2;
constexpr QPoint kOverlayTopLeft(2, 72);
constexpr int kOverlayInset = 3;  // from the right and bottom edges
constexpr int kOverlayEncrypted = 1;
constexpr int kOverlayFirmware = 2;
constexpr int kProgressDx = 11;
constexpr int kProgressDy = 56;
constexpr int kItemLen = 8;

constexpr char kTopPanelStyleSheet[] =
    "background-color:#26282b;color:#ffffff;border-color:#0012171B;border-radius:0px;border-width:0px;"
    "border-style: solid;";
constexpr char kPageStyleSheet[] = "background-color:#000000;color:#ffffff;";
constexpr char kOverlayStyleSheet[] = "background-color:#88222D37;color:#FF0000;";

// What the overlay says over locked data, and a command the lock refuses.
constexpr char kDataLockedText[] = "数据已加密!";
constexpr char kSettingRefusedText[] = "放大器拒绝了该设置！";
// An acknowledged factory reset whose unit was not back within its bound.
constexpr char kNotRestartedText[] = "恢复出厂设置后功放没有重新启动！";

bool outputZeroLocked()
{
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
    return isDataLocked(gMac.data);
}

int queuedFrames()
{
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
    return gMac.sendQueue.size();
}

// The source the amplifier reports replaces data's, unless the user chose one
// the amplifier has not yet acknowledged: the report may be older than that choice.
// The mirror takes it too: the amplifier plays it already, so nothing is sent
// back that could undo a later front-panel choice.
bool takeReportedSource()
{
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
    uint8_t &source = gMac.data.inputSourceData.inputSource;
    const uint8_t reported = uint8_t(gMac.var.deviceSource & 0xFF);
    if (source == reported || isSystemBlockPending(INPUT_SOURCE_DATA))
        return false;
    source = reported;
    gMac.dataSent.inputSourceData.inputSource = reported;
    return true;
}

// The caller holds gMac.modelMutex for these three.
// The unit may refuse the lock item or a read may come first: the mirror
// takes it only from the unit's answer, like a name.
void queueLockItem()
{
    queueDataLockChange();
    gMac.var.isEncrypted = isDataLocked(gMac.data);
}

void queueDeviceLockCode()
{
    queueFrame(FT_WRITE, 0, DT_SYSTEM, SYSTEM_SUPER_PASSWORD, 0, kItemLen);
}

// Queued in the same hold as the lock dialog's change, so the change sync
// sends none of its items: the lock item goes out once, after the pairs.
void queueLockChange(int result)
{
    if (result == DialogEncryption::kDataLockSet || result == DialogDeciphering::kDataUnlocked)
        queueLockItem();
    else if (result == DialogEncryption::kDeviceLockSet || result == DialogDeciphering::kDeviceUnlocked)
        queueDeviceLockCode();
}

void queueConnectRead()
{
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
    queueConnectSync();
}

// What the window says when the unit answers a command of its own: the reset
// it takes or refuses, a code it does not take (the link gave the field back).
struct CommandReply {
    ushort channelId;
    ushort frameType;
    const char *text;
};
constexpr CommandReply kCommandReplies[] = {
    {RESTORE_FACTORY_DEVICE, FT_ACK, "恢复出厂设置成功！等待重启，重新连接！"},
    {RESTORE_FACTORY_DEVICE, FT_ERROR, "放大器拒绝了恢复出厂设置！"},
    {SYSTEM_SUPER_PASSWORD, FT_ERROR, "放大器没有接受该密码！"},
    {SOFTWARE_PASSWORD, FT_ERROR, "放大器没有接受该密码！"},
};

const CommandReply *commandReply(ushort frameType, ushort dataType, ushort channelId)
{
    if (dataType != DT_SYSTEM)
        return nullptr;
    for (const CommandReply &reply : kCommandReplies) {
        if (reply.channelId == channelId && reply.frameType == frameType)
            return &reply;
    }
    return nullptr;
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        initGlobalData();
    }
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint);
    ui->setupUi(this);
    resize(kFormSize);
    ui->statusBar->setMaximumHeight(kStatusBarHeight);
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
    threadStartTicks = 1;
    mBlurEffect = new QGraphicsBlurEffect(this);
    new PageInputGuard(mPageStack, [this] { return !mProgress->isHidden() || pageEditsLocked(); }, this);
    curPageNo = kPageNumberEq;
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setFocusPolicy(Qt::NoFocus);
    flashCurPage();
}

MainWindow::~MainWindow()
{
    mTimer.stop();
    mComThread->stop();
    mComThread->wait();
    mComThread->usb()->wait();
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
    mMainVol = new UIMMainVol(ui->centralWidget);
    mPageScroll = new PageScrollArea(ui->centralWidget);
    mPageStack = new QStackedWidget;
    mPageScroll->setWidget(mPageStack);
    mPageEQ = new UIMEQ(mPageStack);
    mPageStack->addWidget(mPageEQ);
    layout->addWidget(mTitleBar);
    layout->addWidget(mMainVol);
    layout->addWidget(mPageScroll);
    ui->centralWidget->setMouseTracking(true);
}

void MainWindow::showOnScreen()
{
    DialogsOnScreen::install();
    const QRect available = screen()->availableGeometry();
    setGeometry(openingFrame(size(), mPageScroll->verticalScrollBar()->sizeHint().width(), available));
    show();
}

void MainWindow::connectPanels()
{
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
    mDialogEncryption->setCommitted(queueLockChange);
    mDialogDeciphering->setCommitted(queueLockChange);
    connect(mDialogDeciphering, SIGNAL(sendSignals_ShowMsg(int,QString,QString)), this,
            SLOT(RecSignals_ShowMsg(int,QString,QString)));
    mDialogUpgrade = new DialogUpgrade(this);
    mDialogAboutUs = new DialogAboutUs(this);
    msg = std::make_unique<MsgCountdown>(this);
    mDialogShowMsg = msg->box();
    scenes = std::make_unique<SceneCommands>(
        [this](int type, const QString &title, const QString &text) { showMsg(type, title, text); },
        [this](FileChoice choice, const char *caption, const char *suffix) {
            return chooseSceneFile(choice, caption, suffix);
        });
    mDialogACK = new DialogACK(this);
    mDialogShutDownDelay = new DialogShutDownDelay(this);
    mDialogUSBDevSelect = new UIUSBDevSelect(this);
    connect(mDialogUSBDevSelect, SIGNAL(usbDevSelected()), this, SLOT(recUsbDevSelected()));
    mDialogUSBDevSelect->hide();
    mProgress = new RateOfProgressQW(this);
    mProgress->hide();
    mDialogOutLink = new DialogOutLink(this);
    connect(mDialogOutLink, SIGNAL(sendClickOK()), this, SLOT(recDialogOutLinkRes()));
    mDialogNoiseT = new DialogNoiseT(this);
}

void MainWindow::createLink()
{
    mComThread = new COMThread(this);
    connect(mComThread, SIGNAL(update(ushort,ushort,ushort,ushort,ushort,ushort)), this,
            SLOT(updateUI(ushort,ushort,ushort,ushort,ushort,ushort)));
    connect(mComThread, SIGNAL(usb_connect(QString)), this, SLOT(usbconnect(QString)));
    connect(mComThread, SIGNAL(usb_disconnect()), this, SLOT(usbdisconnect()));
    connect(mComThread, SIGNAL(usb_send_error()), this, SLOT(usbsenderror()));
    resetBound = new FactoryResetBound(this);
    connect(resetBound, &FactoryResetBound::notRestarted, this, &MainWindow::factoryResetNotRestarted);
}

void MainWindow::createOverlay()
{
    mOverlay = new QPushButton(this);
    mOverlay->setObjectName("mOverlay");
    QFont font = appFont(gMac.fontPixelSize > 0 ? gMac.fontPixelSize : 12);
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
    if (threadStartTicks != 0 && ++threadStartTicks > kThreadStartTick) {
        threadStartTicks = 0;
        mComThread->start();
    }
    if (!mOverlay->isHidden() && (width() != overlayWidth || height() != overlayHeight)) {
        overlayWidth = width();
        overlayHeight = height();
        placeOverlay();
    }
    bool sourceChanged;
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        sourceChanged = gMac.var.isSourceChanged;
        gMac.var.isSourceChanged = false;
    }
    if (sourceChanged)
        mMainVol->updateMainSourceNow();
    if (!gMac.var.isConnected && gMac.var.isLinkLost && gMac.var.isSyncNotify && ++reconnectTicks > kReconnectTicks) {
        mComThread->openUsb();
        reconnectTicks = 0;
    }
    updateCursor();
    scenes->reportWholeSave();
}

void MainWindow::placeOverlay()
{
    mOverlay->setGeometry(QRect(kOverlayTopLeft, QPoint(overlayWidth - kOverlayInset, overlayHeight - kOverlayInset)));
}

void MainWindow::updateCursor()
{
    const QRect deep = geometry().adjusted(kCursorInset, kCursorInset, -kCursorInset, -kCursorInset);
    const QPoint at = QCursor::pos();
    if (at.x() > deep.left() && at.x() < deep.right() && at.y() > deep.top() && at.y() < deep.bottom())
        setCursor(Qt::ArrowCursor);
}

void MainWindow::showMsg(int type, const QString &title, const QString &text)
{
    qCDebug(lcWindow).noquote() << "showMsg:" << title << text;
    msg->showMsg(type, title, text);
}

void MainWindow::retranslate()
{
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
    if (mDialogUpgrade->isVisible())
        mDialogUpgrade->updateLanguage();
}

void MainWindow::flashCurPage()
{
    qCDebug(lcWindow).noquote() << "flashCurPage :" << curPageNo;
    mPageEQ->updateUI();
    const bool locked = gMac.var.isEncrypted;
    const bool needsFirmware = gMac.var.isConnected && gMac.var.isFirmwareNeeded;
    mBlurEffect->setBlurRadius(locked || needsFirmware ? kBlurRadius : 0);
    mPageStack->setGraphicsEffect(mBlurEffect);
    // Disabled, the area gives up the focus and Tab skips it: no key reaches a field behind
    // the overlay, nor an edit a unit that needs its firmware.
    mPageStack->setEnabled(!locked && !needsFirmware);
    showOverlay(locked || needsFirmware, needsFirmware ? kOverlayFirmware : kOverlayEncrypted);
}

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

MainWindow::Region MainWindow::regionAt(const QRect &frame, const QPoint &global)
{
    const int x = global.x();
    const int y = global.y();
    const bool left = x >= frame.left() && x <= frame.left() + kBandWidth - 1;
    const bool right = x >= frame.right() - (kBandWidth - 1) && x <= frame.right();
    const bool top = y >= frame.top() && y <= frame.top() + kBandWidth - 1;
    const bool bottom = y >= frame.bottom() - (kBandWidth - 1) && y <= frame.bottom();
    if (left && top)
        return kTopLeft;
    if (left && !right && bottom)
        return kBottomLeft;
    if (left && !right)
        return kLeft;
    if (right && bottom)
        return kBottomRight;
    if (right && top)
        return kTopRight;
    if (right)
        return left ? kLeft : kRight;
    if (top)
        return kTop;
    if (bottom)
        return kBottom;
    return kInside;
}

QRect MainWindow::resizedFrame(const QRect &frame, Region region, const QPoint &global, const QSize &minimum)
{
    QRect out = frame;
    const int x = global.x();
    const int y = global.y();
    if (region == kTop || region == kTopLeft || region == kTopRight) {
        if (frame.bottom() - y > minimum.height())
            out.setTop(y);
    }
    if (region == kBottom || region == kBottomLeft || region == kBottomRight)
        out.setBottom(y - 1);
    if (region == kLeft || region == kTopLeft || region == kBottomLeft) {
        if (frame.right() - x > minimum.width())
            out.setLeft(x);
    }
    if (region == kRight || region == kBottomRight || region == kTopRight)
        out.setRight(x - 1);
    return out;
}

Qt::CursorShape MainWindow::cursorFor(Region region)
{
    switch (region) {
    case kTopLeft:
    case kBottomRight:
        return Qt::SizeFDiagCursor;
    case kBottomLeft:
    case kTopRight:
        return Qt::SizeBDiagCursor;
    case kLeft:
    case kRight:
        return Qt::SizeHorCursor;
    case kTop:
    case kBottom:
        return Qt::SizeVerCursor;
    case kInside:
        break;
    }
    return Qt::ArrowCursor;
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    isMousePressed = true;
    if (resizeRegion == kInside)
        dragOffset = event->screenPos().toPoint() - frameGeometry().topLeft();
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    isMousePressed = false;
    releaseMouse();
    setCursor(Qt::ArrowCursor);
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint global = event->globalPos();
    if (!isMousePressed) {
        const Region region = regionAt(geometry(), global);
        resizeRegion = region;
        setCursor(cursorFor(region));
        return;
    }
    const QRect available = availableAreaAt(this, global);
    if (resizeRegion == kInside) {
        move(keptOnScreen(global - dragOffset, titleBand(mTitleBar), available));
        event->accept();
        return;
    }
    setGeometry(resizedFrame(geometry(), Region(resizeRegion), boundedToArea(global, available), minimumSize()));
}

// Says a message in the window's own box; what the command rules are given.
SceneCommands::ShowMsg MainWindow::messenger()
{
    return [this](int type, const QString &title, const QString &text) { showMsg(type, title, text); };
}

// --- link events

void MainWindow::setConnectedState()
{
    gMac.var.isConnected = true;
    gMac.var.isLinkLost = false;
    mTitleBar->setConnectState(true);
    mMainVol->setConnectState(true);
}

void MainWindow::setDisconnectedState()
{
    mComThread->pauseReading();
    gMac.isProgressShown = false;
    gMac.var.isConnected = false;
    gMac.var.isSyncDone = false;
    mTitleBar->setConnectState(false);
    mMainVol->setConnectState(false);
    if (!mProgress->isHidden())
        mProgress->hide();
    if (gMac.var.isFirmwareNeeded)
        flashCurPage();
}

// The unit answers as its boot loader: connected for the upgrade alone.
void MainWindow::showFirmwareNeeded()
{
    qCDebug(lcWindow).noquote() << "设备需要重新加载固件";
    endProgress();
    setConnectedState();
    // Every panel shows what was last read from the unit: the edits it could not take went back.
    refreshAll();
    // An open upgrade dialog has said so already, and stays usable for the next try.
    if (!mDialogUpgrade->isVisible())
        showMsg(kMsgResult, langText("提示"), langText(kFirmwareNeededText));
}

void MainWindow::showProgress()
{
    if (gMac.var.isConnected)
        gMac.isProgressShown = true;
    if (!mDialogShowMsg->isHidden())
        mDialogShowMsg->close();
    if (!mDialogACK->isHidden())
        mDialogACK->close();
    if (mProgress->isHidden()) {
        mProgress->show();
        mProgress->move((width() - mProgress->width()) / 2 + kProgressDx,
                        (height() - mProgress->height()) / 2 + kProgressDy);
    }
    if (gMac.var.language != lastLanguage) {
        lastLanguage = gMac.var.language;
        mProgress->setText(langText("数据传输......"));
    }
    bool drained;
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        gMac.var.cmdTotal = gMac.sendQueue.size();
        drained = gMac.sendQueue.isEmpty();
    }
    mProgress->setValue(0);
    // A batch sent before the overlay came up reports no progress: it is done.
    if (drained)
        endProgress();
}

void MainWindow::endProgress()
{
    mProgress->setValue(100);
    mProgress->hide();
    gMac.isProgressShown = false;
}

void MainWindow::showLinkLost()
{
    showMsg(kMsgConnection, langText("提示"), langText("USB连接已断开!"));
}

// A read of every preset cut by the link's loss writes no file and says so.
void MainWindow::linkLost()
{
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        if (gMac.isReadAllGroups)
            failWholeDeviceRead("连接已断开", WholeDeviceSave::LinkLost);
    }
    reportCutBatch();
}

// A recall cut by the link did not run: the recall dialog shows the preset the unit plays.
void MainWindow::reportCutBatch()
{
    if (batch.reportCut() == BatchWatch::Kind::Recall)
        showPlayingPreset();
}

// The recall dialog shows the preset the unit plays, also after a recall that did not run.
void MainWindow::showPlayingPreset()
{
    mMainVol->showPlayingPreset();
}

// The upgrade dialog reports the failure and the window leaves the upgrading state.
void MainWindow::upgradeFailed()
{
    qCDebug(lcWindow).noquote() << "本次升级失败！";
    reportUpgradeFailure();
    gMac.var.isUpgrading = false;
}

void MainWindow::usbconnect(QString dev_str)
{
    qCDebug(lcWindow).noquote() << "MainWindow USB连接成功：" << dev_str;
    setConnectedState();
    if (gMac.var.isUpgrading)
        return;
    queueConnectRead();
    showProgress();
}

void MainWindow::usbsenderror()
{
    qCDebug(lcWindow).noquote() << "4：写入USB设备数据失败";
    if (gMac.var.isConnected)
        showLinkLost();
    setDisconnectedState();
    gMac.var.isLinkPaused = false;
    linkLost();
    qCDebug(lcWindow).noquote() << "USB发送失败";
}

void MainWindow::usbdisconnect()
{
    qCDebug(lcWindow).noquote() << "3：读取USB设备数据失败";
    if (gMac.var.isConnected)
        showLinkLost();
    setDisconnectedState();
    gMac.var.isLinkPaused = false;
    linkLost();
}

void MainWindow::updateUI(ushort Type, ushort FrameType, ushort UserID, ushort DataType, ushort ChannelID,
                          ushort DataID)
{
    switch (Type) {
    case UPDATE_COMM_FAILED:
        qCDebug(lcWindow).noquote() << "2：通信失败";
        // A failed upgrade is reported on its own (UPDATE_UPGRADE_FAILED); the failure
        // of a frame of an earlier batch must not end one.
        if (gMac.var.isUpgrading)
            return;
        if (gMac.var.isConnected)
            showLinkLost();
        gMac.var.isLinkPaused = true;
        setDisconnectedState();
        linkLost();
        break;
    case UPDATE_CONNECTED:
        setConnectedState();
        break;
    case UPDATE_SYNC_DONE:
        qCDebug(lcWindow).noquote() << "数据同步完成!";
        gMac.isProgressShown = false;
        if (batch.kind() == BatchWatch::Kind::Recall)
            batch.end();
        gMac.var.isEncrypted = outputZeroLocked();
        refreshAll();
        showPlayingPreset();
        break;
    case UPDATE_REPLY:
        // The receiving thread clears isUpgrading on the end reply, possibly before
        // the step replies queued ahead of it reach here: forward those by their id.
        if (gMac.var.isUpgrading || (DataType == DT_SYSTEM && ChannelID >= IAP_ENTER && ChannelID <= DSP_END))
            showUpgradeStatus(Type, FrameType, UserID, DataType, ChannelID, DataID);
        batch.noteReply(FrameType, UserID, DataType, ChannelID, DataID);
        if (DataType == DT_SYSTEM && FrameType == FT_ACK && ChannelID == RESTORE_FACTORY_DEVICE)
            resetBound->acknowledged();
        if (const CommandReply *reply = commandReply(FrameType, DataType, ChannelID)) {
            showMsg(kMsgResult, langText("提示"), langText(reply->text));
            // A field the unit did not take was given back: show it as the unit holds it.
            if (FrameType == FT_ERROR)
                refreshAll();
        }
        // A unit given its program again is no longer shown as needing it.
        if (DataType == DT_SYSTEM && FrameType == FT_ACK && ChannelID == IAP_END)
            refreshAll();
        break;
    case UPDATE_PROGRESS:
        if (FrameType == 0) {
            endProgress();
        } else if (gMac.var.cmdTotal != 0) {
            const double done = double(gMac.var.cmdTotal - queuedFrames()) / gMac.var.cmdTotal * 100.0;
            mProgress->setValue(qBound(0, int(done), 100));
        }
        break;
    case UPDATE_SOURCE_CHANGED:
        if (takeReportedSource())
            mMainVol->updateMainSourceNow();
        break;
    case UPDATE_FIRMWARE_MISMATCH:
        qCDebug(lcWindow).noquote() << "5：固件版本不对通信失败";
        // A running upgrade does not depend on the version check.
        if (gMac.var.isUpgrading)
            return;
        gMac.var.isLinkPaused = true;
        setDisconnectedState();
        showLinkLost();
        linkLost();
        break;
    case UPDATE_UPGRADE_FAILED:
        upgradeFailed();
        break;
    case UPDATE_FIRMWARE_NEEDED:
        showFirmwareNeeded();
        break;
    case UPDATE_COMMAND_REFUSED:
        // The refusal ends its batch; an undone edit is shown as it is again.
        endProgress();
        batch.end();
        showMsg(kMsgResult, langText("提示"), langText(kFirmwareNeededText));
        refreshAll();
        showPlayingPreset();
        break;
    case UPDATE_WRITE_REFUSED:
        // The setting went back to what the unit holds.
        showMsg(kMsgResult, langText("提示"), langText(kSettingRefusedText));
        refreshAll();
        break;
    default:
        break;
    }
}

void MainWindow::recUITitleBar_Signals_Connect()
{
    if (msg->isCounting() || refuseWhileUpgrading())
        return;
    if (gMac.var.isConnected) {
        gMac.var.isLinkPaused = true;
        setDisconnectedState();
        showLinkLost();
        reportCutBatch();
        return;
    }
    if (gMac.var.isLinkPaused) {
        mComThread->resumeReading();
        gMac.var.isLinkPaused = false;
        setConnectedState();
        queueConnectRead();
        showProgress();
        return;
    }
    int found;
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        found = usbDevCount;
    }
    if (found == 0)
        showMsg(kMsgConnection, langText("提示"), langText("未连接设备!"));
    else if (found == 1)
        mComThread->openUsb();
    else
        showUsbDevSelectDialog();
}

void MainWindow::showUsbDevSelectDialog()
{
    qCDebug(lcWindow).noquote() << "showUsbDevSelectDialog";
    mDialogUSBDevSelect->show();
    mDialogUSBDevSelect->updateDevList();
}

void MainWindow::recUsbDevSelected()
{
    qCDebug(lcWindow).noquote() << "mDialogUSBDevSelect Accepted";
    QString path;
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        if (usbDevIndex < 0 || usbDevIndex >= usbDevCount)
            return;
        path = QString::fromLocal8Bit(usbDevTable[usbDevIndex].path);
    }
    qCDebug(lcWindow).noquote() << "USB选择连接 curPath：" << path;
    mComThread->openUsb();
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

bool MainWindow::refuseWhenDisconnected()
{
    return scenes->refuseWhenDisconnected();
}

bool MainWindow::refuseWhileUpgrading()
{
    return scenes->refuseWhileUpgrading();
}

// A command that sends to the unit: refused while upgrading, disconnected,
// while the unit needs its firmware or while another batch runs.
bool MainWindow::refuseCommand()
{
    return scenes->refuseCommand();
}

// A reset would open the data lock and drop the tuning it keeps; the rule is
// asked again when the question returns, as the unit may have come back locked.
void MainWindow::factoryResetMenu()
{
    const auto ask = [this](const CommandConfirm &confirm) {
        mDialogACK->setModal(true);
        mDialogACK->show();
        mDialogACK->setMsg(kMsgQuestion, langText("提示"), langText("是否恢复出厂设置? 所有数据会丢失！"));
        return mDialogACK->exec() == QDialog::Accepted && confirm();
    };
    if (!askCommandWith(messenger(), ask, true, kDataLockedText))
        return;
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
    sendFactoryReset();
}

// --- the factory reset's wait

// The unit acknowledged the reset and was not back within the bound: said,
// and the commands it held back are taken again (at once, or once the unit
// still linked has been read).
void MainWindow::factoryResetNotRestarted()
{
    bool reading;
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        reading = FactoryResetBound::endWait();
    }
    if (reading)
        showProgress();
    showMsg(kMsgResult, langText("提示"), langText(kNotRestartedText));
}

void MainWindow::setLanguage(uint16_t language)
{
    gMac.var.language = language;
    Setting::setValue(SETTINGS_LANGUAGE, QString::number(language));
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

void MainWindow::queueEncryptionItem()
{
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
    queueLockItem();
}

void MainWindow::recCallEff(int group)
{
    qCDebug(lcWindow).noquote() << "音效调用:" << group;
    if (refuseCommand()) {
        showPlayingPreset();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        recallPreset(group);
        batch.start(BatchWatch::Kind::Recall);
    }
    showProgress();
}

void MainWindow::recSaveEff(int group)
{
    qCDebug(lcWindow).noquote() << "音效调用:" << group;
    if (refuseCommand()) {
        // The store dialog has named the preset in the model already; other
        // commands' names and codes still on their way stay.
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        giveBackPresetName(group);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        storePreset(group);
        batch.start(BatchWatch::Kind::Store);
    }
    showProgress();
}

void MainWindow::showChannelLinkDialog()
{
    bool linked;
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        linked = gMac.var.isChannelLinked;
    }
    if (linked)
        setLinkState(false);
    else
        openChannelLinkDialog();
}

void MainWindow::setLinkState(bool on)
{
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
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
    setLinkState(true);
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        const bool leftToRight = gMac.var.linkDirection == 0;
        for (int pair = 0; pair < gMac.outputCount / 2; ++pair) {
            const int left = 2 * pair;
            if (leftToRight)
                copyOutputEq(left, left + 1);
            else
                copyOutputEq(left + 1, left);
        }
    }
    mPageEQ->updateUI();
}

// --- scene files

QString MainWindow::chooseSceneFile(FileChoice choice, const char *caption, const char *suffix)
{
    const QString folder = Setting::fileDialogStartFolder();
    if (choice == FileChoice::Open && std::strcmp(suffix, kSceneExtSingle) == 0)
        qCDebug(lcWindow).noquote() << "fileRoot:" << folder;
    const QString path = chooseFile(this, choice, langText(caption), folder, suffix);
    if (!path.isEmpty())
        Setting::rememberChosenFile(path);
    return path;
}

// Offline the load ends with the model; a unit says it is done by answering its writes.
void MainWindow::loadSingleScene()
{
    const auto watch = [this] {
        if (gMac.var.isConnected)
            batch.start(BatchWatch::Kind::SingleLoad);
    };
    if (scenes->refuseScene(false) || !scenes->load(SceneKind::Single, watch))
        return;
    refreshAll();
    if (batch.kind() != BatchWatch::Kind::SingleLoad)
        showMsg(kMsgResult, langText("提示"), langText("加载成功！"));
}

void MainWindow::saveSingleScene()
{
    if (!scenes->refuseScene(false))
        scenes->saveSingle();
}

void MainWindow::loadCompleteScene()
{
    if (scenes->refuseScene(true)
        || !scenes->load(SceneKind::Complete, [this] { batch.start(BatchWatch::Kind::WholeLoad); }))
        return;
    refreshAll();
    showProgress();
}

void MainWindow::saveCompleteScene()
{
    if (!scenes->refuseScene(true) && scenes->startWholeSave())
        showProgress();
}

// --- slots that nothing in the window reaches

void MainWindow::recEncryptionCleanMsg()
{
    qCDebug(lcWindow).noquote() << "清除加密数据，配置默认";
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        for (int ch = 0; ch < gMac.outputCount && ch < kChannelSlots; ++ch)
            gMac.data.output[ch] = gMac.dataDefault.output[ch];
    }
    gMac.var.isEncrypted = false;
    refreshAll();
    recSaveEff(0);
}

void MainWindow::recUITopFunSignalsUpdateCh()
{
    refreshAll();
}

void MainWindow::recUIMSYS_Signals_Fun_EFFFILEOPT(int funId)
{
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
    if (gMac.var.isConnected && gMac.var.isFirmwareNeeded)
        showUpgradeDialog();
    else if (gMac.var.isEncrypted)
        encryptionMenu();
}

void MainWindow::RecSignals_ShowMsg(int type, QString title, QString text)
{
    showMsg(type, title, text);
}

void MainWindow::rec_UIMMainVol_Signals_To_UpdateFuns(int) {}

void MainWindow::rec_Signals_InputSourceChange()
{
    mMainVol->updateMainSourceNow();
}

// --- the dialogs of the other areas

namespace {

// A long-lived dialog made modal and shown without waiting; `refresh` runs after it shows.
template <class Dialog>
void showModal(Dialog *dialog, void (Dialog::*refresh)())
{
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
    dialog->setMode(mode, langText(title), langText(prompt));
    return dialog->run(confirm);
}

} // namespace

void MainWindow::encryptionMenu()
{
    const auto ask = [this](const CommandConfirm &confirm) { return openEncryptionDialog(outputZeroLocked(), confirm); };
    if (askCommandWith(messenger(), ask))
        refreshAll();
}

bool MainWindow::openEncryptionDialog(bool locked, const CommandConfirm &confirm)
{
    const int result = locked
                           ? runLockDialog(mDialogDeciphering, 0, "输入解密密码", "请输入6位数字密码解密！", confirm)
                           : runLockDialog(mDialogEncryption, 0, "输入加密密码", "请输入6位数字密码！", confirm);
    return result == (locked ? DialogDeciphering::kDataUnlocked : DialogEncryption::kDataLockSet);
}

// The device lock is the code of SYSTEM_SUPER_PASSWORD; set while any of its
// bytes is. (Byte 7 of the master block holds the shutdown delay, so no flag goes there.)
void MainWindow::deviceLockMenu()
{
    const auto ask = [this](const CommandConfirm &confirm) {
        bool locked;
        {
            std::lock_guard<std::mutex> lock(gMac.modelMutex);
            const uint8_t *code = gMac.data.deviceLockCode;
            locked = std::any_of(code, code + kLockPasswordLen, [](uint8_t b) { return b != 0; });
        }
        const int result = locked
                               ? runLockDialog(mDialogDeciphering, 1, "输入解锁密码", "请输入6位数字密码！", confirm)
                               : runLockDialog(mDialogEncryption, 1, "输入锁定密码", "请输入6位数字密码！", confirm);
        return result == (locked ? DialogDeciphering::kDeviceUnlocked : DialogEncryption::kDeviceLockSet);
    };
    // The code goes to the unit at once: without one it would be dropped at the next connection.
    if (askCommandWith(messenger(), ask))
        flashCurPage();
}

// The upgrade is a command: the dialog opens only when one could start, or to show the one running.
void MainWindow::showUpgradeDialog()
{
    if (!gMac.var.isUpgrading && refuseCommandWith(messenger(), true, CommandKind::Upgrade))
        return;
    showModal(mDialogUpgrade, &DialogUpgrade::updateLanguage);
}

void MainWindow::showAboutDialog()
{
    showModal(mDialogAboutUs, &DialogAboutUs::updateUI);
}

void MainWindow::showShutDownDelayDialog()
{
    if (refuseWhenDisconnected() || scenes->refuseWithoutFirmware())
        return;
    showModal(mDialogShutDownDelay, &DialogShutDownDelay::updateUI);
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
    mDialogUpgrade->showUpgradeStatus(UPDATE_UPGRADE_FAILED, 0, 0, 0, 0, 0);
}

void MainWindow::showUpgradeStatus(ushort type, ushort frameType, ushort userId, ushort dataType, ushort channelId,
                                   ushort dataId)
{
    mDialogUpgrade->showUpgradeStatus(type, frameType & 0xFF, userId & 0xFF, dataType & 0xFF, channelId & 0xFF,
                                      dataId & 0xFF);
}
