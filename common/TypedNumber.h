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

// A typed one-decimal entry (a volume in dB, say) in tenths, to the nearest:
// "-12.5dB" gives -125 and "0.7" gives 7, never the 6.99.. of its binary form.
inline bool typedTenths(const QString &text, long &tenths)
{
    // Beyond any entry's range, so a long row of digits still rounds to a number.
    constexpr double kLargest = 1e6;
    double value = 0;
    if (!finiteNumber(keepNumberChars(text, "-."), value))
        return false;
    tenths = std::lround(std::fmax(-kLargest, std::fmin(kLargest, value)) * 10);
    return true;
}
