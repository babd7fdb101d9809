#pragma once

#include <QWidget>

#include <array>

#include "model/MacData.h"
#include "model/SpeakerTypes.h"

class QAction;
class UIGroupLinkABC;

namespace Ui {
class UIOutChItem;
}

// One output strip: volume, delay, mute, phase, left/right link flag and link
// group of output channel `ch`, all edited in place in gMac.data. Every event
// reaches the strip panel through sendOutItem_singals_Update:
// 0 group or speaker type set, 1 channel selected or a value changed,
// 3 delay unit switched, 5 volumes of the link group moved.
class UIOutChItem : public QWidget {
    Q_OBJECT

public:
    explicit UIOutChItem(QWidget *parent);
    ~UIOutChItem() override;

    void setChannel(int channel);
    int channel() const { return ch; }
    void updateUI();
    void updateVolumeText();
    void updateDelayText();
    void setSelected(bool on);
    void setLinkPartner(bool on);
    // The output-configuration lock changes nothing in a strip.
    void setLocked(bool locked);

signals:
    void sendOutItem_singals_Update(int type, int ch);

private slots:
    void actionsSlot();
    void on_btnCH_clicked();
    void on_btnMute_clicked();
    void on_btnLink_clicked();
    void on_btnPhase_clicked();
    void on_btnDelayType_clicked();
    void leDelayVal_returnPress();
    void leOutVol_returnPress();
    void leOutVol_textChanged(QString edit);
    void leDelayVal_textChanged(QString edit);
    void on_btnIncDelay_clicked();
    void on_btnSubDelay_clicked();
    void on_btnIncVol_clicked();
    void on_btnSubVol_clicked();
    void on_btnLinkGroup_clicked();
    // The group chosen in the pop-up, 0 to 5.
    void recSignals_Update(int group);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void updateLinkButton();
    void updateLinkGroup();
    // Flips a 0/1 byte of the channel's record; true when it is set afterwards.
    bool toggleFlag(uint8_t OutputChannel::*flag);
    void showMute(bool soundOn);
    void showPhase(bool inverted);
    void stepVolume(bool up);
    void stepDelay(bool up);
    void applyVolumeToGroup(int delta);
    void selectUnlessCurrent();
    void hidePopup();
    void labelTypeActions();
    bool handleKey(QObject *watched, int key);
    void handleHover(QObject *watched, bool entered);

    Ui::UIOutChItem *ui;
    int ch = 0;
    int lastLanguage = 255;
    int wheelTarget = 0;
    UIGroupLinkABC *groupPopup;
    bool isVolEdited = false;
    bool isDelayEdited = false;
    std::array<QAction *, kSpeakerTypeCount> typeActions{};
};
