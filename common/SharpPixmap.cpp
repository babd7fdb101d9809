/*
 * Loads a picture, preferring its @2x file when the device pixel ratio exceeds 1.
 */
#include "SharpPixmap.h"

#include <QFileInfo>
#include <QGuiApplication>

namespace {

constexpr int kHighDpiRatio = 2;

} // namespace

QPixmap sharpPixmap(const QString &path)
{
    if (qApp->devicePixelRatio() > 1) {
        const QFileInfo file(path);
        QPixmap sharp(file.path() + '/' + file.completeBaseName() + "@2x." + file.suffix());
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(kHighDpiRatio);
            return sharp;
        }
    }
    return QPixmap(path);
}
