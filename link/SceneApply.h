#pragma once

#include <QByteArray>

#include "scene/SceneReader.h"

// Bring the scene that a reader has just loaded into the working copy and send
// it to the amplifier. Callers hold gMac.modelMutex.

// The preset of a single-preset file becomes the live settings (UserID 0).
void applySingleScene();
// Group 0 of a whole-device file becomes the live settings, group g preset g.
void applyCompleteScene();

enum class SceneApplied { Applied, NotAScene, DataLocked };

// Applies a parsed scene file (empty: NotAScene). A scene carries output 0's
// lock item, so while the data are locked nothing of it is taken or applied:
// any file would open them without the password.
SceneApplied applyParsedScene(const ParsedScene &scene);
