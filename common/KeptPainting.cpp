#include "KeptPainting.h"

#include <QDataStream>
#include <QEvent>
#include <QStyleOption>
#include <QWidget>

KeptPainting::KeptPainting(QWidget *widget)
    : QObject(widget), widget(widget)
{
    widget->installEventFilter(this);
}

bool KeptPainting::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::StyleChange)
        ++styleChanges;
    return false;
}

void KeptPainting::paint(QPainter &painter, const QStyleOption &option,
                         const std::function<void(QDataStream &)> &detail, const std::function<void()> &draw)
{
    if (!PaintedLayer::keeps(painter, widget->rect())) {
        draw();
        return;
    }
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    // A palette's cache key changes with every change of its colours; the
    // layer compares the size with the background.
    out << styleChanges << option.type << option.version << quint32(option.state) << int(option.direction)
        << option.palette.cacheKey() << widget->font();
    detail(out);
    if (key != lastKey) {
        lastKey = key;
        draw();
        return;
    }
    layer.paint(painter, widget->rect(), key, draw);
}
