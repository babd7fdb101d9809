// The images of the system, surround and input pages and of the older top bar.
#include "ImageRegistry.h"

#include <QPainterPath>

namespace {

// Paints icons, a car seen from above and a faint button backdrop, then pairs each with its file
// name and size in the closing table. Shapes sit at fractions of the side s, except in car, which
// rescales the painter to the size the picture is shown at. upperHalf takes a painting and returns
// another that draws it shrunk into the top half, so the wrapped icons are written as if they had
// the whole square.
const QColor kOrange("#FC8416");
const QColor kBlue("#40ACFF");
const QColor kPanel("#25303C");
const QColor kPanelEdge("#496376");

constexpr int kIconSize = 48;
constexpr int kCarSize = 256;
// The preset buttons' backdrop fills buttons larger than the icons.
constexpr int kPresetBackdropSize = 64;
// The car picture is shown stretched to 101 x 211; it is drawn in those units.
constexpr qreal kCarWidth = 101;
// The two scales differ, 256 / 101 = 2.53 across and 256 / 211 = 1.21 down, so the square file
// looks too wide until it is stretched for display.
constexpr qreal kCarHeight = 211;

void downArrow(QPainter &p, int s)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kOrange);
    // The shaft ends at 0.55, past the head's base at 0.5; the overlap keeps antialiased edges
    // from leaving a seam.
    p.drawRect(QRectF(s * 0.42, s * 0.1, s * 0.16, s * 0.45));
    p.drawPolygon(QPolygonF({{s * 0.2, s * 0.5}, {s * 0.8, s * 0.5}, {s * 0.5, s * 0.9}}));
}

void car(QPainter &p, int s)
{
    p.scale(s / kCarWidth, s / kCarHeight);
    QPainterPath body;
    body.addRoundedRect(QRectF(14, 6, 73, 199), 30, 26);
    p.setPen(QPen(QColor("#888888"), 2));
    p.setBrush(QColor("#2b2b2b"));
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#4a5866"));
    QPainterPath windscreen;
    windscreen.moveTo(22, 62);
    // A quadratic curve goes only halfway to its control point: from y 62 towards 44 it peaks at
    // 53.
    windscreen.quadTo(50, 44, 79, 62);
    windscreen.lineTo(73, 84);
    windscreen.quadTo(50, 76, 28, 84);
    windscreen.closeSubpath();
    p.drawPath(windscreen);
    QPainterPath rear;
    rear.moveTo(28, 160);
    rear.quadTo(50, 166, 73, 160);
    rear.lineTo(78, 176);
    rear.quadTo(50, 186, 23, 176);
    rear.closeSubpath();
    p.drawPath(rear);
    p.setBrush(QColor("#3a3a3a"));
    p.drawRoundedRect(QRectF(27, 88, 47, 68), 8, 8);
    p.setBrush(QColor("#888888"));
    p.drawRect(QRectF(8, 58, 6, 12));
    p.drawRect(QRectF(87, 58, 6, 12));
}

void speaker(QPainter &p, int s)
{
    p.setPen(QPen(kGold, s / 16.0));
    p.setBrush(kGrey);
    p.drawEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
    p.setBrush(kGold);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.16, s * 0.16);
}

// Drawn faintly: the preset's name is written over it.
void presetBackdrop(QPainter &p, int s)
{
    // Alpha 90 of 255 is about 35 percent. Each shape is blended on its own, so where two overlap
    // the tint deepens to about 58 percent.
    QColor faint(kPanelEdge);
    faint.setAlpha(90);
    p.setPen(Qt::NoPen);
    p.setBrush(faint);
    p.drawEllipse(QRectF(s * 0.18, s * 0.62, s * 0.26, s * 0.2));
    p.drawEllipse(QRectF(s * 0.58, s * 0.52, s * 0.26, s * 0.2));
    p.drawRect(QRectF(s * 0.36, s * 0.2, s * 0.08, s * 0.52));
    p.drawRect(QRectF(s * 0.76, s * 0.1, s * 0.08, s * 0.52));
    p.drawPolygon(QPolygonF({{s * 0.36, s * 0.2}, {s * 0.84, s * 0.1}, {s * 0.84, s * 0.24}, {s * 0.36, s * 0.34}}));
}

// The advanced buttons write their caption below the picture: it keeps to the upper half.
Painting upperHalf(Painting draw)
{
    // The painting is captured by value, so the returned function stays usable after upperHalf has
    // ended.
    return [draw](QPainter &p, int s) {
        // Moving before scaling keeps the offset from being halved: a point lands at 0.25 s + 0.5
        // x and 0.5 y. At s = 48 the picture fills x 12 to 36 and y 0 to 24. s is passed on
        // unchanged, so pen widths shrink by half as well.
        p.translate(s * 0.25, 0);
        p.scale(0.5, 0.5);
        draw(p, s);
    };
}

