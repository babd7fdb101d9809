#include "TypedNumber.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>

#include <algorithm>

namespace {

using R = StepRounding;

// By TypedEntry.
constexpr NumberEntry kEntries[] = {
    {"dB", 10, -600, 120, R::HalfAway},       // OutputVolume
    {"dB", 1, -60, 12, R::HalfAway},          // ChannelVolume
    {"dB", 1, -60, 0, R::HalfAway},           // MasterVolume
    {"Hz", 1, 20, 20000, R::HalfAway},        // Frequency
    {"", 1000, 0, 1000000, R::HalfAway},      // BandQ
    {"dB", 10, -600, 600, R::HalfAway},       // OutputBandGain
    {"dB", 10, -600, 600, R::TowardZero},     // InputBandGain
    {"ms", 1000, 0, 10000000, R::HalfAway},   // DelayMs
    {"cm", 1000, 0, 10000000, R::HalfAway},   // DelayCm
    {"inch", 1000, 0, 10000000, R::HalfAway}, // DelayInch
    {"", 1, 0, 100, R::HalfAway},             // MixLevel
    {"dB", 1, -120, -20, R::HalfAway},        // PageNoise
    {"dB", 1, -145, -30, R::HalfAway},        // DialogNoise
    {"Hz", 1, 20, 150, R::HalfAway},          // SubFrequency
    {"", 10, 1, 30, R::HalfAway},             // SubTenths
    {"", 1, 0, 145, R::HalfAway},             // LimiterThreshold
    {"", 1, 1, 256, R::HalfAway},             // LimiterTime
    {"°", 1, 0, 360, R::HalfAway},            // PhaseTune
    {"s", 1, 0, 255, R::HalfAway},            // ShutdownDelay
};
static_assert(sizeof kEntries / sizeof kEntries[0] == size_t(TypedEntry::Count), "one row per entry");

// Room for a number with sign, decimals, unit and spaces: a longer limit
// would cut a typed number short without a sign.
constexpr int kTypedLength = 12;

// More integer digits than this are past every entry's range.
constexpr int kMaxIntegerDigits = 12;

// The number part of a text: sign, integer digits, separator, fraction digits.
const QRegularExpression &numberPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^([+-]?)([0-9]*)(?:[.,]([0-9]*))?$"));
    return pattern;
}

// A whole number written in thousands groups ("2.500", "20,000", "1.000.000").
const QRegularExpression &groupedPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]{1,3}(?:[.,][0-9]{3})+$"));
    return pattern;
}

// In an entry of whole units nobody types three decimals that the step would
// round away: a separator before exactly three digits groups thousands there,
// as "2.500 Hz" and "2,500 Hz" are written in German and in English.
QString withoutThousandsGroups(const QString &number, const NumberEntry &e)
{
    if (e.stepsPerUnit != 1 || !groupedPattern().match(number).hasMatch())
        return number;
    QString whole = number;
    whole.remove('.');
    whole.remove(',');
    return whole;
}

// The number part of a text: what is left once the white space around it (a
// pasted cell's tab or line break too) and a unit after it are gone, the
// unit's first letters standing for it. False when something else follows
// the number.
bool numberPart(const QString &text, const NumberEntry &e, QString &number)
{
    QString s = text.trimmed();
    // A space between the sign and the digits is taken too.
    while (s.size() > 1 && (s[0] == '-' || s[0] == '+') && s[1].isSpace())
        s.remove(1, 1);
    int end = 0;
    while (end < s.size() && (s[end].isDigit() || s[end] == '+' || s[end] == '-' || s[end] == '.' || s[end] == ','))
        ++end;
    number = s.left(end);
    const QString rest = s.mid(end).trimmed();
    return rest.isEmpty() || (end > 0 && QString::fromUtf8(e.suffix).startsWith(rest, Qt::CaseInsensitive));
}

int decimalsOf(int stepsPerUnit)
{
    int d = 0;
    for (int p = stepsPerUnit; p > 1; p /= 10)
        ++d;
    return d;
}

} // namespace

const NumberEntry &numberEntry(TypedEntry entry)
{
    return kEntries[size_t(entry)];
}

TypedEntry delayEntry(int unit)
{
    return unit == 1 ? TypedEntry::DelayCm : unit == 2 ? TypedEntry::DelayInch : TypedEntry::DelayMs;
}

// Read from the digits, not through a double, so a typed 0.15 is 1.5 tenths
// exactly and rounds as a person would.
bool typedSteps(const QString &text, TypedEntry entry, long &steps)
{
    const NumberEntry &e = numberEntry(entry);
    QString number;
    if (!numberPart(text, e, number))
        return false;
    const QRegularExpressionMatch m = numberPattern().match(withoutThousandsGroups(number, e));
    if (!m.hasMatch())
        return false;
    QString whole = m.captured(2);
    const QString fraction = m.captured(3);
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    const bool negative = m.captured(1) == QLatin1String("-");
    while (whole.size() > 1 && whole.startsWith('0'))
        whole.remove(0, 1);
    if (whole.size() > kMaxIntegerDigits) {
        steps = negative ? e.minSteps : e.maxSteps;
        return true;
    }
    const int decimals = decimalsOf(e.stepsPerUnit);
    const QString kept = fraction.left(decimals).leftJustified(decimals, '0');
    long long magnitude = (whole + kept).toLongLong();
    const QString dropped = fraction.mid(decimals);
    const bool roundUp = e.rounding == StepRounding::HalfAway && !dropped.isEmpty() && dropped[0] >= '5';
    if (roundUp)
        ++magnitude;
    const long long signedSteps = negative ? -magnitude : magnitude;
    steps = long(std::clamp<long long>(signedSteps, e.minSteps, e.maxSteps));
    return true;
}

bool typedValue(const QString &text, TypedEntry entry, double &value)
{
    long steps = 0;
    if (!typedSteps(text, entry, steps))
        return false;
    value = double(steps) / numberEntry(entry).stepsPerUnit;
    return true;
}

bool holdsNumberChars(const QString &text, TypedEntry entry)
{
    const QString unit = QString::fromUtf8(numberEntry(entry).suffix);
    for (const QChar c : text) {
        const bool numberChar = c.isDigit() || QStringLiteral("+-.,").contains(c) || c.isSpace();
        if (!numberChar && !unit.contains(c, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

namespace {

// Takes every character a number of the entry is written with, so none of
// them vanishes from the middle of what is typed. Such a text counts as
// acceptable, so Return reaches the entry's commit, which refuses a text that
// holds no number and shows the stored value again.
class TypedNumberValidator : public QValidator {
public:
    TypedNumberValidator(std::function<TypedEntry()> entry, QObject *parent)
        : QValidator(parent), entry(std::move(entry))
    {
    }
    State validate(QString &input, int &) const override
    {
        return holdsNumberChars(input, entry()) ? Acceptable : Invalid;
    }

private:
    std::function<TypedEntry()> entry;
};

} // namespace

void takeTypedNumbers(QLineEdit *edit, TypedEntry entry)
{
    takeTypedNumbers(edit, [entry] { return entry; });
}

void takeTypedNumbers(QLineEdit *edit, std::function<TypedEntry()> entry)
{
    // A number is typed or pasted; text dragged onto the entry is taken for none.
    edit->setAcceptDrops(false);
    edit->setMaxLength(kTypedLength);
    edit->setValidator(new TypedNumberValidator(std::move(entry), edit));
}
