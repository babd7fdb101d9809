/*
 * Installs one application-wide event filter that clears autoDefault on a QPushButton when its
 * Polish event arrives.
 */
#include "NoDefaultButtons.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>

void NoDefaultButtons::install()
{
    // Static, so repeated calls install the filter once; qApp owns it.
    static NoDefaultButtons *const rule = [] {
        auto *filter = new NoDefaultButtons(qApp);
        qApp->installEventFilter(filter);
        return filter;
    }();
    (void)rule;
}

bool NoDefaultButtons::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish) {
        if (auto *button = qobject_cast<QPushButton *>(watched))
            button->setAutoDefault(false);
    }
    return false;
}
