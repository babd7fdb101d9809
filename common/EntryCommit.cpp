#include "EntryCommit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

EntryCommit::EntryCommit(QLineEdit *edit, std::function<void()> commit, int selectDelayMs)
    : QObject(edit), edit(edit), commit(std::move(commit)), selectDelayMs(selectDelayMs)
{
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, [this] { edited = true; });
    connect(edit, &QLineEdit::returnPressed, this, [this] { this->commit(); });
}

bool EntryCommit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edit) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Selecting at once would be undone by the press itself.
            QTimer::singleShot(selectDelayMs, edit, &QLineEdit::selectAll);
        } else if (event->type() == QEvent::KeyPress && !edit->hasAcceptableInput()) {
            // The entry sends no returnPressed for a text its validator does not
            // accept (an empty one); the commit then shows the stored value again.
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                commit();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && edited) {
            edited = false;
            commit();
        }
    }
    return false;
}

void releaseEntries(QWidget *owner)
{
    qDeleteAll(owner->findChildren<EntryCommit *>());
    for (QWidget *child : owner->findChildren<QWidget *>())
        child->removeEventFilter(owner);
}
