#pragma once

#include <QDialog>

#include <array>

class QRadioButton;

namespace Ui {
class AssistSourceDialog;
}

// Chooses the auxiliary source and the attenuation of the main source; OK
// writes both into the auxiliary-source block and reports updateSource().
class AssistSourceDialog : public QDialog {
    Q_OBJECT

public:
    explicit AssistSourceDialog(QWidget *parent);
    ~AssistSourceDialog() override;

    // Shows the model's choice; the texts only after a language change.
    void updateUI();

signals:
    void updateSource();

private slots:
    void on_cbTypeL_currentIndexChanged(int index);
    void on_radioButton_1_clicked();
    void on_radioButton_2_clicked();
    void on_radioButton_3_clicked();
    void on_radioButton_4_clicked();
    void on_radioButton_5_clicked();
    void on_BtnOK_clicked();
    void on_BtnCannel_clicked();

private:
    Ui::AssistSourceDialog *ui;
    std::array<QRadioButton *, 5> radios{};
    int auxSource = 0;
    int attenuation = 0;
    int lastLanguage = 255;
};
