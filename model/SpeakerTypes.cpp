/*
 * Keeps the catalogue of speaker types and applies it to the outputs: names, left/right partners,
 * default crossover corners and the default assignment. A type number indexes the parallel tables,
 * which must therefore stay in the same order. Assigning a type through setOutputType also resets
 * that output's crossover, while setDefaultSpeakerTypes writes types alone. Functions that search
 * by type take the first output that has it. Those that touch gMac.data expect the caller to hold
 * modelMutex.
 */
#include "SpeakerTypes.h"


#include "MacState.h"
#include "model/LogCategories.h"

const char *const speakerTypeNames[kSpeakerTypeCount][2] = {
    {"空", "Null"},
    {"前置左高频", "FL Treble"},
    {"前置左中频", "FL Midrange"},
    {"前置左中低频", "FL Mid Bass"},
    {"前置左低频", "FL Bass"},
    {"前置左全频", "FL Fullrange"},
    {"前置右高频", "FR Treble"},
    {"前置右中频", "FR Midrange"},
    {"前置右中低频", "FR Mid Bass"},
    {"前置右低频", "FR Bass"},
    {"前置右全频", "FR Fullrange"},
    {"后置左高频", "RL Treble"},
    {"后置左中频", "RL Midrange"},
    {"后置左中低频", "RL Mid Bass"},
    {"后置左低频", "RL Bass"},
    {"后置左全频", "RL Fullrange"},
    {"后置右高频", "RR Treble"},
    {"后置右中频", "RR Midrange"},
    {"后置右中低频", "RR Mid Bass"},
    {"后置右低频", "RR Bass"},
    {"后置右全频", "RR Fullrange"},
    {"前中置高频", "FC Treble"},
    {"前中置中频", "FC Midrange"},
    {"前中置全频", "FC Fullrange"},
    {"后中置高频", "RC Treble"},
    {"后中置中频", "RC Midrange"},
    {"后中置全频", "RC Fullrange"},
    {"左超低1", "L SUBW 1"},
    {"右超低1", "R SUBW 1"},
    {"左超低2", "L SUBW 2"},
    {"右超低2", "R SUBW 2"},
    {"超低", "SUBW"},
    {"前左环绕", "FL SURR"},
    {"前右环绕", "FR SURR"},
    {"后左环绕", "RL SURR"},
    {"后右环绕", "RR SURR"},
};

// Partners point at each other, as 1 to 6 and 6 to 1, and the left one has the lower number;
// findPairedOutput relies on both.
const uint8_t speakerPairTable[kSpeakerTypeCount][2] = {
    {0, 0},   {1, 6},   {2, 7},   {3, 8},   {4, 9},   {5, 10},  {6, 1},   {7, 2},   {8, 3},
    {9, 4},   {10, 5},  {11, 16}, {12, 17}, {13, 18}, {14, 19}, {15, 20}, {16, 11}, {17, 12},
    {18, 13}, {19, 14}, {20, 15}, {21, 0},  {22, 0},  {23, 0},  {24, 0},  {25, 0},  {26, 0},
    {27, 28}, {28, 27}, {29, 30}, {30, 29}, {31, 0},  {32, 33}, {33, 32}, {34, 35}, {35, 34},
};

namespace {

// The values index kCrossoverClasses, so the two must keep the same order.
enum ClassId : uint8_t { Full, Treble, Mid, MidBass, Bass, Sub, Surround };

constexpr CrossoverClass kCrossoverClasses[] = {
    {"none and full-range", 20, 20000},
    {"treble", 4000, 20000},
    {"midrange", 600, 3150},
    {"mid bass", 80, 500},
    {"bass", 20, 500},
    {"subwoofer", 20, 60},
    {"surround", 315, 20000},
};

// Must have an entry for each type: a missing one at the end would silently become 0, which is
// Full.
constexpr ClassId kClassOfType[kSpeakerTypeCount] = {
    Full, Treble, Mid, MidBass, Bass, Full,      // 0-5
    Treble, Mid, MidBass, Bass, Full,            // 6-10
    Treble, Mid, MidBass, Bass, Full,            // 11-15
    Treble, Mid, MidBass, Bass, Full,            // 16-20
    Treble, Mid, Full,                           // 21-23
    Treble, Mid, Full,                           // 24-26
    Sub, Sub, Sub, Sub, Sub,                     // 27-31
    Surround, Surround, Surround, Surround,      // 32-35
};

bool validType(int type) { return type >= 0 && type < kSpeakerTypeCount; }
int outputsInUse() { return qMin<int>(gMac.outputCount, kChannelSlots); }

// Searches all slots, including those beyond outputCount, and returns -1 when no slot has the
// type.
int firstOutputOfType(int type) REQUIRES(gMac.modelMutex)
{
    for (int i = 0; i < kChannelSlots; ++i) {
        if (gMac.data.speakerType[i] == type)
            return i;
    }
    return -1;
}

} // namespace

