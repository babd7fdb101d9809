#pragma once

#include <QString>

#include <cstdint>

#include "MacState.h"

struct MacData;
struct OutputChannel;

// The amplifier's data lock lives in output record 0's item 36: byte 0 is a
// blank while the data are open, and bytes 2-7 report the password. A new
// password travels two characters at a time in bytes 4-5 of item 35 of
// outputs 0, 1 and 2. The device lock is the six-byte code of
// SYSTEM_SUPER_PASSWORD.

constexpr int kPasswordPairItem = 35;
constexpr int kLockItem = 36;
constexpr uint8_t kDataOpenMark = 0x20;
constexpr int kLockPasswordLen = 6;
// Where the lock item reports the password: the unit sets those bytes, a write sets only the ones before.
constexpr int kLockReportAt = 2;
constexpr int kPasswordOutputs = 3;

// Exactly six ASCII digits: what the lock dialogs ask for and the amplifier
// reports back unchanged.
bool isLockPassword(const QString &entry);

bool isDataLocked(const MacData &d);
// While the data are locked the pages take no input, and every edit path of
// the pages asks this first and changes nothing. Needs no lock: it reads the
// flag that mirrors the lock item (and drives the overlay).
bool pageEditsLocked();

// The two setters refuse
// (false, nothing changed) what isLockPassword refuses.
// Marks the data locked, puts the password's pairs into item 35 of outputs 0-2
// and the password where the unit then reports it.
bool lockData(const QString &password) REQUIRES(gMac.modelMutex);
void unlockData() REQUIRES(gMac.modelMutex);
bool setDeviceLockCode(const QString &code) REQUIRES(gMac.modelMutex);
// The entry opens the device lock: its first six bytes equal the stored code.
bool deviceLockCodeMatches(const QString &entry) REQUIRES(gMac.modelMutex);

// The lock's bytes of output `ch`: the password pair in bytes 4-5 of item 35
// (outputs 0-2) and output 0's lock item with the password it reports. Copies
// them from `from` into `to`, so that no scene file carries the password and
// no loaded one locks, opens or re-keys the unit. Plain data, no lock needed.
void copyLockBytes(OutputChannel &to, const OutputChannel &from, int ch);

// What a unit does as its lock item is written: the lock item reports the
// password that the pairs of outputs 0-2 hold. Plain data, no lock needed.
void reportPasswordPairs(MacData &d);
