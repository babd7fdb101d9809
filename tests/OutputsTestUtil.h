#pragma once

// Helpers shared by the output-channel tests: find a strip's controls and
// drive them with real events.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include "model/MacState.h"
#include "outputs/UIOutCh.h"
#include "outputs/UIOutChItem.h"

inline UIOutChItem *stripOf(UIOutCh &panel, int ch)
{
    return panel.findChild<UIOutChItem *>(QString("lyCH%1").arg(ch + 1));
}

template <typename T>
T *childOf(QWidget *parent, const char *name)
{
    T *child = parent->findChild<T *>(name);
    if (!child)
        qFatal("no child %s", name);
    return child;
}

// Presses into the field (which selects its text once idle), types and commits with Return.
inline void typeAndReturn(QLineEdit *edit, const QString &text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    QApplication::processEvents();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Synthesised wheel events do not travel to the parent: send them to the widget that handles them.
inline void turnWheel(QWidget *target, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint at = target->rect().center();
    QWheelEvent wheel(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

inline OutputChannel outputOf(int ch)
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.output[ch];
}

template <typename Edit>
void editOutput(int ch, Edit edit)
{
    MutexLock lock(gMac.modelMutex);
    edit(gMac.data.output[ch]);
}
