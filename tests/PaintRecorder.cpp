/*
 * Turns a widget's painting into data: the private engine takes QPainter's calls and appends text
 * runs and pictures to the device's two lists, and no pixel is drawn. The engine follows the
 * painter's transform, so each entry is already in device pixels when it is stored. textIn then
 * picks the stored runs by place. Nothing here empties the lists, so a second paint on the same
 * recorder adds to the first.
 */
#include "PaintRecorder.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include <cmath>

class PaintRecorder::Engine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating some of them, which would change the
    // calls that arrive here.
    explicit Engine(PaintRecorder &device) : QPaintEngine(QPaintEngine::AllFeatures), device(device) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override
    {
        // State comes only as changes, so the last transform has to be kept for the draw calls
        // that follow.
        if (state.state() & QPaintEngine::DirtyTransform)
            transform = state.transform();
    }
    // Shapes are no part of what is kept.
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}

    void drawPixmap(const QRectF &r, const QPixmap &pixmap, const QRectF &source) override
    {
        keepPicture(r, pixmap.toImage(), source.size(), r);
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &source, Qt::ImageConversionFlags) override
    {
        keepPicture(r, image, source.size(), r);
    }
    // A tile is drawn one picture pixel to one painter unit, a unit of its
    // own pixel ratio on a picture of more pixels.
    void drawTiledPixmap(const QRectF &r, const QPixmap &pixmap, const QPointF &) override
    {
        // For a picture of pixel ratio 2 the unit is 0.5, which a painter scale of 2 maps to one
        // device pixel: enlarged by 1.
        const qreal unit = 1 / pixmap.devicePixelRatioF();
        keepPicture(r, pixmap.toImage(), QSizeF(1, 1), QRectF(0, 0, unit, unit));
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        // The point given is on the baseline, so the run's top lies one ascent above it: baseline
        // 20, ascent 12 and descent 4 give 8 to 24.
        const QRectF run(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        QRectF clip;
        if (painter()->hasClipping())
            clip = transform.mapRect(painter()->clipBoundingRect());
        device.texts.push_back({item.text(), transform.mapRect(run), clip});
    }

private:
    // `unit` is what `source` of the picture covers, in painter units.
    void keepPicture(const QRectF &r, const QImage &image, const QSizeF &source, const QRectF &unit)
    {
        // A 16-pixel-wide picture drawn 32 units wide under a scale of 2 covers 64 device pixels,
        // so enlargedX is 4.
        const QRectF drawn = transform.mapRect(unit);
        device.pictures.push_back({image, image.size(), transform.mapRect(r), drawn.width() / source.width(),
                                   drawn.height() / source.height()});
    }

    PaintRecorder &device;
    QTransform transform;
};

PaintRecorder::PaintRecorder(const QSize &size, int devicePixelRatio)
    : size(size), ratio(devicePixelRatio), engine(std::make_unique<Engine>(*this))
{
}

// Defined here because the unique_ptr can delete Engine only where that class is complete.
PaintRecorder::~PaintRecorder() = default;

QString PaintRecorder::textIn(const QRectF &room, QString *cut) const
{
    QString drawn;
    for (const Text &run : texts) {
        // The middle decides, so a run that sticks out of the room is still found and can be
        // reported as cut.
        if (!room.contains(run.rect.center()))
            continue;
        drawn += run.text;
        const QRectF shown = run.clip.isNull() ? room : room & run.clip;
        // Half a pixel of overhang is allowed: with a right edge at 50, a run ending at 50.4
        // passes and one ending at 50.6 is reported. Only the first cut is kept, so `cut` must
        // point to an empty string on entry.
        if (cut->isEmpty() && (run.rect.left() < shown.left() - 0.5 || run.rect.right() > shown.right() + 0.5))
            *cut = QString("\"%1\" takes %2 to %3, %4 to %5 is shown")
                       .arg(run.text).arg(run.rect.left()).arg(run.rect.right()).arg(shown.left()).arg(shown.right());
    }
    return drawn;
}

QPaintEngine *PaintRecorder::paintEngine() const
{
    return engine.get();
}

int PaintRecorder::metric(PaintDeviceMetric metric) const
{
    const int dpi = int(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
    switch (metric) {
    case PdmWidth:
        return size.width() * ratio;
    case PdmHeight:
        return size.height() * ratio;
    case PdmDevicePixelRatio:
        return ratio;
    case PdmDevicePixelRatioScaled:
        return int(ratio * QPaintDevice::devicePixelRatioFScale());
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return dpi;
    case PdmDepth:
        return 32;
    case PdmNumColors:
        return INT_MAX;
    default:
        return QPaintDevice::metric(metric);
    }
}
