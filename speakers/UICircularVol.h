#pragma once

#include <QVector>
#include <QWidget>

namespace Ui {
class UICircularVol;
}

// One arc of the gauge, in sixteenths of a degree as QPainter::drawArc takes them.
struct GaugeArc {
    int start;
    int span;
};

// The yellow arc of a gauge value (raw volume / 10): it starts at the bottom
// and runs clockwise, one full turn at outVolMax / 10.
QVector<GaugeArc> gaugeArcs(int value, int outVolMax);

// The round volume gauge: a grey circle, a yellow arc growing with the value
// and the value in decibels in its middle.
class UICircularVol : public QWidget {
    Q_OBJECT

public:
    explicit UICircularVol(QWidget *parent = nullptr);
    ~UICircularVol() override;

    void setValue(int value);
    int value() const { return volumeValue; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ui::UICircularVol *ui;
    int volumeValue = 0;
    int side = 0;
};
