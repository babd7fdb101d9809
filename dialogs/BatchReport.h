#pragma once

#include "dialogs/SceneCommands.h"
#include "link/BatchWatch.h"

// The running recall, store or scene load as its host watches it, until the
// unit has answered its last frame: says what a batch cut by the lost link
// left, and that a connected single-scene load is done once the unit took it.
// The main window and the system page each run one.
class BatchReport {
public:
    explicit BatchReport(SceneCommands::ShowMsg show) : show(std::move(show)) {}

    // In the hold of gMac.modelMutex that queued the batch.
    void start(BatchWatch::Kind kind) { watch.start(kind); }
    void end() { watch.end(); }
    BatchWatch::Kind kind() const { return watch.kind(); }
    // An answered frame, as the link reports it.
    void noteReply(int frameType, int userId, int dataType, int channelId, int dataId);
    // The link was lost: says what the batch left undone, ends it and returns its kind.
    BatchWatch::Kind reportCut();

private:
    SceneCommands::ShowMsg show;
    BatchWatch watch;
};
