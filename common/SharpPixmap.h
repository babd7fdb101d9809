#pragma once

#include <QPixmap>
#include <QString>

// The picture in the file, from its @2x file on a screen of more pixels than
// one a pixel: QLabel shows a pixmap as it is, where QIcon and the style
// sheets pick the @2x file themselves.
QPixmap sharpPixmap(const QString &path);
