#pragma once

#include <QWidget>

namespace Ui {
class UIMinput;
}

// The input page: four channel buttons for the current input source beside
// the input EQ page, which shows and edits the chosen channel.
class UIMinput : public QWidget {
    Q_OBJECT

public:
    explicit UIMinput(QWidget *parent);
    ~UIMinput() override;

    void updateUI();
    void selectChannel(int index);

private slots:
    void on_btnCh_1_clicked();
    void on_btnCh_2_clicked();
    void on_btnCh_3_clicked();
    void on_btnCh_4_clicked();

private:
    static constexpr int kNoButton = 255;

    void updateButtons();

    Ui::UIMinput *ui;
    int curButton = kNoButton;
};
