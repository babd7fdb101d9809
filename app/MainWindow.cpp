#include "MainWindow.h"

#include "MenuCodes.h"
#include "RateOfProgressQW.h"
#include "UIMEQ.h"
#include "UIMMainVol.h"
#include "UITitleBar.h"
#include "UIUSBDevSelect.h"
#include "app/AppFont.h"
#include "app/LangTable.h"
#include "app/Setting.h"
#include "dialogs/DialogACK.h"
#include "dialogs/DialogLook.h"
#include "dialogs/DialogShowMsg.h"
#include "link/COMThread.h"
#include "link/CommandSequences.h"
#include "link/USBThread.h"
#include "link/UsbDevTable.h"
#include "model/DataLock.h"
#include "model/Defaults.h"
#include "model/MacState.h"
#include "model/WireIds.h"
#include "ui_MainWindow.h"

#include <QDebug>
#include <QGraphicsBlurEffect>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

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
constexpr int kProgressDx = 11;
constexpr int kProgressDy = 56;

constexpr char kWindowStyleSheet[] =
    "background-color:#000000;color:#ffffff;border-radius:0px;border-width:0px;border-style: solid;";
constexpr char kTopPanelStyleSheet[] =
    "background-color:#26282b;color:#ffffff;border-color:#0012171B;border-radius:0px;border-width:0px;"
    "border-style: solid;";
constexpr char kPageStyleSheet[] = "background-color:#000000;color:#ffffff;";
constexpr char kOverlayStyleSheet[] = "background-color:#88222D37;color:#FF0000;";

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

void queueConnectRead()
{
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
    queueConnectSync();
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
    qDebug().noquote() << "gMac.var.language：" << gMac.var.language;
    connectPanels();
    createDialogs();
    createLink();
    createOverlay();

    connect(&mTimer, SIGNAL(timeout()), this, SLOT(timeoutSlot()));
    mTimer.start(kHousekeepingMs);
    threadStartTicks = 1;
    mBlurEffect = new QGraphicsBlurEffect(this);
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
    mTitleBar = new UITitleBar(this);
    mMainVol = new UIMMainVol(this);
    mPageEQ = new UIMEQ(this);
    mPageStack = new QStackedWidget(this);
    mPageStack->addWidget(mPageEQ);
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(kLayoutMargin, kLayoutMargin, kLayoutMargin, kLayoutMargin);
    layout->setSpacing(kLayoutSpacing);
    layout->addWidget(mTitleBar);
    layout->addWidget(mMainVol);
    layout->addWidget(mPageStack);
    ui->centralWidget->setLayout(layout);
    ui->centralWidget->setMouseTracking(true);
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
    mMainVol->updateUI();

    mPageEQ->setStyleSheet(kPageStyleSheet);
    mPageEQ->updateUI();
}

void MainWindow::createDialogs()
{
    msg = std::make_unique<MsgCountdown>(this);
    mDialogShowMsg = msg->box();
    mDialogACK = new DialogACK(this);
    mDialogUSBDevSelect = new UIUSBDevSelect(this);
    connect(mDialogUSBDevSelect, SIGNAL(usbDevSelected()), this, SLOT(recUsbDevSelected()));
    mDialogUSBDevSelect->hide();
    mProgress = new RateOfProgressQW(this);
    mProgress->hide();
}

void MainWindow::createLink()
{
    mComThread = new COMThread(this);
    connect(mComThread, SIGNAL(update(ushort,ushort,ushort,ushort,ushort,ushort)), this,
            SLOT(updateUI(ushort,ushort,ushort,ushort,ushort,ushort)));
    connect(mComThread, SIGNAL(usb_connect(QString)), this, SLOT(usbconnect(QString)));
    connect(mComThread, SIGNAL(usb_disconnect()), this, SLOT(usbdisconnect()));
    connect(mComThread, SIGNAL(usb_send_error()), this, SLOT(usbsenderror()));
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
    msg->showMsg(type, title, text);
}

void MainWindow::retranslate()
{
    if (gMac.var.language == lastLanguage)
        return;
    lastLanguage = gMac.var.language;
    if (!mOverlay->isHidden() && gMac.var.isEncrypted)
        mOverlay->setText(langText("数据已加密!"));
    mProgress->updateLanguage();
}

void MainWindow::refreshAll()
{
    retranslate();
    flashCurPage();
    mTitleBar->updateLanguage();
    mMainVol->updateUI();
}

void MainWindow::flashCurPage()
{
    qDebug().noquote() << "flashCurPage :" << curPageNo;
    mPageEQ->updateUI();
    const bool locked = gMac.var.isEncrypted;
    mBlurEffect->setBlurRadius(locked ? kBlurRadius : 0);
    mPageStack->setGraphicsEffect(mBlurEffect);
    showOverlay(locked, kOverlayEncrypted);
}

