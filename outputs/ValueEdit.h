#pragma once

#include <QLineEdit>
#include <QTimer>

// A press in a value field selects its whole text once the press itself has
// placed the cursor, so typing replaces the value.
inline void selectAllWhenIdle(QLineEdit *edit)
{
    QTimer::singleShot(0, edit, &QLineEdit::selectAll);
}
