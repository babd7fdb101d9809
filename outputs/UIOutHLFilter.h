#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>

#include "dialogs/MsgCountdown.h"
#include "dialogs/OnFirstUse.h"

class DialogACK;
class DialogInputEQ;
class DialogMixI;
class DialogOutLink;
class DialogOutSpeakType;

namespace Ui {
class UIOutHLFilter;
}

// The high-pass and low-pass of the current output channel (outCh): type,
// slope and frequency, edited in place in gMac.data, plus the input and mix
// buttons. It also carries the channel tools (left/right link, lock, reset)
// and the delay-unit choice in two boxes it keeps hidden.
class UIOutHLFilter : public QWidget {
    Q_OBJECT

public:
    explicit UIOutHLFilter(QWidget *parent);
    ~UIOutHLFilter() override;

    void updateUI();

signals:
    void sendDataChange();
    // Type 3 with outCh: the delay unit changed.
    void sendUIOutHLFilter_singals_Update(int type, int ch);

private slots:
    void timeoutSlot();
    void recDataChange();
    void on_cbTypeH_currentIndexChanged(int index);
    void on_cbTypeL_currentIndexChanged(int index);
    void on_cbDBH_currentIndexChanged(int index);
    void on_cbDBL_currentIndexChanged(int index);
    void leFreqH_returnPress();
    void leFreqL_returnPress();
    void on_btnLink_clicked();
    void on_btnLock_clicked();
    void on_btnReset_clicked();
    void recDialogOutLinkRes();
    void recDialogOutSpeakType_Signals_Fun_SpeakTypeChange();
    void leFreqH_textChanged(QString edit);
    void leFreqL_textChanged(QString edit);
    void on_btnMS_clicked();
    void on_btnCM_clicked();
    void on_btnINCH_clicked();
    void on_btnInput_clicked();
    void on_btnMixer_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void relabel();
    void updateSlopesH();
    void updateSlopesL();
    void updateSlopes(bool highPass);
    void showFreqH(uint16_t freq);
    void showFreqL(uint16_t freq);
    void stepFreqH(bool up);
    void stepFreqL(bool up);
    void armFreqEdit(QObject *pressed);
    static int gridFreq(int index);
    static int gridIndex(int freq);
    void showMsg(int type, const QString &title, const QString &msg, MsgStay stay);
    void setType(bool highPass, int index);
    void setSlope(bool highPass, int index);
    void commitFreq(bool highPass);
    void stepFreq(bool highPass, bool up);
    void storeFreq(bool highPass, int freq);
    void editDone();
    void setLock(bool on);
    void setLink(bool on);
    void setDelayUnit(uint16_t unit);
    void updateDelayUnitButtons();

    Ui::UIOutHLFilter *ui;
    // The output the fields show: a pending text commits to it even after
    // another output became current.
    int shownCh = 0;
    std::array<QString, 9> slopeTexts;
    bool isEditedH = false;
    bool isEditedL = false;
    int wheelTarget = 0;
    int hpGridIndex = 0;
    int lpGridIndex = 0;
    uint16_t lastLanguage = 255;
    OnFirstUse<DialogMixI> dialogMixI;
    OnFirstUse<DialogInputEQ> dialogInputEQ;
    OnFirstUse<DialogACK> dialogACK;
    MsgCountdown messages;
    OnFirstUse<DialogOutLink> dialogOutLink;
    OnFirstUse<DialogOutSpeakType> dialogOutSpeakType;
    QTimer timer;
};
