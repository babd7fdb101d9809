// The images of the output strips, the master volume and the output dialogs.
#include "ImageRegistry.h"

#include <QPainterPath>

namespace {

// Paints the symbols of the output controls: arrows, speakers with waves or a cross, slider
// handles, chain links, padlocks, a reset arrow and a labelled decibel scale. Shared shapes take a
// colour or a state flag, and thin wrappers or the lambdas in the closing table fix those
// arguments to fit the painter-and-size form that the drawing program calls. Coordinates are
// fractions of the side s, except in volumeScale, which first rescales the painter to units of its
// own.
constexpr int kIconSize = 40;
constexpr int kHandleSize = 40;
// The master-volume scale is stretched over its 78 x 115 background; it is
// drawn square, pre-shrunk so that the stretch gives it back its shape.
constexpr int kScaleSize = 230;
// As qreal this keeps s / kScaleWidth a real division: 230 / 78 is 2.95, where integers would give
// 2.
constexpr qreal kScaleWidth = 78;
constexpr qreal kScaleHeight = 115;
constexpr int kScaleSteps = 6;  // 0 to -60 dB in steps of 10
constexpr qreal kScaleTop = 20;
constexpr qreal kScaleBottom = 103;
const QColor kLine("#888888");

// The down arrow is the up arrow mirrored: 1 - 0.25 = 0.75 for the tip and 1 - 0.72 = 0.28 for the
// base.
void arrow(QPainter &p, int s, bool up)
{
    const qreal tip = up ? s * 0.25 : s * 0.75;
    const qreal base = up ? s * 0.72 : s * 0.28;
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    p.drawPolygon(QPolygonF({{s * 0.5, tip}, {s * 0.22, base}, {s * 0.78, base}}));
}

// Stays left of 0.5, which leaves the right half for soundWaves or muteCross.
void speakerBody(QPainter &p, int s, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({{s * 0.12, s * 0.38}, {s * 0.28, s * 0.38}, {s * 0.5, s * 0.18},
                             {s * 0.5, s * 0.82}, {s * 0.28, s * 0.62}, {s * 0.12, s * 0.62}}));
}

