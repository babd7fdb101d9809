// The images of the matrix mixer pages: the optical/coaxial selector, the
// raise and lower buttons of the mixing cells, the off caption.
#include "ImageRegistry.h"

namespace {

constexpr int kIconSize = 40;

// A two-way selector: a track with a stop at each end, the chosen one lit.
void selector(QPainter &p, int s, bool right)
{
    p.setPen(QPen(kGrey, s / 10.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.22, s * 0.5), QPointF(s * 0.78, s * 0.5));
    p.setPen(Qt::NoPen);
    for (const bool atRight : {false, true}) {
        p.setBrush(atRight == right ? kGold : QColor("#888888"));
        const double r = atRight == right ? s * 0.18 : s * 0.1;
        p.drawEllipse(QPointF(atRight ? s * 0.78 : s * 0.22, s * 0.5), r, r);
    }
}

void selectorLeft(QPainter &p, int s) { selector(p, s, false); }
void selectorRight(QPainter &p, int s) { selector(p, s, true); }

// Round raise and lower buttons: a plus or a minus on a blue disc.
void stepButton(QPainter &p, int s, bool raise)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#3DA6FF"));
    p.drawEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
    p.setPen(glyphPen(s / 9.0));
    p.drawLine(QPointF(s * 0.3, s * 0.5), QPointF(s * 0.7, s * 0.5));
    if (raise)
        p.drawLine(QPointF(s * 0.5, s * 0.3), QPointF(s * 0.5, s * 0.7));
}

void raiseButton(QPainter &p, int s) { stepButton(p, s, true); }
void lowerButton(QPainter &p, int s) { stepButton(p, s, false); }

// Off: a power sign.
void powerIcon(QPainter &p, int s)
{
    p.setPen(QPen(kGrey, s / 10.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(s * 0.2, s * 0.22, s * 0.6, s * 0.6), 120 * 16, 300 * 16);
    p.drawLine(QPointF(s * 0.5, s * 0.12), QPointF(s * 0.5, s * 0.48));
}

const ImageRegistration mixerImages({
    {"switchL.png", kIconSize, selectorLeft},
    {"switchR.png", kIconSize, selectorRight},
    {"toning_mv_inc_press.png", kIconSize, raiseButton},
    {"toning_mv_sub_press.png", kIconSize, lowerButton},
    {"exit1.png", kIconSize, powerIcon},
});

} // namespace
