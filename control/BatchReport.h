#pragma once

#include <QString>

#include "link/BatchWatch.h"
#include "model/MacState.h"

// The running command as the controller watches it, until the unit has
// answered its last frame: what a batch cut by the lost link or refused by
// the unit left, and which batch the unit has taken whole.
class BatchReport {
public:
    // How a batch ended and what the user is told of it (empty: nothing).
    struct Ending {
        BatchWatch::Kind kind = BatchWatch::Kind::None;
        QString text;
    };

    // In the hold of gMac.modelMutex that queued the batch. `locking`: a data
    // lock change sets the lock (else it removes it).
    void start(BatchWatch::Kind kind, bool locking = false) REQUIRES(gMac.modelMutex)
    {
        watch.start(kind);
        isLocking = locking;
    }
    void end() { watch.end(); }
    BatchWatch::Kind kind() const { return watch.kind(); }
    // An answered frame, as the link reports it; the batch it ended, else None.
    BatchWatch::Kind noteReply(int frameType, int userId, int dataType, int channelId, int dataId);
    // The link was lost: ends the batch and says what it left undone.
    Ending reportCut();
    // The unit refused a frame of the batch (`read`: a read): ends it and says what did not happen.
    Ending reportRefusal(bool read);

private:
    BatchWatch watch;
    bool isLocking = false;
};
