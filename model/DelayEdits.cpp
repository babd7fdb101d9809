/*
 * Holds the arithmetic for delay edits. Typed values turn into sample counts, single steps stay
 * inside bounds, and a change to one output can be carried to its group. Speaker types are grouped
 * separately, through bit masks per mode.
 */
#include "DelayEdits.h"


#include <algorithm>
#include <iterator>

#include "MacState.h"
#include "RecordHelpers.h"
#include "model/LogCategories.h"

int samplesForDelay(double value, int unit, int limit)
{
    if (unit < 0 || unit >= kDelayUnitCount)
        return 0;
    if (value >= samplesToUnit(limit, unit))
        return limit;
    // The upper bound is exclusive, so if two neighbouring counts show the same value, the scan
    // passes the lower and returns the higher.
    for (int n = 0; n < limit; ++n) {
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
        qCDebug(lcModel).noquote() << i << "->checkDelayLink:" << delta;
        uint16_t &d = gMac.data.output[i].delay;
        // Computed as int, so that 3 - 5 gives -2 and clamps to 0 instead of wrapping.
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

namespace {

constexpr uint64_t typeRange(int first, int last)
{
    uint64_t bits = 0;
    for (int t = first; t <= last; ++t)
        bits |= uint64_t(1) << t;
    return bits;
}

// The groups of each mode; the groups of one mode do not overlap.
struct ModeGroups {
    uint64_t group[4];
};
// Indexed by DelayGroupMode. Type 12 in mode 3 yields types 1-5 and 11-15; unset groups are 0 and
// match no type, and kNoGroup lies past the end.
constexpr ModeGroups kModeGroups[] = {
    {{typeRange(1, 5), typeRange(6, 10)}},
    {{typeRange(11, 15), typeRange(16, 20)}},
    {{typeRange(25, 26)}},
    {{typeRange(1, 5) | typeRange(11, 15), typeRange(6, 10) | typeRange(16, 20), typeRange(21, 24), typeRange(25, 27)}},
};

} // namespace

uint64_t speakerDelayGroup(int mode, int type)
{
    if (mode < 0 || mode >= int(std::size(kModeGroups)))
        return 0;
    for (uint64_t group : kModeGroups[mode].group) {
        if (isInSpeakerGroup(group, type))
            return group;
    }
    return 0;
}
