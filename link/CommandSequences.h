#pragma once

#include <QByteArray>

#include "model/MacState.h"

// The senders that turn one user action into a series of frames in sendQueue.

// The status poll frame, returned in `out` and not queued.
QByteArray &buildStatusPoll(QByteArray &out) REQUIRES(gMac.modelMutex);
void sendFactoryReset() REQUIRES(gMac.modelMutex);
void clearPreset(int group) REQUIRES(gMac.modelMutex);
void recallPreset(int group) REQUIRES(gMac.modelMutex);
void storePreset(int group) REQUIRES(gMac.modelMutex);      // group 0 writes the live settings (UserID 0)
// The store's frames without its change sync: data's whole records, then the name.
void writePresetRecords(int group) REQUIRES(gMac.modelMutex);
// Starts the read of every preset that ends in a whole-device scene file at
// completeFilePath; the outcome appears in gMac.wholeDeviceSave.
void readAllGroups() REQUIRES(gMac.modelMutex);
void applyCompleteFile() REQUIRES(gMac.modelMutex);         // works on gMac.sceneComplete
void queueConnectSync() REQUIRES(gMac.modelMutex);
// A data lock set or opened in data: the password pairs of outputs 0-2 that
// changed, then the lock item, then a read of output 0, whose reply brings the
// password the unit reports (it takes the pairs when the lock item comes).
void queueDataLockChange() REQUIRES(gMac.modelMutex);
void sendInputSourceData() REQUIRES(gMac.modelMutex);
void sendMasterData() REQUIRES(gMac.modelMutex);
