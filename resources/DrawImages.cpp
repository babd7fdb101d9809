// Draws the interface images into the given folder:
//   tessaly_draw_images resources/images
#include "ImageRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <QTextStream>

#include <utility>

std::vector<Image> &registeredImages()
{
    static std::vector<Image> images;
    return images;
}

namespace {

// Qt takes NAME@2x.png in place of NAME.png on a screen of twice the pixels.
constexpr int kHighDpiRatio = 2;

QImage paint(const Image &spec, int ratio)
{
    QImage image(spec.size * ratio, (spec.height > 0 ? spec.height : spec.size) * ratio,
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    spec.draw(painter, spec.size);
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: tessaly_draw_images <folder>\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QSet<QString> drawn;
    for (const Image &image : registeredImages()) {
        // Two areas drawing one file would leave it to link order which one wins.
        if (drawn.contains(image.file)) {
            err << image.file << " is drawn twice\n";
            return 1;
        }
        drawn.insert(image.file);
    }
    for (const Image &image : registeredImages()) {
        const QFileInfo file(image.file);
        const QString highDpiFile = file.completeBaseName() + "@2x." + file.suffix();
        for (const auto &[name, ratio] : {std::pair{file.fileName(), 1}, std::pair{highDpiFile, kHighDpiRatio}}) {
            // A window icon goes to the platform, which takes the size it needs from the one file.
            if (ratio != 1 && file.suffix() == QLatin1String("ico"))
                continue;
            const QString path = folder.filePath(name);
            if (!paint(image, ratio).save(path)) {
                err << "cannot write " << path << '\n';
                return 1;
            }
        }
    }
    return 0;
}
