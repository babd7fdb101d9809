/*
 * Sets a button's icon size at construction and after each resize, working from the stored largest
 * size so that a shrunk icon can grow back.
 */
#include "IconFit.h"

#include <QAbstractButton>
#include <QEvent>

IconFit::IconFit(QAbstractButton *button, const QSize &largest) : QObject(button), button(button), largest(largest)
{
    button->installEventFilter(this);
    fit();
}

bool IconFit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == button && event->type() == QEvent::Resize)
        fit();
    return false;
}

void IconFit::fit()
{
    const QSize room = button->size();
    // A largest size of 40 by 40 in a 30 by 50 button gives 30 by 30.
    button->setIconSize(room.width() >= largest.width() && room.height() >= largest.height()
                            ? largest
                            : largest.scaled(room, Qt::KeepAspectRatio));
}
