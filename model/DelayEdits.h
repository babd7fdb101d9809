#pragma once

#include <cstdint>

#include "MacState.h"

// Delay edits shared by the delay pages; the caller holds gMac.modelMutex
// where a function reads the model.

// The delay units, as delayUnit: 0 ms, 1 cm, 2 inch.
constexpr int kDelayUnitCount = 3;

// Samples for a delay typed in `unit` (0 ms, 1 cm, 2 inch, as delayUnit): the
// largest count whose shown value does not exceed `value`, `limit` from the
// shown value of `limit` on (an input's delay has its own maximum), 0 below
// the first shown value or for an unknown unit.
int samplesForDelay(double value, int unit, int limit);

// One sample up or down, within 0..delayMax.
int delayStepUp(int samples);
int delayStepDown(int samples);

// Moves every other output of ch's delay group by -delta samples, each within 0..delayMax.
void moveDelayGroup(int ch, int delta) REQUIRES(gMac.modelMutex);

// One step of a bounded value: up stops at `max`; down stops at `min` and pulls
// a value above max + 1 back to max.
int stepWithin(int value, bool up, int min, int max);

// The delay-group modes of the channel settings dialog (delayGroupMode).
enum DelayGroupMode { kFrontStage, kRearStage, kSubwoofers, kWholeStage, kNoGroup };

// The speaker types that share a delay with `type` in `mode`, as bit t for
// type t (type itself included); 0 when type has no group in that mode.
uint64_t speakerDelayGroup(int mode, int type);
inline bool isInSpeakerGroup(uint64_t group, int type) { return type >= 0 && type < 64 && (group >> type & 1) != 0; }
