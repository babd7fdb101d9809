#pragma once

// Delay edits shared by the delay pages; the caller holds gMac.modelMutex
// where a function reads the model.

// Samples for a delay typed in `unit` (0 ms, 1 cm, 2 inch, as delayUnit): the
// largest count whose shown value does not exceed `value`, delayMax from the
// shown value of delayMax on, 0 below the first shown value.
int samplesForDelay(double value, int unit);

// One sample up or down, within 0..delayMax.
int delayStepUp(int samples);
int delayStepDown(int samples);

// Moves every other output of ch's delay group by -delta samples, each within 0..delayMax.
void moveDelayGroup(int ch, int delta);

// One step of a bounded value: up stops at `max`; down stops at `min` and pulls
// a value above max + 1 back to max.
int stepWithin(int value, bool up, int min, int max);
