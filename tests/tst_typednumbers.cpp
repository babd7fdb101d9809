// Every entry that takes a typed number, against every way an installer types
// one, in English and German, committed by Return and by leaving the entry. A
// decimal comma is a decimal point, a leading "+", spaces and the unit are
// taken, the value lands rounded to the entry's step and bounded to its range;
// in an entry of whole units a separator before three digits groups
// thousands; a pasted number keeps no tab or line break around it; a text
// that is no number changes nothing and the entry shows the stored value
// again. The main window's entries are typed into the real window on
// the simulated amplifier and checked on the unit's bytes; every other screen
// is built on its own and checked on the model.
#include "ModelFixture.h"
#include "PageTestUtil.h"
#include "TestShard.h"
#include "UnitCheck.h"
#include "UnitKeptCheck.h"
#include "WindowHarness.h"
#include "app/MainWindow.h"
#include "dialogs/DialogNoiseT.h"
#include "dialogs/DialogShutDownDelay.h"
#include "eq/UIEQItemIN.h"
#include "inputs/DialogInputEQ.h"
#include "inputs/UIMixItemI.h"
#include "mixer/UIMixChItem.h"
#include "model/EffectFields.h"
#include "model/DelayEdits.h"
#include "model/LimiterFields.h"
#include "model/RecordHelpers.h"
#include "model/WireIds.h"
#include "sim/SimControl.h"
#include "speakers/UIDelayItemI.h"
#include "speakers/UIOSCH.h"
#include "system/UIInputMixer.h"
#include "system/UIInputMixerItem.h"
#include "system/UIMSKYVEXIL.h"
#include "system/UIMSYS.h"

#include <QLineEdit>
#include <QLoggingCategory>
#include <QtTest>

#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>

