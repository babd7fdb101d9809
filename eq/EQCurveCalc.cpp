/*
 * Turns one channel's stored bands and crossover into a response in dB at the points of freqGrid.
 * outputCurve() and inputCurve() copy the record into the members; compute() then fills the
 * high-pass and low-pass curves, collects the bands' biquads in bandCascade, converts that cascade
 * to dB and adds the three parts. The members are working storage for one call, so two threads
 * must not share an object. The filter formulas may yield infinity or NaN, which bounded() removes
 * afterwards.
 */
#include "EQCurveCalc.h"
#include "model/LogCategories.h"


#include <algorithm>
#include <cmath>

namespace {

constexpr int kAllPass = 3;
constexpr int kHighShelf = 1;
// Gains are stored in tenths of a dB above -60 dB: 600 is 0 dB, 660 is +6 dB, 480 is -12 dB.
constexpr uint16_t kZeroGain = 600;
// peakingCurve() uses a bandwidth of qIndex / 100 + 0.2 octaves, so 0 gives 0.2 and this limit
// gives 3.15.
constexpr int kMaxQIndex = 295;
constexpr int kSlopeOff = 8;
constexpr int kSlopeCodes = 8;
constexpr int kFilterTypes = 3;
constexpr int kBessel = 1;
constexpr double kFlatHighPassHz = 20;
constexpr double kFlatLowPassHz = 20000;

// 2 pi / 96000 to seven digits, and the grid's own approximation of 2 pi.
constexpr double kAnglePerHz = 6.544985e-05;
constexpr double kGridTwoPi = 6.2831852;
constexpr double kSampleRate = 96000;
constexpr double kHalfLn2 = 0.34657359;
// A product of power ratios outside these bounds may have lost its precision
// on the way (or be 0, inf or NaN); it is summed as logarithms instead.
constexpr double kFoldLow = 1e-280;
constexpr double kFoldHigh = 1e280;

struct ShelfShape {
    double angleFactor;
    double slope;
};
// By shelf (high, low) and shelfMode (0, 1).
constexpr ShelfShape kShelfShapes[2][2] = {
    {{0.4545454546, 0.5}, {0.76923076923, 1.3}},
    {{2.0, 0.5}, {1.2727272727, 1.3}},
};

// 1 / 2Q of the four cascaded sections, by slope code (6 to 48 dB/oct); 0 passes.
using Sections = std::array<double, 4>;
constexpr Sections kLinkwitzRiley[kSlopeCodes] = {
    {1.0}, {1.0}, {1.0, 0.70422535211}, {0.70422535211, 0.70422535211}, {1.0, 0.62, 0.62}, {1.0, 0.5, 0.5},
    {1.0, 0.453134315, 0.92592592593, 0.453134315}, {0.92592592593, 0.373134315, 0.92592592593, 0.373134315},
};
constexpr Sections kButterworthHigh[kSlopeCodes] = {
    {0.98222535}, {0.70422535}, {1.0, 0.5}, {0.92592593, 0.38167939}, {1.0, 0.8064616129, 0.3086417953},
    {0.96153846, 0.70422535211, 0.2590673575}, {1.0, 0.90909090909, 0.625, 0.2222222222},
    {0.98039126, 0.83333333, 0.55555556, 0.1953125},
};
constexpr Sections kButterworthLow[kSlopeCodes] = {
    {0.98222535}, {0.70422535}, {1.0, 0.5}, {0.92592593, 0.38167939}, {1.0, 0.8064616129, 0.3086417953},
    {0.96153846, 0.70422535211, 0.2590673575}, {1.0, 0.90909090909, 0.625, 0.2222222222},
    {0.98039216, 0.83333333, 0.55555556, 0.1953125},
};
constexpr Sections kBesselSections[kSlopeCodes] = {
    {0.86206897}, {0.86206897}, {0.756, 0.72463768}, {0.96153846, 0.61728395},
    {0.6656, 0.8928571428, 0.54347826}, {0.980392156, 0.819672131, 0.490196},
    {0.5937, 0.943396226415, 0.757575757576, 0.4424778761}, {0.98039216, 0.89285714, 0.70422535, 0.40650406},
};
// Bessel corner frequencies are scaled by these.
constexpr double kBesselHighFactor[kSlopeCodes] = {1.04, 1.04, 1.224, 1.123, 1.16, 1.123, 1.224, 1.297};
constexpr double kBesselLowFactor[kSlopeCodes] = {1.0, 0.83, 0.76, 0.765, 0.7332, 0.771, 0.717, 0.704};

// An unknown type or slope gives four zeros, which crossoverCurve() skips, so such a filter draws
// flat at 0 dB. Slope code s stands for filter order s + 1: code 3 is 24 dB/oct, made of two
// second-order sections.
const Sections &sectionsOf(bool highPass, int type, int slope)
{
    static constexpr Sections none{};
    if (type >= kFilterTypes || slope >= kSlopeCodes)
        return none;
    if (type == kBessel)
        return kBesselSections[slope];
    if (type == 0)
        return kLinkwitzRiley[slope];
    return highPass ? kButterworthHigh[slope] : kButterworthLow[slope];
}

// cos and sin of w and 2w at every grid point, for |H| of a biquad; padded
// to a whole number of vector lanes, so the compiler vectorises the loops.
constexpr int kPaddedPoints = (kGridPoints + 3) / 4 * 4;
// The entries beyond kGridPoints stay 0; toDb() computes with them but never reads those results.
struct GridAngles {
    std::array<double, kPaddedPoints> c1{}, s1{}, c2{}, s2{};
    GridAngles()
    {
        for (int j = 0; j < kGridPoints; ++j) {
            const double w = freqGrid[j] * kGridTwoPi / kSampleRate;
            c1[j] = std::cos(w);
            s1[j] = std::sin(w);
            c2[j] = std::cos(2 * w);
            s2[j] = std::sin(2 * w);
        }
    }
};

const GridAngles &gridAngles()
{
    static const GridAngles angles;
    return angles;
}

// NaN becomes 0 dB and needs its own test, because clamp would let it through. A low-pass at 0 Hz
// has a zero numerator, so its logarithm is minus infinity and the curve lies at -1000 dB.
double bounded(double db)
{
    if (std::isnan(db))
        return 0;
    return std::clamp(db, -EQCurveCalc::kCurveBoundDb, EQCurveCalc::kCurveBoundDb);
}

} // namespace

