#include "DelayEdits.h"

#include <QDebug>

#include <algorithm>

#include "MacState.h"
#include "RecordHelpers.h"

int samplesForDelay(double value, int unit)
{
    const int max = gMac.delayMax;
    if (value >= samplesToUnit(max, unit))
        return max;
    for (int n = 0; n < max; ++n) {
        if (samplesToUnit(n, unit) <= value && value < samplesToUnit(n + 1, unit))
            return n;
    }
    return 0;
}

int delayStepUp(int samples) { return std::min(samples + 1, int(gMac.delayMax)); }
int delayStepDown(int samples) { return samples <= 1 ? 0 : samples - 1; }

void moveDelayGroup(int ch, int delta)
{
    const uint16_t group = gMac.var.delayGroup[ch];
    for (int i = 0; i < gMac.outputCount; ++i) {
        if (gMac.var.delayGroup[i] == 0 || gMac.var.delayGroup[i] != group || i == ch)
            continue;
        qDebug().noquote() << i << "->checkDelayLink:" << delta;
        uint16_t &d = gMac.data.output[i].delay;
        d = uint16_t(std::clamp(int(d) - delta, 0, int(gMac.delayMax)));
    }
}

int stepWithin(int value, bool up, int min, int max)
{
    if (up)
        return std::min(value + 1, max);
    if (value <= min)
        return min;
    return value <= max + 1 ? value - 1 : max;
}
