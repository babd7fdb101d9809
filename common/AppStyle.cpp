#include "AppStyle.h"

#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QStyleOption>

#include "PaintedLayer.h"

#include <iterator>

namespace {

constexpr char kFrameImage[] = ":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png";
// Fusion's frame: the image's 6-pixel border pieces, below a 3-pixel top gap
// on a box without a title or check box.
constexpr int kFrameMargin = 6;
constexpr int kUntitledTopGap = 3;
// More than the distinct button looks one screen shows.
constexpr int kKnownPalettes = 32;

QRect centreOf(const QRect &r)
{
    return r.adjusted(kFrameMargin, kFrameMargin, -kFrameMargin, -kFrameMargin);
}

// The centre's colour, when every centre pixel is the same and a solid fill
// of that colour on a clear pixel leaves exactly that pixel.
QColor uniformCentre(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect centre = centreOf(image.rect());
    if (pixmap.devicePixelRatio() != 1.0 || centre.isEmpty())
        return QColor();
    const QRgb pixel = image.pixel(centre.topLeft());
    for (int y = centre.top(); y <= centre.bottom(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = centre.left(); x <= centre.right(); ++x) {
            if (line[x] != pixel)
                return QColor();
        }
    }
    const QColor colour = QColor::fromRgba(qUnpremultiply(pixel));
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    QPainter(&probe).fillRect(probe.rect(), colour);
    return reinterpret_cast<const QRgb *>(probe.constScanLine(0))[0] == pixel ? colour : QColor();
}

// Whether the painter draws device pixels one to one into an image of the
// formats windows and grabs use, where a solid fill blends exactly as the
// stretched image does and meets the border pieces' edges.
bool paintsPlainPixels(QPainter *painter)
{
    const QImage *image = oneToOneImage(*painter);
    return image
           && (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied)
           && !painter->testRenderHint(QPainter::Antialiasing);
}

} // namespace

AppStyle::AppStyle()
    : QProxyStyle(QStringLiteral("Fusion"))
    , frameImage(QString::fromLatin1(kFrameImage))
{
    // Only Fusion draws the frame from this image.
    if (baseStyle()->inherits("QFusionStyle"))
        frameCentre = uniformCentre(frameImage);
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    if (element == PE_FrameGroupBox && drawGroupBoxFrame(option, painter, widget))
        return;
    if (element == PE_PanelButtonCommand) {
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            QStyleOptionButton steady(*button);
            steady.palette = steadyPalette(button->palette);
            QProxyStyle::drawPrimitive(element, &steady, painter, widget);
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// The pieces, their order and their placement are those of a stretched
// nine-piece border drawing; false where Fusion must draw the frame itself.
bool AppStyle::drawGroupBoxFrame(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *box = qobject_cast<const QGroupBox *>(widget);
    if (!frameCentre.isValid() || !box || box->isCheckable() || !box->title().isEmpty()
        || !paintsPlainPixels(painter))
        return false;
    const QRect frame = option->rect.adjusted(0, kUntitledTopGap, 0, 0);
    const QRect target = centreOf(frame);
    const QRect source = centreOf(frameImage.rect());
    if (target.isEmpty())
        return false;

    const int tx[4] = {frame.left(), target.left(), target.right() + 1, frame.right() + 1};
    const int ty[4] = {frame.top(), target.top(), target.bottom() + 1, frame.bottom() + 1};
    const int sx[4] = {0, source.left(), source.right() + 1, frameImage.width()};
    const int sy[4] = {0, source.top(), source.bottom() + 1, frameImage.height()};
    auto piece = [&](int col, int row) {
        QPainter::PixmapFragment f;
        f.x = 0.5 * (tx[col + 1] + tx[col]);
        f.y = 0.5 * (ty[row + 1] + ty[row]);
        f.sourceLeft = sx[col];
        f.sourceTop = sy[row];
        f.width = sx[col + 1] - sx[col];
        f.height = sy[row + 1] - sy[row];
        f.scaleX = qreal(tx[col + 1] - tx[col]) / f.width;
        f.scaleY = qreal(ty[row + 1] - ty[row]) / f.height;
        f.rotation = 0.0;
        f.opacity = 1.0;
        return f;
    };
    // Corners, top and bottom edges, left and right edges.
    const QPainter::PixmapFragment pieces[] = {piece(0, 0), piece(2, 0), piece(0, 2), piece(2, 2),
                                               piece(1, 0), piece(1, 2), piece(0, 1), piece(2, 1)};
    painter->drawPixmapFragments(pieces, int(std::size(pieces)), frameImage);
    painter->fillRect(target, frameCentre);
    return true;
}

// A palette equal in every brush and in its current group draws the same panel.
const QPalette &AppStyle::steadyPalette(const QPalette &palette) const
{
    for (const QPalette &known : knownPalettes) {
        if (known.currentColorGroup() == palette.currentColorGroup() && known == palette)
            return known;
    }
    if (knownPalettes.size() < kKnownPalettes) {
        knownPalettes.append(palette);
        return knownPalettes.last();
    }
    QPalette &replaced = knownPalettes[nextReplaced];
    nextReplaced = (nextReplaced + 1) % kKnownPalettes;
    replaced = palette;
    return replaced;
}
