/*
 * Checks the curves EQCurveCalc draws for output and input records, in dB per grid point, without
 * a GUI. Small builders start from the factory record and change one crossover side or one band,
 * so whatever shows in a curve comes from that change. Expected values are either dB figures
 * rounded to a tenth or come from the helpers here, which evaluate each filter section directly
 * and add the results in dB. The remaining tests cover snapping to the grid, reuse of one
 * calculator, and extreme records that must still give finite, bounded curves.
 */
#include <QtTest>

#include <cmath>
#include <complex>
#include <cstring>

#include "eq/EQCurveCalc.h"
#include "model/Defaults.h"

namespace {

// These positions hold only for the current layout of freqGrid. An octave spans 24 steps, as 500,
// 1000 and 2000 Hz sit at 112, 136 and 160, so a change to the grid spacing means changing all of
// them together.
constexpr int kIndex20 = 0;
constexpr int kIndex500 = 112;
constexpr int kIndex1000 = 136;
constexpr int kIndex2000 = 160;
constexpr int kIndex20k = 240;
// Half a unit of the last digit, because the expected values in checkValues are written to one
// decimal: 4.8 accepts 4.75 to 4.85.
constexpr double kTolDb = 0.05;

// The raw numbers stored in hpType and lpType, so their values must not be reordered.
enum FilterType { LinkwitzRiley = 0, Bessel = 1, Butterworth = 2 };

// Relies on outputDefault(0) drawing exactly 0 dB everywhere, which flatRecordsAreZeroEverywhere
// checks. If that fails, the builders below no longer isolate a single filter.
OutputChannel flatOutput()
{
    return outputDefault(0);
}

// A slope of n means order n + 1, or 6 dB per octave for each step: 1 is 12 dB, 3 is 24 dB, 7 is
// 48 dB, and 8 switches the filter off. The low-pass side keeps its factory setting.
OutputChannel withHighPass(int freq, int type, int slope)
{
    OutputChannel o = flatOutput();
    o.crossover.hpFreq = uint16_t(freq);
    o.crossover.hpType = uint8_t(type);
    o.crossover.hpSlope = uint8_t(slope);
    return o;
}

OutputChannel withLowPass(int freq, int type, int slope)
{
    OutputChannel o = flatOutput();
    o.crossover.lpFreq = uint16_t(freq);
    o.crossover.lpType = uint8_t(type);
    o.crossover.lpSlope = uint8_t(slope);
    return o;
}

// Gain is in tenths of a dB with 600 as zero, so 660 is +6 dB and 540 is -6 dB. Type 0 is peaking,
// 1 high shelf, 2 low shelf and 3 all-pass. The band goes into slot 4, which the trigger test also
// depends on.
OutputChannel withBand(int freq, int gain, int type, int shelfMode = 0, int qIndex = 7)
{
    OutputChannel o = flatOutput();
    o.band[4] = EqBand{uint16_t(freq), uint16_t(gain), uint16_t(qIndex), uint8_t(shelfMode), uint8_t(type)};
    return o;
}

// The response of one biquad at a grid point, evaluated directly as a complex quotient.
double sectionDb(const std::array<double, 6> &c, int point)
{
    // One sample of delay at 96 kHz, seen at the frequency of the grid point. The coefficients in
    // c run b0, b1, b2, a0, a1, a2 and need no scaling to a0 = 1, since the quotient cancels any
    // common factor.
    const std::complex<double> z1 = std::polar(1.0, -freqGrid[point] * 6.2831852 / 96000);
    const std::complex<double> h = (c[0] + c[1] * z1 + c[2] * z1 * z1) / (c[3] + c[4] * z1 + c[5] * z1 * z1);
    return 20 * std::log10(std::abs(h));
}

// A cascade of second-order low-pass sections with the given 1 / 2Q, first-order first for odd orders.
double lowPassDb(double freq, std::initializer_list<double> sections, bool oddOrder, int point)
{
    // The constant is 2 pi / 96000, which turns Hz into radians per sample; 1000 Hz becomes about
    // 0.0654.
    const double w0 = freq * 6.544985e-05;
    double db = 0;
    bool first = true;
    for (double p : sections) {
        if (first && oddOrder) {
            // In the first-order section p is not 1 / 2Q but a divisor of the corner: the pole
            // sits at k / p, so 0.756 moves it up by about 1.32. At 0 Hz numerator and denominator
            // are both 2k, so the passband gain stays 1.
            const double k = std::tan(w0 / 2);
            db += sectionDb({k, k, 0, k + p, k - p, 0}, point);
        } else {
            const double cs = std::cos(w0), alpha = std::sin(w0) * p;
            db += sectionDb({(1 - cs) / 2, 1 - cs, (1 - cs) / 2, 1 + alpha, -2 * cs, 1 - alpha}, point);
        }
        // Cleared after the first entry whatever the order, so only the leading value of an
        // odd-order list can become a first-order section.
        first = false;
    }
    return db;
}

double highPassDb(double freq, std::initializer_list<double> sections, bool oddOrder, int point)
{
    const double w0 = freq * 6.544985e-05;
    double db = 0;
    bool first = true;
    for (double p : sections) {
        if (first && oddOrder) {
            // Here p multiplies the corner instead of dividing it, as the pole sits at k * p. A
            // first-order value therefore can't be carried over from a low-pass list unchanged.
            const double k = std::tan(w0 / 2);
            db += sectionDb({1, -1, 0, k * p + 1, k * p - 1, 0}, point);
        } else {
            const double cs = std::cos(w0), alpha = std::sin(w0) * p;
            db += sectionDb({(1 + cs) / 2, -(1 + cs), (1 + cs) / 2, 1 + alpha, -2 * cs, 1 - alpha}, point);
        }
        first = false;
    }
    return db;
}

// Takes w0 in radians per sample, already shifted by the caller, unlike peakDb, which takes Hz. At
// w0 the response is half the shelf gain in dB. A slope of 1 cancels the gain-dependent term under
// the root.
double highShelfDb(double w0, double gain, double slope, int point)
{
    // The square root of the linear gain, hence 400 rather than 200: 540 gives 10^-0.15, about
    // 0.708, and the plateau a * a is about 0.501, or -6 dB.
    const double a = std::pow(10.0, (gain - 600) / 400), cs = std::cos(w0);
    const double alpha = std::sin(w0) / 2 * std::sqrt((a + 1 / a) * (1 / slope - 1) + 2), k = 2 * std::sqrt(a) * alpha;
    return sectionDb({a * ((a + 1) + (a - 1) * cs + k), -2 * a * ((a - 1) + (a + 1) * cs), a * ((a + 1) + (a - 1) * cs - k),
                      (a + 1) - (a - 1) * cs + k, 2 * ((a - 1) - (a + 1) * cs), (a + 1) - (a - 1) * cs - k},
                     point);
}

// Mirror of highShelfDb with the signs of the cosine terms swapped, so the gain a * a falls at 0
// Hz and the far end stays at 0 dB.
double lowShelfDb(double w0, double gain, double slope, int point)
{
    const double a = std::pow(10.0, (gain - 600) / 400), cs = std::cos(w0);
    const double alpha = std::sin(w0) / 2 * std::sqrt((a + 1 / a) * (1 / slope - 1) + 2), k = 2 * std::sqrt(a) * alpha;
    return sectionDb({a * ((a + 1) - (a - 1) * cs + k), 2 * a * ((a - 1) - (a + 1) * cs), a * ((a + 1) - (a - 1) * cs - k),
                      (a + 1) + (a - 1) * cs + k, -2 * ((a - 1) + (a + 1) * cs), (a + 1) + (a - 1) * cs - k},
                     point);
}

double peakDb(double f0, double gain, double qIndex, int point)
{
    const double w0 = f0 * 6.544985e-05, a = std::pow(10.0, (gain - 600) / 400), sn = std::sin(w0);
    // The Q index stands for a bandwidth in octaves, index / 100 + 0.2, and 0.34657359 is ln 2 /
    // 2. Index 7 is 0.27 octave and index 150 is 1.7 octaves, so a larger index gives a wider
    // peak.
    const double alpha = sn * std::sinh(0.34657359 * (qIndex / 100 + 0.2) * w0 / sn);
    return sectionDb({1 + alpha * a, -2 * std::cos(w0), 1 - alpha * a, 1 + alpha / a, -2 * std::cos(w0), 1 - alpha / a},
                     point);
}

bool allFinite(const EqCurve &c)
{
    return std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); });
}

} // namespace

