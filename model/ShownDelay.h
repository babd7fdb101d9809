#pragma once

// The delay in samples that a typed value in `unit` (0 ms, 1 cm, 2 inch)
// stands for: the largest delay whose shown value does not exceed it, and
// delayMax for anything from the shown value of delayMax on. 0 for a unit
// outside 0..2. Reads only the header limits.
int samplesOfShownDelay(double shown, int unit);
