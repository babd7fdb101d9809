/*
 * Reads and writes an output's limiter values as raw bytes inside its record, and answers whether
 * a release is locked and whether an output's status flag is set.
 */
#include "LimiterFields.h"

#include <cstring>
#include <iterator>

#include "MacState.h"

namespace {

int read16(const OutputChannel &o, int offset)
{
    // memcpy is used because these bytes belong to uint8_t fields, so a uint16_t pointer to them
    // would break the aliasing rules.
    uint16_t v;
    std::memcpy(&v, bytesOf(&o) + offset, sizeof v);
    return v;
}

void write16(OutputChannel &o, int offset, int value)
{
    const uint16_t v = uint16_t(value);
    std::memcpy(bytesOf(&o) + offset, &v, sizeof v);
}

} // namespace

int limiterAttack(const OutputChannel &o) { return read16(o, kLimiterAttackOffset); }
void setLimiterAttack(OutputChannel &o, int value) { write16(o, kLimiterAttackOffset, value); }
int limiterRelease(const OutputChannel &o) { return read16(o, kLimiterReleaseOffset); }
void setLimiterRelease(OutputChannel &o, int value) { write16(o, kLimiterReleaseOffset, value); }
int limiterThreshold(const OutputChannel &o) { return o.linkPaired; }
void setLimiterThreshold(OutputChannel &o, int value) { o.linkPaired = uint8_t(value); }

bool isReleaseLocked(const MacData &d, int ch)
{
    return ch >= 0 && ch < kPasswordOutputs && isDataLocked(d);
}

bool ledFlagOf(int ch)
{
    // There are 8 flags for 16 channel slots, so channels 8 to 15 must stop at the bounds test.
    return ch >= 0 && ch < int(std::size(gMac.statusFlags)) && gMac.statusFlags[ch] != 0;
}
