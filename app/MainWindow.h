#pragma once

#include <QMainWindow>
#include <QTimer>

#include <cstdint>
#include <memory>

#include "FrameGrip.h"
#include "common/FileChooser.h"
#include "control/DeviceControl.h"
#include "dialogs/MsgCountdown.h"

class DialogACK;
class DialogAboutUs;
class DialogDeciphering;
class DialogEncryption;
class DialogNoiseT;
class DialogOutLink;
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
// long-lived dialogs and the overlay that marks locked data. Its controller
// acts on the amplifier; the window asks, shows and tells. It has no system
// frame, so its grip moves and resizes it.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Shows the window inside the available area of its screen, as large as
    // its design where that fits; every dialog keeps inside that area too.
    void showOnScreen();
    // A refusal, failure or cut stays until dismissed (MsgStay::UntilDismissed).
    void showMsg(int type, const QString &title, const QString &msg, MsgStay stay = MsgStay::Reading);
    void refreshAll();
    void flashCurPage();
    void showOverlay(bool on, int type);
    void retranslate();
    void showUsbDevSelectDialog();
    DeviceControl *control() const { return mControl; }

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

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private slots:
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

private:
    // What the controller tells, shown here.
    void setConnectState(bool connected);
    void showProgress();
    void endProgress();
    void showProgressValue(int percent);
    void showLinkLost();
    void showRestarted(DeviceControl::Command command, const QString &text);
    void showCut(DeviceControl::Command command, const QString &text);
    void showDone(DeviceControl::Command command, const QString &text);
    void showSynced();
    void showPlayingPreset();
    void showFirmwareNeeded();
    void showUpgradeStatus(ushort type, ushort frameType, ushort userId, ushort dataType, ushort channelId,
                           ushort dataId);
    void reportUpgradeFailure();

    void setLanguage(uint16_t language);
    QString overlayText() const;
    QString chooseSceneFile(FileChoice choice, const char *caption, const char *suffix);
    DeviceControl::ChooseFile sceneChooser();

    // The dialogs of other areas, opened or told here.
    bool openEncryptionDialog(bool locked, const CommandConfirm &confirm);
    void openChannelLinkDialog();
    void placeOverlay();
    void buildLayout();
    void connectPanels();
    void createDialogs();
    void createLink();
    void createOverlay();

    Ui::MainWindow *ui;
    DeviceControl *mControl = new DeviceControl(this);
    QGraphicsBlurEffect *mBlurEffect = nullptr;
    RateOfProgressQW *mProgress = nullptr;
    DialogEncryption *mDialogEncryption = nullptr;
    DialogDeciphering *mDialogDeciphering = nullptr;
    DialogUpgrade *mDialogUpgrade = nullptr;
    DialogAboutUs *mDialogAboutUs = nullptr;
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
    std::unique_ptr<FrameGrip> grip;
};
