#pragma once

#include <QWidget>

#include "model/EffectFields.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class UIInputMixer;
}

// The mix levels (0..100, 0 off) of the eleven inputs of one side, each with
// its entry and on/off switch. The form carries sixteen strips; the last five
// take no part.
class UIInputMixer : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFormStrips = 16;

    explicit UIInputMixer(QWidget *parent);
    ~UIInputMixer() override;

    void setSide(int side);
    void updateUI();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void buildStrips();
    int level(int index) const;
    void setLevel(int index, int value);
    void showLevel(int index, int value);
    void selectStrip(int index);
    void moveToStrip(int index);
    void toggleLevel(int index);
    void applyEdit(int index);
    void stepLevel(bool up);
    void relabel();

    Ui::UIInputMixer *ui;
    QLabel *labels[kFormStrips] = {};
    QGroupBox *frames[kFormStrips] = {};
    QLineEdit *entries[kFormStrips] = {};
    QPushButton *switches[kFormStrips] = {};
    int side = 0;
    int lastLanguage = 255;
    int curStrip = 0;
};
