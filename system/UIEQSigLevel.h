#pragma once

#include <QWidget>

#include "model/EffectFields.h"

class QPushButton;

namespace Ui {
class UIEQSigLevel;
}

// The equal-loudness bass and treble boost of one input source: two bars of
// ten numbered buttons lit up to the level, each with a bypass button for 0.
class UIEQSigLevel : public QWidget {
    Q_OBJECT

public:
    explicit UIEQSigLevel(QWidget *parent);
    ~UIEQSigLevel() override;

    void setIndex(int index);
    void updateUI();

private slots:
    void on_btnByPassL_clicked();
    void on_btnByPassH_clicked();

private:
    struct Bar {
        LoudnessBand band;
        QPushButton *levels[kLoudnessLevelMax];
        QPushButton *bypass;
    };

    void setLevel(Bar &bar, int level);
    void showLevel(Bar &bar, int level);
    void relabel();

    Ui::UIEQSigLevel *ui;
    Bar bass{};
    Bar treble{};
    int sourceIndex = 0;
    int lastLanguage = 255;
};
