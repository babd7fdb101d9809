#pragma once

#include <array>

// The 241 frequencies (Hz, 20 to 20000, about 24 per octave) at which EQ and
// crossover responses are computed and along which the graphs lay out their
// frequency axis.
constexpr int kGridPoints = 241;
constexpr int kGridLast = kGridPoints - 1;
extern const std::array<double, kGridPoints> freqGrid;
