#pragma once

#include <cstddef>
#include <cstdint>

#include "DataLock.h"
#include "LimiterFields.h"
#include "MacData.h"

// The fields of every item, block, name and password the link reads, as the
// record layouts define them. A read's answer merges into an edited item field
// by field, so a field is what one edit changes: a 16-bit value is one field
// (its two bytes apart would give a value neither side had), and so are a
// name and a password.

constexpr int kMaxItemFields = kItemSize;

// Field widths in byte order; 0 after the last.
struct ItemFields {
    uint8_t width[kMaxItemFields];
};

constexpr ItemFields kBandFields = {{2, 2, 2, 1, 1}};              // freq, gain, qIndex, shelfMode, type
constexpr ItemFields kOutputLevelFields = {{1, 1, 2, 2, 1, 1}};    // soundOn, phase, volume, delay, eqMode, outCode
constexpr ItemFields kCrossoverFields = {{2, 1, 1, 2, 1, 1}};      // hpFreq, hpType, hpSlope, lpFreq, lpType, lpSlope
constexpr ItemFields kByteFields = {{1, 1, 1, 1, 1, 1, 1, 1}};     // mix levels, source, speaker types, inExtra
constexpr ItemFields kItem35Fields = {{1, 1, 2, 2, 1, 1}};         // levels 16-17, attack, release, threshold, link group
constexpr ItemFields kLockItemFields = {{1, 1, kLockPasswordLen}}; // open mark, 0, the password reported
constexpr ItemFields kInputDelayFields = {{1, 1, 1, 1, 2, 2}};     // reserved, reserved, eqMode, reserved, delay, reserved
constexpr ItemFields kMasterFields = {{2, 1, 1, 1, 1, 1, 1}};      // masterVolume, reserved, noiseGate, btPriority, ...
constexpr ItemFields kAuxFields = {{2, 1, 1, 1, 1, 1, 1}};         // auxValue, reserved, reserved, auxSource, ...
constexpr ItemFields kNameFields = {{kGroupNameLen}};
constexpr ItemFields kPasswordFields = {{8}};

constexpr int fieldBytes(const ItemFields &f)
{
    int sum = 0;
    for (int i = 0; i < kMaxItemFields && f.width[i] != 0; ++i)
        sum += f.width[i];
    return sum;
}

// Whether one field starts at byte `at` and is `width` bytes wide.
constexpr bool hasField(const ItemFields &f, size_t at, size_t width)
{
    size_t start = 0;
    for (int i = 0; i < kMaxItemFields && f.width[i] != 0; ++i) {
        if (start == at)
            return f.width[i] == width;
        start += f.width[i];
    }
    return false;
}

constexpr size_t kItem31At = offsetof(OutputChannel, soundOn);
constexpr size_t kInputItem7At = offsetof(InputChannel, reserved248);

static_assert(fieldBytes(kBandFields) == sizeof(EqBand) && hasField(kBandFields, offsetof(EqBand, gain), 2)
                  && hasField(kBandFields, offsetof(EqBand, qIndex), 2) && hasField(kBandFields, offsetof(EqBand, type), 1),
              "band fields");
static_assert(fieldBytes(kOutputLevelFields) == kItemSize
                  && hasField(kOutputLevelFields, offsetof(OutputChannel, phase) - kItem31At, 1)
                  && hasField(kOutputLevelFields, offsetof(OutputChannel, volume) - kItem31At, 2)
                  && hasField(kOutputLevelFields, offsetof(OutputChannel, delay) - kItem31At, 2)
                  && hasField(kOutputLevelFields, offsetof(OutputChannel, eqMode) - kItem31At, 1),
              "output item 31 fields");
static_assert(fieldBytes(kCrossoverFields) == sizeof(Crossover) && hasField(kCrossoverFields, offsetof(Crossover, hpFreq), 2)
                  && hasField(kCrossoverFields, offsetof(Crossover, hpSlope), 1)
                  && hasField(kCrossoverFields, offsetof(Crossover, lpFreq), 2)
                  && hasField(kCrossoverFields, offsetof(Crossover, lpSlope), 1),
              "crossover fields");
static_assert(fieldBytes(kByteFields) == kItemSize, "single-byte fields");
constexpr size_t kItem35At = offsetof(OutputChannel, mixLevelExt);
static_assert(kItem35At == kPasswordPairItem * kItemSize && fieldBytes(kItem35Fields) == kItemSize
                  && hasField(kItem35Fields, kLimiterAttackOffset - kItem35At, 2)
                  && hasField(kItem35Fields, kLimiterReleaseOffset - kItem35At, 2)
                  && hasField(kItem35Fields, kLimiterThresholdOffset - kItem35At, 1)
                  && hasField(kItem35Fields, offsetof(OutputChannel, linkGroup) - kItem35At, 1),
              "output item 35 fields: the limiter's 16-bit attack and release");
static_assert(fieldBytes(kLockItemFields) == sizeof(OutputChannel::encryptBytes)
                  && hasField(kLockItemFields, kLockReportAt, kLockPasswordLen),
              "lock item fields: the password the unit reports is one");
static_assert(fieldBytes(kInputDelayFields) == kItemSize
                  && hasField(kInputDelayFields, offsetof(InputChannel, eqMode) - kInputItem7At, 1)
                  && hasField(kInputDelayFields, offsetof(InputChannel, delay) - kInputItem7At, 2)
                  && hasField(kInputDelayFields, offsetof(InputChannel, reserved254) - kInputItem7At, 2),
              "input item 7 fields");
static_assert(fieldBytes(kMasterFields) == sizeof(MasterBlock) && hasField(kMasterFields, offsetof(MasterBlock, masterVolume), 2)
                  && hasField(kMasterFields, offsetof(MasterBlock, btPriority), 1)
                  && hasField(kMasterFields, offsetof(MasterBlock, shutdownDelay), 1),
              "master block fields");
static_assert(fieldBytes(kAuxFields) == sizeof(AuxSourceBlock) && hasField(kAuxFields, offsetof(AuxSourceBlock, auxValue), 2)
                  && hasField(kAuxFields, offsetof(AuxSourceBlock, auxSource), 1)
                  && hasField(kAuxFields, offsetof(AuxSourceBlock, mainAttenuation), 1),
              "aux block fields");
static_assert(fieldBytes(kNameFields) == sizeof(MacData::groupNameBytes[0]), "a name is one field");
static_assert(fieldBytes(kPasswordFields) == sizeof(MacData::softwarePassword)
                  && fieldBytes(kPasswordFields) == sizeof(MacData::deviceLockCode),
              "a password is one field");

// The fields of output item `id` (0-36).
constexpr const ItemFields &outputItemFields(int id)
{
    return id < kBandSlots ? kBandFields
         : id == 31        ? kOutputLevelFields
         : id == 32        ? kCrossoverFields
         : id == kPasswordPairItem ? kItem35Fields
         : id == kLockItem ? kLockItemFields
                           : kByteFields;
}

// The fields of input item `id` (0-8).
constexpr const ItemFields &inputItemFields(int id)
{
    return id < kInputWireBands ? kBandFields : id == 7 ? kInputDelayFields : kByteFields;
}

// The fields of system block `cmd` in block order.
constexpr const ItemFields &systemBlockFields(int cmd)
{
    return cmd == MASTER_DATA ? kMasterFields : cmd == AUX_SOURCE_DATA ? kAuxFields : kByteFields;
}
