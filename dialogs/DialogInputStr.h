#pragma once

#include <QDialog>
#include <QTimer>

#include <cstdint>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class UIDialogTitleBar;

// The name input of the preset store: one line edit that refuses any change
// making the name too wide or not encodable for the amplifier, Cancel and Save.
// An empty name on Save shakes the dialog.
class DialogInputStr : public QDialog {
    Q_OBJECT

public:
    explicit DialogInputStr(QWidget *parent);

    void setGroup(int n);
    void setText(const QString &text);
    QString text() const;

signals:
    void sendOKMsg(QString str);

private slots:
    void leStr_returnPress();
    void on_BtnOK_clicked();
    void on_BtnCannel_clicked();
    void leStr_textChanged(QString edit);
    void shake();

private:
    void relabel();
    void confirm();

    QVBoxLayout *verticalLayout;
    UIDialogTitleBar *titleBar;
    QGroupBox *gbCon;
    QLabel *lbT;
    QLineEdit *leStr;
    // Says why a character was refused; shown from that refusal until the input opens anew.
    QLabel *lbHint;
    QPushButton *BtnCannel;
    QPushButton *BtnOK;

    int32_t group = 1;
    bool isShakeRequested = false;
    int32_t shakeSteps = 0;
    QString lastAccepted;
    QTimer shakeTimer;
};
