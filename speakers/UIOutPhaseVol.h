#pragma once

#include <QWidget>

namespace Ui {
class UIOutPhaseVol;
}

// The phase switch and volume of the current output: a phase picture, a
// round gauge with minus and plus buttons, and a vertical slider.
class UIOutPhaseVol : public QWidget {
    Q_OBJECT

public:
    explicit UIOutPhaseVol(QWidget *parent = nullptr);
    ~UIOutPhaseVol() override;

    void updateUI();

signals:
    void sendDataChange();

private slots:
    void on_btnPhaseB_clicked();
    void on_btnOutVolSub_clicked();
    void on_btnOutVolInc_clicked();
    void on_vsVol_valueChanged(int value);

private:
    void updatePhase();
    void updateKnob();
    int volumeNow() const;
    void stepVolume(bool up);

    Ui::UIOutPhaseVol *ui;
};
