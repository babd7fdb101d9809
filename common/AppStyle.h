#pragma once

#include <QColor>
#include <QPixmap>
#include <QProxyStyle>

// Fusion, as every screen is drawn in, with a cheaper group-box frame. Fusion
// stretches its frame image's centre, a uniform faint shade, over the whole
// box: on the big boxes that is a scaled image blend of every pixel. Here the
// border pieces are drawn from the same image as Fusion draws them and the
// centre is one solid fill of its colour, which leaves the same pixels.
class AppStyle : public QProxyStyle
{
public:
    AppStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    bool drawGroupBoxFrame(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;

    QPixmap frameImage;
    // Invalid where a solid fill could not stand in for the stretched centre.
    QColor frameCentre;
};
