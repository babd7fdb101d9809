#pragma once

#include <array>

#include "MacState.h"

constexpr int kQCount = 296;

// Q of a bandwidth of 0.05 + i/100 octaves, three decimals, descending (28.852 .. 0.404).
extern const std::array<double, kQCount> qTable;
// The same values ascending, for all-pass bands.
extern const std::array<double, kQCount> qTableAsc;

// Q shown for a band of `type` with `qIndex`, bounded to the table.
double qOfBand(int type, int qIndex);

// Helpers over gMac.data.
void copyOutputEq(int from, int to) REQUIRES(gMac.modelMutex);
// Copies the EQ of output `from` over the other outputs of its link group.
void applyOutputLink(int from) REQUIRES(gMac.modelMutex);

double samplesToMs(int samples);
int samplesToCm(int samples);
int samplesToInch(int samples);
double samplesToUnit(int samples, int unit);

int qToIndex(double q);
int qToIndexAllPass(double q);
