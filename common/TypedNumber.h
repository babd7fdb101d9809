#pragma once

#include <QString>

// What of a typed entry text is read as a number: its digits and the
// characters of `extra` (such as "-." for a sign and a point), in their order;
// units and other letters drop out.
inline QString keepNumberChars(const QString &text, const QString &extra)
{
    QString kept;
    for (const QChar c : text) {
        if (c.isDigit() || extra.contains(c))
            kept += c;
    }
    return kept;
}
