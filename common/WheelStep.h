#pragma once

#include <QApplication>
#include <QWheelEvent>

// The step of one wheel event over a page: 0 while Control is held, +1 for a
// turn away from the user, -1 for any other. The event is taken either way.
inline int wheelStep(QWheelEvent *event)
{
    event->accept();
    if (QApplication::keyboardModifiers() & Qt::ControlModifier)
        return 0;
    return event->angleDelta().y() > 0 ? 1 : -1;
}
