#pragma once

#include <QByteArray>

#include "model/MacState.h"

// A refusal is decided for what its frame belongs to, as a lost link is: a
// command's frames are done or refused as one, and what follows the refused
// frame is not sent (but for a closing frame that undoes one the unit took).
// The unit may have carried a refused write out before it answered, so the
// record or block the frame held is read back and the mirror and the model
// take the unit's answer instead of a guess.

// Marks the frames queued from index `from` on as one command's, in the hold
// that queued them. With `opening` (an index from `from`), its last frame is
// sent even after a refusal of one before it, once the unit took the frame
// at `opening` (a recall's unmute and mute).
void markQueuedCommand(int from, int opening = -1) REQUIRES(gMac.modelMutex);
void markConnectRead(int from) REQUIRES(gMac.modelMutex);
// What the queue's head belongs to.
QueuedBatch batchOfHead() REQUIRES(gMac.modelMutex);
// The head was answered and left the queue: the batch ends with its last frame.
void headLeftQueue() REQUIRES(gMac.modelMutex);
// The queue was emptied: what is queued next is no batch.
void endQueuedBatch() REQUIRES(gMac.modelMutex);

// What the unit's refusal of the queue's head, on its last send, did.
enum class Refusal {
    Setting,      // an edit or a one-frame command: given back and read again
    ReadBack,     // a read of no batch, asked after a refusal: dropped, that refusal was said
    ConnectRead,  // a read at connection: dropped, the rest of the read goes on
    Batch,        // a command's frame: the command ends, what the frame held is read again
};

// Takes `head`, the queue's head, out of the queue and gives back what it
// carried, dropping the rest of its command.
Refusal takeRefusal(const QByteArray &head) REQUIRES(gMac.modelMutex);
