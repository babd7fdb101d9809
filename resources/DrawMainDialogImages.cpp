// The images of the main window's dialogs: the step buttons and slider
// handle of the shutdown delay.
#include "ImageRegistry.h"

namespace {

// Shown at 30 x 30, drawn at twice that for high-DPI screens.
constexpr int kStepButtonSize = 60;
constexpr int kHandleSize = 28;

void stepDisc(QPainter &p, int s)
{
    p.setPen(QPen(kGold, s / 20.0));
    p.setBrush(kGrey);
    p.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
    p.setPen(glyphPen(s / 12.0));
    p.drawLine(QPointF(s * 0.3, s * 0.5), QPointF(s * 0.7, s * 0.5));
}

void stepDownButton(QPainter &p, int s)
{
    stepDisc(p, s);
}

void stepUpButton(QPainter &p, int s)
{
    stepDisc(p, s);
    p.drawLine(QPointF(s * 0.5, s * 0.3), QPointF(s * 0.5, s * 0.7));
}

void sliderHandle(QPainter &p, int s)
{
    p.setPen(QPen(kGrey, s / 14.0));
    p.setBrush(kGlyph);
    p.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawEllipse(QRectF(s * 0.34, s * 0.34, s * 0.32, s * 0.32));
}

const ImageRegistration mainDialogImages({
    {"delay_sub_button_press.png", kStepButtonSize, stepDownButton},
    {"delay_inc_button_press.png", kStepButtonSize, stepUpButton},
    {"sbeq.png", kHandleSize, sliderHandle},
});

} // namespace
