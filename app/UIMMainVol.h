#pragma once

#include <QIcon>
#include <QWidget>

#include <cstdint>

#include "control/DeviceControl.h"
#include "dialogs/MsgCountdown.h"

class DialogEffCall;
class DialogEffSave;
class InputSourceDialog;
class QTimer;

namespace Ui {
class UIMMainVol;
}

// The strip between the title bar and the pages: preset recall and store, the
// lock button, the main source, the Bluetooth priority and the connect button.
class UIMMainVol : public QWidget {
    Q_OBJECT

public:
    // The preset dialogs it opens recall, store and delete through `control`.
    UIMMainVol(QWidget *parent, DeviceControl *control);
    ~UIMMainVol() override;

    void updateUI();
    void setConnectState(bool connected);
    void updateMainSourceNow();
    void updateEncryptState();
    void updateBtPriorityIcon();
    // The recall dialog highlights the preset the unit plays.
    void showPlayingPreset();

signals:
    void callEff(int group);
    void saveEff(int group);
    void send_Signals_Connect();
    void send_Signals_InputSourceChange();
    void send_UIMMainVol_Signals_To_UpdateFuns(int funId);
    void sendUITitleBar_Signals_MenuOpt(int opt);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void timeoutSlot();
    void recCallEff(int group);
    void recSaveEff(int group);
    void updateMainSource();
    void on_sbMainVol_valueChanged(int value);
    void on_btnMainVol_clicked();
    void on_btnMainVolTitle_clicked();
    void on_cbInputSource_currentIndexChanged(int index);
    void on_btnConnect_clicked();
    void on_btnEffectCall_clicked();
    void on_btnEffectSave_clicked();
    void on_btnEncrypt_clicked();
    void on_btnBTF_clicked();

private:
    void relabel();
    void showMsg(int type, const QString &title, const QString &msg, MsgStay stay);
    bool refuseCommand(DeviceControl::Command command);

    Ui::UIMMainVol *ui;
    DeviceControl *control;
    QTimer *timer;
    MsgCountdown msg;
    DialogEffCall *presetRecall = nullptr;
    DialogEffSave *presetStore = nullptr;
    InputSourceDialog *sourceChooser = nullptr;
    QString connectedStyleSheet;
    QString disconnectedStyleSheet;
    int32_t lastLanguage = 255;
    QIcon btOnIcon;
    QIcon btOffIcon;
};
