#pragma once

#include <QByteArray>

// The senders that turn one user action into a series of frames in sendQueue.
// Callers hold gMac.modelMutex for the whole call.

// The status poll frame, returned in `out` and not queued.
QByteArray &buildStatusPoll(QByteArray &out);
void sendFactoryReset();
void clearPreset(int group);
void recallPreset(int group);
void storePreset(int group);      // group 0 writes the live settings (UserID 0)
// The store's frames without its change sync: data's whole records, then the name.
void writePresetRecords(int group);
// Starts the read of every preset that ends in a whole-device scene file at
// completeFilePath; the outcome appears in gMac.wholeDeviceSave.
void readAllGroups();
void applyCompleteFile();         // works on gMac.sceneComplete
void queueConnectSync();
// A data lock set or opened in data: the password pairs of outputs 0-2 that
// changed, then the lock item, then a read of output 0, whose reply brings the
// password the unit reports (it takes the pairs when the lock item comes).
void queueDataLockChange();
void sendInputSourceData();
void sendMasterData();
