#pragma once

#include "EQBandEditor.h"

namespace Ui {
class UIEQItemIN;
}

// One column of the input EQ page: the frequency, Q and gain of band `id`
// of the current input `curInCh`. Every input band is a peaking band. The
// editor follows the current input; it has no channel of its own.
class UIEQItemIN : public EQBandEditor {
    Q_OBJECT

public:
    explicit UIEQItemIN(QWidget *parent);
    ~UIEQItemIN() override;

    void updateValues();
    void setSelected(bool selected);

protected:
    void wheelEvent(QWheelEvent *event) override;

private slots:
    void on_btnRG_clicked();

private:
    View read() const override;
    EqBand &band() REQUIRES(gMac.modelMutex) override;
    int qType() const override { return 0; }
    TypedEntry gainEntry() const override { return TypedEntry::InputBandGain; }
    bool qStepsUp(bool up) const override { return up; }
    void showGainText() override;
    void showGain() override;
    void handleKey(QObject *watched, int key) override;
    void handlePress(QObject *watched) override;

    Ui::UIEQItemIN *ui;
};
