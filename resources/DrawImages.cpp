// Draws the interface images into the given folder:
//   tessaly_draw_images resources/images
#include "ImageRegistry.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

std::vector<Image> &registeredImages()
{
    static std::vector<Image> images;
    return images;
}

namespace {

QImage paint(int size, const Painting &draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, size);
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
    for (const Image &image : registeredImages()) {
        const QString path = folder.filePath(image.file);
        if (!paint(image.size, image.draw).save(path)) {
            err << "cannot write " << path << '\n';
            return 1;
        }
    }
    return 0;
}
