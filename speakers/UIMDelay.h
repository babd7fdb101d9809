#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>

#include "DelayItemSet.h"
#include "SpeakerButtons.h"

namespace Ui {
class UIMDelay;
}

// The delay page: a car with an arrow at each speaker position, after a fixed
// table of the page, and the delay items of outputs 0 to 7, kept in step.
class UIMDelay : public QWidget {
    Q_OBJECT

public:
    explicit UIMDelay(QWidget *parent = nullptr);
    ~UIMDelay() override;

    void updateUI();
    void updateSelection();
    void selectSpeakerType(int type);
    void updateItemIndicators();
    QString delayMsText(int ch) const;

signals:
    void sendUIDelay_Signals_Fun_UpdateChannelUI();
    void sendUIDelay_Signals_Fun_UpdateChannelData();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private slots:
    void recDelayItem_Slots_Fun_UpdateChannelUI(int ch);
    void recDelayItem_Slots_Fun_UpdateChannelData(int ch);
    void speakClicked();
    void on_btnResetDelayGroup_clicked();

private:
    void updateSpeakerButtons();

    Ui::UIMDelay *ui;
    int lastLanguage = 255;
    // The speaker type the page shows for each output; it never reads the stored types.
    static const uint8_t channelSpeakerType[kChannelSlots];
    std::unique_ptr<SpeakerButtons> speakers;
    std::unique_ptr<DelayItemSet> items;
};
