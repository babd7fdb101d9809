#pragma once

#include <QByteArray>

#include <cstdint>

#include "model/MacState.h"

// Copies every 8-byte item of data that differs from dataSent into dataSent and,
// with `send`, queues one write per item: system blocks first, then inputs, then
// outputs, each channel's bands before its other items. Only the channels below
// inputCount and outputCount and the input bands that travel are compared.
// Sends nothing, and mirrors nothing, while the unit needs its firmware.
// Caller holds gMac.modelMutex.
void syncChangedParams(bool send) REQUIRES(gMac.modelMutex);

// The other way round, for edits that cannot be sent: every compared item of
// data that differs from dataSent gets dataSent's bytes back, and so do the
// preset names and passwords a command has not had accepted. Returns whether
// any did. Caller holds gMac.modelMutex.
bool revertUnsentEdits() REQUIRES(gMac.modelMutex);
// The same for the names and passwords alone, for commands dropped with the
// queue before the unit took them. A name or password goes back to what the
// last write of it still queued carries, else to the mirror's.
bool revertUnsentCommandFields() REQUIRES(gMac.modelMutex);
// The same for one command's own field (a preset's name: USER_GROUP_NAME and
// the preset), for a command refused after it changed it; what other commands
// changed stays. Caller holds gMac.modelMutex.
bool revertCommandField(int cmd, int group) REQUIRES(gMac.modelMutex);

// Reads an answer of the live settings into data and into dataSent, which
// then holds what the unit holds. A field of data the user changed since the
// mirror took it keeps the change, to go out once the batch is over; the
// unit's answer fills every other field (model/ItemFields.h). Returns
// decodeRecord's result. Caller holds gMac.modelMutex.
bool decodeKeepingEdits(int dataType, int ch, const uint8_t *bytes, int len) REQUIRES(gMac.modelMutex);

// A write the unit has acknowledged: the names, passwords or lock item of
// output 0 it carried are now the unit's, in dataSent. Caller holds gMac.modelMutex.
void mirrorAcceptedWrite(const QByteArray &frame) REQUIRES(gMac.modelMutex);

// A write the unit refused: the names or passwords it carried go back to the
// unit's, from dataSent, where data still holds what was refused. Caller holds gMac.modelMutex.
void revertRefusedWrite(const QByteArray &frame) REQUIRES(gMac.modelMutex);

// Whether system block `cmd` of data holds an edit the amplifier has not yet
// acknowledged: it differs from dataSent, or a write of it is still queued.
// Caller holds gMac.modelMutex.
bool isSystemBlockPending(int cmd) REQUIRES(gMac.modelMutex);
