#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QSlider;

namespace Ui {
class UIDelayItemI;
}

// The delay block of one output on the delay page and dialog: its delay in
// ms, cm and inch at once, phase, mute, status indicator, delay group and
// three limiter values. It edits data and tells its page by two signals; the
// delays of the other members of its delay group move with it.
class UIDelayItemI : public QWidget {
    Q_OBJECT

public:
    explicit UIDelayItemI(QWidget *parent = nullptr);
    ~UIDelayItemI() override;

    void setChannel(int ch);
    void updateUI();
    void setSelected(bool selected);
    // Delay texts and slider only, for the other members of a group.
    void updateDelay();
    void updateIndicator();
    // Leaves the limiter block out where the owner has no room for it; the
    // wheel then leaves the limiter values alone too.
    void setLimiterShown(bool shown);

signals:
    void sendDelayItem_Signals_Fun_UpdateChannelUI(int ch);
    void sendDelayItem_Signals_Fun_UpdateChannelData(int ch);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private slots:
    void on_btnG_1_clicked();
    void on_btnG_2_clicked();
    void on_btnG_3_clicked();
    void on_btnG_4_clicked();
    void on_btnG_5_clicked();
    void on_btnCH_clicked();
    void on_btnSpeakType_clicked();
    void on_btnInc_clicked();
    void on_btnSub_clicked();
    void on_slider_valueChanged(int value);
    void leMS_returnPress();
    void leCM_returnPress();
    void leINCH_returnPress();
    void on_btnPhase_clicked();
    void on_btnMute_clicked();
    void lePhase_returnPress();
    void on_btnPressInc_1_clicked();
    void on_btnPressInc_2_clicked();
    void on_btnPressInc_3_clicked();
    void on_btnPressSub_1_clicked();
    void on_btnPressSub_2_clicked();
    void on_btnPressSub_3_clicked();
    void on_sbPress_1_valueChanged(int value);
    void on_sbPress_2_valueChanged(int value);
    void on_sbPress_3_valueChanged(int value);
    void lePressVal_1_returnPress();
    void lePressVal_2_returnPress();
    void lePressVal_3_returnPress();
    void leMS_textChanged(const QString &edit);
    void leCM_textChanged(const QString &edit);
    void leINCH_textChanged(const QString &edit);
    void lePhase_textChanged(const QString &edit);
    void lePressVal_1_textChanged(const QString &edit);
    void lePressVal_2_textChanged(const QString &edit);
    void lePressVal_3_textChanged(const QString &edit);

public:
    // The edits in the order of gMac.delayItemField.
    enum Field { kMs, kCm, kInch, kPhaseTune, kThreshold, kRelease, kAttack, kFieldCount };

private:
    struct View;
    View readView() const;
    int fieldOf(const QObject *watched) const;
    bool isCurrentChannel() const;
    void emitUiUnlessCurrent();

    void showDelay(int delay);
    void showGroup(int group);
    void showPhase(int phase);
    void showMute(int soundOn);
    void showLimiter(Field f, int stored);
    void showLimiter(Field f);

    void toggleGroup(int group);
    enum class DelayEdit { To, Up, Down };
    void setDelay(DelayEdit how, int value, bool fromSlider);
    void commitDelay(Field f);
    void stepLimiter(Field f, bool up);
    void slideLimiter(Field f, int value);
    void commitLimiter(Field f);
    void commit(Field f);
    void step(Field f, bool up);
    void markEdited(Field f, const char *tag, const QString &text);

    Ui::UIDelayItemI *ui;
    int channel = 0;
    int lastLanguage = 255;
    QLineEdit *edits[kFieldCount];
    bool edited[kFieldCount] = {};
    QPushButton *groupButtons[5];
    QSlider *limiterSliders[3];
};
