#pragma once

#include <QIcon>
#include <QWidget>

#include "model/MacData.h"

namespace Ui {
class UIEQItemIN;
}

// One column of the input EQ page: the frequency, Q and gain of band `id`
// of the current input `curInCh`. Every input band is a peaking band. The
// editor follows the current input; it has no channel of its own.
class UIEQItemIN : public QWidget {
    Q_OBJECT

public:
    explicit UIEQItemIN(QWidget *parent);
    ~UIEQItemIN() override;

    void setId(int id);
    void updateValues();
    void setSelected(bool selected);

signals:
    // type 0: band eqCh wants to become current; 1, 2, 3: its frequency, Q or gain changed.
    void sendEQItem_singals_Update(int type, int eqCh);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private slots:
    void on_sbG_valueChanged(int value);
    void on_btnRG_clicked();
    void leF_returnPress();
    void leQ_returnPress();
    void leG_returnPress();
    void leF_textChanged(QString edit);
    void leQ_textChanged(QString edit);
    void leG_textChanged(QString edit);

private:
    struct View {
        EqBand band;
        bool graphic;
        int gainMin, gainSpan, gainMax, gainRange;
        int curBand;
        int field;
        int bandCount;
    };
    View read() const;
    EqBand &band();     // the caller holds the model mutex

    void showQ();
    void showFreq();
    void showGainSlider();
    void showGainText();
    void showResetIcon();
    void showGain();
    void stepFreq(bool up);
    void stepQ(bool up);
    void stepGain(bool up);
    void announceIfNotCurrent();
    void handleKey(QObject *watched, int key);
    void handlePress(QObject *watched);
    void handleFocusOut(QObject *watched);

    Ui::UIEQItemIN *ui;
    int id = 0;
    QIcon iconPress;
    QIcon iconNormal;
    const QIcon *shownIcon = nullptr;
    bool fEdited = false;
    bool qEdited = false;
    bool gEdited = false;
};
