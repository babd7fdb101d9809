#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QWheelEvent>
#include <QWidget>

// Event helpers for the page tests: the user's clicks, typing and wheel turns.

// Replaces the entry's text as a user would (select all, type) without committing.
inline void typeInto(QLineEdit *entry, const QString &text)
{
    entry->setFocus(Qt::MouseFocusReason);
    entry->selectAll();
    if (text.isEmpty())
        QTest::keyClick(entry, Qt::Key_Backspace);
    else
        QTest::keyClicks(entry, text);
}

inline void typeAndReturn(QLineEdit *entry, const QString &text)
{
    typeInto(entry, text);
    QTest::keyClick(entry, Qt::Key_Return);
}

inline void turnWheel(QWidget *target, int angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint at = target->rect().center();
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    // As from the window system: it travels up to the parents until one takes
    // it, and its modifiers become the application's (sendEvent would do neither).
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

// Shows the top-level widget and makes it the active window, so focus moves for real.
inline bool showActive(QWidget *top)
{
    top->show();
    QApplication::setActiveWindow(top);
    return QTest::qWaitForWindowActive(top);
}

