/*
 * Draws a check at the right end of an entry, either straight into a caller's painter or as a
 * child widget laid over another widget. Both ways share placeIn and paint. markOn starts watching
 * the entry's events, and follow moves the widget whenever that entry is resized or moved.
 */
#include "CurrentMark.h"

#include <QEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

constexpr QRgb kMark = 0xFFCBAF87;
constexpr QRgb kMarkEdge = 0xFF000000;
constexpr qreal kMarkPen = 2;
constexpr qreal kEdgePen = 4;
// The check's own margin in its room, clear of an entry's border and of the
// list's frame drawn over the entry's last pixels; the pens reach half their
// width past the check's points.
constexpr qreal kInset = 3 + kEdgePen / 2;

} // namespace

QRect CurrentMark::placeIn(const QRect &entry)
{
    // QRect::right() is the last pixel inside, hence the + 1: an entry 100 wide at x 0 gives 99 +
    // 1 - 20 = 80, so the mark covers 80 to 99.
    return QRect(entry.right() + 1 - kRoom, entry.top(), kRoom, entry.height());
}

void CurrentMark::paint(QPainter *painter, const QRect &entry)
{
    const QRectF room = QRectF(placeIn(entry)).adjusted(kInset, kInset, -kInset, -kInset);
    // The shorter side sets the size: room of 20 by 30 less the inset of 5 on each side is 10 by
    // 20, so half is 5.
    const qreal half = std::min(room.width(), room.height()) / 2;
    const QPointF c = room.center();
    const QPointF tick[] = {c + QPointF(-half, 0), c + QPointF(-half / 3, half * 2 / 3),
                            c + QPointF(half, -half * 2 / 3)};
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    // The wider edge goes first; the narrower mark over it leaves one unit of edge showing on
    // either side.
    for (const auto &[colour, width] : {std::pair{kMarkEdge, kEdgePen}, std::pair{kMark, kMarkPen}}) {
        painter->setPen(QPen(QColor::fromRgba(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPolyline(tick, int(std::size(tick)));
    }
    painter->restore();
}

CurrentMark::CurrentMark(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void CurrentMark::markOn(QWidget *entry)
{
    if (marked)
        marked->removeEventFilter(this);
    marked = entry;
    if (!entry) {
        hide();
        return;
    }
    entry->installEventFilter(this);
    follow();
    show();
    raise();
}

void CurrentMark::follow()
{
    // mapTo needs the parent to be an ancestor of the entry, though not its direct parent.
    const QRect entry(marked->mapTo(parentWidget(), QPoint()), marked->size());
    setGeometry(placeIn(entry));
}

void CurrentMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, rect());
}

bool CurrentMark::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == marked && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        follow();
    return QWidget::eventFilter(watched, event);
}
