/*
 * Filters the whole application's events and swallows input meant for one area or its descendants
 * while a predicate holds. The predicate is asked last and afresh for each event that passes the
 * other checks, so a lock or unlock takes effect at the next input without telling the guard.
 */
#include "PageInputGuard.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "model/DataLock.h"

namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    // Text dragged from elsewhere is typed text too.
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

PageInputGuard::PageInputGuard(QWidget *area, std::function<bool()> isBlocked, QObject *parent)
    : QObject(parent), area(area), isBlocked(std::move(isBlocked))
{
    qApp->installEventFilter(this);
}

PageInputGuard *PageInputGuard::whileLocked(QWidget *screen)
{
    // The screen is both area and parent, so the guard is destroyed with it.
    return new PageInputGuard(screen, pageEditsLocked, screen);
}

void PageInputGuard::letThrough(QWidget *control)
{
    passed.append(control);
}

bool PageInputGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (!isInput(event->type()) || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // isAncestorOf() stops at window borders, so a dialog opened from the area is not covered and
    // needs a guard of its own.
    if (widget != area && !area->isAncestorOf(widget))
        return false;
    for (QWidget *control : passed) {
        if (widget == control || control->isAncestorOf(widget))
            return false;
    }
    return isBlocked();
}
