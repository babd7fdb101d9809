#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include <cstdint>
#include <memory>

#include "common/FileChooser.h"
#include "dialogs/CommandRefusal.h"
#include "dialogs/BatchReport.h"
#include "dialogs/SceneCommands.h"
#include "dialogs/MsgCountdown.h"

class COMThread;
class DialogACK;
class FactoryResetBound;
class DialogAboutUs;
class DialogDeciphering;
class DialogEncryption;
class DialogNoiseT;
class DialogOutLink;
class DialogShowMsg;
class DialogShutDownDelay;
class DialogUpgrade;
class QGraphicsBlurEffect;
class PageScrollArea;
class QPushButton;
class QStackedWidget;
class RateOfProgressQW;
class UIMEQ;
class UIMMainVol;
class UITitleBar;
class UIUSBDevSelect;

namespace Ui {
class MainWindow;
}

// The program's one window: title bar, top panel and the page area, the
// long-lived dialogs, the link to the amplifier and the overlay that marks
// locked data. It has no system frame, so it moves and resizes itself.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Where a global mouse position lies on the frameless window.
    enum Region : int {
        kTop = 0, kBottom = 1, kLeft = 2, kRight = 3,
        kTopLeft = 4, kBottomLeft = 5, kBottomRight = 6, kTopRight = 7, kInside = 8,
    };

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Shows the window inside the available area of its screen, as large as
    // its design where that fits; every dialog keeps inside that area too.
    void showOnScreen();
    void showMsg(int type, const QString &title, const QString &msg);
    void refreshAll();
    void flashCurPage();
    void showOverlay(bool on, int type);
    void retranslate();
    void updateCursor();
    // Shows and resets the progress overlay for the frames now queued.
    void showProgress();
    void showUsbDevSelectDialog();

    // Commands of the menus and the top panel.
    void encryptionMenu();
    void factoryResetMenu();
    void showShutDownDelayDialog();
    void showUpgradeDialog();
    void setLanguageZh();
    void setLanguageEn();
    void setLanguageDe();
    void showAboutDialog();
    void showNoiseGateDialog();
    void showChannelLinkDialog();
    void setLinkState(bool on);
    void deviceLockMenu();
    void loadSingleScene();
    void saveSingleScene();
    void loadCompleteScene();
    void saveCompleteScene();
    void queueEncryptionItem();

    // The region of `global` on a window whose frame is `frame`, and the frame
    // a drag of that region to `global` gives, never narrower or lower than `minimum`.
    static Region regionAt(const QRect &frame, const QPoint &global);
    static QRect resizedFrame(const QRect &frame, Region region, const QPoint &global, const QSize &minimum);
    static Qt::CursorShape cursorFor(Region region);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private slots:
    void usbconnect(QString dev_str);
    void usbdisconnect();
    void usbsenderror();
    void updateUI(ushort Type, ushort FrameType, ushort UserID, ushort DataType, ushort ChannelID, ushort DataID);
    void recUsbDevSelected();
    void recCallEff(int group);
    void recSaveEff(int group);
    void recEncryptionCleanMsg();
    void recUITopFunSignalsUpdateCh();
    void timeoutSlot();
    void onENPageClicked();
    void recUITitleBar_Signals_Connect();
    void recUITitleBar_Signals_MenuOpt(int opt);
    void rec_UIMMainVol_Signals_To_UpdateFuns(int funId);
    void rec_Signals_InputSourceChange();
    void recUIMSYS_Signals_Fun_EFFFILEOPT(int funId);
    void recUIMSYS_Signals_Fun_UpdateLanguage();
    void recUIMSYS_Signals_Fun_MenuOPT(int funId);
    void recDialogOutLinkRes();
    void RecSignals_ShowMsg(int type, QString title, QString msg);
    void factoryResetNotRestarted();

private:
    void setConnectedState();
    void setDisconnectedState();
    void showLinkLost();
    void endProgress();
    void linkLost();
    void reportCutBatch();
    void showPlayingPreset();
    void setLanguage(uint16_t language);
    bool refuseWhenDisconnected();
    bool refuseWhileUpgrading();
    bool refuseCommand();
    SceneCommands::ShowMsg messenger();
    void showFirmwareNeeded();
    QString overlayText() const;
    QString chooseSceneFile(FileChoice choice, const char *caption, const char *suffix);
    void upgradeFailed();

    // The dialogs of other areas, opened or told here.
    bool openEncryptionDialog(bool locked, const CommandConfirm &confirm);
    void openChannelLinkDialog();
    void reportUpgradeFailure();
    void showUpgradeStatus(ushort type, ushort frameType, ushort userId, ushort dataType, ushort channelId,
                           ushort dataId);
    void placeOverlay();
    void buildLayout();
    void connectPanels();
    void createDialogs();
    void createLink();
    void createOverlay();

    Ui::MainWindow *ui;
    COMThread *mComThread = nullptr;
    FactoryResetBound *resetBound = nullptr;
    QGraphicsBlurEffect *mBlurEffect = nullptr;
    RateOfProgressQW *mProgress = nullptr;
    DialogEncryption *mDialogEncryption = nullptr;
    DialogDeciphering *mDialogDeciphering = nullptr;
    DialogUpgrade *mDialogUpgrade = nullptr;
    DialogAboutUs *mDialogAboutUs = nullptr;
    DialogShowMsg *mDialogShowMsg = nullptr;
    DialogACK *mDialogACK = nullptr;
    DialogShutDownDelay *mDialogShutDownDelay = nullptr;
    DialogOutLink *mDialogOutLink = nullptr;
    DialogNoiseT *mDialogNoiseT = nullptr;
    PageScrollArea *mPageScroll = nullptr;
    QStackedWidget *mPageStack = nullptr;
    UITitleBar *mTitleBar = nullptr;
    UIMMainVol *mMainVol = nullptr;
    UIMEQ *mPageEQ = nullptr;
    UIUSBDevSelect *mDialogUSBDevSelect = nullptr;
    QPushButton *mOverlay = nullptr;
    int32_t overlayWidth = 0;
    int32_t overlayHeight = 0;
    int32_t curPageNo = 0;
    QTimer mTimer;
    int32_t lastLanguage = 255;
    std::unique_ptr<MsgCountdown> msg;
    std::unique_ptr<SceneCommands> scenes;
    uint8_t reconnectTicks = 0;
    uint8_t threadStartTicks = 0;
    bool isMousePressed = false;
    BatchReport batch{messenger()};
    QPoint dragOffset;
    int32_t resizeRegion = kInside;
};
