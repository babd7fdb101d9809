// The images of the delay and speaker pages: speaker arrows, the car seen
// from above, step buttons, slider handles, the mute and status indicators
// and the phase picture.
#include "ImageRegistry.h"

#include <QPainterPath>
#include <QtMath>

#include <cmath>

namespace {

// The painters below place everything as fractions of the side s, so a picture keeps its
// proportions when its size changes.
constexpr int kArrowSize = 80;
constexpr int kCarSize = 512;
constexpr int kHandleSize = 32;
constexpr int kIndicatorSize = 40;
constexpr int kPhaseSize = 160;

const QColor kMuteRed("#e04040");
const QColor kDark("#1c1c1e");

enum class Dir { Left, Right, Up, Down };

// A disc with a triangle pointing where the speaker faces; pressed in gold,
// muted with a red slash.
Painting arrow(Dir dir, bool pressed, bool muted)
{
    // Captures by value, because the returned painter is called after arrow has returned and its
    // parameters are gone.
    return [=](QPainter &p, int s) {
        p.setPen(QPen(pressed ? kGold : QColor("#9a9a9a"), s / 16.0));
        p.setBrush(pressed ? QColor(203, 175, 135, 110) : QColor(40, 40, 40, 170));
        p.drawEllipse(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76));
        // Drawn pointing right, with the tip at 0.68 and the base at 0.38; the other directions
        // are rotations of this one shape.
        QPolygonF tri({{s * 0.68, s * 0.5}, {s * 0.38, s * 0.3}, {s * 0.38, s * 0.7}});
        QTransform turn;
        // The calls act on a point in reverse order: centre to origin, rotate, move back. For
        // Down, the tip (0.68, 0.5) becomes (0.18, 0), then (0, 0.18), then (0.5, 0.68), which is
        // below the centre because y grows downwards.
        turn.translate(s / 2.0, s / 2.0);
        turn.rotate(dir == Dir::Right ? 0 : dir == Dir::Down ? 90 : dir == Dir::Left ? 180 : 270);
        turn.translate(-s / 2.0, -s / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(pressed ? kGold : kGlyph);
        p.drawPolygon(turn.map(tri));
        // Comes last so the slash lies over disc and triangle; a pressed arrow keeps its gold when
        // muted.
        if (muted) {
            p.setPen(QPen(kMuteRed, s / 12.0, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(s * 0.22, s * 0.22), QPointF(s * 0.78, s * 0.78));
        }
    };
}

// Parts are painted from the body outwards, later ones covering earlier ones. The front of the car
// is at the top, and the pen set for the body outlines all further parts.
void car(QPainter &p, int s)
{
    const QRectF body(s * 0.14, s * 0.03, s * 0.72, s * 0.94);
    p.setPen(QPen(QColor("#8a8a8a"), s / 120.0));
    p.setBrush(QColor("#3a3b3e"));
    p.drawRoundedRect(body, s * 0.2, s * 0.16);
    p.setBrush(QColor("#202124"));
    p.drawRoundedRect(QRectF(s * 0.22, s * 0.27, s * 0.56, s * 0.16), s * 0.06, s * 0.06);   // windscreen
    p.drawRoundedRect(QRectF(s * 0.24, s * 0.74, s * 0.52, s * 0.1), s * 0.05, s * 0.05);    // rear window
    p.setBrush(QColor("#2c2d30"));
    p.drawRoundedRect(QRectF(s * 0.22, s * 0.45, s * 0.56, s * 0.27), s * 0.04, s * 0.04);   // roof
    p.setBrush(QColor("#141415"));
    // One pass for the front wheels and one for the rear. Left and right mirror each other about
    // 0.5: 0.08 to 0.15 against 0.85 to 0.92, each overlapping the body edge by 0.01.
    for (double y : {0.16, 0.7}) {
        p.drawRoundedRect(QRectF(s * 0.08, s * y, s * 0.07, s * 0.13), s * 0.02, s * 0.02);
        p.drawRoundedRect(QRectF(s * 0.85, s * y, s * 0.07, s * 0.13), s * 0.02, s * 0.02);
    }
    p.setBrush(QColor("#e8e0c8"));
    p.drawEllipse(QRectF(s * 0.24, s * 0.045, s * 0.1, s * 0.03));
    p.drawEllipse(QRectF(s * 0.66, s * 0.045, s * 0.1, s * 0.03));
}

void sliderHandle(QPainter &p, int s)
{
    p.setPen(QPen(kGold, s / 12.0));
    p.setBrush(kGlyph);
    // The pen is centred on the outline and reaches s/24 beyond it, so the ring ends at about 0.06
    // and stays inside the image.
    p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
    // Without this the thick gold pen would enlarge the dot.
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawEllipse(QRectF(s * 0.36, s * 0.36, s * 0.28, s * 0.28));
}

Painting indicator(bool on)
{
    return [on](QPainter &p, int s) {
        p.setPen(QPen(on ? kGold : QColor("#777777"), s / 12.0));
        p.setBrush(on ? kGold : kDark);
        p.drawEllipse(QRectF(s * 0.16, s * 0.16, s * 0.68, s * 0.68));
        if (on) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 150));
            // The translucent highlight is centred at (0.42, 0.36), up and left of the disc's
            // centre, which makes the lit state look raised.
            p.drawEllipse(QRectF(s * 0.32, s * 0.28, s * 0.2, s * 0.16));
        }
    };
}

