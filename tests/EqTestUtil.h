#pragma once

// Helpers shared by the EQ widget tests: model access under the lock and
// pointer events sent straight to a widget.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <functional>
#include <mutex>

#include "model/MacState.h"

// Runs `edit` on the model under its lock.
inline void withModel(const std::function<void()> &edit)
{
    MutexLock lock(gMac.modelMutex);
    edit();
}

inline EqBand outBand(int ch, int b)
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.output[ch].band[b];
}

inline EqBand inBand(int ch, int b)
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.input[ch].band[b];
}

inline void sendMouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                      Qt::MouseButtons held = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, held, mods);
    QApplication::sendEvent(target, &event);
}

inline void pressAt(QWidget *w, QPoint pos) { sendMouse(w, QEvent::MouseButtonPress, pos); }
inline void moveTo(QWidget *w, QPoint pos, bool held = true)
{
    sendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, held ? Qt::LeftButton : Qt::NoButton);
}
inline void releaseAt(QWidget *w, QPoint pos) { sendMouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton); }

// One wheel notch up (positive) or down; true when the widget accepted it.
inline bool sendWheel(QWidget *target, QPoint pos, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
    event.setAccepted(false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

// A press in the field, then its text replaced by typing (nothing typed for an empty text).
inline void typeInto(QLineEdit *field, const QString &text)
{
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    if (!text.isEmpty())
        QTest::keyClicks(field, text);
}