// An unknown type gets the class of type 0, so the reference is valid for any input.
const CrossoverClass &crossoverClassOf(int type)
{
    return kCrossoverClasses[kClassOfType[validType(type) ? type : 0]];
}

int outputTypeOf(int ch)
{
    return isChannelIndex(ch) ? gMac.data.speakerType[ch] : 0;
}

// A type outside the table is still stored, but leaves the crossover as it was.
void setOutputType(int ch, int type)
{
    if (!isChannelIndex(ch))
        return;
    gMac.data.speakerType[ch] = uint8_t(type);
    resetCrossoverForType(ch, type);
}

// Takes the whole default crossover of this output and then replaces its two corners, so the
// remaining fields come from dataDefault. Type 1, for example, ends with 4000 and 20000.
void resetCrossoverForType(int ch, int type)
{
    if (!isChannelIndex(ch) || !validType(type))
        return;
    const CrossoverClass &c = crossoverClassOf(type);
    Crossover &x = gMac.data.output[ch].crossover;
    const Crossover &def = gMac.dataDefault.output[ch].crossover;
    x = def;
    x.hpFreq = c.hpFreq;
    x.lpFreq = c.lpFreq;
}

// True as soon as one output in use has a type whose partner type is also in use. Types without a
// partner have p = 0 and skip the inner loop; without that test they would match empty outputs.
bool hasLeftRightPair()
{
    const int n = outputsInUse();
    for (int i = 0; i < n; ++i) {
        const int t = gMac.data.speakerType[i];
        if (t == 0 || !validType(t))
            continue;
        const int p = speakerPairTable[t][1];
        for (int j = 0; p != 0 && j < n; ++j) {
            if (gMac.data.speakerType[j] == p)
                return true;
        }
    }
    return false;
}

// On success partner is the first other output in use with the partner type, and leftRight holds
// the left output, then the right. On failure neither is written.
bool findPairedOutput(int ch, uint8_t &partner, uint8_t leftRight[2])
{
    const int t = outputTypeOf(ch);
    if (t == 0) {
        qCDebug(lcModel).noquote() << "通道" << ch << "输出类型为空！";
        return false;
    }
    const int p = validType(t) ? speakerPairTable[t][1] : 0;
    if (p == 0) {
        qCDebug(lcModel).noquote() << "通道" << ch << "输出类型没有左右匹配";
        return false;
    }
    for (int i = 0; i < outputsInUse(); ++i) {
        if (i == ch || gMac.data.speakerType[i] != p)
            continue;
        partner = uint8_t(i);
        // The lower type number is the left side: if ch has type 6 and output i has type 1, then i
        // goes first.
        leftRight[0] = uint8_t(t < p ? ch : i);
        leftRight[1] = uint8_t(t < p ? i : ch);
        return true;
    }
    return false;
}

// A type that no output has gives 0, which cannot be told from a real delay of 0.
int delayOfSpeakerType(int type)
{
    const int i = firstOutputOfType(type);
    return i < 0 ? 0 : gMac.data.output[i].delay;
}

void setDelayOfSpeakerType(int type, int samples)
{
    const int i = firstOutputOfType(type);
    if (i >= 0)
        gMac.data.output[i].delay = uint16_t(samples);
}

// A type that no output has gives index 0, the same result as a match on the first output.
int outputIndexOfType(int type)
{
    return qMax(firstOutputOfType(type), 0);
}

// Language 0 selects the Chinese name and any other the English one; an unknown type is named like
// type 0.
QString speakerTypeName(int type)
{
    const int t = validType(type) ? type : 0;
    return QString::fromUtf8(speakerTypeNames[t][gMac.var.language == 0 ? 0 : 1]);
}

// Six outputs get 5, 10, 15, 20, 25, 26 and return early. Other counts get kNextFour in slots 4 to
// 7, and unless the count is 8, slots 8 and 9 are filled too. The remaining slots stay 0.
void setDefaultSpeakerTypes()
{
    static constexpr uint8_t kFirstFour[4] = {5, 10, 15, 20};
    static constexpr uint8_t kNextFour[4] = {22, 24, 25, 25};
    uint8_t *types = gMac.data.speakerType;
    std::fill(types, types + kChannelSlots, 0);
    std::copy(kFirstFour, kFirstFour + 4, types);
    if (gMac.outputCount == 6) {
        types[4] = 25;
        types[5] = 26;
        return;
    }
    std::copy(kNextFour, kNextFour + 4, types + 4);
    if (gMac.outputCount != 8) {
        types[8] = 28;
        types[9] = 29;
    }
}
