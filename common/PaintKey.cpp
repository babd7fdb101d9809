/*
 * Breaks composite values into plain numbers and raw bytes, in a fixed order.
 */
#include "PaintKey.h"

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

// The length goes in first, so "ab" then "c" differs from "a" then "bc".
PaintKey &PaintKey::operator<<(const QString &text)
{
    *this << text.size();
    return raw(text.utf16(), text.size() * int(sizeof(ushort)));
}

PaintKey &PaintKey::operator<<(const QRect &rect)
{
    return *this << rect.x() << rect.y() << rect.width() << rect.height();
}

PaintKey &PaintKey::operator<<(const QSize &size)
{
    return *this << size.width() << size.height();
}

PaintKey &PaintKey::operator<<(const QColor &color)
{
    return *this << int(color.spec()) << quint64(color.rgba64());
}