EQCurveCalc::EQCurveCalc() : bandCount(kBandSlots), bands{}, crossover{}, total{}, highPass{}, lowPass{}, bandCascade{}
{
}

int EQCurveCalc::freqToIndex(double freq)
{
    if (!(freq > freqGrid.front()))
        return 0;
    if (freq > freqGrid.back())
        return kGridLast;
    // freq lies within the grid here and the search starts at the second point, so both i and i +
    // 1 are valid. A freq equal to point k finds k, gives i = k - 1, and the distance 0 then
    // selects k.
    const auto upper = std::lower_bound(freqGrid.begin() + 1, freqGrid.end(), freq);
    const int i = int(upper - freqGrid.begin()) - 1;
    return freqGrid[i + 1] - freq <= freq - freqGrid[i] ? i + 1 : i;
}

// The record is a copy, so the limit peakingCurve() puts on qIndex never reaches the caller.
// apTriggers, when not null, must hold kBandSlots entries.
EqCurve EQCurveCalc::outputCurve(OutputChannel record, uint8_t *apTriggers)
{
    bandCount = kBandSlots;
    std::copy(std::begin(record.band), std::end(record.band), std::begin(bands));
    crossover = record.crossover;
    return compute(false, apTriggers);
}

EqCurve EQCurveCalc::inputCurve(InputChannel record)
{
    bandCount = kInputWireBands;
    std::copy(record.band, record.band + kInputWireBands, std::begin(bands));
    // Both frequencies are the flat values, so both passes are filled with 0 dB and the other
    // fields are not used.
    crossover = Crossover{uint16_t(kFlatHighPassHz), 1, 1, uint16_t(kFlatLowPassHz), 1, 1};
    return compute(true, nullptr);
}

