#pragma once

#include "LinkHarness.h"
#include "TestWaits.h"
#include "model/MacState.h"
#include "sim/SimControl.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QWidget>
#include <QWheelEvent>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

// Helpers of the page tests: model access under the lock, the record bytes a
// refresh must leave alone, children by name, typing and wheel turns.

inline void editModel(const std::function<void()> &edit)
{
    MutexLock lock(gMac.modelMutex);
    edit();
}

inline OutputChannel output(int ch)
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.output[ch];
}

inline int delayOf(int ch) { return output(ch).delay; }

// Every byte of data that can travel or that the pages keep: the effect
// block, the channel records and the system blocks.
inline QByteArray recordBytes()
{
    MutexLock lock(gMac.modelMutex);
    const MacData &d = gMac.data;
    QByteArray out(reinterpret_cast<const char *>(&d.effectBlock), sizeof d.effectBlock);
    out.append(reinterpret_cast<const char *>(&d.input), sizeof d.input);
    out.append(reinterpret_cast<const char *>(&d.output), sizeof d.output);
    out.append(reinterpret_cast<const char *>(&d.inputSourceData), kSystemImageLen);
    return out;
}

template <class T>
T *child(QObject *parent, const QString &name)
{
    T *w = parent->findChild<T *>(name);
    if (!w)
        qFatal("no child %s", qPrintable(name));
    return w;
}

inline QImage iconImage(const QIcon &icon) { return icon.pixmap(QSize(40, 40)).toImage(); }
inline QImage fileImage(const QString &path) { return iconImage(QIcon(path)); }

inline void sendWheel(QWidget *target, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QPoint at(target->width() / 2, target->height() / 2);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

inline QStringList visibleSpeakers(QWidget *page, int count)
{
    QStringList shown;
    for (int n = 1; n <= count; ++n) {
        if (!child<QPushButton>(page, QString("speak%1").arg(n))->isHidden())
            shown << QString("speak%1").arg(n);
    }
    return shown;
}

inline QImage speakerImage(QWidget *page, int type)
{
    return iconImage(child<QPushButton>(page, QString("speak%1").arg(type))->icon());
}

// How a test builds and refreshes one widget, by its class name.
using WidgetBuild = std::function<std::unique_ptr<QWidget>()>;
using WidgetBuilds = std::map<QString, WidgetBuild>;

template <class W>
std::unique_ptr<QWidget> built(const std::function<void(W &)> &refresh)
{
    auto w = std::make_unique<W>();
    refresh(*w);
    return w;
}

// Builds, refreshes and shows a widget; true when data kept every byte.
inline bool refreshKeepsData(const WidgetBuild &build)
{
    const QByteArray before = recordBytes();
    const std::unique_ptr<QWidget> w = build();
    w->show();
    QCoreApplication::processEvents();
    return recordBytes() == before;
}

// A fresh simulated amplifier with ideal timing and a link that has finished
// its connect-time read; nullptr when the read did not end.
inline std::unique_ptr<LinkHarness> connectedHarness()
{
    sim::reset(1);
    sim::setTiming(sim::Timing::ideal());
    auto harness = std::make_unique<LinkHarness>();
    QSignalSpy sync(harness.get(), &LinkHarness::syncDone);
    harness->start();
    return sync.wait(kLinkWaitMs) ? std::move(harness) : nullptr;
}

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

// Replaces the entry's text by `text` pasted from the clipboard, as a cell of a
// spreadsheet or a line of text comes, with what surrounds it.
inline void pasteInto(QLineEdit *entry, const QString &text)
{
    entry->setFocus(Qt::MouseFocusReason);
    entry->selectAll();
    QGuiApplication::clipboard()->setText(text);
    QTest::keySequence(entry, QKeySequence::Paste);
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

