#pragma once

#include <QString>

#include "model/MacState.h"

bool writeSingleScene(const QString &path);    // caller holds gMac.modelMutex
// Caller holds the mutex: data -> gMac.sceneSingle via encodeRecord, returned as a copy to write without it.
SceneSingle takeSingleScene();
// No lock needed: builds from a copy and saves through QSaveFile; false on any
// failure, with its cause in `why` when given.
bool writeSingleSceneCopy(const SceneSingle &scene, const QString &path, FileWriteError *why = nullptr);
bool writeCompleteScene(const QString &path);  // caller holds the mutex: putLiveSettingsInSlot0, build, save
void putLiveSettingsInSlot0();                 // caller holds the mutex: data -> slot 0 of sceneComplete via encodeRecord
// The same for a whole-device scene.
bool writeCompleteSceneCopy(const SceneComplete &scene, const QString &path, FileWriteError *why = nullptr);
