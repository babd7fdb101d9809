#pragma once

#include <QByteArray>

#include "scene/SceneReader.h"
#include "model/MacState.h"

// Bring the scene that a reader has just loaded into the working copy and send
// it to the amplifier.

// The preset of a single-preset file becomes the live settings (UserID 0).
void applySingleScene() REQUIRES(gMac.modelMutex);
// Group 0 of a whole-device file becomes the live settings, group g preset g.
void applyCompleteScene() REQUIRES(gMac.modelMutex);

enum class SceneApplied { Applied, NotAScene, DataLocked };

// Applies a parsed scene file (empty: NotAScene), the lock bytes of outputs
// 0-2 left as the unit holds them. While the data are locked nothing of it is
// taken or applied: the lock hides the tuning a file would replace.
SceneApplied applyParsedScene(const ParsedScene &scene) REQUIRES(gMac.modelMutex);
