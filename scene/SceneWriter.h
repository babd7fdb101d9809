#pragma once

#include <QString>

#include "model/MacState.h"

bool writeSingleScene(const QString &path);    // caller holds gMac.modelMutex
bool writeCompleteScene(const QString &path);  // caller holds the mutex: putLiveSettingsInSlot0, build, save
void putLiveSettingsInSlot0();                 // caller holds the mutex: data -> slot 0 of sceneComplete via encodeRecord
bool writeCompleteSceneCopy(const SceneComplete &scene, const QString &path); // no lock needed: builds from a copy and saves through QSaveFile; false on any failure
