#pragma once

#include <QString>

#include <cstddef>
#include <functional>

class QLineEdit;

// Every entry that takes a typed number reads it here, the same way: white
// space around it, a leading "+" or "-", "," or "." as the decimal separator
// in every language and the entry's unit ("dB", "Hz", ...) after it are
// taken. In an entry of whole units a "," or "." before exactly three digits
// groups thousands ("2.500" and "2,500" are 2500). The value is rounded to
// the entry's step and bounded to its range. A text
// that holds no number ("", "-", ".", "-.", "+", letters) is refused, and the
// entry then shows its stored value again.

// How a value between two steps becomes one.
enum class StepRounding { HalfAway, TowardZero };

struct NumberEntry {
    const char *suffix;  // the unit shown or typed after the number, in any case; "" for none
    int stepsPerUnit;    // a power of ten: 1 whole units, 10 tenths, 1000 thousandths
    long minSteps;       // the range, in steps
    long maxSteps;
    StepRounding rounding;
};

// The entries, by what they hold. Where the amplifier sets the upper end at
// run time (output volume, delays), the entry's own code bounds again.
enum class TypedEntry {
    OutputVolume,    // output strips and surround strips, tenths of dB
    ChannelVolume,   // channel settings rows, whole dB
    MasterVolume,    // whole dB
    Frequency,       // crossover and band frequencies, Hz
    BandQ,           // the Q of a band, thousandths; the editor maps it onto its table
    OutputBandGain,  // tenths of dB
    InputBandGain,   // tenths of dB, cut toward zero
    DelayMs,         // delays by unit, thousandths; the entry maps them to samples
    DelayCm,
    DelayInch,
    MixLevel,        // 0 .. 100
    PageNoise,       // the system page's noise threshold, whole dB
    DialogNoise,     // the noise-gate dialog's threshold, whole dB (-145 is off)
    SubFrequency,    // Hz
    SubTenths,       // subwoofer depth and strength, tenths
    LimiterThreshold,
    LimiterTime,     // attack and release
    PhaseTune,       // degrees
    ShutdownDelay,   // seconds
    Count
};

const NumberEntry &numberEntry(TypedEntry entry);
// The delay entry of delayUnit `unit` (0 ms, 1 cm, 2 inch).
TypedEntry delayEntry(int unit);

// The typed value in the entry's steps, rounded and bounded; false when the
// text holds no number.
bool typedSteps(const QString &text, TypedEntry entry, long &steps);
// The same in the entry's unit (steps / stepsPerUnit).
bool typedValue(const QString &text, TypedEntry entry, double &value);
// What an entry may hold while it is typed: the characters of a number (digits,
// sign, separators, white space) and of the entry's unit; the field shows every one
// of them, and the reader judges the whole text.
bool holdsNumberChars(const QString &text, TypedEntry entry);

// Lets `edit` take exactly the texts the reader reads for `entry`, with room
// for every one of them, typed or pasted; it takes no dropped text.
void takeTypedNumbers(QLineEdit *edit, TypedEntry entry);
// The same for an entry whose kind follows a setting (a delay's unit).
void takeTypedNumbers(QLineEdit *edit, std::function<TypedEntry()> entry);
