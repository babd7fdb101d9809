#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class UIOSCH;
}

// One output's column in the channel settings dialog: its name button,
// volume in whole decibels (typed, or stepped by the wheel) and phase.
class UIOSCH : public QWidget {
    Q_OBJECT

public:
    explicit UIOSCH(QWidget *parent = nullptr);
    ~UIOSCH() override;

    void setChannel(int ch);
    void updateUI();
    void setSelected(bool selected);

signals:
    void send_Signals_Fun_ChannelChange(int ch);
    void send_Signals_Fun_PhaseChange(int ch);
    void send_Signals_Fun_VolChange(int ch);

protected:
    void wheelEvent(QWheelEvent *event) override;

private slots:
    void on_btnCh_clicked();
    void on_btnPhase_clicked();

private:
    // Connected in code: Return in the volume edit.
    void on_leVol_returnPress();
    void updatePhase();
    void updateVolume();

    Ui::UIOSCH *ui;
    int channel = 0;
    QString selectedStyle;
    QString normalStyle;
};