namespace {

// The numbers that bringUp() writes to gMac.var.language.
constexpr int kEnglish = 1;
constexpr int kGerman = 2;
// The output the separate screens are set to. It is not 0, so a screen that ignored its channel
// would fail.
constexpr int kCh = 2;
constexpr int kShownOutput = 0;  // the output the window's EQ and crossover show at start
constexpr int kBand = 4;
constexpr int kLastBand = kBandSlots - 1;
constexpr int kMixId = 1;
constexpr int kSamplesPerMs = 48;
// Raw gains and volumes count tenths of a dB from here, so -2.5 dB is 575.
constexpr int kZero = 600;  // tenths of dB at 0 dB

// What a text means: a number, or none.
struct Typed {
    const char *name;
    QString text;
    bool isNumber;
    // Read only where isNumber is true. Otherwise the row expects the entry's starting value.
    double value;
    // What it means in an entry of whole units, where that differs.
    double wholeValue = std::nan("");
    // Pasted as a whole, as a spreadsheet cell or a line of text carries it, not typed key by key.
    bool pasted = false;
};

// Past every entry's ends.
constexpr double kFarBelow = -99999;
constexpr double kFarAbove = 99999;

// Gives 22 texts, or 23 for an entry that has a unit. The values are what the number means before
// the entry's own rounding and bounds, which Entry::expected applies.
QList<Typed> typedTexts(const char *unit)
{
    QList<Typed> texts = {
        {"comma negative", "-2,5", true, -2.5}, {"comma", "2,5", true, 2.5},
        {"point negative", "-2.5", true, -2.5}, {"plus", "+3", true, 3},
        {"spaces", " -2.5 ", true, -2.5},       {"point", "80.5", true, 80.5},
        {"comma large", "80,5", true, 80.5},    {"minus", "-", false, 0},
        {"lone point", ".", false, 0},          {"minus point", "-.", false, 0},
        {"empty", "", false, 0},                {"letters", "abc", false, 0},
        {"plus alone", "+", false, 0},          {"below the range", "-99999", true, kFarBelow},
        {"above the range", "99999", true, kFarAbove},
    };
    if (*unit != '\0')
        texts.append({"with its unit", QString("7,5 ") + unit, true, 7.5});
    // A thousands group where the entry holds whole units; a decimal separator elsewhere.
    texts.append({"thousands point", "2.500", true, 2.5, 2500});
    // In a frequency entry this is 2500 Hz, in an entry of tenths it is 2.5.
    texts.append({"thousands comma", "2,500", true, 2.5, 2500});
    texts.append({"thousands with its unit", QString("1,000 ") + unit, true, 1, 1000});
    // Two digits after the separator make no thousands group, and neither do the four in the next
    // row, so both mean 2.5 in entries of whole units too. There 2.5 then rounds to 3.
    texts.append({"two decimals", "2,50", true, 2.5});
    texts.append({"four decimals", "2.5000", true, 2.5});
    // The NaN is spelled out because the pasted flag comes after it in the aggregate. It keeps its
    // meaning that whole-unit entries read the same value.
    texts.append({"pasted with a tab", "  -4,5\t", true, -4.5, std::nan(""), true});
    texts.append({"pasted with a line break", QString("-2,5") + unit + "\n", true, -2.5, std::nan(""), true});
    return texts;
}

// lround takes halves away from zero: -2.5 in whole steps gives -3, and 2.5 in tenths gives 25.
int halfAway(double v, int stepsPerUnit) { return int(std::lround(v * stepsPerUnit)); }
// Bounds as a double and converts last, so a number far out of range is brought to lo or hi before
// it becomes an int. Callers pass values already rounded or cut.
int bounded(double v, int lo, int hi) { return int(std::fmax(lo, std::fmin(hi, v))); }

// The largest sample count whose value in `unit` does not pass `v`, within 0 .. max.
int samplesAtMost(double v, int unit, int max)
{
    if (v <= 0)
        return 0;
    // Counts up through samplesToUnit instead of dividing, so the expectation follows the same
    // conversion that the ms() text is built on. The 1e-9 keeps a value that lies exactly on a
    // sample from being missed through floating-point error.
    int s = 0;
    while (s < max && samplesToUnit(s + 1, unit) <= v + 1e-9)
        ++s;
    return s;
}

// Runs the reader under the model mutex, so that a field of several bytes is read as a whole.
int readModel(const std::function<int(const MacData &)> &field)
{
    MutexLock lock(gMac.modelMutex);
    return field(gMac.data);
}

// Low byte first: the bytes 0x58 and 0x02 give 0x0258, which is 600.
uint16_t unitWord(const uint8_t *bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

// Where an entry's field lies on the unit (main window entries only).
struct UnitField {
    // For an output the index picks the record and the offset counts from the start of that
    // record. For Block, unitValue() reads the master data and does not look at the index.
    UnitArea area;
    int index;
    int offset;
    int len;
};

// An empty build marks an entry of the main window, and bringUp() then starts the window instead.
// refresh may only be given the widget that build of the same Screen made.
struct Screen {
    std::function<std::unique_ptr<QWidget>()> build;
    std::function<void(QWidget *)> refresh;
};

struct Entry {
    const char *screenName;
    const char *field;
    const char *kind;
    const char *unit;  // the unit an installer may type after the number
    // Builds the screen and shows the model on it again (none for the main
    // window's entries, which the window shows).
    Screen screen;
    // Finds the entry in the built screen or the window.
    std::function<QLineEdit *(QWidget *)> find;
    // The stored field, raw.
    std::function<int(const MacData &)> stored;
    // Writes the raw value and whatever else the result depends on, such as EQ mode 0 or the other
    // end of the crossover.
    std::function<void(MacData &, int)> store;
    // It is also what rows without a number expect at the end, so a result equal to it could not
    // be told from an entry that ignored the text.
    int start;  // the raw value before each row, unlike every result
    // The raw value a typed number lands as.
    std::function<int(double)> expected;
    // The entry's text for a raw value.
    std::function<QString(int)> shown;
    UnitField onUnit;  // area Input with len 0 when the screen is not on the link
    bool wholeUnits = false;  // takes whole units only (Hz, whole dB, seconds, levels)
};

// Marks an entry built as an aggregate, which spares each one from spelling out the last member.
Entry whole(Entry e)
{
    e.wholeUnits = true;
    return e;
}


// Both functions use the same show, so a new screen and a reused one are brought to the model in
// the same way. W has to be a QWidget that can be built with a null parent. The cast back to W
// holds because refresh only gets what build returned.
template <class W>
Screen builds(std::function<void(W &)> show)
{
    return {[show] {
                auto w = std::make_unique<W>(nullptr);
                show(*w);
                return std::unique_ptr<QWidget>(std::move(w));
            },
            [show](QWidget *w) { show(*static_cast<W *>(w)); }};
}

// Looks up the holder first, since the same field name occurs in several strips or bands: leOutVol
// is in lyCH1 and in lyCH3. An empty child name searches the whole screen. A name that is not
// found gives null, which makes bringUp() fail.
std::function<QLineEdit *(QWidget *)> named(const QString &child, const QString &field)
{
    return [child, field](QWidget *top) -> QLineEdit * {
        QWidget *holder = child.isEmpty() ? top : top->findChild<QWidget *>(child);
        return holder ? holder->findChild<QLineEdit *>(field) : nullptr;
    };
}

// For example, raw 477 is 123 tenths below zero and reads "-12.3dB".
QString tenthsDb(int raw) { return QString::asprintf("%.1fdB", (raw - kZero) / 10.0); }
QString tenths(int raw) { return QString::asprintf("%.1f", (raw - kZero) / 10.0); }
QString ms(int samples) { return QString::asprintf("%.3f", samplesToMs(samples)); }
QString number(int raw) { return QString::number(raw); }

// Stands in for entries of separate screens. Their rows run without a harness, so it is never
// read.
constexpr UnitField kOffLink{UnitArea::Input, 0, 0, 0};

UnitField outputField(int ch, size_t offset, int len) { return {UnitArea::Output, ch, int(offset), len}; }
// The start of the band array, plus b whole records, plus the field's place within its record.
size_t bandAt(int b, size_t field) { return offsetof(OutputChannel, band) + size_t(b) * sizeof(EqBand) + field; }
size_t crossoverAt(size_t field) { return offsetof(OutputChannel, crossover) + field; }

// The typed Q of a peaking band: the nearest table entry, the lowest Q from
// below the table on, the highest from above it on.
int qIndexFor(double q)
{
    // The table runs from the highest Q at index 0 down to the lowest at 295. So 99999 gives 0,
    // while -2.5 and -99999 give 295.
    constexpr double kLowestQ = 0.404;
    constexpr double kHighestQ = 28.852;
    constexpr int kLastQ = 295;
    return q < kLowestQ ? kLastQ : q > kHighestQ ? 0 : qToIndex(q);
}

// Fills in what the three kinds share and then the parts of the kind asked for; a kind that is
// neither frequency nor Q is taken as the gain. Bands count from 0 here and from 1 in the widget
// names, so band 0 is eqItem_1.
Entry bandEntry(const char *kind, int band)
{
    const QString item = QString("eqItem_%1").arg(band + 1);
    // The empty screen makes this a main window entry. The nulls are filled in below, while the
    // empty unit stays for the Q.
    Entry e{"main window, output EQ", nullptr, kind, "", {}, nullptr, nullptr, nullptr, 0, nullptr, nullptr, kOffLink};
    // Compared as a QString, since == on two char pointers would compare addresses and not the
    // text.
    if (QString(kind) == "band frequency") {
        e.field = "leF";
        e.unit = "Hz";
        e.wholeUnits = true;
        e.stored = [band](const MacData &d) { return int(d.output[kShownOutput].band[band].freq); };
        e.store = [band](MacData &d, int v) {
            // Every row starts in mode 0, whatever an earlier row or the unit left there.
            d.output[kShownOutput].eqMode = 0;
            d.output[kShownOutput].band[band].freq = uint16_t(v);
        };
        e.start = 1234;
        // "80,5" lands as 81 and "2.500" as 2500. "-2,5" rounds to -3 and is then raised to 20.
        e.expected = [](double v) { return bounded(halfAway(v, 1), 20, 20000); };
        e.shown = number;
        e.onUnit = outputField(kShownOutput, bandAt(band, offsetof(EqBand, freq)), 2);
    } else if (QString(kind) == "band Q") {
        e.field = "leQ";
        e.stored = [band](const MacData &d) { return int(d.output[kShownOutput].band[band].qIndex); };
        e.store = [band](MacData &d, int v) {
            d.output[kShownOutput].eqMode = 0;
            d.output[kShownOutput].band[band].qIndex = uint16_t(v);
        };
        e.start = 100;
        e.expected = qIndexFor;
        e.shown = [](int raw) { return QString::asprintf("%.1f", qOfBand(0, raw)); };
        e.onUnit = outputField(kShownOutput, bandAt(band, offsetof(EqBand, qIndex)), 2);
    } else {
        e.field = "leG";
        e.unit = "dB";
        e.stored = [band](const MacData &d) { return int(d.output[kShownOutput].band[band].gain); };
        e.store = [band](MacData &d, int v) { d.output[kShownOutput].band[band].gain = uint16_t(v); };
        e.start = kZero - 37;
        // "-2,5" becomes -25 + 600 = 575. The limits are read from gMac when the row runs, not
        // when the list is built.
        e.expected = [](double v) { return bounded(halfAway(v, 10) + kZero, gMac.gainMin, gMac.gainMax); };
        e.shown = tenths;
        e.onUnit = outputField(kShownOutput, bandAt(band, offsetof(EqBand, gain)), 2);
    }
    // Comes after the branches because it needs the field name they chose.
    e.find = named(item, e.field);
    return e;
}

// Channels count from 0 and the strips' names from 1, so channel 2 is lyCH3.
Entry stripEntry(const char *kind, int ch)
{
    const QString strip = QString("lyCH%1").arg(ch + 1);
    // The volume ends at 0 dB: "-2,5" lands as 575, but "+3" is cut to 0 dB and lands as 600.
    if (QString(kind) == "output volume")
        return {"main window, output strip", "leOutVol", kind, "dB", {}, named(strip, "leOutVol"),
                [ch](const MacData &d) { return int(d.output[ch].volume); },
                [ch](MacData &d, int v) { d.output[ch].volume = uint16_t(v); }, kZero - 123,
                [](double v) { return bounded(halfAway(v, 10), -kZero, 0) + kZero; }, tenthsDb,
                outputField(ch, offsetof(OutputChannel, volume), 2)};
    // A negative delay is raised to 0 before the conversion, and the upper end is handed in as
    // delayMax.
    return {"main window, output strip", "leDelayVal", kind, "ms", {}, named(strip, "leDelayVal"),
            [ch](const MacData &d) { return int(d.output[ch].delay); },
            [ch](MacData &d, int v) { d.output[ch].delay = uint16_t(v); }, 333,
            [](double v) { return samplesForDelay(std::fmax(0, v), 0, gMac.delayMax); }, ms,
            outputField(ch, offsetof(OutputChannel, delay), 2)};
}

// The crossover keeps its high-pass at or below its low-pass.
constexpr int kStartHp = 500;
constexpr int kStartLp = 5000;

// The high-pass stays at or below the low-pass, which the row leaves where it started.
Entry crossoverEntry(bool high)
{
    // Pointers to members let one function serve both ends of the crossover: own is the frequency
    // typed, other the one it must not pass.
    uint16_t Crossover::*own = high ? &Crossover::hpFreq : &Crossover::lpFreq;
    uint16_t Crossover::*other = high ? &Crossover::lpFreq : &Crossover::hpFreq;
    const int otherStart = high ? kStartLp : kStartHp;
    return whole({"main window, crossover", high ? "leFreqH" : "leFreqL", high ? "high-pass frequency" : "low-pass frequency",
            "Hz", {}, named("OutHLFilterQW", high ? "leFreqH" : "leFreqL"),
            [own](const MacData &d) { return int(d.output[kShownOutput].crossover.*own); },
            [own, other, otherStart](MacData &d, int v) {
                // Both ends are stored for every row, because the expected value depends on where
                // the other one stands.
                d.output[kShownOutput].crossover.*own = uint16_t(v);
                d.output[kShownOutput].crossover.*other = uint16_t(otherStart);
            },
            high ? kStartHp : kStartLp,
            [high](double v) {
                // First the common range, then the other end: 99999 typed as the high-pass becomes
                // 20000 and then 5000, and 2.5 typed as the low-pass becomes 20 and then 500.
                const int f = bounded(halfAway(v, 1), 20, 20000);
                return high ? std::min(f, kStartLp) : std::max(f, kStartHp);
            },
            [](int raw) { return QString::asprintf("%dHz", raw); },
            outputField(kShownOutput,
                        crossoverAt(high ? offsetof(Crossover, hpFreq) : offsetof(Crossover, lpFreq)), 2)});
}

QList<Entry> mainWindowEntries()
{
    QList<Entry> entries;
    // Two strips, so that an edit landing on a fixed output would be noticed.
    for (int ch : {0, kCh}) {
        entries.append(stripEntry("output volume", ch));
        entries.append(stripEntry("output delay", ch));
    }
    // Raw 0 to 60 stands for -60 to 0 dB, so "-2,5" rounds to -3 and lands as 57, shown as "-3db".
    entries.append(whole({"main window, master volume", "leVol", "master volume", "dB", {}, named("mainVOlWG", "leVol"),
                    [](const MacData &d) { return int(d.masterData.masterVolume); },
                    [](MacData &d, int v) { d.masterData.masterVolume = uint16_t(v); }, 17,
                    [](double v) { return bounded(halfAway(v, 1), -60, 0) + 60; },
                    [](int raw) { return QString::asprintf("%ddb", raw - 60); },
                    {UnitArea::Block, MASTER_DATA, 0, 2}}));
    entries.append(crossoverEntry(true));
    entries.append(crossoverEntry(false));
    // The first and the last band, where a wrong offset or count would show.
    for (int band : {0, kLastBand}) {
        for (const char *kind : {"band frequency", "band Q", "band gain"})
            entries.append(bandEntry(kind, band));
    }
    return entries;
}

int effectByte(const MacData &d, int at) { return d.effectBlock[at]; }
// An input mix cell's id and the level it keeps in the output record.
constexpr int kCellId = 7;
constexpr int kCellEntry = 9;

// Entries of screens built on their own, without window or link, whose results are checked in the
// model and in the entry's text only.
QList<Entry> screenEntries()
{
    QList<Entry> e;
    // Typed in whole dB but stored in tenths: "-2,5" rounds to -3 dB and lands as 570, so the text
    // loses nothing by dividing by 10.
    e.append(whole({"channel settings row", "leVol", "output volume, whole dB", "dB",
              builds<UIOSCH>([](UIOSCH &w) {
                  // The channel comes first, so that the update shows that output.
                  w.setChannel(kCh);
                  w.updateUI();
              }), named("", "leVol"),
              [](const MacData &d) { return int(d.output[kCh].volume); },
              [](MacData &d, int v) { d.output[kCh].volume = uint16_t(v); }, kZero - 170,
              [](double v) { return bounded(halfAway(v, 1), -60, 0) * 10 + kZero; },
              [](int raw) { return QString::asprintf("%ddB", (raw - kZero) / 10); }, kOffLink}));
    // One recipe for the three delay and three limiter entries. Each of them still gets a widget
    // of its own, since bringUp() keeps screens apart by field.
    const auto delayItem = builds<UIDelayItemI>([](UIDelayItemI &w) { w.setChannel(kCh); w.updateUI(); });
    const struct {
        const char *field;
        const char *kind;
        const char *unit;
        int delayUnit;
    } delays[] = {{"leMS", "delay in ms", "ms", 0}, {"leCM", "delay in cm", "cm", 1}, {"leINCH", "delay in inch", "inch", 2}};
    for (const auto &d : delays) {
        // Copied out of the table, because the lambdas run long after this loop and its array are
        // gone.
        const int unit = d.delayUnit;
        // All three fields edit the same stored sample count. Milliseconds show three decimals,
        // while cm and inch are cut to a whole number on display although the entry takes
        // decimals.
        e.append({"delay item", d.field, d.kind, d.unit, delayItem, named("", d.field),
                  [](const MacData &m) { return int(m.output[kCh].delay); },
                  [](MacData &m, int v) { m.output[kCh].delay = uint16_t(v); }, 333,
                  [unit](double v) { return samplesForDelay(std::fmax(0, v), unit, gMac.delayMax); },
                  [unit](int s) { return unit == 0 ? ms(s) : number(int(samplesToUnit(s, unit))); }, kOffLink});
    }
    // The read function does two jobs: it fetches the value, and the store below compares it to
    // pick the matching setter.
    const struct {
        const char *field;
        const char *kind;
        int lo, hi, start;
        int (*read)(const OutputChannel &);
    } limiter[] = {
        {"lePressVal_1", "limiter threshold", 0, 145, 77, limiterThreshold},
        {"lePressVal_2", "limiter release", 1, 256, 77, limiterRelease},
        {"lePressVal_3", "limiter attack", 1, 256, 77, limiterAttack},
    };
    for (const auto &l : limiter) {
        const auto read = l.read;
        const int lo = l.lo, hi = l.hi;
        e.append(whole({"delay item", l.field, l.kind, "", delayItem, named("", l.field),
                  [read](const MacData &m) { return read(m.output[kCh]); },
                  [read](MacData &m, int v) {
                      // Through the page's own store, so the bytes are where the page keeps them.
                      if (read == limiterThreshold)
                          setLimiterThreshold(m.output[kCh], v);
                      else if (read == limiterAttack)
                          setLimiterAttack(m.output[kCh], v);
                      else
                          setLimiterRelease(m.output[kCh], v);
                  },
                  l.start, [lo, hi](double v) { return bounded(halfAway(v, 1), lo, hi); },
                  number, kOffLink}));
    }
    // The code is the level plus 145, with 0 for off. "-99999" is raised to -145 and shows "OFF",
    // while "80.5" is cut to -30 and lands as 115.
    e.append(whole({"noise-gate dialog", "leNoise", "noise threshold", "dB", builds<DialogNoiseT>([](DialogNoiseT &w) { w.updateUI(); }),
              named("", "leNoise"), [](const MacData &d) { return int(d.masterData.noiseGate); },
              [](MacData &d, int v) { d.masterData.noiseGate = uint8_t(v); }, 100,
              [](double v) {
                  const int n = bounded(halfAway(v, 1), -145, -30);
                  return n == -145 ? 0 : n + 145;
              },
              [](int code) { return code == 0 ? QString("OFF") : QString::asprintf("%ddB", code - 145); }, kOffLink}));
    // The same stored byte as in the dialog above, but with a range of -120 to -20, which gives
    // codes 25 to 125. The lowest one, 25, is what this page shows as "OFF".
    e.append(whole({"system page", "leNoise", "noise threshold", "dB", builds<UIMSYS>([](UIMSYS &w) { w.updateLanguage(); }),
              named("", "leNoise"), [](const MacData &d) { return int(d.masterData.noiseGate); },
              [](MacData &d, int v) { d.masterData.noiseGate = uint8_t(v); }, 100,
              [](double v) { return bounded(halfAway(v, 1), -120, -20) + 145; },
              [](int code) { return code > 25 ? QString::asprintf("%ddB", code - 145) : QString("OFF"); }, kOffLink}));
    // "2,5" rounds to 3 and shows "3s". The upper end, 255, is the most that the stored byte
    // holds.
    e.append(whole({"shutdown-delay dialog", "leVol", "shutdown delay, seconds", "s",
              builds<DialogShutDownDelay>([](DialogShutDownDelay &w) { w.showModel(); }), named("", "leVol"),
              [](const MacData &d) { return int(d.masterData.shutdownDelay); },
              [](MacData &d, int v) { d.masterData.shutdownDelay = uint8_t(v); }, 44,
              [](double v) { return bounded(halfAway(v, 1), 0, 255); },
              [](int raw) { return QString::number(raw) + "s"; }, kOffLink}));
    // High level: the first row stands for input 0.
    e.append({"input settings dialog", "leDelay_1", "input delay in ms", "ms",
              builds<DialogInputEQ>([](DialogInputEQ &w) { w.updateUI(); }), named("", "leDelay_1"),
              [](const MacData &d) { return int(d.input[0].delay); },
              [](MacData &d, int v) { d.input[0].delay = uint16_t(v); }, 111,
              [](double v) { return samplesAtMost(v, 0, gMac.inDelayMax); }, ms, kOffLink});
    // The cell is set up by its id 7 but keeps its level at position 9 of mixLevel, so the two
    // must not be mixed up.
    e.append(whole({"input mix cell", "leVal", "mix level", "", builds<UIMixItemI>([](UIMixItemI &w) {
                  w.setChannel(kCh, kCellId);
                  w.updateUI();
              }),
              named("", "leVal"), [](const MacData &d) { return int(d.output[kCh].mixLevel[kCellEntry]); },
              [](MacData &d, int v) { d.output[kCh].mixLevel[kCellEntry] = uint8_t(v); }, 42,
              [](double v) { return bounded(halfAway(v, 1), 0, 100); }, number, kOffLink}));
    // Here the id and the position in mixLevel are the same number.
    e.append(whole({"mixer cell", "leVal", "mix level", "", builds<UIMixChItem>([](UIMixChItem &w) {
                  w.setChannel(kCh, kMixId);
                  w.updateUI();
              }),
              named("", "leVal"), [](const MacData &d) { return int(d.output[kCh].mixLevel[kMixId]); },
              [](MacData &d, int v) { d.output[kCh].mixLevel[kMixId] = uint8_t(v); }, 42,
              [](double v) { return bounded(halfAway(v, 1), 0, 100); }, number, kOffLink}));
    // Shared by the frequency, depth and strength entries of this page.
    const auto subwoofer = builds<UIMSKYVEXIL>([](UIMSKYVEXIL &w) { w.updateUI(); });
    e.append(whole({"surround page", "leSubFreq", "subwoofer frequency", "Hz", subwoofer, named("", "leSubFreq"),
              [](const MacData &d) { return unitWord(d.effectBlock + kSubFreqAt); },
              [](MacData &d, int v) {
                  // Stored low byte first in two neighbouring bytes, the order that unitWord()
                  // reads.
                  d.effectBlock[kSubFreqAt] = uint8_t(v);
                  d.effectBlock[kSubFreqAt + 1] = uint8_t(v >> 8);
              },
              66, [](double v) { return bounded(halfAway(v, 1), 20, 150); },
              [](int raw) { return QString::asprintf("%dHz", raw); }, kOffLink}));
    // Both are tenths in a single byte, from 1 to 30: "2,5" lands as 25, "-2,5" as 1 shown "0.1",
    // and "80,5" as 30 shown "3.0".
    for (const auto &sub : {std::make_pair("leSubDepth", kSubDepthAt), std::make_pair("leSubStr", kSubStrengthAt)}) {
        const int at = sub.second;
        e.append({"surround page", sub.first, "subwoofer depth/strength, tenths", "", subwoofer, named("", sub.first),
                  [at](const MacData &d) { return effectByte(d, at); },
                  [at](MacData &d, int v) { d.effectBlock[at] = uint8_t(v); }, 13,
                  [](double v) { return bounded(halfAway(v, 10), 1, 30); },
                  [](int raw) { return QString::asprintf("%.1f", raw / 10.0); }, kOffLink});
    }
    // The first and the last strip of the left side.
    static_assert(kMixStrips == 11, "the last strip's name");
    // The names count from 1 and the levels from 0, so leVal_11 belongs to index 10.
    for (const auto &strip : {std::make_pair("leVal_1", 0), std::make_pair("leVal_11", kMixStrips - 1)}) {
        const int index = strip.second;
        e.append(whole({"surround input mixer", strip.first, "mix level", "",
                  builds<UIInputMixer>([](UIInputMixer &w) {
                      w.setSide(0);
                      w.updateUI();
                  }),
                  named("", strip.first), [index](const MacData &d) { return inputMixLevel(d, 0, index); },
                  [index](MacData &d, int v) { setInputMixLevel(d, 0, index, v); }, 42,
                  [](double v) { return bounded(halfAway(v, 1), 0, 100); }, number, kOffLink}));
    }
    const auto speaker = builds<UIInputMixerItem>([](UIInputMixerItem &w) {
        w.setChannel(kCh);
        w.updateUI();
    });
    e.append({"surround strip", "leOutVol", "surround volume", "dB", speaker, named("", "leOutVol"),
              [](const MacData &d) { return int(surroundSpeaker(d, kCh).volume); },
              [](MacData &d, int v) {
                  // Reads the speaker's whole record, changes one value and writes it back, so its
                  // other settings stay. The delay below is stored in the same way.
                  SurroundSpeaker s = surroundSpeaker(d, kCh);
                  s.volume = uint16_t(v);
                  setSurroundSpeaker(d, kCh, s);
              },
              kZero - 123,
              [](double v) { return bounded(halfAway(v, 10) + kZero, 0, kSurroundVolMax); }, tenthsDb, kOffLink});
    e.append({"surround strip", "leDelayVal", "surround delay in ms", "ms", speaker, named("", "leDelayVal"),
              [](const MacData &d) { return int(surroundSpeaker(d, kCh).delay); },
              [](MacData &d, int v) {
                  SurroundSpeaker s = surroundSpeaker(d, kCh);
                  s.delay = uint16_t(v);
                  setSurroundSpeaker(d, kCh, s);
              },
              333,
              [](double v) { return samplesForDelay(std::fmax(0, v), 0, gMac.delayMax); }, ms, kOffLink});
    const auto inputBand = builds<UIEQItemIN>([](UIEQItemIN &w) {
        // The band has to be chosen before its values are shown.
        w.setId(kBand);
        w.updateValues();
    });
    e.append(whole({"input EQ band", "leF", "band frequency", "Hz", inputBand, named("", "leF"),
              [](const MacData &d) { return int(d.input[0].band[kBand].freq); },
              [](MacData &d, int v) {
                  // Mode 0 is set for the input as for the output bands, so each row starts from
                  // the same mode.
                  d.input[0].eqMode = 0;
                  d.input[0].band[kBand].freq = uint16_t(v);
              },
              1234,
              [](double v) { return bounded(halfAway(v, 1), 20, 20000); }, number, kOffLink}));
    e.append({"input EQ band", "leQ", "band Q", "", inputBand, named("", "leQ"),
              [](const MacData &d) { return int(d.input[0].band[kBand].qIndex); },
              [](MacData &d, int v) {
                  d.input[0].eqMode = 0;
                  d.input[0].band[kBand].qIndex = uint16_t(v);
              },
              100, qIndexFor,
              [](int raw) { return QString::asprintf("%.1f", qOfBand(0, raw)); }, kOffLink});
    // An input band's gain is cut toward zero.
    e.append({"input EQ band", "leG", "band gain", "dB", inputBand, named("", "leG"),
              [](const MacData &d) { return int(d.input[0].band[kBand].gain); },
              [](MacData &d, int v) { d.input[0].band[kBand].gain = uint16_t(v); }, kZero - 37,
              [](double v) { return bounded(std::trunc(v * 10) + kZero, gMac.inGainMin, gMac.gainMax); }, tenths,
              kOffLink});
    return e;
}

// A row carries only its index into this list. The data function and the test each build the list
// anew, so every call has to give the same entries in the same order.
QList<Entry> allEntries() { return mainWindowEntries() + screenEntries(); }

enum class Commit { Return, FocusOut };

// Reads the field back from the first simulated unit. Any area other than Block is taken as an
// output record.
int unitValue(const UnitField &f)
{
    // A local copy, so the pointer below stays valid until the value is read.
    const sim::UnitState s = sim::state(0);
    const uint8_t *bytes = f.area == UnitArea::Block ? s.master.data() : s.live.output[size_t(f.index)].data();
    return f.len == 2 ? unitWord(bytes + f.offset) : bytes[f.offset];
}

} // namespace

class TestTypedNumbers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("*.debug=false"); }
    // The last screen is still up when the rows end. Dropping it here takes the focus away first,
    // which plain destruction of the members would not do.
    void cleanupTestCase() { dropScreen(); }

    void typedNumberLandsRoundedAndBounded_data();
    void typedNumberLandsRoundedAndBounded();

