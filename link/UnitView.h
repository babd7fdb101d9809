#pragma once

#include <QByteArray>
#include <QList>
#include <QVarLengthArray>

#include <cstdint>

#include "Frame.h"
#include "model/MacData.h"
#include "model/MacState.h"

// What the amplifier holds, as the program knows it:
//   unit view = acknowledged mirror (gMac.dataSent) + the writes still queued, in order.
// The mirror takes only the bytes a read's answer carried and what an
// acknowledged write did; the send queue is the one record of what is in flight.
// The change sync, the read merge and every give-back compare `data` against the view.

// One field of the model a frame carries, at its byte offset in MacData, with
// the value it carries there.
struct CarriedField {
    int at;
    int len;
    uint8_t value[kGroupNameLen];
};
using CarriedFields = QVarLengthArray<CarriedField, 64>;

// The fields of the live settings, names and codes that `len` wire bytes of the
// frame `head` carry: a read's answer or a write's payload. A block carries only
// the positions its wire order names; a preset's record carries nothing live,
// except a recall's answer, which the unit plays.
CarriedFields carriedFields(const FrameHead &head, const uint8_t *bytes, int len);

// What a queued or acknowledged write frame does to a unit's parameters;
// nothing for any other frame. Plain data, no lock needed.
void applyWrite(MacData &unit, const QByteArray &frame);

// The mirror with every queued write laid over it.
MacData unitView() REQUIRES(gMac.modelMutex);

// Writes that will not land (refused, dropped, cut), already out of the queue:
// each field of data that still holds what one of them carried goes back to
// the unit view. Returns whether any did.
bool giveBack(const QList<QByteArray> &dropped) REQUIRES(gMac.modelMutex);

// Empties the queue, giving back what its writes carried; what comes next is no batch.
bool dropQueue() REQUIRES(gMac.modelMutex);

// Names are kept as text beside their bytes.
void refreshNameText(MacData &d, int group);
