#pragma once

#include <array>
#include <cstdint>

#include "FreqGrid.h"
#include "model/MacData.h"

// A response in dB at the points of freqGrid.
using EqCurve = std::array<double, kGridPoints>;

// The magnitude response of one channel record: its high-pass, low-pass and
// every band, as digital biquads at 96 kHz, summed on freqGrid. The amplifier
// does the filtering; this is the picture of it that the EQ graphs draw.
// Every value it returns is finite, whatever the record holds.
class EQCurveCalc {
public:
    // Beyond this the plot is clipped anyway; an unbounded value (a filter
    // at 0 Hz, a gain far outside the editors' range) is drawn at the bound.
    static constexpr double kCurveBoundDb = 1000.0;

    EQCurveCalc();

    // `apTriggers`, when given, are the all-pass flags of the output being
    // edited: each all-pass band logs its flag and clears it.
    EqCurve outputCurve(OutputChannel record, uint8_t *apTriggers = nullptr);
    // Input bands all draw as peaking bands; inputs have no crossover.
    EqCurve inputCurve(InputChannel record);

    // The nearest grid point to `freq`; a tie goes to the upper point.
    static int freqToIndex(double freq);

private:
    struct Biquad {
        double b0, b1, b2, a0, a1, a2;
    };
    // The filters of one part of the response: the bands, the high-pass or the low-pass.
    struct Cascade {
        Biquad filters[kBandSlots];
        int count = 0;
    };

    EqCurve compute(bool allPeaking, uint8_t *apTriggers);
    void highPassCurve();
    void lowPassCurve();
    void crossoverCurve(bool highPass, EqCurve &curve);
    void peakingCurve(int i);
    void shelfCurve(int i);
    static void add(Cascade &cascade, const Biquad &f);
    static void toDb(const Cascade &cascade, EqCurve &curve);

    int bandCount;
    EqBand bands[kBandSlots];
    Crossover crossover;
    EqCurve total;
    EqCurve highPass;
    EqCurve lowPass;
    Cascade bandCascade;
};
