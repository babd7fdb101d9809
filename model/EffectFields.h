#pragma once

#include <cstddef>
#include <cstdint>

#include "MacData.h"

// The surround and loudness settings in the effect block of a record. The
// block is never sent, read back or stored in scene files; only data is used.
// Its fields sit between unused bytes, so they are reached only through these
// named offsets.

constexpr int kSurroundChannels = 7;       // front L/R, centre, surround L/R, sub L/R
constexpr int kMixStrips = 11;             // inputs of one side in the mix strip
constexpr int kLoudnessSources = 4;        // high-level, low-level, Bluetooth, digital
constexpr int kLoudnessLevelMax = 10;
constexpr int kMixLevelMax = 100;
constexpr uint16_t kSurroundVolMax = 660;  // +6.0 dB

// One surround speaker, 8 bytes. The field order differs from an output's item 31.
struct SurroundSpeaker {
    uint16_t volume;   // dB x 10 + 600, 0..kSurroundVolMax
    uint16_t delay;    // samples at 48 kHz, 0..delayMax
    uint8_t phase;     // 0 normal, else inverted
    uint8_t soundOn;   // 0 muted, else sounding
    uint8_t unused[2];
};
static_assert(sizeof(SurroundSpeaker) == 8, "a surround speaker is 8 bytes");
static_assert(offsetof(SurroundSpeaker, delay) == 2 && offsetof(SurroundSpeaker, phase) == 4
                  && offsetof(SurroundSpeaker, soundOn) == 5,
              "surround speaker layout");

// The processor's own settings, as one copy.
struct SurroundSettings {
    uint8_t effect = 0;       // preset 0..6
    uint8_t strong = 0;       // 0 weak, else strong
    uint16_t subFreq = 0;     // Hz, 20..150
    uint8_t subDepth = 0;     // tenths, 1..30
    uint8_t subStrength = 0;  // tenths, 1..30
    uint8_t subOn = 0;        // 0 off, else on
};

constexpr int kSurroundSpeakersAt = 0;
constexpr int kMixLevelsLeftAt = 56;       // 56 + 2 x index
constexpr int kMixLevelsRightAt = 81;      // 81 + 2 x index
constexpr int kMixLevelStride = 2;
constexpr int kSurroundEffectAt = 104;
constexpr int kSurroundStrongAt = 105;
constexpr int kSubFreqAt = 106;            // 16-bit, little-endian
constexpr int kSubDepthAt = 108;
constexpr int kSubStrengthAt = 109;
constexpr int kSubOnAt = 110;
constexpr int kLoudnessAt = 112;           // bass at 112 + 2 x source, treble one after

static_assert(kSurroundSpeakersAt + kSurroundChannels * int(sizeof(SurroundSpeaker)) == kMixLevelsLeftAt,
              "the speakers end where the left mix levels start");
static_assert(kMixLevelsLeftAt + (kMixStrips - 1) * kMixLevelStride == 76, "last left level at 76");
static_assert(kMixLevelsRightAt + (kMixStrips - 1) * kMixLevelStride == 101, "last right level at 101");
static_assert(101 < kSurroundEffectAt, "the mix levels end before the processor settings");
static_assert(kSubFreqAt % 2 == 0 && kSubFreqAt + 2 == kSubDepthAt, "subwoofer frequency is 2 bytes");
static_assert(kSubOnAt < kLoudnessAt, "the processor settings end before the loudness levels");
static_assert(kLoudnessAt + 2 * kLoudnessSources == 120, "the loudness levels end at 120");
static_assert(120 <= int(sizeof(MacData::effectBlock)), "the fields lie in the effect block");

enum class LoudnessBand { Bass = 0, Treble = 1 };

// The callers hold gMac.modelMutex. A channel, side, index or source out of
// range reads as 0 and writes nothing.
SurroundSpeaker surroundSpeaker(const MacData &d, int ch);
void setSurroundSpeaker(MacData &d, int ch, const SurroundSpeaker &speaker);

// side 0 left, 1 right; index 0..10. The low byte of value is stored.
int inputMixLevel(const MacData &d, int side, int index);
void setInputMixLevel(MacData &d, int side, int index, int value);

SurroundSettings surroundSettings(const MacData &d);
void setSurroundSettings(MacData &d, const SurroundSettings &settings);

int loudnessLevel(const MacData &d, int source, LoudnessBand band);
void setLoudnessLevel(MacData &d, int source, LoudnessBand band, int level);
