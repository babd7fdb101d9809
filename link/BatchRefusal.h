#pragma once

#include <QByteArray>
#include <QList>

#include "model/MacState.h"

// A command is counted in one place, as its frames leave the queue: frames
// queued ahead of it, edits behind it and read-backs are no part of it. Only
// one command runs at a time (the command rule asks commandRunning()).
// A refusal is decided for what its frame belongs to, as a lost link is: a
// command's frames are done or refused as one, and what follows the refused
// frame is not sent (but for a closing frame that undoes one already sent).
// The unit may have carried a refused write out before it answered, so the
// record or block the frame held is read back and the mirror and the model
// take the unit's answer instead of a guess; the command ends once that
// answer is in, so that its outcome is said from what the unit reports.
// Each command's ending goes to gMac.commandEndings once.

// Marks the frames queued from index `from` on as the command `kind`, in the
// hold that queued them. With `opening` (an index from `from`), its last frame
// is sent even after a refusal of one before it, once the frame at `opening`
// was sent (a recall's unmute and mute).
void markQueuedCommand(QueuedBatch kind, int from, int opening = -1) REQUIRES(gMac.modelMutex);
void markConnectRead(int from) REQUIRES(gMac.modelMutex);
// The command queued and not yet ended, else None (the read at connection is none).
QueuedBatch commandRunning() REQUIRES(gMac.modelMutex);
// Whether the queue's head is a frame of the read at connection or of a
// command still counted from its head; read-backs and edits are not.
bool headIsBatchFrame() REQUIRES(gMac.modelMutex);
// `head`, the queue's head, was answered and left the queue.
void headLeftQueue(const QByteArray &head) REQUIRES(gMac.modelMutex);
// The link was lost or the queue emptied: the command running is cut.
void endQueuedBatch() REQUIRES(gMac.modelMutex);
// How the commands ended since the last call, oldest first.
QList<CommandEnding> takeCommandEndings() REQUIRES(gMac.modelMutex);

// What the unit's refusal of the queue's head, on its last send, did.
enum class RefusalScope {
    Setting,      // an edit or a one-frame command: given back and read again
    ReadBack,     // a read asked after a refusal, of a record not yet unread: dropped, and said
    AskedAgain,   // a read of a record still unread: dropped, nothing new to say
    ConnectRead,  // a read at connection: dropped, the rest of the read goes on
    Batch,        // a command's frame: the command ends, what the frame held is read again
};

// Takes `head`, the queue's head, out of the queue and gives back what it
// carried, dropping the rest of its command; a read's record is kept as unread.
RefusalScope takeRefusal(const QByteArray &head) REQUIRES(gMac.modelMutex);
