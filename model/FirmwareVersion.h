#pragma once

// The firmware version text the amplifier reports (11 characters); the program
// accepts a unit whose first kMcuVersionCompareLen characters match it. The
// simulated amplifier reports the same text unless a test tells it otherwise.
constexpr char kExpectedMcuVersion[] = "TSL-A10V1.0";
constexpr int kMcuVersionLen = 11;
constexpr int kMcuVersionCompareLen = 7;

static_assert(sizeof(kExpectedMcuVersion) == kMcuVersionLen + 1, "the version text has 11 characters");
