#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>

#include "dialogs/MsgCountdown.h"

class DialogACK;
class QPushButton;
class UIEQItem;

namespace Ui {
class UIEQ;
}

// The equaliser page of the current output `outCh`: the response graph, a
// row of 31 band editors, the buttons that show other outputs' curves, and
// the bypass of all band gains. Every band edit ends in a new curve and the
// copy of the channel's EQ to its link group.
class UIEQ : public QWidget {
    Q_OBJECT

public:
    explicit UIEQ(QWidget *parent = nullptr);
    ~UIEQ() override;

    void updateUI();
    void updateBand(int band);
    void selectBand(int band);
    void showMsg(int type, QString title, QString msg);

signals:
    void sendEQGraphHLPassDataChange();

private slots:
    void timeoutSlot();
    void on_BtnEQCH_1_clicked();
    void on_BtnEQCH_2_clicked();
    void on_BtnEQCH_3_clicked();
    void on_BtnEQCH_4_clicked();
    void on_BtnEQCH_5_clicked();
    void on_BtnEQCH_6_clicked();
    void on_BtnEQCH_7_clicked();
    void on_BtnEQCH_8_clicked();
    void on_BtnEQCH_9_clicked();
    void on_BtnEQCH_10_clicked();
    void on_BtnEQCH_11_clicked();
    void on_BtnEQCH_12_clicked();
    void on_BtnEQCH_13_clicked();
    void on_BtnEQCH_14_clicked();
    void on_BtnEQCH_15_clicked();
    void on_BtnEQCH_16_clicked();
    void on_BtnResetEQ_clicked();
    void on_BtnResetGain_clicked();
    void on_RBGEQ_clicked();
    void on_RBPEQ_clicked();
    void recEQGraphHLPassDataChange();
    void recEQGraphDataChangeFun();
    void recEQGraphChChangeFun();
    void RecEQItem_singals_Update(int type, int eqCh);

private:
    void setItemsChannel();
    void checkBypassButton();
    void setBypassButton(bool on);
    void updateModeIcons();
    void showModeIcons(bool graphic);
    void relabel();
    void updateBands();
    void toggleChannel(int ch);
    bool confirm(const char *question);
    // Loads the factory bands of the current output and forgets its bypassed gains.
    void loadDefaultBands();
    void switchMode(bool graphic);
    void applyLink(int ch);

    Ui::UIEQ *ui;
    bool gainsSet = false;
    int lastLanguage = 255;
    QTimer *timer;
    MsgCountdown msg;
    DialogACK *ackBox;
    QString channelStyles[16];
    QString channelStyleOff;
    bool channelShown[16] = {};
    QPushButton *channelButtons[16] = {};
    UIEQItem *items[31] = {};
};
