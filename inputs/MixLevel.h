#pragma once

#include <algorithm>

// A mix level runs from 0 to 100. A unit may hold more: the cell shows 100,
// keeps the stored byte until the user changes it, and steps from what it shows.
constexpr int kMixLevelMax = 100;

inline int shownMixLevel(int stored)
{
    return std::clamp(stored, 0, kMixLevelMax);
}

// One step (+1 up, -1 down) from the shown level: up never lowers a level above the range.
inline int steppedMixLevel(int stored, int step)
{
    return std::clamp(shownMixLevel(stored) + step, 0, kMixLevelMax);
}
