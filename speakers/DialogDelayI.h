#pragma once

#include <QDialog>

#include <memory>

#include "DelayItemSet.h"
#include "SpeakerButtons.h"

namespace Ui {
class DialogDelayI;
}

// The delay dialog: the delay items of outputs 0 to 9 beside a car whose
// arrows sit where the stored speaker types put each output; an arrow click
// mutes or unmutes the output of that speaker.
class DialogDelayI : public QDialog {
    Q_OBJECT

public:
    explicit DialogDelayI(QWidget *parent = nullptr);
    ~DialogDelayI() override;

    void updateUI();
    void updateSelection();
    void selectSpeakerType(int type);
    QString delayMsText(int ch) const;

signals:
    void sendUIDelay_Signals_Fun_UpdateChannelUI();
    void sendUIDelay_Signals_Fun_UpdateChannelData();

private slots:
    void recDelayItem_Slots_Fun_UpdateChannelUI(int ch);
    void recDelayItem_Slots_Fun_UpdateChannelData(int ch);
    void speakClicked();

private:
    void updateSpeakerButtons();

    Ui::DialogDelayI *ui;
    std::unique_ptr<SpeakerButtons> speakers;
    std::unique_ptr<DelayItemSet> items;
    // Until the first drawing no button stands for an output yet.
    bool isMapDrawn = false;
};