// The parts are in dB, so adding them equals running the filters in series. The cascade is emptied
// first because add() only appends.
EqCurve EQCurveCalc::compute(bool allPeaking, uint8_t *apTriggers)
{
    highPassCurve();
    lowPassCurve();
    bandCascade.count = 0;
    for (int i = 0; i < bandCount; ++i) {
        if (allPeaking || bands[i].type == 0) {
            peakingCurve(i);
        } else if (bands[i].type == kAllPass) {
            // An all-pass filter changes the phase only: it adds 0 dB.
            const bool trigger = apTriggers && apTriggers[i];
            qCDebug(lcEq).noquote() << "gMac.var.isAPTrigger[gMac.var.outCh][" + QString::number(i) + "]"
                               << (trigger ? "true" : "false");
            if (trigger)
                apTriggers[i] = 0;
        } else {
            shelfCurve(i);
        }
    }
    toDb(bandCascade, total);
    // toDb() bounds only the points it sums as logarithms; a folded one can reach 2800 dB, so the
    // total is bounded again.
    for (int j = 0; j < kGridPoints; ++j)
        total[j] = bounded(total[j] + highPass[j] + lowPass[j]);
    return total;
}

// Does not check for room: a cascade holds kBandSlots filters. The band loop adds at most one per
// band, a crossover at most four.
void EQCurveCalc::add(Cascade &cascade, const Biquad &f)
{
    cascade.filters[cascade.count++] = f;
}

namespace {

// |H| squared of one biquad at grid point j. The imaginary parts would strictly be negative, but
// squaring removes the sign. toDb() repeats this formula in its vector loop; change both together.
double powerRatio(const GridAngles &g, int j, double b0, double b1, double b2, double a0, double a1, double a2)
{
    const double nr = b0 + b1 * g.c1[j] + b2 * g.c2[j];
    const double ni = b1 * g.s1[j] + b2 * g.s2[j];
    const double dr = a0 + a1 * g.c1[j] + a2 * g.c2[j];
    const double di = a1 * g.s1[j] + a2 * g.s2[j];
    return (nr * nr + ni * ni) / (dr * dr + di * di);
}

} // namespace

// Multiplies the filters' power ratios and takes one logarithm per point. These are powers, so the
// factor is 10: a ratio of 100 becomes 20 dB.
void EQCurveCalc::toDb(const Cascade &cascade, EqCurve &curve)
{
    if (cascade.count == 0) {
        curve.fill(0.0);
        return;
    }
    const GridAngles &g = gridAngles();
    // A local product, which the compiler knows aliases nothing, vectorises.
    double ratio[kPaddedPoints];
    std::fill(std::begin(ratio), std::end(ratio), 1.0);
    const double *c1 = g.c1.data();
    const double *s1 = g.s1.data();
    const double *c2 = g.c2.data();
    const double *s2 = g.s2.data();
    for (int k = 0; k < cascade.count; ++k) {
        const Biquad f = cascade.filters[k];
        for (int j = 0; j < kPaddedPoints; ++j) {
            const double nr = f.b0 + f.b1 * c1[j] + f.b2 * c2[j];
            const double ni = f.b1 * s1[j] + f.b2 * s2[j];
            const double dr = f.a0 + f.a1 * c1[j] + f.a2 * c2[j];
            const double di = f.a1 * s1[j] + f.a2 * s2[j];
            ratio[j] *= (nr * nr + ni * ni) / (dr * dr + di * di);
        }
    }
    for (int j = 0; j < kGridPoints; ++j) {
        const double r = ratio[j];
        if (r > kFoldLow && r < kFoldHigh) {
            curve[j] = 10.0 * std::log10(r);
            continue;
        }
        // The product left the safe range (or a filter gave 0, inf or NaN):
        // sum the filters' logarithms at this point instead.
        double sum = 0;
        for (int k = 0; k < cascade.count; ++k) {
            const Biquad &f = cascade.filters[k];
            sum += std::log10(powerRatio(g, j, f.b0, f.b1, f.b2, f.a0, f.a1, f.a2));
        }
        curve[j] = bounded(10.0 * sum);
    }
}

void EQCurveCalc::peakingCurve(int i)
{
    EqBand &b = bands[i];
    if (b.qIndex > kMaxQIndex)
        b.qIndex = kMaxQIndex;
    if (b.gain == kZeroGain)
        return;     // numerator and denominator are the same filter
    // The centre is snapped to the grid, so the peak falls on a plotted point and shows its full
    // height.
    const double w0 = freqGrid[freqToIndex(b.freq)] * kAnglePerHz;
    const double bandwidth = b.qIndex / 100.0 + 0.2;
    // A gain of 660 (+6 dB) gives a = 10^0.15 = 1.41; the amplitude ratio at the centre is a
    // squared, about 2, which is 6 dB. A cut makes a less than 1.
    const double a = std::pow(10.0, (b.gain - 600) / 10.0 / 40.0);
    const double sn = std::sin(w0);
    const double alpha = sn * std::sinh(kHalfLn2 * bandwidth * w0 / sn);
    const double c = -2 * std::cos(w0);
    add(bandCascade, {1 + alpha * a, c, 1 - alpha * a, 1 + alpha / a, c, 1 - alpha / a});
}

