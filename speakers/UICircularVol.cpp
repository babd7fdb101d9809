/*
 * Draws a round gauge and prints its value in decibels. `setValue` stores the value, sets the
 * label and requests a repaint; `paintEvent` turns the stored value into arcs through `gaugeArcs`,
 * reading `gMac.outVolMax` at each paint.
 */
#include "UICircularVol.h"

#include "model/MacState.h"
#include "ui_UICircularVol.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kStartValue = 56;
constexpr int kZeroDbValue = 60;
// Degrees per value step: 60 steps make a full turn, or 66 when the volume reaches +6 dB.
constexpr float kDegreesPerStepWide = 5.45f;
constexpr float kDegreesPerStep = 6.0f;
constexpr int kWideVolMax = 660;
constexpr int kBottomStart = 270 * 16;

} // namespace

QVector<GaugeArc> gaugeArcs(int value, int outVolMax)
{
    const float k = outVolMax == kWideVolMax ? kDegreesPerStepWide : kDegreesPerStep;
    const float e = float(value) * k;
    // Qt counts angles counterclockwise from three o'clock, so lowering the start while the span
    // grows makes the arc run clockwise from the bottom.
    if (e <= 270) {
        const int f = int(e * 16);
        return {{kBottomStart - f, f}};
    }
    // Past 270 degrees the rest wraps below 360: value 56 at 6 degrees gives 336, so g is 66 and
    // the second arc starts at 294.
    const int g = int(float(value) * k - 270);
    return {{0, kBottomStart}, {(360 - g) * 16, g * 16}};
}

UICircularVol::UICircularVol(QWidget *parent) : QWidget(parent), ui(new Ui::UICircularVol)
{
    ui->setupUi(this);
    const QRect frame = frameGeometry();
    side = std::min(frame.width(), frame.height());
    QFont font("Microsoft YaHei");
    font.setPointSize(16);
    font.setWeight(QFont::Bold);
    font.setItalic(false);
    ui->lbVol->setFont(font);
    setValue(kStartValue);
}

UICircularVol::~UICircularVol()
{
    delete ui;
}

void UICircularVol::setValue(int value)
{
    volumeValue = value;
    update();
    // The label is relative to 60: a value of 56 reads -4.
    ui->lbVol->setText(QString::number(value - kZeroDbValue));
}

void UICircularVol::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0.15 * side, 0.15 * side, 0.7 * side, 0.7 * side);
    QPen pen(QColor("#a0a0a4"), 3);
    p.setPen(pen);
    p.drawEllipse(square);
    pen.setColor(QColor("#ffff00"));
    p.setPen(pen);
    for (const GaugeArc &arc : gaugeArcs(volumeValue, gMac.outVolMax))
        p.drawArc(square, arc.start, arc.span);
}
