#pragma once

#include <QApplication>
#include <QLineEdit>

// Before another channel becomes current: ends the edit of the entry that
// holds the focus, so its pending text lands on the record it shows, while
// that record is still the current one.
inline void commitPendingEntry()
{
    if (auto *entry = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
        entry->clearFocus();
}
