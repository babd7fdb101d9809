/*
 * Keeps a mouse-transparent layer the size of its frame and passes its painter to a callback.
 */
#include "ConnectorLayer.h"

#include <QEvent>
#include <QPainter>

ConnectorLayer::ConnectorLayer(QWidget *frame, Painting paint) : QWidget(frame), paint(std::move(paint))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(frame->rect());
    lower();
    frame->installEventFilter(this);
}

bool ConnectorLayer::eventFilter(QObject *watched, QEvent *event)
{
    // Only watches: returning false lets the frame handle its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return false;
}

void ConnectorLayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // With the frame at x 20, the callback's x 25 lands at 5 here.
    p.translate(-parentWidget()->pos());
    paint(p);
}
