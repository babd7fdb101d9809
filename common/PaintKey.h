#pragma once

#include <QByteArray>
#include <QtGlobal>

class QColor;
class QRect;
class QSize;
class QString;

// What a kept painting depends on, written as bytes to compare: cheaper than
// a data stream, which sets up a buffer device for every key.
class PaintKey
{
public:
    PaintKey &operator<<(int value) { return raw(&value, sizeof value); }
    PaintKey &operator<<(bool value) { return raw(&value, sizeof value); }
    PaintKey &operator<<(qint64 value) { return raw(&value, sizeof value); }
    PaintKey &operator<<(quint64 value) { return raw(&value, sizeof value); }
    PaintKey &operator<<(double value) { return raw(&value, sizeof value); }
    PaintKey &operator<<(const QString &text);
    PaintKey &operator<<(const QRect &rect);
    PaintKey &operator<<(const QSize &size);
    PaintKey &operator<<(const QColor &color);

    const QByteArray &bytes() const { return data; }

private:
    PaintKey &raw(const void *value, int size)
    {
        data.append(static_cast<const char *>(value), size);
        return *this;
    }

    QByteArray data;
};
