#pragma once

#include <QList>
#include <QMap>

#include <cstdint>

#include "model/MacState.h"

// What a command's batch has left undone: which presets still wait for the
// acknowledgement of their last write, and whether the batch's last frame was
// answered. A batch cut by a lost link can so say which presets may hold part
// of their old settings, and a load can say it is done only once it is.
class BatchWatch {
public:
    enum class Kind { None, Recall, Store, SingleLoad, WholeLoad, DataLock };

    // Takes the frames now queued as the batch's. Call in the hold of
    // gMac.modelMutex that queued them.
    void start(Kind kind) REQUIRES(gMac.modelMutex);
    // An answered frame, as the link reports it; true when it was the batch's
    // last frame, which ends the watch.
    bool noteReply(int frameType, int userId, int dataType, int channelId, int dataId);
    void end() { *this = BatchWatch(); }

    Kind kind() const { return running; }
    // Presets whose last write was not acknowledged, in ascending order; 0 is
    // the live settings, watched in a whole-device load.
    QList<int> unfinishedPresets() const { return lastWrite.keys(); }
    // Whether the frame answered last is the batch's last frame.
    bool lastFrameAnswered() const { return answered == lastFrame.answered; }

private:
    // The ids a reply repeats (UserID, DataType, ChannelID, DataID), and how
    // many frames are answered once it is: a batch may send the same ids twice.
    struct FramePlace {
        uint32_t key = 0;
        int answered = 0;
    };
    static uint32_t keyOf(int userId, int dataType, int channelId, int dataId);
    bool reached(const FramePlace &place, uint32_t key) const;

    Kind running = Kind::None;
    int answered = 0;  // frames of the queue answered since the start
    FramePlace lastFrame;
    QMap<int, FramePlace> lastWrite;  // by preset
};
