#pragma once

#include <QDialog>

#include <cstdint>
#include <initializer_list>

class QGroupBox;
class QLineEdit;
class QPushButton;

// What the lock and the unlock dialog share: a mode chosen before each run,
// hidden six-character entries that Return confirms like OK, Cancel ending
// the run with 0, and messages passed to the main window's box.
class PasswordDialog : public QDialog {
    Q_OBJECT

public:
    explicit PasswordDialog(QWidget *parent);

signals:
    void sendSignals_ShowMsg(int type, QString title, QString msg);

protected:
    void setUpEntries(QGroupBox *gbCon, std::initializer_list<QLineEdit *> entries, QPushButton *cancel,
                      QPushButton *ok);
    // True once per language switch; the fixed texts then need setting again.
    bool languageChanged();

    int32_t mode = 0;

private slots:
    virtual void on_BtnOK_clicked() = 0;
    void on_BtnCannel_clicked();
    void lePW_returnPress();

private:
    int32_t lastLanguage = 255;
};
