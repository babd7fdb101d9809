#pragma once

#include <QWheelEvent>

// The wheel's turn along its main axis: positive away from the user.
inline int wheelDelta(const QWheelEvent *event)
{
    const QPoint d = event->angleDelta();
    return d.y() != 0 ? d.y() : d.x();
}
