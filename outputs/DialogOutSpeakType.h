#pragma once

#include <QDialog>

namespace Ui {
class DialogOutSpeakType;
}

// Confirms a channel reset: Clear empties every speaker type and resets the
// crossovers of the outputs in use, then emits send_Signals_Fun_SpeakTypeChange.
class DialogOutSpeakType : public QDialog {
    Q_OBJECT

public:
    explicit DialogOutSpeakType(QWidget *parent);
    ~DialogOutSpeakType() override;

    void updateLanguage();

signals:
    void send_Signals_Fun_SpeakTypeChange();

private slots:
    void on_btnClean_clicked();
    void on_btnCannel_clicked();

private:
    Ui::DialogOutSpeakType *ui;
    int lastLanguage = 255;
};
