/*
 * Converts band indices to Q and back, turns delays in samples into the values shown to the user,
 * and copies EQ between linked outputs. Both Q tables are filled once during static
 * initialisation; qOfBand reads them, and the two search functions look up a typed Q in them. The
 * delay conversions carry one extra decimal digit and then round it away. The copy functions
 * change gMac.data, so their caller must hold modelMutex.
 */
#include "RecordHelpers.h"


#include <cmath>

#include "MacState.h"
#include "model/LogCategories.h"

namespace {

constexpr int kAllPassType = 3;
constexpr double kSoundMetresPerMs = 0.346;
constexpr float kSoundMetresPerMsLong = 0.3464f;
constexpr double kFeetPerMetre = 3.2808;
constexpr int kSamplesPerMs = 48;

// Q is sqrt(p) / (p - 1), where p is 2 raised to the bandwidth in octaves. For i = 95 the
// bandwidth is one octave, so p = 2 and Q = 1.414, stored at index 95, or at 200 when ascending.
std::array<double, kQCount> makeQTable(bool ascending)
{
    std::array<double, kQCount> t{};
    for (int i = 0; i < kQCount; ++i) {
        const double p = std::pow(2.0, 0.05 + i / 100.0);
        const double q = std::round(std::sqrt(p) / (p - 1.0) * 1000.0) / 1000.0;
        t[ascending ? kQCount - 1 - i : i] = q;
    }
    return t;
}

// Table entries are exact thousandths; a typed Q is truncated to thousandths
// (the small bias keeps 1.414 from landing on 1413 through binary rounding).
int thousandths(double v) { return int(std::lround(v * 1000.0)); }
int truncatedThousandths(double q) { return int(q * 1000.0 + 1e-9); }

bool validOutput(int ch)
{
    if (isChannelIndex(ch))
        return true;
    qCDebug(lcModel).noquote() << "输出通道超出范围:" << ch;
    return false;
}

// Rounds tenths half up.
int roundTenths(int v) { return v / 10 + (v % 10 >= 5 ? 1 : 0); }

} // namespace

const std::array<double, kQCount> qTable = makeQTable(false);
const std::array<double, kQCount> qTableAsc = makeQTable(true);

double qOfBand(int type, int qIndex)
{
    const int i = qBound(0, qIndex, kQCount - 1);
    return type == kAllPassType ? qTableAsc[i] : qTable[i];
}

void copyOutputEq(int from, int to)
{
    if (!validOutput(from) || !validOutput(to))
        return;
    OutputChannel &src = gMac.data.output[from];
    OutputChannel &dst = gMac.data.output[to];
    std::copy(std::begin(src.band), std::end(src.band), std::begin(dst.band));
    // The crossover goes along only when neither output is linkPaired; the bands are copied either
    // way.
    if (!dst.linkPaired && !src.linkPaired)
        dst.crossover = src.crossover;
}

void applyOutputLink(int from)
{
    if (!validOutput(from))
        return;
    const int g = gMac.data.output[from].linkGroup;
    if (g == 0)
        return;
    for (int i = 0; i < qMin<int>(gMac.outputCount, kChannelSlots); ++i) {
        if (i != from && gMac.data.output[i].linkGroup == g)
            copyOutputEq(from, i);
    }
}

// Works in ten-thousandths of a millisecond: 100 samples give 20833, rounded to 2083 and returned
// as 2.083.
double samplesToMs(int samples)
{
    const int t = samples * 10000 / kSamplesPerMs;
    return roundTenths(t) / 1000.0;
}

int samplesToCm(int samples)
{
    const float m = float(samples) / kSamplesPerMs;
    const float d = float(m * kSoundMetresPerMs);
    return roundTenths(int(d * 100.0f * 10.0f));
}

int samplesToInch(int samples)
{
    // The slightly higher speed applies from delayMax on, so the conversion changes its factor
    // exactly at the limit.
    const double speed = samples < gMac.delayMax ? kSoundMetresPerMs : double(kSoundMetresPerMsLong);
    const float m = float(samples) / kSamplesPerMs;
    const float d = float(m * speed);
    const float e = float(d * kFeetPerMetre * 12);
    return roundTenths(int(e * 10.0f));
}

double samplesToUnit(int samples, int unit)
{
    switch (unit) {
    case 0: return samplesToMs(samples);
    case 1: return samplesToCm(samples);
    case 2: return samplesToInch(samples);
    default: return 0;
    }
}

// A Q between two entries takes the higher one: 1.41 lies between 1.400 and 1.414 and gives index
// 95.
int qToIndex(double q)
{
    if (q >= qTable.front())
        return 0;
    if (q <= qTable.back())
        return kQCount - 1;
    // The smallest table Q that is not below q.
    const int b = truncatedThousandths(q);
    for (int k = kQCount - 1; k > 0; --k) {
        if (thousandths(qTable[k]) >= b)
            return k;
    }
    return 0;
}

// Mirror of qToIndex for the ascending table, so 1.41 gives index 200 here.
int qToIndexAllPass(double q)
{
    if (q >= qTableAsc.back())
        return kQCount - 1;
    if (q <= qTableAsc.front())
        return 0;
    const int b = truncatedThousandths(q);
    for (int k = 0; k < kQCount - 1; ++k) {
        if (thousandths(qTableAsc[k]) >= b)
            return k;
    }
    return kQCount - 1;
}
