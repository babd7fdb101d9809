#pragma once

#include <QObject>

#include <functional>

class QLineEdit;
class QWidget;

// The number entries of the pages: commit on Return and, once the user has
// typed into the entry, again when it loses the focus; a click selects the
// whole text once the press has been handled. Return keeps the edited flag,
// so leaving the entry after Return commits the same text once more.
// Showing a value must set the text with the entry's signals blocked.
class EntryCommit : public QObject {
    Q_OBJECT

public:
    EntryCommit(QLineEdit *edit, std::function<void()> commit, int selectDelayMs = 0);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *edit;
    std::function<void()> commit;
    int selectDelayMs;
    bool edited = false;
};

// Called by a page's destructor before its form goes: the entries and filters
// of the page must not call back into it while its children are destroyed
// (a focus change then would commit into a half-destroyed page).
void releaseEntries(QWidget *owner);
