#pragma once

#include <QDialog>

#include <cstdint>

namespace Ui {
class DialogAboutUs;
}

// The product name, the software version and the firmware version last read.
class DialogAboutUs : public QDialog {
    Q_OBJECT

public:
    explicit DialogAboutUs(QWidget *parent);
    ~DialogAboutUs() override;

    void updateUI();

private:
    Ui::DialogAboutUs *ui;
    int32_t lastLanguage = 255;
};
