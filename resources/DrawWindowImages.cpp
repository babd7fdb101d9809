// The images of the main window: its icon, the title bar and the top panel.
#include "ImageRegistry.h"

#include <QPainterPath>

namespace {

constexpr int kAppIconSize = 64;
constexpr int kMenuIconSize = 48;
constexpr int kArrowSize = 30;
// Drawn at twice the size they are shown at.
constexpr int kLogoWidth = 240;
constexpr int kLogoHeight = 60;
constexpr int kSwitchWidth = 178;
constexpr int kSwitchHeight = 68;
// A button background is shown as it is, never scaled: the button's own size.
constexpr int kConnectWidth = 110;
constexpr int kConnectHeight = 30;

const QColor kConnectedLamp("#3CC850");
const QColor kDisconnectedLamp("#8A8A8A");

int heightOf(const QPainter &p)
{
    return int(p.device()->height() / p.device()->devicePixelRatioF());
}

// An amplifier face: a gold-framed square with a level meter of five bars.
void appIcon(QPainter &p, int s)
{
    p.setPen(QPen(kGold, s / 16.0));
    p.setBrush(kTitle);
    p.drawRoundedRect(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), s * 0.2, s * 0.2);
    p.setPen(Qt::NoPen);
    constexpr double kBars[] = {0.3, 0.55, 0.8, 0.55, 0.3};
    for (int i = 0; i < 5; ++i) {
        const double h = s * 0.5 * kBars[i];
        p.setBrush(i == 2 ? kGold : kGlyph);
        p.drawRoundedRect(QRectF(s * (0.22 + i * 0.12), s * 0.5 - h / 2, s * 0.08, h), s * 0.03, s * 0.03);
    }
}

// The product name in gold capitals beside a small meter mark.
void logoTitle(QPainter &p, int w)
{
    const int h = heightOf(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    constexpr double kBars[] = {0.35, 0.7, 0.5};
    for (int i = 0; i < 3; ++i) {
        const double bar = h * kBars[i];
        p.drawRoundedRect(QRectF(h * (0.2 + i * 0.22), (h - bar) / 2, h * 0.13, bar), h * 0.05, h * 0.05);
    }
    QFont font("DejaVu Sans");
    font.setBold(true);
    font.setPixelSize(int(h * 0.5));
    font.setLetterSpacing(QFont::AbsoluteSpacing, h * 0.06);
    p.setFont(font);
    p.setPen(kGold);
    p.drawText(QRectF(h * 0.95, 0, w - h * 0.95, h), Qt::AlignLeft | Qt::AlignVCenter, "TESSALY");
}

// The connect button's background: a rounded frame with a lamp at its left
// end, leaving the middle to the button's text.
void connectBackground(QPainter &p, int w, const QColor &lamp)
{
    const int h = heightOf(p);
    p.setPen(QPen(kGold, 1));
    p.setBrush(kGrey);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(lamp);
    p.drawEllipse(QPointF(6.5, h / 2.0), 2.5, 2.5);
}

void connectedImage(QPainter &p, int w)
{
    connectBackground(p, w, kConnectedLamp);
}

void disconnectImage(QPainter &p, int w)
{
    connectBackground(p, w, kDisconnectedLamp);
}

// A gear: the menu button.
void optionIcon(QPainter &p, int s)
{
    const QPointF centre(s / 2.0, s / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(centre);
        p.rotate(i * 45.0);
        p.drawRoundedRect(QRectF(-s * 0.07, -s * 0.46, s * 0.14, s * 0.2), s * 0.03, s * 0.03);
        p.restore();
    }
    p.drawEllipse(centre, s * 0.32, s * 0.32);
    p.setBrush(kTitle);
    p.drawEllipse(centre, s * 0.13, s * 0.13);
}

void switchImage(QPainter &p, int w, bool on)
{
    const int h = heightOf(p);
    const double r = h * 0.36;
    const QRectF track(h * 0.12, h / 2.0 - r, w - h * 0.24, 2 * r);
    p.setPen(QPen(on ? kGold : QColor("#777777"), h / 24.0));
    p.setBrush(on ? kGold.darker(160) : kGrey);
    p.drawRoundedRect(track, r, r);
    const double knob = r * 0.8;
    const double x = on ? track.right() - r : track.left() + r;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? kGold : QColor("#AAAAAA"));
    p.drawEllipse(QPointF(x, h / 2.0), knob, knob);
}

void switchOn(QPainter &p, int w)
{
    switchImage(p, w, true);
}

void switchOff(QPainter &p, int w)
{
    switchImage(p, w, false);
}

void downArrow(QPainter &p, int s, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({{s * 0.2, s * 0.38}, {s * 0.8, s * 0.38}, {s * 0.5, s * 0.68}}));
}

void downArrowReady(QPainter &p, int s)
{
    downArrow(p, s, kGlyph);
}

void downArrowOpen(QPainter &p, int s)
{
    downArrow(p, s, kGold);
}

const ImageRegistration windowImages({
    {"app.ico", kAppIconSize, appIcon},
    {"logo_title.png", kLogoWidth, logoTitle, kLogoHeight},
    {"connected.png", kConnectWidth, connectedImage, kConnectHeight},
    {"disconnect.png", kConnectWidth, disconnectImage, kConnectHeight},
    {"option24.png", kMenuIconSize, optionIcon},
    {"switch1_press.png", kSwitchWidth, switchOn, kSwitchHeight},
    {"switch1_normal.png", kSwitchWidth, switchOff, kSwitchHeight},
    {"downarrowready.png", kArrowSize, downArrowReady},
    {"downarrowyes.png", kArrowSize, downArrowOpen},
});

} // namespace
