#pragma once

#include <QString>

#include "link/BatchWatch.h"
#include "model/MacState.h"

// The running recall, store or scene load as the controller watches it, until
// the unit has answered its last frame: what a batch cut by the lost link
// left, and which batch the unit has taken whole.
class BatchReport {
public:
    // What a cut batch was and what the user is told of it (empty: nothing).
    struct Cut {
        BatchWatch::Kind kind = BatchWatch::Kind::None;
        QString text;
    };

    // In the hold of gMac.modelMutex that queued the batch.
    void start(BatchWatch::Kind kind) REQUIRES(gMac.modelMutex) { watch.start(kind); }
    void end() { watch.end(); }
    BatchWatch::Kind kind() const { return watch.kind(); }
    // An answered frame, as the link reports it; the batch it ended, else None.
    BatchWatch::Kind noteReply(int frameType, int userId, int dataType, int channelId, int dataId);
    // The link was lost: ends the batch and says what it left undone.
    Cut reportCut();

private:
    BatchWatch watch;
};
