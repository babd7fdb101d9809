// Draws the interface images into the given folder:
//   tessaly_draw_images resources/images
// The same program gives the same files on every machine: it draws on Qt's
// offscreen platform whatever the display, and writes the pixels it drew
// without the platform's conversions (Qt's own un-premultiplying rounds by
// the processor's vector unit, its icon writer leaves mask padding unset).
#include "ImageRegistry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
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

// Each colour divided by its alpha, rounded to the nearest, in plain integers.
QImage unpremultiplied(const QImage &drawn)
{
    QImage out(drawn.size(), QImage::Format_ARGB32);
    out.setDevicePixelRatio(drawn.devicePixelRatio());
    for (int y = 0; y < drawn.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            const int a = qAlpha(from[x]);
            const auto plain = [a](int c) { return a == 0 ? 0 : qMin(255, (c * 255 + a / 2) / a); };
            to[x] = qRgba(plain(qRed(from[x])), plain(qGreen(from[x])), plain(qBlue(from[x])), a);
        }
    }
    return out;
}

void putLe(QByteArray &bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

// A one-image 32-bit icon: its header, one directory entry, the bitmap's
// header, the rows bottom up as B, G, R, A, and the AND mask (all clear: the
// alpha says what shows), each mask row padded to four bytes.
QByteArray iconFile(const QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    const int maskRow = (w + 31) / 32 * 4;
    const int bitmapSize = 40 + w * h * 4 + maskRow * h;
    QByteArray bytes;
    putLe(bytes, 0, 2);
    putLe(bytes, 1, 2);  // an icon
    putLe(bytes, 1, 2);  // one image
    bytes.append(char(w & 0xff)).append(char(h & 0xff)).append('\0').append('\0');
    putLe(bytes, 1, 2);   // planes
    putLe(bytes, 32, 2);  // bits per pixel
    putLe(bytes, quint32(bitmapSize), 4);
    putLe(bytes, 22, 4);  // where the bitmap starts
    putLe(bytes, 40, 4);
    putLe(bytes, quint32(w), 4);
    putLe(bytes, quint32(2 * h), 4);  // the colour rows and the mask's
    putLe(bytes, 1, 2);
    putLe(bytes, 32, 2);
    putLe(bytes, 0, 4);  // uncompressed
    putLe(bytes, quint32(w * h * 4 + maskRow * h), 4);
    for (int i = 0; i < 4; ++i)
        putLe(bytes, 0, 4);
    for (int y = h - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            bytes.append(char(qBlue(row[x]))).append(char(qGreen(row[x]))).append(char(qRed(row[x])))
                .append(char(qAlpha(row[x])));
    }
    bytes.append(QByteArray(maskRow * h, '\0'));
    return bytes;
}

bool save(const QImage &drawn, const QString &path)
{
    const QImage image = unpremultiplied(drawn);
    if (!path.endsWith(QLatin1String(".ico")))
        return image.save(path);
    const QByteArray bytes = iconFile(image);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char *argv[])
{
    // No display is needed, and none may change a pixel.
    qputenv("QT_QPA_PLATFORM", "offscreen");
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
            if (!save(paint(image, ratio), path)) {
                err << "cannot write " << path << '\n';
                return 1;
            }
        }
    }
    return 0;
}