void noiseGate(QPainter &p, int s)
{
    p.setPen(QPen(kBlue, s / 20.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath wave;
    wave.moveTo(s * 0.1, s * 0.5);
    // Eight half-waves of 0.1 s each lead from 0.1 to 0.9, even ones bending up and odd ones down.
    // With control points at 0.3 and 0.7 the crests reach 0.4 and the troughs 0.6, so the dashed
    // line at 0.38 runs just above the crests.
    for (int i = 0; i < 8; ++i) {
        const qreal x = s * (0.1 + 0.1 * i);
        wave.quadTo(x + s * 0.05, s * (i % 2 ? 0.7 : 0.3), x + s * 0.1, s * 0.5);
    }
    p.drawPath(wave);
    p.setPen(QPen(kGlyph, s / 28.0, Qt::DashLine));
    p.drawLine(QPointF(s * 0.05, s * 0.38), QPointF(s * 0.95, s * 0.38));
}

void padlock(QPainter &p, int s)
{
    p.setPen(QPen(kGlyph, s / 14.0));
    p.setBrush(Qt::NoBrush);
    // The upper half of an ellipse centred at y 0.34, where the two legs take over; they run to
    // 0.46, just into the body that begins at 0.44.
    p.drawArc(QRectF(s * 0.3, s * 0.12, s * 0.4, s * 0.44), 0, 180 * 16);
    p.drawLine(QPointF(s * 0.3, s * 0.34), QPointF(s * 0.3, s * 0.46));
    p.drawLine(QPointF(s * 0.7, s * 0.34), QPointF(s * 0.7, s * 0.46));
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    p.drawRoundedRect(QRectF(s * 0.22, s * 0.44, s * 0.56, s * 0.44), s * 0.06, s * 0.06);
}

void shieldKey(QPainter &p, int s)
{
    QPainterPath shield;
    shield.moveTo(s * 0.5, s * 0.08);
    shield.lineTo(s * 0.84, s * 0.22);
    shield.cubicTo(s * 0.84, s * 0.6, s * 0.7, s * 0.8, s * 0.5, s * 0.92);
    shield.cubicTo(s * 0.3, s * 0.8, s * 0.16, s * 0.6, s * 0.16, s * 0.22);
    shield.closeSubpath();
    p.setPen(QPen(kGlyph, s / 16.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shield);
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    p.drawEllipse(QPointF(s * 0.5, s * 0.42), s * 0.09, s * 0.09);
    p.drawRect(QRectF(s * 0.46, s * 0.46, s * 0.08, s * 0.26));
}

void factoryReset(QPainter &p, int s)
{
    p.setPen(QPen(kGlyph, s / 12.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Covers 60 to 350 degrees; the start, near (0.66, 0.22), lies under the arrowhead.
    p.drawArc(QRectF(s * 0.18, s * 0.18, s * 0.64, s * 0.64), 60 * 16, 290 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    p.drawPolygon(QPolygonF({{s * 0.5, s * 0.04}, {s * 0.72, s * 0.2}, {s * 0.48, s * 0.32}}));
}

void muteHover(QPainter &p, int s)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    QPainterPath cone;
    cone.moveTo(s * 0.14, s * 0.38);
    cone.lineTo(s * 0.32, s * 0.38);
    cone.lineTo(s * 0.54, s * 0.18);
    cone.lineTo(s * 0.54, s * 0.82);
    cone.lineTo(s * 0.32, s * 0.62);
    cone.lineTo(s * 0.14, s * 0.62);
    cone.closeSubpath();
    p.drawPath(cone);
    p.setPen(QPen(kGold, s / 14.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(s * 0.42, s * 0.3, s * 0.3, s * 0.4), -50 * 16, 100 * 16);
    p.drawArc(QRectF(s * 0.42, s * 0.16, s * 0.46, s * 0.68), -50 * 16, 100 * 16);
}

void presetCall(QPainter &p, int s)
{
    p.setPen(QPen(kGlyph, s / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(s * 0.16, s * 0.5, s * 0.68, s * 0.34));
    p.drawLine(QPointF(s * 0.5, s * 0.08), QPointF(s * 0.5, s * 0.6));
    p.drawPolyline(QPolygonF({{s * 0.32, s * 0.42}, {s * 0.5, s * 0.6}, {s * 0.68, s * 0.42}}));
}

void presetSave(QPainter &p, int s)
{
    p.setPen(QPen(kGlyph, s / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(s * 0.14, s * 0.14, s * 0.72, s * 0.72));
    // Shares the top edge of the outer square, as the next one shares its bottom edge: 0.56 + 0.3
    // = 0.86.
    p.drawRect(QRectF(s * 0.3, s * 0.14, s * 0.4, s * 0.24));
    p.drawRect(QRectF(s * 0.28, s * 0.56, s * 0.44, s * 0.3));
}

const ImageRegistration systemImages({
    {"dir.png", kIconSize, downArrow},
    {"vexil_car.png", kCarSize, car},
    {"vexil_car_spkl.png", kIconSize, speaker},
    {"effbg.png", kPresetBackdropSize, presetBackdrop},
    {"misc_adv_f1.png", kIconSize, noiseGate},
    {"misc_adv_f2.png", kIconSize, upperHalf(padlock)},
    {"misc_adv_f3.png", kIconSize, upperHalf(shieldKey)},
    {"misc_adv_f4.png", kIconSize, upperHalf(factoryReset)},
    {"mutemove.png", kIconSize, muteHover},
    {"effect_call.png", kIconSize, presetCall},
    {"effect_save.png", kIconSize, presetSave},
});

} // namespace
