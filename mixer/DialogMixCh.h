#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
class UIMixChItem;

namespace Ui {
class DialogMixCh;
}

// The older mixing dialog: ten sources by up to 16 outputs of mixing cells,
// as many output columns as are in use, and two mode buttons that set a fixed
// group of levels at once.
class DialogMixCh : public QDialog {
    Q_OBJECT

public:
    static constexpr int kSources = 10;
    static constexpr int kOutputs = 16;

    explicit DialogMixCh(QWidget *parent);
    ~DialogMixCh() override;

    // Refreshes the visible cells and, after a language change, the texts.
    void updateUI();

private slots:
    void on_btnA_clicked();
    void on_btnN_clicked();
    void recOpt(int cch, int cid);

private:
    void setModeLevels(int level);

    Ui::DialogMixCh *ui;
    std::array<std::array<UIMixChItem *, kSources>, kOutputs> cells{};
    std::array<QPushButton *, kSources> sourceButtons{};
    std::array<QLabel *, kOutputs> outputLabels{};
    int curCh = 255;
    int curId = 255;
    int lastLanguage = 255;
};