private:
    // The screen (or the window) of the rows that share it, built once for them.
    void dropScreen()
    {
        // Leaving an entry commits it: not while its screen is destroyed.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        // Both entries are children of the screen or window and die with it, so these pointers go
        // first. A null field also tells bringUp() to build again.
        field = nullptr;
        away = nullptr;
        screen.reset();
        harness.reset();
        shownGroup.clear();
    }
    // Gets the entry ready for one row, building its screen only if the last row used another one.
    // False means that the connection failed, the entry was not found or the window could not be
    // shown active.
    bool bringUp(const Entry &e, int language);

    // At most one of these two is set: the harness for entries of the main window, the screen for
    // all others.
    std::unique_ptr<WindowHarness> harness;
    std::unique_ptr<QWidget> screen;
    QString shownGroup;
    QLineEdit *field = nullptr;
    // A second entry put into the same window, which takes the focus in the rows that commit by
    // leaving the field.
    QLineEdit *away = nullptr;
};

// Crosses every entry with both languages, all texts and both ways to commit. An entry with a unit
// gets 23 x 2 x 2 = 92 rows, one without gets 88.
void TestTypedNumbers::typedNumberLandsRoundedAndBounded_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("commit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("pasted");
    const QList<Entry> entries = allEntries();
    for (int i = 0; i < entries.size(); ++i) {
        // Split by entry and not by row, so all rows of an entry run in one process and can share
        // its screen.
        if (!TestShard::takesRows(i))
            continue;
        const Entry &e = entries[i];
        // The language is the outer loop because a change of language builds the screen again. In
        // this order that happens once per language and not with every text.
        for (int language : {kEnglish, kGerman}) {
            for (const Typed &t : typedTexts(e.unit)) {
                // "2.500" counts as 2500 in a frequency entry and as 2.5 in a gain entry. "-2,5"
                // has NaN as its whole value, so it is -2.5 in both.
                const double value = e.wholeUnits && !std::isnan(t.wholeValue) ? t.wholeValue : t.value;
                for (Commit c : {Commit::Return, Commit::FocusOut}) {
                    QTest::addRow("%s %s (%s) %s %s %s", e.screenName, e.field, e.kind, language == kEnglish ? "en" : "de",
                                  t.name, c == Commit::Return ? "Return" : "focus-out")
                        << i << language << int(c) << t.text << t.isNumber << value << t.pasted;
                }
            }
        }
    }
}

