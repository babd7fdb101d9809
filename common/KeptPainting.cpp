#include "KeptPainting.h"

#include <QEvent>
#include <QStyleOption>
#include <QWidget>

#include "PaintKey.h"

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
                         const std::function<void(PaintKey &)> &detail, const std::function<void()> &draw)
{
    if (!PaintedLayer::keeps(painter, widget->rect())) {
        draw();
        return;
    }
    // A copy of the font shares its data until either changes.
    const QFont &font = widget->font();
    if (!font.isCopyOf(lastFont) && font != lastFont) {
        lastFont = font;
        ++fontChanges;
    }
    PaintKey key;
    // A palette's cache key changes with every change of its colours; the
    // layer compares the size with the background.
    key << styleChanges << fontChanges << option.type << option.version << int(option.state)
        << int(option.direction) << option.palette.cacheKey();
    detail(key);
    if (key.bytes() != lastKey) {
        lastKey = key.bytes();
        draw();
        return;
    }
    layer.paint(painter, widget->rect(), key.bytes(), draw);
}
