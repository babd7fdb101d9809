#pragma once

#include <QString>

#include <cstdint>

#include "model/WireIds.h"

// The rules a preset name must keep to travel in the amplifier's 16-byte name
// field: at most 14 width units (an ideograph counts 2, any other UTF-16 unit
// 1), every character encodable as GB2312/GBK, and at most 16 encoded bytes.
// The name input and the system page share them.

constexpr int kPresetNameMaxChars = 14;
constexpr int kPresetNameMaxWidth = 14;

struct PresetNameWidth {
    int ideographs = 0;
    int units = 0;
};

PresetNameWidth presetNameWidth(const QString &name);

// Whether the name keeps to every rule above.
bool presetNameFits(const QString &name);
// Whether every character of the name has a GB2312 code (ä, ö, ß have none).
bool presetNameEncodable(const QString &name);

// The name as the amplifier stores it: its GB2312 bytes, zero-filled to 16.
// A name that does not fit is cut before the first character that would pass
// 16 bytes, never inside a character.
void encodePresetName(const QString &name, uint8_t (&field)[kGroupNameLen]);
