#pragma once

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <memory>
#include <vector>

// A paint device that draws nothing and keeps what a widget draws on it:
// each text run with the room it is drawn in, and each picture with how many
// device pixels each of its own pixels covers. Coordinates are device pixels.
class PaintRecorder : public QPaintDevice {
public:
    struct Text {
        QString text;
        QRectF rect;  // where the run lies
        QRectF clip;  // what the painter let through; null when it did not clip
    };
    struct Picture {
        QImage image;
        QSize size;    // the picture's own pixels
        QRectF rect;   // where it lies
        qreal enlargedX;  // device pixels per picture pixel across and down
        qreal enlargedY;
    };

    PaintRecorder(const QSize &size, int devicePixelRatio);
    ~PaintRecorder() override;

    QPaintEngine *paintEngine() const override;

    // The texts drawn with their middle inside `room`, joined in the order
    // drawn; `cut` is set to what is wrong when one reaches past the room or
    // past what the painter let through of it.
    QString textIn(const QRectF &room, QString *cut) const;

    std::vector<Text> texts;
    std::vector<Picture> pictures;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize size;
    int ratio;
    std::unique_ptr<Engine> engine;
};