bool TestTypedNumbers::bringUp(const Entry &e, int language)
{
    // The key holds no channel or band, so leOutVol of outputs 0 and 2 give the same one. The row
    // order keeps them apart: each entry ends in German and the next begins in English, which
    // changes the key.
    const QString group = QString("%1 %2 %3").arg(e.screen.build ? e.screenName : "main window").arg(e.field).arg(language);
    if (group != shownGroup || !field) {
        dropScreen();
        QWidget *top = nullptr;
        if (!e.screen.build) {
            // No link groups, so an edit reaches only its own output.
            harness = std::make_unique<WindowHarness>(1, [] {
                sim::editState(0, [](sim::UnitState &s) {
                    for (auto &record : s.live.output)
                        record[offsetof(OutputChannel, linkGroup)] = 0;
                });
            });
            // The pointers are still null after dropScreen(), so the next row tries to build the
            // window again.
            if (!harness->connectAndSync())
                return false;
            top = harness->window();
        } else {
            // Comes before the build, so the new screen does not start with values an earlier one
            // stored.
            resetModel();
            screen = e.screen.build();
            top = screen.get();
        }
        gMac.var.language = uint16_t(language);
        // Owned by the screen or window. It gives the focus a place to go within the same window.
        away = new QLineEdit(top);
        away->setObjectName("away");
        away->move(0, 0);
        away->show();
        field = e.find(top);
        shownGroup = group;
    }
    // Done for every row, also on a reused screen, because the row before has usually changed the
    // value.
    editModel([&] { e.store(gMac.data, e.start); });
    // Only separate screens are refreshed by hand. The main window has to show the stored value by
    // itself.
    if (screen)
        e.screen.refresh(screen.get());
    QWidget *top = screen ? screen.get() : static_cast<QWidget *>(harness->window());
    // An entry can only take the keyboard focus in an active window, so typing would go nowhere
    // without this.
    return showActive(top) && field != nullptr;
}

