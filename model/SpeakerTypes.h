#pragma once

#include <QString>

#include <cstdint>

constexpr int kSpeakerTypeCount = 36;

// Chinese and English name of each speaker type.
extern const char *const speakerTypeNames[kSpeakerTypeCount][2];
// Per type: the type itself (0 for none) and its left/right partner (0 for none).
extern const uint8_t speakerPairTable[kSpeakerTypeCount][2];

struct CrossoverClass {
    const char *name;
    uint16_t hpFreq;
    uint16_t lpFreq;
};
// The default crossover corners of a speaker type.
const CrossoverClass &crossoverClassOf(int type);

// Operations over gMac.data; the caller holds gMac.modelMutex.
int outputTypeOf(int ch);
void setOutputType(int ch, int type);
void resetCrossoverForType(int ch, int type);
bool hasLeftRightPair();
bool findPairedOutput(int ch, uint8_t &partner, uint8_t leftRight[2]);
int delayOfSpeakerType(int type);
void setDelayOfSpeakerType(int type, int samples);
int outputIndexOfType(int type);
QString speakerTypeName(int type);
void setDefaultSpeakerTypes();