void MainWindow::showOverlay(bool on, int type)
{
    if (!on) {
        if (!mOverlay->isHidden())
            mOverlay->hide();
        return;
    }
    if (type != kOverlayEncrypted)
        return;
    mOverlay->setText(langText("数据已加密!"));
    if (mOverlay->isHidden()) {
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
    if (resizeRegion == kInside) {
        move(global - dragOffset);
        event->accept();
        return;
    }
    setGeometry(resizedFrame(geometry(), Region(resizeRegion), global, minimumSize()));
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
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        gMac.var.cmdTotal = gMac.sendQueue.size();
    }
    mProgress->setValue(0);
}

void MainWindow::showLinkLost()
{
    showMsg(kMsgConnection, langText("提示"), langText("USB连接已断开!"));
}

void MainWindow::usbconnect(QString dev_str)
{
    qDebug().noquote() << "MainWindow USB连接成功：" << dev_str;
    setConnectedState();
    if (gMac.var.isUpgrading)
        return;
    queueConnectRead();
    showProgress();
}

void MainWindow::usbsenderror()
{
    qDebug().noquote() << "4：写入USB设备数据失败";
    if (gMac.var.isConnected)
        showLinkLost();
    setDisconnectedState();
    gMac.var.isLinkPaused = false;
    qDebug().noquote() << "USB发送失败";
}

void MainWindow::usbdisconnect()
{
    qDebug().noquote() << "3：读取USB设备数据失败";
    if (gMac.var.isConnected)
        showLinkLost();
    setDisconnectedState();
    gMac.var.isLinkPaused = false;
}

void MainWindow::updateUI(ushort Type, ushort FrameType, ushort, ushort DataType, ushort ChannelID, ushort)
{
    switch (Type) {
    case UPDATE_COMM_FAILED:
        qDebug().noquote() << "2：通信失败";
        if (gMac.var.isUpgrading)
            return;
        if (gMac.var.isConnected)
            showLinkLost();
        gMac.var.isLinkPaused = true;
        setDisconnectedState();
        break;
    case UPDATE_CONNECTED:
        setConnectedState();
        break;
    case UPDATE_SYNC_DONE:
        qDebug().noquote() << "数据同步完成!";
        gMac.isProgressShown = false;
        gMac.var.isEncrypted = outputZeroLocked();
        refreshAll();
        break;
    case UPDATE_REPLY:
        if (DataType == DT_SYSTEM && FrameType == FT_ACK && ChannelID == RESTORE_FACTORY_DEVICE)
            showMsg(kMsgResult, langText("提示"), langText("恢复出厂设置成功！等待重启，重新连接！"));
        break;
    case UPDATE_PROGRESS:
        if (FrameType == 0) {
            mProgress->setValue(100);
            mProgress->hide();
            gMac.isProgressShown = false;
        } else if (gMac.var.cmdTotal != 0) {
            const double done = double(gMac.var.cmdTotal - queuedFrames()) / gMac.var.cmdTotal * 100.0;
            mProgress->setValue(qBound(0, int(done), 100));
        }
        break;
    case UPDATE_SOURCE_CHANGED: {
        bool changed;
        {
            std::lock_guard<std::mutex> lock(gMac.modelMutex);
            uint8_t &source = gMac.data.inputSourceData.inputSource;
            changed = source != uint8_t(gMac.var.deviceSource & 0xFF);
            if (changed)
                source = uint8_t(gMac.var.deviceSource & 0xFF);
        }
        if (changed)
            mMainVol->updateMainSourceNow();
        break;
    }
    case UPDATE_FIRMWARE_MISMATCH:
        qDebug().noquote() << "5：固件版本不对通信失败";
        gMac.var.isLinkPaused = true;
        setDisconnectedState();
        showLinkLost();
        break;
    default:
        break;
    }
}

void MainWindow::recUITitleBar_Signals_Connect()
{
    if (msg->isCounting())
        return;
    if (gMac.var.isConnected) {
        gMac.var.isLinkPaused = true;
        setDisconnectedState();
        showLinkLost();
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
    qDebug().noquote() << "showUsbDevSelectDialog";
    mDialogUSBDevSelect->show();
    mDialogUSBDevSelect->updateDevList();
}

void MainWindow::recUsbDevSelected()
{
    qDebug().noquote() << "mDialogUSBDevSelect Accepted";
    QString path;
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        if (usbDevIndex < 0 || usbDevIndex >= usbDevCount)
            return;
        path = QString::fromLocal8Bit(usbDevTable[usbDevIndex].path);
    }
    qDebug().noquote() << "USB选择连接 curPath：" << path;
    mComThread->openUsb();
}

// --- commands

void MainWindow::recUITitleBar_Signals_MenuOpt(int opt)
{
    switch (opt) {
    case kMenuChinese:
    case kMenuEnglish:
    case kMenuGerman:
        gMac.var.language = uint16_t(opt - kMenuChinese);
        Setting::setValue(SETTINGS_LANGUAGE, QString::number(gMac.var.language));
        refreshAll();
        break;
    default:
        break;
    }
}

void MainWindow::rec_UIMMainVol_Signals_To_UpdateFuns(int) {}

void MainWindow::rec_Signals_InputSourceChange()
{
    mMainVol->updateMainSourceNow();
}
