/*
 * Reads and writes settings at fixed byte offsets in effectBlock of the record passed in. The
 * indexed accessors check their channel, side or source before using an offset, so an out-of-range
 * one leaves the block alone. Values themselves are stored unchecked, so keeping them within their
 * ranges is up to the caller.
 */
#include "EffectFields.h"

#include <cstring>

namespace {

bool validSide(int side, int index) { return (side == 0 || side == 1) && index >= 0 && index < kMixStrips; }

int mixLevelAt(int side, int index)
{
    // Left index 3 is byte 62 and right index 3 is byte 87.
    return (side == 0 ? kMixLevelsLeftAt : kMixLevelsRightAt) + kMixLevelStride * index;
}

// Bass and treble of a source are neighbours: source 2 has bass at 116 and treble at 117.
int loudnessAt(int source, LoudnessBand band) { return kLoudnessAt + 2 * source + int(band); }

} // namespace

SurroundSpeaker surroundSpeaker(const MacData &d, int ch)
{
    // Zeroed, so a channel out of range comes back with volume 0, no delay and muted.
    SurroundSpeaker speaker{};
    if (ch >= 0 && ch < kSurroundChannels)
        std::memcpy(&speaker, d.effectBlock + kSurroundSpeakersAt + ch * sizeof speaker, sizeof speaker);
    return speaker;
}

void setSurroundSpeaker(MacData &d, int ch, const SurroundSpeaker &speaker)
{
    if (ch >= 0 && ch < kSurroundChannels)
        std::memcpy(d.effectBlock + kSurroundSpeakersAt + ch * sizeof speaker, &speaker, sizeof speaker);
}

int inputMixLevel(const MacData &d, int side, int index)
{
    return validSide(side, index) ? d.effectBlock[mixLevelAt(side, index)] : 0;
}

void setInputMixLevel(MacData &d, int side, int index, int value)
{
    if (validSide(side, index))
        d.effectBlock[mixLevelAt(side, index)] = uint8_t(value);
}

SurroundSettings surroundSettings(const MacData &d)
{
    SurroundSettings s;
    s.effect = d.effectBlock[kSurroundEffectAt];
    s.strong = d.effectBlock[kSurroundStrongAt];
    // Copied as bytes because the value spans two entries of the block; they keep the machine's
    // own byte order.
    std::memcpy(&s.subFreq, d.effectBlock + kSubFreqAt, sizeof s.subFreq);
    s.subDepth = d.effectBlock[kSubDepthAt];
    s.subStrength = d.effectBlock[kSubStrengthAt];
    s.subOn = d.effectBlock[kSubOnAt];
    return s;
}

void setSurroundSettings(MacData &d, const SurroundSettings &s)
{
    d.effectBlock[kSurroundEffectAt] = s.effect;
    d.effectBlock[kSurroundStrongAt] = s.strong;
    std::memcpy(d.effectBlock + kSubFreqAt, &s.subFreq, sizeof s.subFreq);
    d.effectBlock[kSubDepthAt] = s.subDepth;
    d.effectBlock[kSubStrengthAt] = s.subStrength;
    d.effectBlock[kSubOnAt] = s.subOn;
}

int loudnessLevel(const MacData &d, int source, LoudnessBand band)
{
    return source >= 0 && source < kLoudnessSources ? d.effectBlock[loudnessAt(source, band)] : 0;
}

void setLoudnessLevel(MacData &d, int source, LoudnessBand band, int level)
{
    if (source >= 0 && source < kLoudnessSources)
        d.effectBlock[loudnessAt(source, band)] = uint8_t(level);
}
