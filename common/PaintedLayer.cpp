/*
 * Replays an earlier drawing as a pixel copy when its key and the background under it are
 * unchanged. paint() first looks for the raster image behind the painter; without a usable one it
 * drops the kept picture and simply draws. Otherwise it either copies the kept result or draws and
 * then stores key, background and result together, so the three belong to the same drawing.
 */
#include "PaintedLayer.h"

#include <QPaintEngine>
#include <QPainter>

#include <cstring>

namespace {

// The image and where `rect` lies in it, when nothing clips any of it.
const QImage *deviceImage(QPainter &painter, const QRect &rect, QRect *deviceRect)
{
    const QImage *image = oneToOneImage(painter);
    if (!image || painter.hasClipping())
        return nullptr;
    const QTransform t = painter.deviceTransform();
    // With the painter shifted by (10, 5), a rect at (2, 3) lies at (12, 8) in the image.
    const QRect r = rect.translated(int(t.dx()), int(t.dy()));
    const QRegion clip = painter.paintEngine()->systemClip();
    if (!image->rect().contains(r) || (!clip.isEmpty() && !(QRegion(r) - clip).isEmpty()))
        return nullptr;
    *deviceRect = r;
    return image;
}

// Byte for byte; QImage's own comparison goes pixel by pixel.
bool samePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    // Leaves out the padding that ends a scan line: 3 pixels of 24 bits are 9 bytes of a 12-byte
    // line.
    const size_t lineBytes = size_t(a.width()) * size_t(a.depth()) / 8;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), lineBytes) != 0)
            return false;
    }
    return true;
}

} // namespace

const QImage *oneToOneImage(QPainter &painter)
{
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image || painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != int(t.dx()) || t.dy() != int(t.dy()))
        return nullptr;
    return static_cast<const QImage *>(engine->paintDevice());
}

bool PaintedLayer::keeps(QPainter &painter, const QRect &rect)
{
    QRect r;
    return deviceImage(painter, rect, &r) != nullptr;
}

void PaintedLayer::paint(QPainter &painter, const QRect &rect, const QByteArray &key,
                         const std::function<void()> &draw)
{
    QRect r;
    const QImage *image = deviceImage(painter, rect, &r);
    if (!image) {
        drawn = QImage();
        draw();
        return;
    }
    // Has to be copied before draw() paints over it.
    const QImage background = image->copy(r);
    if (!drawn.isNull() && key == keptKey && samePixels(background, under)) {
        painter.save();
        // The kept pixels already include the background, so they replace what is there; blending
        // would apply translucent parts twice.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(rect.topLeft(), drawn);
        painter.restore();
        return;
    }
    draw();
    keptKey = key;
    under = background;
    drawn = image->copy(r);
}
