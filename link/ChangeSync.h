#pragma once

#include <QByteArray>

#include <cstdint>

#include "model/MacState.h"

// data against the unit view (link/UnitView.h).

// Queues one write for every 8-byte item of data that differs from what the
// unit will hold once the queue has gone out: system blocks first (over the
// bytes their wire form carries), then inputs, then outputs, each channel's
// bands before its other items. Only the channels below inputCount and
// outputCount and the input bands that travel are compared.
void syncChangedParams() REQUIRES(gMac.modelMutex);

// For edits that cannot be sent: every compared item of data, and every preset
// name and code, goes back to the unit view. Returns whether any did.
bool giveBackUnsent() REQUIRES(gMac.modelMutex);
// The same for one preset's name alone, for a command refused after it named it.
bool giveBackPresetName(int group) REQUIRES(gMac.modelMutex);

// Merges a read's answer into data and the mirror, field by field
// (model/ItemFields.h): the mirror takes what the wire carried; a field of data
// that holds what the unit was to hold takes the answer with the writes still
// queued laid over it, and a field the installer changed meanwhile keeps the
// change, to be sent. Returns decodeRecord's result.
bool mergeReadAnswer(int dataType, int ch, const uint8_t *bytes, int len) REQUIRES(gMac.modelMutex);

// A write the unit acknowledged: the mirror takes what it did.
void acknowledgeWrite(const QByteArray &frame) REQUIRES(gMac.modelMutex);

// Whether system block `cmd` of data holds an edit the amplifier has not yet
// acknowledged: it differs from the mirror, or a write of it is still queued.
bool isSystemBlockPending(int cmd) REQUIRES(gMac.modelMutex);
