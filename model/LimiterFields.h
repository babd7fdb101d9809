#pragma once

#include <cstddef>
#include <cstdint>

#include "DataLock.h"
#include "MacData.h"
#include "MacState.h"

// The delay item's limiter values live in item 35 of an output, over bytes
// that also carry other meanings: the attack in level bytes 2-3, the release
// in level byte 4 and the reserved byte (where the data lock keeps two
// password characters in outputs 0 to 2), the threshold in the link flag.
constexpr int kLimiterAttackOffset = 282;
constexpr int kLimiterReleaseOffset = 284;
constexpr int kLimiterThresholdOffset = 286;
static_assert(kLimiterAttackOffset == offsetof(OutputChannel, mixLevelExt) + 2, "attack in level bytes 2-3");
static_assert(kLimiterReleaseOffset == offsetof(OutputChannel, mixLevelExt) + 4
                  && kLimiterReleaseOffset + 1 == offsetof(OutputChannel, reserved285),
              "release over level byte 4 and the reserved byte");
static_assert(kLimiterThresholdOffset == offsetof(OutputChannel, linkPaired), "threshold in the link flag");
static_assert(kLimiterThresholdOffset < offsetof(OutputChannel, encryptBytes), "all within item 35");

constexpr int kThresholdMax = 145;
constexpr int kLimiterTimeMin = 1;
constexpr int kLimiterTimeMax = 256;

// Plain reads and writes of one output record.
int limiterAttack(const OutputChannel &o);
void setLimiterAttack(OutputChannel &o, int value);
int limiterRelease(const OutputChannel &o);
void setLimiterRelease(OutputChannel &o, int value);
int limiterThreshold(const OutputChannel &o);
void setLimiterThreshold(OutputChannel &o, int value);

// While the data are locked, the release of outputs 0 to 2 (kPasswordOutputs)
// is the password and must not be edited.
bool isReleaseLocked(const MacData &d, int ch);

// The status indicator of output ch; outputs the status reply does not cover read as off.
bool ledFlagOf(int ch) REQUIRES(gMac.modelMutex);
