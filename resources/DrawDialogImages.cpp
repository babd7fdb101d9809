// The images of the dialogs and their title bars.
#include "ImageRegistry.h"

#include <QPainterPath>

namespace {

// Paints title-bar glyphs, round message icons and the application icon as vector shapes, then
// lists them in one table. Each painting gets a fresh QPainter and a side length s, and places
// everything at fractions of s, so the same routine serves the plain and the @2x size. The message
// icons lay goldDisc down first and draw over it. Pen and brush need no restoring, as no painter
// is used for two images.
constexpr int kMessageIconSize = 48;
// An .ico is painted at ratio 1 only, so this is its exact pixel size; the icon's directory entry
// holds width and height in one byte each.
constexpr int kAppIconSize = 48;

void minimiseGlyph(QPainter &p, int s)
{
    p.setPen(glyphPen(s / 13.0));
    p.drawLine(QPointF(s * 0.25, s * 0.62), QPointF(s * 0.75, s * 0.62));
}

void maximiseGlyph(QPainter &p, int s)
{
    p.setPen(glyphPen(s / 13.0));
    p.drawRect(QRectF(s * 0.27, s * 0.27, s * 0.46, s * 0.46));
}

// The rear square is an open path: it starts on the front square's top edge at 0.36 and ends on
// its right edge at 0.62, so the corner behind the front square is not drawn.
void restoreGlyph(QPainter &p, int s)
{
    p.setPen(glyphPen(s / 13.0));
    p.drawRect(QRectF(s * 0.24, s * 0.36, s * 0.38, s * 0.38));
    QPainterPath back;
    back.moveTo(s * 0.38, s * 0.36);
    back.lineTo(s * 0.38, s * 0.24);
    back.lineTo(s * 0.76, s * 0.24);
    back.lineTo(s * 0.76, s * 0.62);
    back.lineTo(s * 0.62, s * 0.62);
    p.drawPath(back);
}

void closeGlyph(QPainter &p, int s)
{
    p.setPen(glyphPen(s / 13.0));
    p.drawLine(QPointF(s * 0.28, s * 0.28), QPointF(s * 0.72, s * 0.72));
    p.drawLine(QPointF(s * 0.72, s * 0.28), QPointF(s * 0.28, s * 0.72));
}

// Leaves its own pen and gold brush set, so callers choose theirs before drawing on the disc.
void goldDisc(QPainter &p, int s)
{
    p.setPen(QPen(kGrey, s / 24.0));
    p.setBrush(kGold);
    p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
}

void alertIcon(QPainter &p, int s)
{
    goldDisc(p, s);
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    p.drawRoundedRect(QRectF(s * 0.44, s * 0.2, s * 0.12, s * 0.4), s * 0.05, s * 0.05);
    p.drawEllipse(QRectF(s * 0.43, s * 0.67, s * 0.14, s * 0.14));
}

void alarmIcon(QPainter &p, int s)
{
    goldDisc(p, s);
    QPainterPath bell;
    bell.moveTo(s * 0.26, s * 0.66);
    bell.cubicTo(s * 0.32, s * 0.58, s * 0.30, s * 0.48, s * 0.32, s * 0.40);
    bell.cubicTo(s * 0.35, s * 0.26, s * 0.65, s * 0.26, s * 0.68, s * 0.40);
    bell.cubicTo(s * 0.70, s * 0.48, s * 0.68, s * 0.58, s * 0.74, s * 0.66);
    bell.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    p.drawPath(bell);
    p.drawEllipse(QRectF(s * 0.44, s * 0.66, s * 0.12, s * 0.1));
    p.drawEllipse(QRectF(s * 0.46, s * 0.2, s * 0.08, s * 0.08));
}

void usbIcon(QPainter &p, int s)
{
    goldDisc(p, s);
    p.setPen(glyphPen(s / 20.0));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(s * 0.5, s * 0.28), QPointF(s * 0.5, s * 0.72));
    p.drawPolyline(QPolygonF({{s * 0.5, s * 0.58}, {s * 0.34, s * 0.48}, {s * 0.34, s * 0.40}}));
    p.drawPolyline(QPolygonF({{s * 0.5, s * 0.64}, {s * 0.66, s * 0.54}, {s * 0.66, s * 0.44}}));
    // The end shapes cover the line ends: the stem stops at 0.72, inside the lower disc that spans
    // 0.69 to 0.83.
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    p.drawPolygon(QPolygonF({{s * 0.5, s * 0.16}, {s * 0.42, s * 0.28}, {s * 0.58, s * 0.28}}));
    p.drawEllipse(QPointF(s * 0.34, s * 0.38), s * 0.05, s * 0.05);
    p.drawRect(QRectF(s * 0.61, s * 0.37, s * 0.1, s * 0.1));
    p.drawEllipse(QPointF(s * 0.5, s * 0.76), s * 0.07, s * 0.07);
}

void appIcon(QPainter &p, int s)
{
    p.setPen(QPen(kGold, s / 24.0));
    p.setBrush(kTitle);
    p.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.18, s * 0.18);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawRect(QRectF(s * 0.24, s * 0.24, s * 0.52, s * 0.12));
    p.drawRect(QRectF(s * 0.44, s * 0.24, s * 0.12, s * 0.52));
    p.setBrush(kGlyph);
    p.drawRect(QRectF(s * 0.24, s * 0.70, s * 0.14, s * 0.06));
    p.drawRect(QRectF(s * 0.62, s * 0.70, s * 0.14, s * 0.06));
}

// A file name must not recur in another table: the program stops with an error on a repeat.
const ImageRegistration dialogImages({
    {"appss.ico", kAppIconSize, appIcon},
    {"nar.png", kButtonSize, minimiseGlyph},
    {"exp.png", kButtonSize, maximiseGlyph},
    {"res.png", kButtonSize, restoreGlyph},
    {"clo.png", kButtonSize, closeGlyph},
    {"alert.png", kMessageIconSize, alertIcon},
    {"usb_connect.png", kMessageIconSize, usbIcon},
    {"alarm.png", kMessageIconSize, alarmIcon},
});

} // namespace
