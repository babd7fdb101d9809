#pragma once

#include <QString>

// The delay entries of every page share what they show and how they read it.

// The text a delay of `samples` shows in `unit` (delayUnit): thousandths of a
// millisecond, whole centimetres or inches; empty for an unknown unit.
QString delayText(int samples, int unit);

// The samples a committed delay text in `unit` stands for, up to `limit`.
// False (nothing to store) when the text holds no number or is the very text
// shown for `stored`: a shown value covers several samples, and reading it
// back would lower the delay to the first of them.
bool typedDelay(const QString &text, int stored, int unit, int limit, int &samples);
