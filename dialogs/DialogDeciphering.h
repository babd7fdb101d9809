#pragma once

#include "PasswordDialog.h"

namespace Ui {
class DialogDeciphering;
}

// Takes the password that removes a lock. Mode 0 opens the data lock with the
// password the amplifier reported (the run ends with kDataUnlocked), mode 1
// the device lock with its stored code (kDeviceUnlocked). Any entry is tried,
// so a lock set by other software still opens; there is no master code.
class DialogDeciphering : public PasswordDialog {
    Q_OBJECT

public:
    static constexpr int kDataUnlocked = 6;
    static constexpr int kDeviceUnlocked = 8;

    explicit DialogDeciphering(QWidget *parent);
    ~DialogDeciphering() override;

    // Title and prompt come already translated.
    void setMode(int mode, const QString &title, const QString &prompt);

private:
    void on_BtnOK_clicked() override;
    void relabel();
    bool unlock(const QString &entry);

    Ui::DialogDeciphering *ui;
};
