#pragma once

#include <QWidget>

#include <memory>

#include "SpeakerButtons.h"

class DialogOutSettings;

namespace Ui {
class UIOutSpeakerDelay;
}

// A small car with a button at each speaker position the outputs carry; a
// click makes that output current and opens the channel settings dialog.
class UIOutSpeakerDelay : public QWidget {
    Q_OBJECT

public:
    explicit UIOutSpeakerDelay(QWidget *parent = nullptr);
    ~UIOutSpeakerDelay() override;

    void updateUI();
    void updateLanguage();

signals:
    void send_Fun_ChannelChange();
    void send_Fun_PhaseChange();
    void send_Fun_VolChange();
    void send_Fun_DelayChange();

private slots:
    void speakClicked();
    void rec_Signals_Fun_ChannelChange(int ch);
    void rec_Signals_Fun_PhaseChange(int ch);
    void rec_Signals_Fun_VolChange(int ch);
    void rec_Signals_Fun_DelayChange();

private:
    void setCurrent(int ch);

    Ui::UIOutSpeakerDelay *ui;
    std::unique_ptr<SpeakerButtons> speakers;
    DialogOutSettings *settings;
};
