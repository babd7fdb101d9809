#pragma once

#include <QWidget>

#include "model/EffectFields.h"

namespace Ui {
class UIInputMixerItem;
}

// One surround speaker's column on the surround page: volume slider and
// entry, delay entry, phase and mute. Its record lives in the effect block of
// data; the page moves the selection when the item reports an action.
class UIInputMixerItem : public QWidget {
    Q_OBJECT

public:
    explicit UIInputMixerItem(QWidget *parent);
    ~UIInputMixerItem() override;

    void setChannel(int ch);
    void setSelected(bool selected);
    void updateUI();
    void showDelay();

signals:
    // type 1: the user acted on channel ch; type 3: the item changed the delay unit.
    void sendVexilItem_singals_Update(int type, int ch);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private slots:
    void on_btnCH_clicked();
    void on_btnMute_clicked();
    void on_btnPhase_clicked();
    void on_sbOutVol_valueChanged(int value);
    void on_btnDelayType_clicked();
    void leOutVol_returnPress();
    void leDelayVal_returnPress();
    void leOutVol_textChanged(const QString &edit);
    void leDelayVal_textChanged(const QString &edit);

private:
    enum WheelTarget { kVolume = 0, kDelay = 1 };

    SurroundSpeaker speaker() const;
    void storeSpeaker(const SurroundSpeaker &speaker);
    void showVolume();
    void showPhase(uint8_t phase);
    void showMute(uint8_t soundOn);
    void stepVolume(bool up);
    void stepDelay(bool up);
    void selectPage();
    void notifyUnlessSelected();
    void entryPressed(WheelTarget target);
    void moveSelection(int by);

    Ui::UIInputMixerItem *ui;
    int ch = 0;
    int wheelTarget = kVolume;
};
