#pragma once

#include <QString>

#include <memory>

#include "model/MacState.h"

// Tracks the read of every preset that saves a whole-device scene file. The file
// is written only when every name, input and output record of presets
// 1..groupCount has been stored; an unusable reply, an error answer to the last
// send of a frame or dropped frames end the read as failed. The outcome is in gMac.wholeDeviceSave.

// The scene copied under the lock when the read completed; written after the lock is released.
struct WholeDeviceSnapshot {
    std::unique_ptr<SceneComplete> scene;
    QString path;
};

// Sets isReadAllGroups and starts counting the replies.
void startWholeDeviceRead() REQUIRES(gMac.modelMutex);

// Whether the reply in rxHead answers one of the read's frames.
bool isWholeDeviceReply() REQUIRES(gMac.modelMutex);

// Notes the reply in rxHead (which must answer one of the read's frames), `stored`
// telling whether its payload was kept. Returns the scene to write when this
// reply completed the read.
WholeDeviceSnapshot noteWholeDeviceReply(bool stored) REQUIRES(gMac.modelMutex);

// Ends a running read as failed (its frames were dropped or answered with an
// error, or the link was lost: `outcome`); nothing is written.
void failWholeDeviceRead(const char *why, WholeDeviceSave outcome = WholeDeviceSave::ReadFailed) REQUIRES(gMac.modelMutex);

// Writes the file from a snapshot (nothing when it is empty) and records the
// outcome. Runs without the mutex.
void writeWholeDeviceSnapshot(WholeDeviceSnapshot &snapshot);
