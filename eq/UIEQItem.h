#pragma once

#include <QIcon>
#include <QWidget>

#include "model/MacData.h"

namespace Ui {
class UIEQItem;
}

// One column of the output EQ page: the type, frequency, Q and gain of band
// `id` of output `channel`, as text fields, a gain slider and a bypass
// button. Every edit goes straight into the model and is reported by
// sendEQItem_singals_Update; the change sync sends it.
class UIEQItem : public QWidget {
    Q_OBJECT

public:
    explicit UIEQItem(QWidget *parent);
    ~UIEQItem() override;

    void setChannel(int ch);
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
    void on_cbType_currentIndexChanged(int index);
    void on_btnRG_clicked();
    void leF_returnPress();
    void leQ_returnPress();
    void leG_returnPress();
    void leF_textChanged(QString edit);
    void leQ_textChanged(QString edit);
    void leG_textChanged(QString edit);

private:
    // The band and what its editing depends on, read in one hold of the lock.
    struct View {
        EqBand band;
        bool graphic;
        int gainMin, gainSpan, gainMax, gainRange;
        int curBand;
        int keyOwner;
        int field;
        int bandCount;
    };
    View read() const;
    EqBand &band();     // the caller holds the model mutex
    void takeKeys();

    void showQ();
    void showQFixed();
    void showFreq();
    void showGainSlider();
    void showGainText();
    void showResetIcon();
    void showGain();
    void showAllPassGain(bool bypassClicked);
    void stepFreq(bool up);
    void stepQ(bool up);
    void stepGain(bool up);
    void announceIfNotCurrent();
    void handleKey(QObject *watched, int key);
    void handlePress(QObject *watched);
    void handleFocusOut(QObject *watched);

    Ui::UIEQItem *ui;
    int id = 0;
    int channel = 0;
    QIcon iconPress;
    QIcon iconNormal;
    QIcon iconAllPass;
    const QIcon *shownIcon = nullptr;
    bool fEdited = false;
    bool qEdited = false;
    bool gEdited = false;
};
