#pragma once

// Helpers shared by the tests of the main window's dialogs, and the input a
// user can aim at any widget.

#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <functional>

#include "ModalGuard.h"
#include "dialogs/DialogShowMsg.h"
#include "dialogs/MsgCountdown.h"

// Types text the way a keyboard with an input method delivers it: one key
// event per character, carrying the character (QTest's key clicks carry Latin-1 only).
inline void typeText(QWidget *target, const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, n));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text.mid(i, n));
        QApplication::sendEvent(target, &release);
        i += n - 1;
    }
}

// A widget a user could type into or step with keys.
inline bool takesKeys(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSlider *>(widget)
        || qobject_cast<const QComboBox *>(widget) || widget->focusPolicy() != Qt::NoFocus;
}

// Everything a user can aim at one widget from the keyboard and the wheel.
inline void sendKeysAndWheel(QWidget *target)
{
    typeText(target, "1234");
    for (int key : {Qt::Key_Return, Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp,
                    Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End, Qt::Key_Minus, Qt::Key_Backspace})
        QTest::keyClick(target, Qt::Key(key));
    const QPoint centre = target->rect().center();
    for (int delta : {120, -120, -120}) {
        QWheelEvent turn(centre, target->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &turn);
    }
}

inline QString textOf(QWidget *parent, const char *name)
{
    if (auto *label = parent->findChild<QLabel *>(name))
        return label->text();
    if (auto *edit = parent->findChild<QLineEdit *>(name))
        return edit->text();
    return parent->findChild<QPushButton *>(name)->text();
}

// Lets the box's message go as the installer does: presses OK where it waits
// for it, else gives its owner's countdown (`tick`, one tick of the owner's
// timer) the message's reading time. False when it still shows.
inline bool letMessageGo(DialogShowMsg *box, const std::function<void()> &tick)
{
    auto *ok = box->findChild<QPushButton *>("btnOK");
    if (ok->isVisible()) {
        ok->click();
        return box->isHidden();
    }
    const int ticks = MsgCountdown::readingTicks(box->findChild<QLabel *>("lbMsg")->text());
    for (int i = 0; i < ticks && box->isVisible(); ++i)
        tick();
    return box->isHidden();
}

// The message box a dialog owns, and what it shows.
inline DialogShowMsg *msgBoxOf(QWidget *owner)
{
    return owner->findChild<DialogShowMsg *>(QString(), Qt::FindDirectChildrenOnly);
}

inline QString shownMsg(QWidget *owner)
{
    DialogShowMsg *box = msgBoxOf(owner);
    return box && box->isVisible() ? box->findChild<QLabel *>("lbMsg")->text() : QString();
}

// A dialog whose messages run modally (the firmware upgrade): while this
// lives, each run of `owner`'s message box is expected, noted in `seen` and
// closed as soon as it shows.
class MessageCloser {
public:
    explicit MessageCloser(QWidget *owner)
        : owner(owner), runs([owner](const QWidget *w) { return w == msgBoxOf(owner); })
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { take(); });
        timer.start(5);
    }

    // Notes and closes the message shown now, if any.
    void take()
    {
        DialogShowMsg *box = msgBoxOf(owner);
        if (box && box->isVisible()) {
            seen << box->findChild<QLabel *>("lbMsg")->text();
            box->hide();
        }
    }

    QStringList seen;

private:
    QWidget *owner;
    modalguard::RunsExpected runs;
    QTimer timer;
};

// The visible window of type T, or null.
template <typename T>
T *visibleWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    }
    return nullptr;
}

namespace detail {
template <typename T>
void pollShown(const std::function<void(T *)> &act, QObject *context, int triesLeft)
{
    QTimer::singleShot(10, context, [act, context, triesLeft] {
        T *dialog = visibleWindow<T>();
        if (!dialog) {
            if (triesLeft > 0)
                pollShown<T>(act, context, triesLeft - 1);
            return;
        }
        act(dialog);
        if (dialog->isVisible())
            static_cast<QDialog *>(dialog)->done(-1);
    });
}
} // namespace detail

// Runs `act` on the dialog of type T as soon as it is shown (for at most 5 s),
// then ends any modal run it left open, so a test never hangs. It tells the
// modal guard that the running case expects one run of a T. The watch ends
// with `context`: one left over from a failed test must not answer the next
// test's dialog.
template <typename T>
void whenShown(const std::function<void(T *)> &act, QObject *context = qApp)
{
    expectModalRun<T>(context);
    detail::pollShown<T>(act, context, 500);
}
