#pragma once

#include <QByteArray>

#include <cstdint>

#include "MacData.h"
#include "MacState.h"

// Wire forms of the channel records and system blocks, and the codec between
// them and the model.

// Wire byte i of MASTER_DATA / AUX_SOURCE_DATA holds this block byte. Some block
// bytes travel twice and some never; stored files and the amplifier rely on it.
constexpr uint8_t kMasterWireOrder[kSystemBlockLen] = {0, 1, 2, 5, 4, 5, 6, 7};
constexpr uint8_t kAuxWireOrder[kSystemBlockLen] = {0, 1, 2, 3, 2, 5, 3, 7};

void inputToWire(const InputChannel &in, uint8_t *wire);
void inputFromWire(InputChannel &in, const uint8_t *wire);

// The 8 wire bytes of system block `cmd` (2, 5, 6, 7 or 8); false for any other command.
bool systemBlockToWire(const MacData &d, int cmd, uint8_t *wire);
// The same for a block's 8 bytes given in block order.
bool blockToWire(int cmd, const uint8_t *block, uint8_t *wire);
bool systemBlockFromWire(MacData &d, int cmd, const uint8_t *wire);
// The 8 bytes of system block `cmd` in block order; null for any other command.
uint8_t *systemBlockBytes(MacData &d, int cmd);

// Wire form of data's record: 72 bytes of input `ch`, 296 of output `ch`, or the
// 40-byte system image for DT_SYSTEM. `out` is left empty for anything else.
QByteArray &encodeRecord(int dataType, int ch, QByteArray &out) REQUIRES(gMac.modelMutex);
// The same of any copy of the parameters (the mirror, a unit view).
QByteArray &encodeRecordOf(const MacData &d, int dataType, int ch, QByteArray &out);

// Reads `len` wire bytes into data. For DT_SYSTEM `ch` is the command; a preset
// name takes its group from the UserID of the last received header. Returns
// false, changing nothing, when the channel or group is outside the model or
// the bytes are too short for what they claim to be.
bool decodeRecord(int dataType, int ch, const uint8_t *bytes, int len) REQUIRES(gMac.modelMutex);

// isEncrypted and the password copy from output 0's lock item in data, as
// decoding output record 0 sets them.
void noteEncryption() REQUIRES(gMac.modelMutex);

// Text of a 0-terminated byte field of at most `max` bytes, as UTF-8.
QString textOfBytes(const uint8_t *bytes, int max);

// A preset name: the GBK text of a 0-terminated field of at most `max` bytes.
QString gbkText(const uint8_t *bytes, int max);
