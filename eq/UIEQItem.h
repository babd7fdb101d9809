#pragma once

#include "EQBandEditor.h"

namespace Ui {
class UIEQItem;
}

// One column of the output EQ page: the type, frequency, Q and gain of band
// `id` of output `channel`, as text fields, a gain slider and a bypass
// button. Every edit goes straight into the model and is reported by
// sendEQItem_singals_Update; the change sync sends it.
class UIEQItem : public EQBandEditor {
    Q_OBJECT

public:
    explicit UIEQItem(QWidget *parent);
    ~UIEQItem() override;

    void setChannel(int ch);
    int shownChannel() const { return channel; }
    void updateValues();
    void setSelected(bool selected);

protected:
    void wheelEvent(QWheelEvent *event) override;

private slots:
    void on_cbType_currentIndexChanged(int index);
    void on_btnRG_clicked();

private:
    View read() const override;
    EqBand &band() REQUIRES(gMac.modelMutex) override;
    int qType() const override;
    TypedEntry gainEntry() const override { return TypedEntry::OutputBandGain; }
    void takeKeys() override;
    bool qStepsUp(bool up) const override;
    void showGainText() override;
    void showGain() override;
    void handleKey(QObject *watched, int key) override;
    void handlePress(QObject *watched) override;
    void handleFocusOut(QObject *watched) override;

    void showQ();
    void showAllPassGain(bool bypassClicked);

    Ui::UIEQItem *ui;
    int channel = 0;
    QIcon iconAllPass;
};
