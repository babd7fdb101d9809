#pragma once

#include <QColor>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QVector>

// Fusion, as every screen is drawn in, with a cheaper group-box frame. Fusion
// stretches its frame image's centre, a uniform faint shade, over the whole
// box: on the big boxes that is a scaled image blend of every pixel. Here the
// border pieces are drawn from the same image as Fusion draws them and the
// centre is one solid fill of its colour, which leaves the same pixels.
//
// Fusion keeps each button panel it draws in the pixmap cache, keyed by the
// palette's cache key. A style sheet hands it a fresh copy of an equal palette
// on every paint, so the panel was drawn anew each time and the cache filled
// with copies; here an equal palette seen before stands in for the copy.
class AppStyle : public QProxyStyle
{
public:
    AppStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    bool drawGroupBoxFrame(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    const QPalette &steadyPalette(const QPalette &palette) const;

    QPixmap frameImage;
    // Invalid where a solid fill could not stand in for the stretched centre.
    QColor frameCentre;
    // Palettes handed to the button panel, the oldest replaced first.
    mutable QVector<QPalette> knownPalettes;
    mutable int nextReplaced = 0;
};
