/*
 * Turns a stored delay into its shown text and a typed text back into samples, using the shown
 * text to recognise an unchanged entry.
 */
#include "DelayEntry.h"

#include "TypedNumber.h"
#include "model/DelayEdits.h"
#include "model/RecordHelpers.h"

QString delayText(int samples, int unit)
{
    switch (unit) {
    case 0: return QString::asprintf("%.3f", samplesToMs(samples));
    case 1: return QString::number(samplesToCm(samples));
    case 2: return QString::number(samplesToInch(samples));
    default: return QString();
    }
}

bool typedDelay(const QString &text, int stored, int unit, int limit, int &samples)
{
    double value = 0;
    // The unit's range is checked before delayEntry is asked for it; on false, samples is left as
    // it was.
    if (unit < 0 || unit >= kDelayUnitCount || text == delayText(stored, unit)
        || !typedValue(text, delayEntry(unit), value))
        return false;
    samples = samplesForDelay(value, unit, limit);
    return true;
}
