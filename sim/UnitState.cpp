/*
 * Builds the bytes a factory-new unit holds. factoryState asks factoryOutput and factoryInput for
 * whole records, which lay out their bands through putBand and put fixed items behind them, and
 * then copies the live settings into the presets. Everything comes from the constants here, so
 * each call gives an equal, independent state. Offsets count bytes in a record of 8-byte items, so
 * item i starts at i * 8.
 */
#include "UnitState.h"

#include <algorithm>
#include <cstring>

#include "model/FirmwareVersion.h"

namespace sim {
namespace {

constexpr int kFactoryOutputs = 10;
constexpr int kBands = 31;
constexpr int kInputBands = 7;
// The raw level that stands for 0 dB; it travels as 0x58, 0x02, low byte first.
constexpr uint16_t kZeroDb = 600;

constexpr uint16_t kThirdOctaves[kBands] = {20, 25, 32, 40, 50, 63, 80, 100, 125, 160, 200,
                                           250, 315, 400, 500, 630, 800, 1000, 1250, 1600, 2000,
                                           2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};
constexpr uint16_t kOutputQIndex = 7;
constexpr uint8_t kOutCode[kFactoryOutputs] = {1, 7, 2, 8, 3, 9, 13, 16, 14, 17};
// Frequencies are low byte first here too: 0x20, 0x4E is 0x4E20, or 20000.
constexpr uint8_t kFlatCrossover[kItemLen] = {20, 0, 2, 1, 0x20, 0x4E, 2, 1};  // 20 Hz / 20 kHz, Butterworth 12 dB
constexpr uint8_t kFullLevel = 100;
constexpr int kMixLevelAt = 264;
constexpr int kMixLevelExtAt = 280;
constexpr int kLinkGroupAt = 287;
constexpr uint8_t kFactoryLock[kItemLen] = {0x20, 0x00, 0x20, 0x20, 0x20, 0x20, 0x20, 0x00};

constexpr uint16_t kInputFreqs[kInputBands] = {80, 158, 316, 632, 1261, 2517, 5023};
constexpr uint16_t kInputQIndex = 52;
constexpr uint8_t kInputItem7[kItemLen] = {0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x32, 0x00};
constexpr uint8_t kInputExtra[kItemLen] = {0x20, 0x20, 0x20, 0x20, 0x00, 0x3C, 0x20, 0x00};

constexpr Block kInputSourceBlock = {1, 46, 0, 0, 0, 0, 0, 0};
// Master volume 60, byte 5 = 50, sound on, in wire order (block byte 5 also travels as wire byte 3).
constexpr Block kMasterBlock = {60, 0, 0, 50, 0, 50, 1, 0};
constexpr Block kSpeakerTypes1to8 = {6, 12, 15, 18, 22, 23, 1, 3};
constexpr Block kAuxSourceBlock = {60, 0, 0, 0, 0, 0, 0, 0};

// Writes the low byte first whatever the host's byte order: 1000 (0x03E8) becomes 0xE8, 0x03.
void putU16(uint8_t *at, uint16_t v)
{
    at[0] = static_cast<uint8_t>(v & 0xFF);
    at[1] = static_cast<uint8_t>(v >> 8);
}

// Fills one whole 8-byte item: frequency, level and Q index take two bytes each, then a zero and
// the type.
void putBand(uint8_t *at, uint16_t freq, uint16_t qIndex, uint8_t type)
{
    putU16(at, freq);
    putU16(at + 2, kZeroDb);
    putU16(at + 4, qIndex);
    at[6] = 0;
    at[7] = type;
}

// n must be 0 to 9, as it indexes kOutCode. Bytes not set below stay zero.
OutputRecord factoryOutput(int n)
{
    OutputRecord r{};
    for (int b = 0; b < kBands; ++b)
        putBand(&r[size_t(b * kItemLen)], kThirdOctaves[b], kOutputQIndex, 0);
    uint8_t *item31 = &r[31 * kItemLen];
    item31[0] = 1;  // sound on
    putU16(item31 + 2, kZeroDb);
    item31[7] = kOutCode[n];
    std::copy(std::begin(kFlatCrossover), std::end(kFlatCrossover), &r[32 * kItemLen]);
    // Sets one entry in each of four ranges, 0-5, 6-7, 8-13 and 14-15. For n = 3 these are 3, 7,
    // 11 and 15, so bytes 267, 271, 275 and 279 become 100, and the next line sets byte 283.
    for (int at : {n % 6, 6 + n % 2, 8 + n % 6, 14 + n % 2})
        r[size_t(kMixLevelAt + at)] = kFullLevel;
    r[size_t(kMixLevelExtAt + n % 5)] = kFullLevel;
    // Pairs neighbours: outputs 0 and 1 get group 1, outputs 8 and 9 get group 5.
    r[kLinkGroupAt] = static_cast<uint8_t>(n / 2 + 1);
    std::copy(std::begin(kFactoryLock), std::end(kFactoryLock), &r[kLockFlagAt]);
    return r;
}

InputRecord factoryInput()
{
    InputRecord r{};
    for (int b = 0; b < kInputBands; ++b)
        putBand(&r[size_t(b * kItemLen)], kInputFreqs[b], kInputQIndex, b == 0 ? 1 : 0);
    // The seven bands end at byte 55; these two items fill bytes 56 to 71 and complete the record.
    std::copy(std::begin(kInputItem7), std::end(kInputItem7), &r[7 * kItemLen]);
    std::copy(std::begin(kInputExtra), std::end(kInputExtra), &r[8 * kItemLen]);
    return r;
}

} // namespace

UnitState factoryState()
{
    UnitState s;
    s.live.input.fill(factoryInput());
    // Only the first ten outputs get a factory record; outputs 10 to 15 stay all zero, while all
    // 16 inputs are filled.
    for (int n = 0; n < kFactoryOutputs; ++n)
        s.live.output[size_t(n)] = factoryOutput(n);
    // Runs after live is complete, since each preset is a copy of it. Index 0 is skipped and stays
    // zero.
    for (int g = 1; g <= kPresets; ++g)
        s.preset[size_t(g)] = s.live;
    s.inputSource = kInputSourceBlock;
    s.master = kMasterBlock;
    s.speakerType1to8 = kSpeakerTypes1to8;
    s.auxSource = kAuxSourceBlock;
    // Copies without a bounds check, so kMcuVersionLen must not exceed the 16 bytes of version.
    std::memcpy(s.version.data(), kExpectedMcuVersion, kMcuVersionLen);
    return s;
}

} // namespace sim
