#pragma once

#include <QDialog>
#include <QTimer>

#include <cstdint>

#include "MsgCountdown.h"

class DeviceControl;

namespace Ui {
class DialogUpgrade;
}

// Loads a firmware file, has the controller start the MCU upgrade and shows its progress and
// outcome from the replies the main window passes to showUpgradeStatus.
// Hiding the dialog neither stops nor undoes a running upgrade.
class DialogUpgrade : public QDialog {
    Q_OBJECT

public:
    DialogUpgrade(QWidget *parent, DeviceControl *control);
    ~DialogUpgrade() override;

    void updateLanguage();
    // One link event of an upgrade, in the order of COMThread::update: the
    // replies of its steps (UPDATE_REPLY), the refusal of one (UPDATE_BATCH_REFUSED)
    // and its abandonment (UPDATE_UPGRADE_FAILED).
    void showUpgradeStatus(ushort Type, ushort FrameType, ushort UserID, ushort DataType, ushort ChannelID,
                           ushort DataID);
    void appendInfo(bool clear, const QString &text);
    void updateProgress();
    void showMsg(int type, const QString &title, const QString &msg, MsgStay stay);
    // The upgraded unit restarted and has been read again: said in the dialog that says the outcome.
    void showRestarted(const QString &text);
    // Steps after the file chooser: remember the path, read and check the file.
    void loadFirmwareFile(const QString &path);

private slots:
    void timeoutSlot();
    void on_BtnLoad_clicked();
    void on_BtnMCU_clicked();

private:
    // `failure`: what is said when not ok, the plain failure when none;
    // `restarts`: the unit starts the program it was given.
    void upgradeEnded(bool ok, const char *failure = nullptr, bool restarts = false);
    void stepRefused(ushort channelId);
    void showNoProgress();
    void forgetFirmware();

    Ui::DialogUpgrade *ui;
    DeviceControl *control;
    QTimer timer;
    MsgCountdown messages;
    bool firmwareLoaded = false;
    int32_t lastLanguage = 255;
};
