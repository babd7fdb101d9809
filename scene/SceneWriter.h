#pragma once

#include <QString>

#include "model/MacState.h"

bool writeSingleScene(const QString &path) REQUIRES(gMac.modelMutex);
// data -> gMac.sceneSingle via encodeRecord, returned as a copy to write without it.
SceneSingle takeSingleScene() REQUIRES(gMac.modelMutex);
// No lock needed: builds from a copy and saves through QSaveFile; false on any
// failure, with its cause in `why` when given.
bool writeSingleSceneCopy(const SceneSingle &scene, const QString &path, FileWriteError *why = nullptr);
bool writeCompleteScene(const QString &path) REQUIRES(gMac.modelMutex);  // putLiveSettingsInSlot0, build, save
void putLiveSettingsInSlot0() REQUIRES(gMac.modelMutex);                 // data -> slot 0 of sceneComplete via encodeRecord
// The same for a whole-device scene.
bool writeCompleteSceneCopy(const SceneComplete &scene, const QString &path, FileWriteError *why = nullptr);