// Stores the start value, types or pastes the text, commits it, and then checks the model, the
// entry's text and, for the main window, the unit. One failed check ends the row.
void TestTypedNumbers::typedNumberLandsRoundedAndBounded()
{
    QFETCH(int, entry);
    QFETCH(int, language);
    QFETCH(int, commit);
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    QFETCH(bool, pasted);
    const Entry e = allEntries()[entry];
    QVERIFY(bringUp(e, language));
    if (harness) {
        // The start value has to arrive on the unit first. Otherwise its late arrival could be
        // mistaken for the effect of the typed text.
        QTRY_COMPARE_WITH_TIMEOUT(unitValue(e.onUnit), e.start, kLinkWaitMs);
        QVERIFY(harness->waitForIdle());
    }
    const bool onLink = harness != nullptr;
    std::unique_ptr<UnitKeptCheck> kept;
    if (onLink) {
        // Set up once the link is idle and before anything is typed. The call to edited() names
        // the one field this row may change on the unit.
        kept = std::make_unique<UnitKeptCheck>();
        kept->edited(e.onUnit.area, e.onUnit.index, e.onUnit.offset, e.onUnit.len);
    }

    if (pasted)
        pasteInto(field, text);
    else
        typeInto(field, text);
    if (Commit(commit) == Commit::Return)
        QTest::keyClick(field, Qt::Key_Return);
    else
        away->setFocus(Qt::MouseFocusReason);
    // If the focus had not left the entry, nothing would have been committed and the later checks
    // would mislead. Return may leave the focus where it is.
    QVERIFY(Commit(commit) == Commit::Return || !field->hasFocus());

    // A text that is no number has to leave the start value in place, in the model as well as on
    // the unit.
    const int expected = isNumber ? e.expected(value) : e.start;
    // Checked without waiting: the commit has to reach the model before the key press or change of
    // focus returns.
    QCOMPARE(readModel(e.stored), expected);
    // The text is built from the stored value, not from what was typed: "-2,5" in an output volume
    // has to read "-2.5dB". After a text that is no number the start value has to be back.
    QCOMPARE(field->text(), e.shown(expected));
    if (onLink) {
        // The unit gets the edit over the link, so this check may wait, unlike the two above.
        QTRY_COMPARE_WITH_TIMEOUT(unitValue(e.onUnit), expected, kLinkWaitMs);
        // Nothing may still be on its way when the whole states of model and unit are compared.
        QVERIFY(harness->waitForIdle());
        QVERIFY_MODEL_MATCHES_UNIT();
        QVERIFY_MIRROR_MATCHES_UNIT();
        QVERIFY_UNIT_KEPT_UNEDITED(*kept);
    }
}

QTEST_MAIN(TestTypedNumbers)
#include "tst_typednumbers.moc"
