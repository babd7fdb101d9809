#include "KeptPushButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include "PaintKey.h"

// What QPushButton draws, through the kept layer. A text with a shortcut is
// left to QPushButton: whether its letter is underlined can follow the keys held.
void KeptPushButton::paintEvent(QPaintEvent *event)
{
    if (text().contains('&')) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const auto detail = [&](PaintKey &out) {
        out << int(option.features) << option.text << option.icon.cacheKey() << option.iconSize;
    };
    kept->paint(painter, option, detail, [&] { painter.drawControl(QStyle::CE_PushButton, option); });
}
