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

// Every typed decibel entry (the output and surround strips, the channel
// settings rows, the master volume) reads its text here, in steps of
// 1/stepsPerDb dB to the nearest, half away from zero: "-12.5dB" gives -125
// in tenths (kTenthsPerDb) and -13 in whole decibels (kWholeDb), "0.7" gives
// 7 tenths, never the 6.99.. of its binary form. A point keeps its place:
// "-20.6" is -20.6 dB, never -206. False when the text holds no number.
constexpr int kTenthsPerDb = 10;
constexpr int kWholeDb = 1;

inline bool typedDecibels(const QString &text, int stepsPerDb, long &steps)
{
    // Beyond any entry's range, so a long row of digits still rounds to a number.
    constexpr double kLargest = 1e6;
    double value = 0;
    if (!finiteNumber(keepNumberChars(text, "-."), value))
        return false;
    steps = std::lround(std::fmax(-kLargest, std::fmin(kLargest, value)) * stepsPerDb);
    return true;
}
