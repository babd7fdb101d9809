#pragma once

#include <QString>

#include <cmath>

// A typed text as a finite number: false for an empty text, a non-number and
// "nan", "inf" or "-inf", which QString::toDouble accepts.
inline bool finiteNumber(const QString &text, double &value)
{
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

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
