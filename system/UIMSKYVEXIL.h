#pragma once

#include <QIcon>
#include <QWidget>

#include "model/EffectFields.h"

#include <functional>

namespace Ui {
class UIMSKYVEXIL;
}

// The surround and loudness page: four loudness bars, the two input mixer
// strips, the seven surround channels and the processor's own settings, all
// kept in the effect block of data. Its owner calls updateUI to fill it.
class UIMSKYVEXIL : public QWidget {
    Q_OBJECT

public:
    explicit UIMSKYVEXIL(QWidget *parent);
    ~UIMSKYVEXIL() override;

    void updateUI();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private slots:
    void RecOutItem_singals_Update(int signalsType, int ch);
    void on_cbVexilEff_currentIndexChanged(int index);
    void on_btnVexilStr_clicked();
    void on_btnSubSW_clicked();
    void leSubFreq_returnPress();
    void leSubDepth_returnPress();
    void leSubStr_returnPress();

private:
    enum WheelTarget { kFreq = 0, kDepth = 1, kStrength = 2 };

    SurroundSettings settings() const;
    void editSettings(const std::function<void(SurroundSettings &)> &edit);
    void selectItem(int ch);
    void updateSelection();
    void updateItems();
    void showSubSwitch();
    void showSurroundStrength();
    void showSubFreq();
    void showSubDepth();
    void showSubStrength();
    void step(int target, bool up);
    void relabel();

    Ui::UIMSKYVEXIL *ui;
    int lastLanguage = 255;
    int wheelTarget = kFreq;
    QIcon iconSwitchOff;
    QIcon iconSwitchOn;
    QString styleStrong;
    QString styleWeak;
};
