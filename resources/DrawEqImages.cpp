// The images only the EQ band editors use: the bypass button of an all-pass
// band and the input editors' bypass button (the others come with the
// screens that drew them first).
#include "ImageRegistry.h"

namespace {

constexpr int kIndicatorSize = 40;
const QColor kAllPass("#E96A87");
const QColor kOff("#777777");
const QColor kDark("#1c1c1e");

// A disc, filled in its colour while the band's gain is bypassable.
Painting bypassDisc(const QColor &rim, bool filled)
{
    return [rim, filled](QPainter &p, int s) {
        p.setPen(QPen(rim, s / 12.0));
        p.setBrush(filled ? rim : kDark);
        p.drawEllipse(QRectF(s * 0.16, s * 0.16, s * 0.68, s * 0.68));
        if (!filled)
            return;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawEllipse(QRectF(s * 0.32, s * 0.28, s * 0.2, s * 0.16));
    };
}

const ImageRegistration eqImages({
    {"eq_reset_APnormal.png", kIndicatorSize, bypassDisc(kAllPass, false)},
    {"eq_reset_normal1.png", kIndicatorSize, bypassDisc(kOff, false)},
    {"eq_reset_press1.png", kIndicatorSize, bypassDisc(kGold, true)},
});

} // namespace