void soundWaves(QPainter &p, int s, const QColor &colour)
{
    p.setPen(QPen(colour, s / 14.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock: this runs
    // from -50 to +50 degrees, the right-hand side.
    p.drawArc(QRectF(s * 0.36, s * 0.3, s * 0.3, s * 0.4), -50 * 16, 100 * 16);
    p.drawArc(QRectF(s * 0.3, s * 0.16, s * 0.5, s * 0.68), -50 * 16, 100 * 16);
}

void muteCross(QPainter &p, int s, const QColor &colour)
{
    p.setPen(QPen(colour, s / 14.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.6, s * 0.36), QPointF(s * 0.86, s * 0.64));
    p.drawLine(QPointF(s * 0.86, s * 0.36), QPointF(s * 0.6, s * 0.64));
}

void soundOn(QPainter &p, int s)
{
    speakerBody(p, s, kGlyph);
    soundWaves(p, s, kGlyph);
}

void soundOff(QPainter &p, int s)
{
    speakerBody(p, s, kGlyph);
    muteCross(p, s, kGold);
}

void masterOff(QPainter &p, int s)
{
    speakerBody(p, s, kGold);
    muteCross(p, s, kGold);
}

void sliderHandle(QPainter &p, int s, bool pressed)
{
    p.setPen(QPen(kGrey, s / 20.0));
    p.setBrush(pressed ? QColor("#E6D3B5") : kGold);
    p.drawRoundedRect(QRectF(s * 0.04, s * 0.08, s * 0.92, s * 0.84), s * 0.18, s * 0.18);
    p.setPen(QPen(kTitle, s / 10.0));
    p.drawLine(QPointF(s * 0.2, s * 0.5), QPointF(s * 0.8, s * 0.5));
}

void volumeScale(QPainter &p, int s)
{
    // The image is 230 square, so x grows by 2.95 and y by 2; showing it at 78 x 115 cancels both
    // and the digits keep their proportions.
    p.scale(s / kScaleWidth, s / kScaleHeight);
    QFont font = p.font();
    font.setPixelSize(8);
    p.setFont(font);
    const qreal centre = kScaleWidth / 2;
    for (int i = 0; i <= kScaleSteps; ++i) {
        // Six steps need seven marks: y runs from 20 to 103, and i = 3 gives 20 + 83 * 3 / 6 =
        // 61.5, labelled -30.
        const qreal y = kScaleTop + (kScaleBottom - kScaleTop) * i / kScaleSteps;
        p.setPen(QPen(kLine, 1));
        p.drawLine(QPointF(centre - 13, y), QPointF(centre - 8, y));
        p.drawLine(QPointF(centre + 8, y), QPointF(centre + 13, y));
        p.drawText(QRectF(0, y - 6, centre - 15, 12), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(-10 * i));
    }
}

void warningLine(QPainter &p, int s)
{
    QPainterPath triangle;
    triangle.moveTo(s * 0.5, s * 0.1);
    triangle.lineTo(s * 0.92, s * 0.86);
    triangle.lineTo(s * 0.08, s * 0.86);
    triangle.closeSubpath();
    p.setPen(QPen(kGold, s / 16.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawRoundedRect(QRectF(s * 0.46, s * 0.34, s * 0.08, s * 0.28), s * 0.03, s * 0.03);
    p.drawEllipse(QPointF(s * 0.5, s * 0.72), s * 0.045, s * 0.045);
}

// Drawn lying flat about the centre and turned 45 degrees counter-clockwise. The links overlap
// from -0.04 to 0.04, and a corner radius of half their height makes the ends round.
void chainLinks(QPainter &p, int s, const QColor &colour)
{
    p.setPen(QPen(colour, s / 11.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.save();
    p.translate(s * 0.5, s * 0.5);
    p.rotate(-45);
    p.drawRoundedRect(QRectF(-s * 0.42, -s * 0.13, s * 0.46, s * 0.26), s * 0.13, s * 0.13);
    p.drawRoundedRect(QRectF(-s * 0.04, -s * 0.13, s * 0.46, s * 0.26), s * 0.13, s * 0.13);
    p.restore();
}

void padlock(QPainter &p, int s, const QColor &colour, bool closed)
{
    p.setPen(QPen(colour, s / 11.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(s * 0.32, s * 0.46);
    shackle.lineTo(s * 0.32, s * 0.3);
    // The negative sweep goes clockwise over the top, from (0.32, 0.30) to (0.68, 0.30).
    shackle.arcTo(QRectF(s * 0.32, s * 0.12, s * 0.36, s * 0.36), 180, -180);
    // Open, the path ends where the arc did, 0.16 above the body; closed, it runs down to the
    // body's top at 0.46.
    shackle.lineTo(s * 0.68, closed ? s * 0.46 : s * 0.3);
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(s * 0.2, s * 0.46, s * 0.6, s * 0.42), s * 0.06, s * 0.06);
    p.setBrush(kTitle);
    p.drawEllipse(QPointF(s * 0.5, s * 0.64), s * 0.06, s * 0.06);
}

void resetArrow(QPainter &p, int s)
{
    p.setPen(QPen(kGlyph, s / 11.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Runs from 60 to 340 degrees, leaving a gap at the upper right; its start, near (0.65, 0.24),
    // lies under the arrowhead.
    p.drawArc(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6), 60 * 16, 280 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    p.drawPolygon(QPolygonF({{s * 0.5, s * 0.06}, {s * 0.72, s * 0.2}, {s * 0.5, s * 0.34}}));
}

const ImageRegistration outputImages({
    {"index_up.png", kIconSize, [](QPainter &p, int s) { arrow(p, s, true); }},
    {"index_down.png", kIconSize, [](QPainter &p, int s) { arrow(p, s, false); }},
    {"speakon.png", kIconSize, soundOn},
    {"speakoff.png", kIconSize, soundOff},
    {"mutepress.png", kIconSize, soundOn},
    {"mutenormal.png", kIconSize, masterOff},
    {"sb_normal.png", kHandleSize, [](QPainter &p, int s) { sliderHandle(p, s, false); }},
    {"sb_press.png", kHandleSize, [](QPainter &p, int s) { sliderHandle(p, s, true); }},
    {"main_vol60.png", kScaleSize, volumeScale},
    {"alarmline.png", kIconSize, warningLine},
    {"outlinknormal.png", kIconSize, [](QPainter &p, int s) { chainLinks(p, s, kGlyph); }},
    {"outlinkpress.png", kIconSize, [](QPainter &p, int s) { chainLinks(p, s, kGold); }},
    {"outlocknormal.png", kIconSize, [](QPainter &p, int s) { padlock(p, s, kGlyph, false); }},
    {"outlockpress.png", kIconSize, [](QPainter &p, int s) { padlock(p, s, kGold, true); }},
    {"outreset.png", kIconSize, resetArrow},
});

} // namespace
