#pragma once

#include "common/CurrentMark.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdlib>

// Whether `drawn`, the picture of a part, shows the mark of the current entry
// on `entry`, which lies at that place of the part (and may reach past it),
// in the one look every list and chooser marks it with: each pixel the mark
// covers whole is the mark's own (up to the rounding of its smoothed edges,
// which differs with where it is drawn). The mark is drawn at the picture's
// own pixel ratio: at a fractional scale the picture's size is rounded to
// whole pixels, so its size over the part's gives another ratio, and a mark
// drawn at that one lies off the drawn one by up to a pixel at the right end.
inline bool showsCurrentMark(const QImage &drawn, const QRect &entry)
{
    constexpr int kRounding = 16;
    QImage mark(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    mark.setDevicePixelRatio(drawn.devicePixelRatioF());
    mark.fill(Qt::transparent);
    {
        QPainter painter(&mark);
        CurrentMark::paint(&painter, entry);
    }
    bool covers = false;
    for (int y = 0; y < mark.height(); ++y) {
        for (int x = 0; x < mark.width(); ++x) {
            const QRgb own = mark.pixel(x, y);
            if (qAlpha(own) != 255)
                continue;
            const QRgb seenThere = drawn.pixel(x, y);
            if (std::abs(qRed(seenThere) - qRed(own)) > kRounding || std::abs(qGreen(seenThere) - qGreen(own)) > kRounding
                || std::abs(qBlue(seenThere) - qBlue(own)) > kRounding)
                return false;
            covers = true;
        }
    }
    return covers;
}

// The same for the picture of a whole entry.
inline bool showsCurrentMark(const QImage &drawn, const QSize &entry)
{
    return showsCurrentMark(drawn, QRect(QPoint(), entry));
}

// The picture of `part` of `widget` as its window draws it at the pixel ratio
// `scale`, whatever the ratio of the screen the test runs on, sized as a grab
// at that ratio is: in whole pixels, rounded.
inline QImage pictureAt(QWidget *widget, const QRect &part, qreal scale)
{
    QWidget *window = widget->window();
    QImage picture((QSizeF(part.size()) * scale).toSize(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::black);
    window->render(&picture, QPoint(), QRegion(QRect(widget->mapTo(window, part.topLeft()), part.size())));
    return picture;
}
