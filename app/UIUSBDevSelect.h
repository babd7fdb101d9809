#pragma once

#include <QWidget>

namespace Ui {
class UIUSBDevSelect;
}

// Lets the user choose one of several amplifiers found on USB; the choice is
// left in usbDevIndex.
class UIUSBDevSelect : public QWidget {
    Q_OBJECT

public:
    explicit UIUSBDevSelect(QWidget *parent);
    ~UIUSBDevSelect() override;

    void updateDevList();

signals:
    void usbDevSelected();

private slots:
    void on_btnOK_clicked();
    void on_btnCanncel_clicked();

private:
    Ui::UIUSBDevSelect *ui;
};
