#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>

#include <functional>

class QPainter;

// The raster image a painter draws into, when it lands on whole device pixels
// one to one with plain source-over at full opacity; null otherwise.
const QImage *oneToOneImage(QPainter &painter);

// The pixels a drawing left on its device, kept with the pixels it was drawn
// over: the same drawing over the same background is then a copy of what it
// left, the very pixels drawing it again would leave. Only a drawing that
// lands one to one and unclipped in a raster image is kept; any other is
// simply drawn.
class PaintedLayer
{
public:
    // Draws with `draw` over `rect` (in the painter's coordinates), or copies
    // what it left last time if `key` (all the drawing depends on) and the
    // background under `rect` are the same.
    void paint(QPainter &painter, const QRect &rect, const QByteArray &key,
               const std::function<void()> &draw);
    // Whether a drawing over `rect` would be kept at all.
    static bool keeps(QPainter &painter, const QRect &rect);

private:
    QByteArray keptKey;
    QImage under;
    QImage drawn;
};
