#pragma once

#include <QDialog>

#include <array>

class QRadioButton;

namespace Ui {
class InputSourceDialog;
}

// Picks the main input source with radio buttons; OK stores it. The top panel
// keeps one and hears of the choice through updateSource().
class InputSourceDialog : public QDialog {
    Q_OBJECT

public:
    explicit InputSourceDialog(QWidget *parent);
    ~InputSourceDialog() override;

    // Texts, and the radio button of the stored source.
    void updateUI();

signals:
    void updateSource();

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_radioButton_1_clicked();
    void on_radioButton_2_clicked();
    void on_radioButton_3_clicked();
    void on_radioButton_4_clicked();
    void on_radioButton_5_clicked();
    void on_BtnOK_clicked();
    void on_BtnCannel_clicked();

private:
    Ui::InputSourceDialog *ui;
    std::array<QRadioButton *, 5> radios{};
    int chosenSource = 0;
};
