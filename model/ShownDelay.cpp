/*
 * Finds the delay by searching the forward conversion, so when several sample counts look alike
 * the last wins: 1 cm gives 2.
 */
#include "ShownDelay.h"

#include "MacState.h"
#include "RecordHelpers.h"

int samplesOfShownDelay(double shown, int unit)
{
    if (unit < 0 || unit > 2)
        return 0;
    const int max = gMac.delayMax;
    if (shown >= samplesToUnit(max, unit))
        return max;
    for (int e = 0; e < max; ++e) {
        if (samplesToUnit(e, unit) <= shown && shown < samplesToUnit(e + 1, unit))
            return e;
    }
    return 0;
}
