#pragma once

#include <QDialog>

#include <cstdint>

namespace Ui {
class DialogEncryption;
}

// Takes a new six-digit password, typed twice. Mode 0 locks the data (the run
// ends with kDataLockSet), mode 1 sets the device lock code (kDeviceLockSet).
// Only the model changes; the caller queues the frames.
class DialogEncryption : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDataLockSet = 5;
    static constexpr int kDeviceLockSet = 7;

    explicit DialogEncryption(QWidget *parent);
    ~DialogEncryption() override;

    // Title and prompt come already translated.
    void setMode(int mode, const QString &title, const QString &prompt);

signals:
    void sendSignals_ShowMsg(int type, QString title, QString msg);

private slots:
    void on_BtnOK_clicked();
    void on_BtnCannel_clicked();
    void lePW_returnPress();

private:
    void relabel();

    Ui::DialogEncryption *ui;
    int32_t mode = 0;
    int32_t lastLanguage = 255;
};
