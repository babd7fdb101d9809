#pragma once

#include <QDialog>

namespace Ui {
class DialogOutLink;
}

// Asks in which direction a left/right channel link copies EQ and crossovers.
// It stores the choice in linkDirection and emits sendClickOK on OK; the owner
// switches the link on and copies.
class DialogOutLink : public QDialog {
    Q_OBJECT

public:
    explicit DialogOutLink(QWidget *parent);
    ~DialogOutLink() override;

    void updateLanguage();

signals:
    void sendClickOK();

private slots:
    void on_rbL_clicked();
    void on_rbR_clicked();
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

private:
    Ui::DialogOutLink *ui;
    int lastLanguage = 255;
};
