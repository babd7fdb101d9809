#pragma once

#include <QDialog>
#include <QVector>

#include <cstdint>
#include <memory>

#include "SpeakerButtons.h"

class QLineEdit;
class UIOSCH;

namespace Ui {
class DialogOutSettings;
}

// The channel settings dialog: the car with an arrow and a delay edit at each
// speaker position the outputs carry, the delay-group modes, the delay unit,
// a readout of the current output, and the rows of volume and phase.
class DialogOutSettings : public QDialog {
    Q_OBJECT

public:
    explicit DialogOutSettings(QWidget *parent = nullptr);
    ~DialogOutSettings() override;

    // Relabels every text and shows every value again.
    void updateLanguage();

signals:
    void send_Signals_Fun_ChannelChange(int ch);
    void send_Signals_Fun_PhaseChange(int ch);
    void send_Signals_Fun_VolChange(int ch);
    void send_Signals_Fun_DelayChange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void rec_Signals_Fun_ChannelChange(int ch);
    void rec_Signals_Fun_PhaseChange(int ch);
    void rec_Signals_Fun_VolChange(int ch);
    void speakClicked();
    void btnGroupClicked();
    void on_cbDelayUnit_currentIndexChanged(int index);
    void recFocusChanged(QWidget *old, QWidget *now);

private:
    QLineEdit *delayEdit(int type) const;
    QString delayText(int ch) const;
    void setChannelDelayText(int ch, const QString &text);
    void setSpeakerDelayText(int type, const QString &text);
    void showSpeakerDelay(int type);
    void showSpeaker(int type);
    void updateSpeakerButtons();
    void selectRow(int ch);
    void clearDelayEditFocus();
    void selectSpeaker(int type);
    void delayEditFocused(QObject *edit);
    void applyDelayText(int type);
    void applyDelayGroup(int type, uint16_t samples);
    void markGroupButton(int mode);
    void updateDelayReadout(int unit);
    void refreshDelayReadout();
    void showChannelReadout();
    void followRow(int ch);
    void releaseDelayGrab();

    Ui::DialogOutSettings *ui;
    std::unique_ptr<SpeakerButtons> speakers;
    QVector<QLineEdit *> delayEdits;  // leSpeakDelay1..29, index type - 1
    QVector<UIOSCH *> rows;
    QString groupSelectedStyle;
    QString groupNormalStyle;
    int selectedSpeaker = 0;
    bool isDelayEditActive = false;
};
