#pragma once

// Helpers shared by the tests of the main window's dialogs.

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "dialogs/DialogShowMsg.h"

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

inline QString textOf(QWidget *parent, const char *name)
{
    if (auto *label = parent->findChild<QLabel *>(name))
        return label->text();
    if (auto *edit = parent->findChild<QLineEdit *>(name))
        return edit->text();
    return parent->findChild<QPushButton *>(name)->text();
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

// Runs `act` on the dialog of type T as soon as it is shown (for at most 5 s),
// then ends any modal run it left open, so a test never hangs.
template <typename T>
void whenShown(const std::function<void(T *)> &act, int triesLeft = 500)
{
    QTimer::singleShot(10, [act, triesLeft] {
        T *dialog = visibleWindow<T>();
        if (!dialog) {
            if (triesLeft > 0)
                whenShown<T>(act, triesLeft - 1);
            return;
        }
        act(dialog);
        if (dialog->isVisible())
            static_cast<QDialog *>(dialog)->done(-1);
    });
}
