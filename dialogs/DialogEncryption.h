#pragma once

#include "PasswordDialog.h"

namespace Ui {
class DialogEncryption;
}

// Takes a new six-digit password, typed twice. Mode 0 locks the data (the run
// ends with kDataLockSet), mode 1 sets the device lock code (kDeviceLockSet).
// Only the model changes; the frames are queued by the committed callback.
class DialogEncryption : public PasswordDialog {
    Q_OBJECT

public:
    static constexpr int kDataLockSet = 5;
    static constexpr int kDeviceLockSet = 7;

    explicit DialogEncryption(QWidget *parent);
    ~DialogEncryption() override;

    // Title and prompt come already translated.
    void setMode(int mode, const QString &title, const QString &prompt);

private:
    void on_BtnOK_clicked() override;
    void relabel();

    Ui::DialogEncryption *ui;
};
