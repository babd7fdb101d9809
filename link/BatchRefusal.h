#pragma once

#include <QByteArray>

#include "model/MacState.h"

// A refusal is decided for what its frame belongs to, as a lost link is: a
// command's frames are done or refused as one, and what follows the refused
// frame is not sent (but for the command's closing frame, where it still
// changes what the unit holds). The unit may have carried a refused write out
// before it answered, so the record or block the frame held is read back and
// the mirror and the model take the unit's answer instead of a guess.

// Marks the frames now queued as one command's, in the hold that queued them;
// `closing` is its frame sent even after a refusal of one before it.
void markQueuedCommand(const QByteArray &closing = QByteArray()) REQUIRES(gMac.modelMutex);
void markConnectRead() REQUIRES(gMac.modelMutex);
// The queue drained or was dropped: what is queued next is no batch.
void endQueuedBatch() REQUIRES(gMac.modelMutex);

// What the unit's refusal of the queue's head, on its last send, did.
enum class Refusal {
    Setting,      // an edit or a one-frame command: given back and read again
    ReadBack,     // a read of no batch, asked after a refusal: dropped, that refusal was said
    ConnectRead,  // a read at connection: left queued, for the link to fail
    Batch,        // a command's frame: the command ends, what it held is read again
};

// Takes `head`, the queue's head, out of the queue and gives back what it carried,
// dropping the rest of its command. A read at connection stays queued.
Refusal takeRefusal(const QByteArray &head) REQUIRES(gMac.modelMutex);