// Qt Test carries table cells as QVariant, so a record can be a column only once its type is
// declared here, at global scope.
Q_DECLARE_METATYPE(OutputChannel)

class TestEqCalc : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this first and then runs checkValues once per row. The column names and types
    // must match the QFETCH lines there.
    void checkValues_data()
    {
        QTest::addColumn<OutputChannel>("record");
        QTest::addColumn<int>("point");
        QTest::addColumn<double>("db");

        QTest::newRow("factory record") << flatOutput() << kIndex1000 << 0.0;
        // A high-pass at 20 Hz counts as off at every slope. Were it active, the point at its own
        // corner would show a clear loss instead of 0.
        for (int slope = 0; slope <= 8; ++slope)
            QTest::addRow("high-pass at 20 Hz, slope %d", slope) << withHighPass(20, LinkwitzRiley, slope) << kIndex20 << 0.0;
        QTest::newRow("LR 24 high-pass at 21 Hz") << withHighPass(21, LinkwitzRiley, 3) << kIndex20 << -6.8;
        QTest::newRow("LR 12 high-pass, corner") << withHighPass(1000, LinkwitzRiley, 1) << kIndex1000 << -6.0;
        // An octave from the corner the gain is 0.25 / 1.25 = 0.2, or -14.0 dB. The fourth-order
        // Butterworth rows reach about 1/16, or -24.1 dB.
        QTest::newRow("LR 12 high-pass, octave below") << withHighPass(1000, LinkwitzRiley, 1) << kIndex500 << -14.0;
        QTest::newRow("BW 24 high-pass, corner") << withHighPass(1000, Butterworth, 3) << kIndex1000 << -3.0;
        QTest::newRow("BW 24 high-pass, octave below") << withHighPass(1000, Butterworth, 3) << kIndex500 << -24.1;
        QTest::newRow("LR 12 low-pass, corner") << withLowPass(1000, LinkwitzRiley, 1) << kIndex1000 << -6.0;
        QTest::newRow("LR 12 low-pass, octave above") << withLowPass(1000, LinkwitzRiley, 1) << kIndex2000 << -14.0;
        QTest::newRow("BW 24 low-pass, corner") << withLowPass(1000, Butterworth, 3) << kIndex1000 << -3.0;
        QTest::newRow("BW 24 low-pass, octave above") << withLowPass(1000, Butterworth, 3) << kIndex2000 << -24.1;
        // The corner is far above the point read, so 0 dB can only come from slope 8 bypassing the
        // filter.
        QTest::newRow("high-pass slope off") << withHighPass(5000, Bessel, 8) << kIndex1000 << 0.0;
        QTest::newRow("low-pass slope off") << withLowPass(100, Butterworth, 8) << kIndex1000 << 0.0;
        QTest::newRow("peak +6 dB at 1000 Hz") << withBand(1000, 660, 0) << kIndex1000 << 6.0;
        QTest::newRow("peak at 1010 Hz centred on 1000") << withBand(1010, 660, 0) << kIndex1000 << 6.0;
        QTest::newRow("low shelf, 20 Hz") << withBand(1000, 660, 2) << kIndex20 << 6.0;
        // A shelf centred on 1000 Hz would read 3 dB here. Reading 4.8, and 4.9 for the high
        // shelf, shows that the corner is shifted so that the stated frequency lies nearer the
        // plateau.
        QTest::newRow("low shelf, 1000 Hz") << withBand(1000, 660, 2) << kIndex1000 << 4.8;
        QTest::newRow("low shelf, 20 kHz") << withBand(1000, 660, 2) << kIndex20k << 0.0;
        QTest::newRow("high shelf, 20 Hz") << withBand(1000, 660, 1) << kIndex20 << 0.0;
        QTest::newRow("high shelf, 1000 Hz") << withBand(1000, 660, 1) << kIndex1000 << 4.9;
        QTest::newRow("high shelf, 20 kHz") << withBand(1000, 660, 1) << kIndex20k << 6.0;
    }
    void checkValues()
    {
        QFETCH(OutputChannel, record);
        QFETCH(int, point);
        QFETCH(double, db);
        EQCurveCalc calc;
        const EqCurve c = calc.outputCurve(record);
        QVERIFY2(std::abs(c[point] - db) <= kTolDb, qPrintable(QString::number(c[point], 'f', 3)));
    }

    // The tables and factors that no check value above reaches, against a direct evaluation.
    void filtersMatchTheirParameters_data()
    {
        QTest::addColumn<OutputChannel>("record");
        QTest::addColumn<int>("point");
        QTest::addColumn<double>("db");
        // Below, at and above the 1000 Hz corner, so that a wrong corner factor and a wrong
        // section value both show up.
        for (int point : {kIndex500, kIndex1000, kIndex2000}) {
            const QByteArray at = " at " + QByteArray::number(point);
            OutputChannel bessel = withLowPass(1000, Bessel, 2);
            // Bessel corners are scaled by a factor that depends on order and side, such as 0.76
            // here and 1.297 for the 48 dB high-pass. Order 3 is one first-order section plus one
            // second-order section, hence two list entries.
            QTest::newRow("Bessel 18 low-pass" + at)
                << bessel << point << lowPassDb(1000 * 0.76, {0.756, 0.72463768}, true, point);
            bessel = withHighPass(1000, Bessel, 7);
            QTest::newRow("Bessel 48 high-pass" + at) << bessel << point
                << highPassDb(1000 * 1.297, {0.98039216, 0.89285714, 0.70422535, 0.40650406}, false, point);
            QTest::newRow("Bessel 30 high-pass" + at) << withHighPass(1000, Bessel, 4) << point
                << highPassDb(1000 * 1.16, {0.6656, 0.8928571428, 0.54347826}, true, point);
            QTest::newRow("Bessel 6 low-pass" + at)
                << withLowPass(1000, Bessel, 0) << point << lowPassDb(1000, {0.86206897}, true, point);
            QTest::newRow("Butterworth 48 low-pass" + at) << withLowPass(1000, Butterworth, 7) << point
                << lowPassDb(1000, {0.98039216, 0.83333333, 0.55555556, 0.1953125}, false, point);
            QTest::newRow("Butterworth 48 high-pass" + at) << withHighPass(1000, Butterworth, 7) << point
                << highPassDb(1000, {0.98039126, 0.83333333, 0.55555556, 0.1953125}, false, point);
            QTest::newRow("LR 42 high-pass" + at) << withHighPass(1000, LinkwitzRiley, 6) << point
                << highPassDb(1000, {1.0, 0.453134315, 0.92592592593, 0.453134315}, true, point);
            // Shelf mode 1 uses slope 1.3. The high shelf corner is divided by 1.3, to about 769
            // Hz, and the low shelf corner below is raised to about 1273 Hz.
            QTest::newRow("high shelf, steep" + at) << withBand(1000, 540, 1, 1) << point
                << highShelfDb(1000 * 6.544985e-05 * 0.76923076923, 540, 1.3, point);
            QTest::newRow("low shelf, steep" + at) << withBand(1000, 650, 2, 1) << point
                << lowShelfDb(1000 * 6.544985e-05 * 1.2727272727, 650, 1.3, point);
            QTest::newRow("peak, wide" + at) << withBand(1000, 530, 0, 0, 150) << point << peakDb(1000, 530, 150, point);
        }
    }
    void filtersMatchTheirParameters()
    {
        QFETCH(OutputChannel, record);
        QFETCH(int, point);
        QFETCH(double, db);
        EQCurveCalc calc;
        const EqCurve c = calc.outputCurve(record);
        // Much tighter than kTolDb because the expected value is computed, not rounded to a tenth.
        QVERIFY2(std::abs(c[point] - db) <= 0.001, qPrintable(QString("%1 against %2").arg(c[point]).arg(db)));
    }

    void flatRecordsAreZeroEverywhere()
    {
        EQCurveCalc calc;
        const EqCurve out = calc.outputCurve(flatOutput());
        // Exact equality is intended: an inactive filter must add nothing at all, not a tiny
        // rounding residue.
        QVERIFY(std::all_of(out.begin(), out.end(), [](double v) { return v == 0.0; }));
        InputChannel in = inputDefault();
        const EqCurve inCurve = calc.inputCurve(in);
        QVERIFY(std::all_of(inCurve.begin(), inCurve.end(), [](double v) { return v == 0.0; }));
    }

    void peakSitsOnTheSnappedGridPoint()
    {
        EQCurveCalc calc;
        const EqCurve c = calc.outputCurve(withBand(1010, 660, 0));
        QCOMPARE(int(std::max_element(c.begin(), c.end()) - c.begin()), kIndex1000);
        // The whole curves must match, not just their peaks, so the filter has to be computed from
        // the snapped frequency and not from the 1010 Hz in the record.
        QCOMPARE(c, calc.outputCurve(withBand(1000, 660, 0)));
    }

    void freqToIndex_data()
    {
        QTest::addColumn<double>("freq");
        QTest::addColumn<int>("index");
        // The neighbours are 1000 and 1030 Hz, so 1015 is exactly halfway and takes the upper one,
        // while 1010 falls back to 136.
        QTest::newRow("tie goes up") << 1015.0 << 137;
        QTest::newRow("nearer below") << 1010.0 << 136;
        QTest::newRow("on a point") << 1000.0 << 136;
        QTest::newRow("above the grid") << 25000.0 << 240;
        QTest::newRow("top point") << 20000.0 << 240;
        QTest::newRow("below the grid") << 10.0 << 0;
        QTest::newRow("bottom point") << 20.0 << 0;
        QTest::newRow("nearer the second point") << 20.2 << 1;
        // NaN fails every ordered comparison, so it needs a defined result; index 0 keeps the
        // lookup inside the grid.
        QTest::newRow("not a number") << std::nan("") << 0;
    }
    void freqToIndex()
    {
        QFETCH(double, freq);
        QFETCH(int, index);
        QCOMPARE(EQCurveCalc::freqToIndex(freq), index);
    }

    void inputBandsAllDrawAsPeaking()
    {
        InputChannel in = inputDefault();
        // Type 1 would be a high shelf on an output. The peaking copy made from this record must
        // give the same curve.
        in.band[0] = EqBand{1000, 660, 7, 0, 1};
        InputChannel peaking = in;
        peaking.band[0].type = 0;
        // Bands 7..30 are not the amplifier's and never drawn.
        peaking.band[12] = EqBand{500, 480, 7, 0, 0};
        EQCurveCalc calc;
        const EqCurve c = calc.inputCurve(in);
        QCOMPARE(c, calc.inputCurve(peaking));
        QVERIFY(std::abs(c[kIndex1000] - 6.0) <= kTolDb);
    }

    // Whatever was computed before, and in whichever order, an all-pass band adds nothing.
    void allPassIsFlatWhateverTheOrder()
    {
        EQCurveCalc calc;
        // Leaves a +6 dB peak behind in slot 4 of this calculator, so anything carried over into
        // the all-pass call below would show.
        calc.outputCurve(withBand(1000, 660, 0));
        OutputChannel allPass = withBand(1000, 660, 3);
        uint8_t triggers[kBandSlots] = {};
        const EqCurve cleared = calc.outputCurve(allPass, triggers);
        QVERIFY(std::all_of(cleared.begin(), cleared.end(), [](double v) { return v == 0.0; }));

        // A set trigger must not change the curve, and the call resets it to 0, so the caller's
        // array is both input and output.
        triggers[4] = 1;
        const EqCurve triggered = calc.outputCurve(allPass, triggers);
        QCOMPARE(triggered, cleared);
        QCOMPARE(int(triggers[4]), 0);

        OutputChannel mixed = withBand(1000, 660, 0);
        mixed.band[9] = EqBand{200, 660, 50, 0, 3};
        const EqCurve withAllPass = calc.outputCurve(mixed);
        // A new calculator has no earlier results, so equality shows that neither the all-pass in
        // slot 9 nor the previous calls left a trace.
        EQCurveCalc fresh;
        QCOMPARE(withAllPass, fresh.outputCurve(withBand(1000, 660, 0)));
    }

    void hostileRecordsGiveFiniteCurves_data()
    {
        QTest::addColumn<OutputChannel>("record");
        OutputChannel zero{};
        QTest::newRow("all-zero record") << zero;
        // In the shelf formula above, a gain of 65535 makes a about 10^162, and a * a then exceeds
        // the range of a double. Such rows would give infinities or NaN if carried through
        // unbounded.
        QTest::newRow("shelf far beyond range") << withBand(1000, 65535, 1, 1);
        QTest::newRow("low shelf far below range") << withBand(3, 0, 2, 1);
        QTest::newRow("Q index 9999") << withBand(1000, 660, 0, 0, 9999);
        QTest::newRow("low-pass at 0 Hz") << withLowPass(0, LinkwitzRiley, 0);
        // 65535 Hz is above 48000 Hz, half the sample rate, where the tangent and sine used for
        // the coefficients turn negative.
        QTest::newRow("high-pass above Nyquist") << withHighPass(65535, Bessel, 7);
        OutputChannel both = withBand(0, 65535, 1, 1);
        both.crossover.lpFreq = 0;
        QTest::newRow("unbounded gain and 0 Hz low-pass") << both;
        OutputChannel unknown = withBand(1000, 700, 9, 7);
        unknown.crossover = Crossover{100, 200, 200, 5000, 7, 99};
        QTest::newRow("unknown types and slopes") << unknown;
    }
    void hostileRecordsGiveFiniteCurves()
    {
        QFETCH(OutputChannel, record);
        // Kept to show that bounding extreme values happens inside the calculator and is not
        // written back to the caller's record.
        const OutputChannel before = record;
        EQCurveCalc calc;
        const EqCurve c = calc.outputCurve(record);
        QVERIFY(allFinite(c));
        QVERIFY(std::all_of(c.begin(), c.end(), [](double v) { return std::abs(v) <= EQCurveCalc::kCurveBoundDb; }));
        QVERIFY(std::memcmp(&before, &record, sizeof record) == 0);
    }

    void zeroHertzLowPassSitsAtTheLowerBound()
    {
        EQCurveCalc calc;
        const EqCurve c = calc.outputCurve(withLowPass(0, LinkwitzRiley, 0));
        // At 0 Hz the low-pass numerator is zero, and its logarithm would be minus infinity. The
        // curve has to stop at the negative bound instead.
        QCOMPARE(c[kIndex1000], -EQCurveCalc::kCurveBoundDb);
    }
};

// Runs on QCoreApplication, so no display is needed. The moc include after it is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestEqCalc)
#include "tst_eqcalc.moc"
