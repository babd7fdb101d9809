#pragma once

#include <QString>

#include <cstdint>

#include "MacState.h"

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

// Operations over gMac.data.
int outputTypeOf(int ch) REQUIRES(gMac.modelMutex);
void setOutputType(int ch, int type) REQUIRES(gMac.modelMutex);
void resetCrossoverForType(int ch, int type) REQUIRES(gMac.modelMutex);
bool hasLeftRightPair() REQUIRES(gMac.modelMutex);
bool findPairedOutput(int ch, uint8_t &partner, uint8_t leftRight[2]) REQUIRES(gMac.modelMutex);
int delayOfSpeakerType(int type) REQUIRES(gMac.modelMutex);
void setDelayOfSpeakerType(int type, int samples) REQUIRES(gMac.modelMutex);
int outputIndexOfType(int type) REQUIRES(gMac.modelMutex);
QString speakerTypeName(int type);
void setDefaultSpeakerTypes() REQUIRES(gMac.modelMutex);
