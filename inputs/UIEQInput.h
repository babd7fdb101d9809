#pragma once

#include <QString>
#include <QWidget>

class DialogACK;
class QPushButton;
class UIEQItemIN;

namespace Ui {
class UIEQInput;
}

// The equaliser page of the current input `curInCh`: the response graph,
// the editors of the input's seven bands and the bypass of all their gains.
// Its owner sets curInCh and calls updateUI; showing an input switches it to
// parametric mode. The reset, mode and channel buttons exist and work but
// stay hidden.
class UIEQInput : public QWidget {
    Q_OBJECT

public:
    explicit UIEQInput(QWidget *parent = nullptr);
    ~UIEQInput() override;

    void updateUI();
    // The current input's bands, curve and bypass again, as the model holds them:
    // no mode switched, no band selected.
    void showBands();

signals:
    void sendEQGraphHLPassDataChange();

private slots:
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
    void updateBand(int band);
    void updateBands();
    void selectBand(int band);
    void setGainBypassState(bool active);
    void checkGainBypass();
    void updateModeButtons();
    void showModeButtons(bool graphic);
    void relabel();
    void toggleChannel(int ch);
    bool confirm(const char *question);
    void switchMode(bool graphic);
    // Copies the current input's 31 band slots from the factory image.
    void loadDefaultBands();
    // Sets the input to parametric mode, which is how inputs are edited.
    void makeParametric();

    Ui::UIEQInput *ui;
    bool gainBypassActive = false;
    // The key of the bypass button's text, so a language change keeps what the button offers.
    const char *bypassTextKey = "直通";
    int lastLanguage = 255;
    DialogACK *ackBox;
    QString channelStylesOn[16];
    QString channelStyleOff;
    bool chVisible[16] = {};
    QPushButton *channelButtons[16] = {};
    UIEQItemIN *items[31] = {};
};