void EQCurveCalc::shelfCurve(int i)
{
    const EqBand &b = bands[i];
    if (b.gain == kZeroGain)
        return;
    const ShelfShape &shape = kShelfShapes[b.type == kHighShelf ? 0 : 1][b.shelfMode ? 1 : 0];
    // The factor moves the corner: a high shelf stored at 10000 Hz with shelfMode 0 is computed at
    // about 4545 Hz.
    const double w0 = b.freq * kAnglePerHz * shape.angleFactor;
    const double a = std::pow(10.0, (b.gain - 600) / 10.0 / 40.0);
    const double alpha = std::sin(w0) / 2 * std::sqrt((a + 1 / a) * (1 / shape.slope - 1) + 2);
    const double c = std::cos(w0);
    const double k = 2 * std::sqrt(a) * alpha;
    if (b.type == kHighShelf) {
        add(bandCascade, {a * ((a + 1) + (a - 1) * c + k), -2 * a * ((a - 1) + (a + 1) * c), a * ((a + 1) + (a - 1) * c - k),
                            (a + 1) - (a - 1) * c + k, 2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - k});
    } else {
        add(bandCascade, {a * ((a + 1) - (a - 1) * c + k), 2 * a * ((a - 1) - (a + 1) * c), a * ((a + 1) - (a - 1) * c - k),
                            (a + 1) + (a - 1) * c + k, -2 * ((a - 1) + (a + 1) * c), (a + 1) + (a - 1) * c - k});
    }
}

void EQCurveCalc::highPassCurve()
{
    if (crossover.hpFreq == kFlatHighPassHz || crossover.hpSlope == kSlopeOff)
        highPass.fill(0.0);
    else
        crossoverCurve(true, highPass);
}

void EQCurveCalc::lowPassCurve()
{
    if (crossover.lpFreq == kFlatLowPassHz || crossover.lpSlope == kSlopeOff)
        lowPass.fill(0.0);
    else
        crossoverCurve(false, lowPass);
}

void EQCurveCalc::crossoverCurve(bool high, EqCurve &curve)
{
    const int type = high ? crossover.hpType : crossover.lpType;
    const int slope = high ? crossover.hpSlope : crossover.lpSlope;
    double freq = high ? crossover.hpFreq : crossover.lpFreq;
    // The slope is checked before it indexes the factor tables. At slope code 3 a Bessel corner of
    // 1000 Hz becomes 1123 Hz for a high-pass and 765 Hz for a low-pass.
    if (type == kBessel && slope < kSlopeCodes)
        freq *= high ? kBesselHighFactor[slope] : kBesselLowFactor[slope];
    const double w0 = freq * kAnglePerHz;
    const double cs = std::cos(w0);
    const double sn = std::sin(w0);
    const Sections &p = sectionsOf(high, type, slope);

    Cascade cascade;
    for (int k = 0; k < int(p.size()); ++k) {
        if (p[k] == 0)
            continue;
        Biquad f;
        if (k == 0 && slope % 2 == 0) {
            // Odd filter orders start with a first-order section.
            const double t = std::tan(w0 / 2);
            f = high ? Biquad{1, -1, 0, t * p[0] + 1, t * p[0] - 1, 0} : Biquad{t, t, 0, t + p[0], t - p[0], 0};
        } else {
            const double alpha = sn * p[k];
            f = high ? Biquad{(1 + cs) / 2, -(1 + cs), (1 + cs) / 2, 1 + alpha, -2 * cs, 1 - alpha}
                     : Biquad{(1 - cs) / 2, 1 - cs, (1 - cs) / 2, 1 + alpha, -2 * cs, 1 - alpha};
        }
        // For a corner below 48 kHz, sn and t are not negative and a0 stays positive; above it the
        // terms can cancel.
        if (f.a0 == 0)
            f.a0 = 1e-10;
        add(cascade, f);
    }
    toDb(cascade, curve);
}
