// Draws the interface images into the given folder:
//   tessaly_draw_images resources/images
#include "ImageRegistry.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <QTextStream>

std::vector<Image> &registeredImages()
{
    static std::vector<Image> images;
    return images;
}

namespace {

QImage paint(const Image &spec)
{
    QImage image(spec.size, spec.height > 0 ? spec.height : spec.size, QImage::Format_ARGB32_Premultiplied);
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
        const QString path = folder.filePath(image.file);
        if (!paint(image).save(path)) {
            err << "cannot write " << path << '\n';
            return 1;
        }
    }
    return 0;
}
