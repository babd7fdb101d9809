// The images of the EQ band editors and pages: the bypass buttons, the
// type combo's arrow and the gain slider's handle.
#include "ImageRegistry.h"

namespace {

constexpr int kIconSize = 32;
const QColor kDim("#757575");
const QColor kAllPass("#E96A87");

// A bypass glyph: a ring broken at the top with a bar through the gap.
void bypassGlyph(QPainter &p, int s, const QColor &colour, bool filled)
{
    if (filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
    }
    const QColor stroke = filled ? QColor(kTitle) : colour;
    p.setPen(QPen(stroke, s / 10.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(s * 0.25, s * 0.27, s * 0.5, s * 0.5), 125 * 16, 290 * 16);
    p.drawLine(QPointF(s * 0.5, s * 0.18), QPointF(s * 0.5, s * 0.48));
}

void bypassNormal(QPainter &p, int s) { bypassGlyph(p, s, kDim, false); }
void bypassPress(QPainter &p, int s) { bypassGlyph(p, s, kGold, true); }
void bypassAllPass(QPainter &p, int s) { bypassGlyph(p, s, kAllPass, false); }

void arrow(QPainter &p, int s, const QColor &colour, bool up)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    if (up)
        p.drawPolygon(QPolygonF({{s * 0.15, s * 0.68}, {s * 0.85, s * 0.68}, {s * 0.5, s * 0.3}}));
    else
        p.drawPolygon(QPolygonF({{s * 0.15, s * 0.32}, {s * 0.85, s * 0.32}, {s * 0.5, s * 0.7}}));
}

void arrowReady(QPainter &p, int s) { arrow(p, s, QColor("#aaaaaa"), false); }
void arrowOpen(QPainter &p, int s) { arrow(p, s, kGold, true); }

// The slider handle: a flat knob with a groove line across.
void knob(QPainter &p, int s, const QColor &face)
{
    p.setPen(QPen(kGrey, s / 16.0));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(s * 0.05, s * 0.3, s * 0.9, s * 0.4), s * 0.08, s * 0.08);
    p.setPen(QPen(kTitle, s / 16.0));
    p.drawLine(QPointF(s * 0.15, s * 0.5), QPointF(s * 0.85, s * 0.5));
}

void knobNormal(QPainter &p, int s) { knob(p, s, QColor("#dddddd")); }
void knobPressed(QPainter &p, int s) { knob(p, s, kGold); }

const ImageRegistration eqImages({
    {"eq_reset_normal.png", kIconSize, bypassNormal},
    {"eq_reset_press.png", kIconSize, bypassPress},
    {"eq_reset_APnormal.png", kIconSize, bypassAllPass},
    {"eq_reset_normal1.png", kIconSize, bypassNormal},
    {"eq_reset_press1.png", kIconSize, bypassPress},
    {"downarrowready.png", kIconSize, arrowReady},
    {"downarrowyes.png", kIconSize, arrowOpen},
    {"sb_normal.png", kIconSize, knobNormal},
    {"sb_press.png", kIconSize, knobPressed},
});

} // namespace
