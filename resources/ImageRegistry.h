#pragma once

#include <QPainter>

#include <functional>
#include <initializer_list>
#include <vector>

// The palette every image is drawn in.
inline const QColor kTitle("#181617");
inline const QColor kGrey("#333333");
inline const QColor kGold("#CBAF87");
inline const QColor kGlyph(Qt::white);

// Window buttons are shown at 20 x 20 and drawn at twice that for high-DPI screens.
constexpr int kButtonSize = 40;

inline QPen glyphPen(qreal width)
{
    return QPen(kGlyph, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

using Painting = std::function<void(QPainter &, int size)>;

// One image file: its name in resources/images, its size in pixels (square
// unless a height is given) and how to draw it. A drawing of an oblong image
// reads its height from the painter's device.
struct Image {
    const char *file;
    int size;
    Painting draw;
    int height = 0;
};

// Every image the drawing program writes; each area's file adds its own with
// one ImageRegistration at namespace scope.
std::vector<Image> &registeredImages();

struct ImageRegistration {
    ImageRegistration(std::initializer_list<Image> images)
    {
        registeredImages().insert(registeredImages().end(), images);
    }
};
