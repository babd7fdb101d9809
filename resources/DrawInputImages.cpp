// The images of the input settings, source chooser and mix dialogs: source
// icons and the mix switch (combo arrows and slider handles come with the
// window and the output strips).
#include "ImageRegistry.h"

#include <QPainterPath>

namespace {

constexpr int kIconSize = 40;
const QColor kOff("#666666");

// High-level input: a speaker cone.
void speakerIcon(QPainter &p, int s)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kGrey);
    p.drawPolygon(QPolygonF({{s * 0.12, s * 0.38}, {s * 0.3, s * 0.38}, {s * 0.52, s * 0.18},
                             {s * 0.52, s * 0.82}, {s * 0.3, s * 0.62}, {s * 0.12, s * 0.62}}));
    p.setPen(QPen(kGrey, s / 14.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(s * 0.42, s * 0.3, s * 0.3, s * 0.4), -50 * 16, 100 * 16);
    p.drawArc(QRectF(s * 0.38, s * 0.16, s * 0.5, s * 0.68), -50 * 16, 100 * 16);
}

// Bluetooth: the rune in a disc.
void bluetoothIcon(QPainter &p, int s)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#2f6fd0"));
    p.drawEllipse(QRectF(s * 0.14, s * 0.06, s * 0.72, s * 0.88));
    p.setPen(QPen(kGlyph, s / 16.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{s * 0.33, s * 0.32}, {s * 0.66, s * 0.64}, {s * 0.5, s * 0.8}, {s * 0.5, s * 0.2},
                              {s * 0.66, s * 0.36}, {s * 0.33, s * 0.68}}));
}

// Low-level input: an RCA plug on its cable, tilted.
void cableIcon(QPainter &p, int s)
{
    p.translate(s / 2.0, s / 2.0);
    p.rotate(45);
    p.setPen(QPen(kGrey, s / 8.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, s * 0.1), QPointF(0, s * 0.46));
    p.setPen(Qt::NoPen);
    p.setBrush(kGrey);
    p.drawRoundedRect(QRectF(-s * 0.16, -s * 0.2, s * 0.32, s * 0.36), s * 0.05, s * 0.05);
    p.setBrush(QColor("#b08a50"));
    p.drawRect(QRectF(-s * 0.07, -s * 0.46, s * 0.14, s * 0.28));
}

// Player and digital sources: a disc.
void discIcon(QPainter &p, int s)
{
    p.setPen(QPen(kGrey, s / 20.0));
    p.setBrush(QColor("#9a9a9a"));
    p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
    p.setBrush(kGlyph);
    p.drawEllipse(QRectF(s * 0.38, s * 0.38, s * 0.24, s * 0.24));
}

// The on/off switch of a mix cell: a pill with its knob left (off) or right (on).
void drawSwitch(QPainter &p, int s, const QColor &track, const QColor &knob, bool on)
{
    const QRectF pill(s * 0.04, s * 0.3, s * 0.92, s * 0.4);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    p.setBrush(knob);
    const double d = pill.height() - s * 0.08;
    const double x = on ? pill.right() - d - s * 0.04 : pill.left() + s * 0.04;
    p.drawEllipse(QRectF(x, pill.top() + s * 0.04, d, d));
}

void switchOff(QPainter &p, int s) { drawSwitch(p, s, kOff, QColor("#bbbbbb"), false); }
void switchOn(QPainter &p, int s) { drawSwitch(p, s, kGold, kGlyph, true); }
void switchSelectedOff(QPainter &p, int s) { drawSwitch(p, s, kOff, kGold, false); }

const ImageRegistration inputImages({
    {"mainvol.png", kIconSize, speakerIcon},
    {"online_bt.png", kIconSize, bluetoothIcon},
    {"AuxCabel.png", kIconSize, cableIcon},
    {"home_local_seff.png", kIconSize, discIcon},
    {"switch_normal.png", kIconSize, switchOff},
    {"switch_press.png", kIconSize, switchOn},
    {"switch_press1.png", kIconSize, switchSelectedOff},
});

} // namespace