// A sine over its axis; inverted, the wave and its frame turn gold.
Painting phasePicture(bool inverted)
{
    return [inverted](QPainter &p, int s) {
        p.setPen(QPen(inverted ? kGold : QColor("#5a6570"), s / 60.0));
        p.setBrush(QColor("#222D37"));
        p.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.08, s * 0.08);
        p.setPen(QPen(QColor("#5a6570"), s / 120.0));
        p.drawLine(QPointF(s * 0.12, s * 0.58), QPointF(s * 0.88, s * 0.58));
        QPolygonF wave;
        // 65 points cover one full period including both ends, so the wave starts and finishes on
        // the axis, at 0.12 and 0.88.
        for (int i = 0; i <= 64; ++i) {
            const double t = i / 64.0;
            const double y = std::sin(t * 2 * M_PI) * (inverted ? -1 : 1);
            // y is subtracted because the painter's y axis points down. At t = 0.25 the sine is 1
            // and the point lies at 0.38, above the axis at 0.58; inverted, it lies at 0.78.
            wave << QPointF(s * (0.12 + 0.76 * t), s * (0.58 - 0.2 * y));
        }
        p.setPen(QPen(inverted ? kGold : kGlyph, s / 40.0, Qt::SolidLine, Qt::RoundCap));
        p.drawPolyline(wave);
    };
}

// Each name must agree with the flags beside it: "press" goes with the second argument of arrow
// and "mute" with the third. arrow, indicator and phasePicture return a painter for the chosen
// variant, while car and sliderHandle have no variants and are passed as plain functions.
const ImageRegistration delayImages({
    {"left_normal.png", kArrowSize, arrow(Dir::Left, false, false)},
    {"left_press.png", kArrowSize, arrow(Dir::Left, true, false)},
    {"left_normal_mute.png", kArrowSize, arrow(Dir::Left, false, true)},
    {"left_press_mute.png", kArrowSize, arrow(Dir::Left, true, true)},
    {"right_normal.png", kArrowSize, arrow(Dir::Right, false, false)},
    {"right_press.png", kArrowSize, arrow(Dir::Right, true, false)},
    {"right_normal_mute.png", kArrowSize, arrow(Dir::Right, false, true)},
    {"right_press_mute.png", kArrowSize, arrow(Dir::Right, true, true)},
    {"top_normal.png", kArrowSize, arrow(Dir::Up, false, false)},
    {"top_press.png", kArrowSize, arrow(Dir::Up, true, false)},
    {"top_normal_mute.png", kArrowSize, arrow(Dir::Up, false, true)},
    {"top_press_mute.png", kArrowSize, arrow(Dir::Up, true, true)},
    {"down_normal.png", kArrowSize, arrow(Dir::Down, false, false)},
    {"down_press.png", kArrowSize, arrow(Dir::Down, true, false)},
    {"down_normal_mute.png", kArrowSize, arrow(Dir::Down, false, true)},
    {"down_press_mute.png", kArrowSize, arrow(Dir::Down, true, true)},
    {"delayset_mcar.png", kCarSize, car},
    {"sbh.png", kHandleSize, sliderHandle},
    {"eq_reset_normal.png", kIndicatorSize, indicator(false)},
    {"eq_reset_press.png", kIndicatorSize, indicator(true)},
    {"phase_normal.png", kPhaseSize, phasePicture(false)},
    {"phase_press.png", kPhaseSize, phasePicture(true)},
});

} // namespace
