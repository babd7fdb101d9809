#pragma once

#include <QByteArray>
#include <QString>

// Readers of the plain JSON text of a scene file; the caller holds
// gMac.modelMutex. True: the scene buffers of that file type, their header,
// the notes and (whole-device) the preset-name texts hold the file. False:
// nothing in the model changed.
bool readSingleScene(const QByteArray &plain);
bool readCompleteScene(const QByteArray &plain);

enum class SceneKind { Single, Complete };

enum class SceneLoad {
    Loaded,
    CannotOpen,  // missing, not readable or a read error
    TooLarge,    // larger than kMaxSceneFileSize: not read at all
};

// The largest real file is about 270 KB.
constexpr qint64 kMaxSceneFileSize = 4 * 1024 * 1024;

// Set (to any text) to have the loader keep plain debug copies.
constexpr char kSceneDebugCopyVariable[] = "TESSALY_SCENE_DEBUG_COPY";

// Reads the scene file at `path` into `plain`, descrambled. When
// kSceneDebugCopyVariable is set, it also replaces the plain debug copy in the
// working folder ("single.qfxs" or "whole.qfxa") with the password characters
// masked. Needs no lock; `plain` is empty unless Loaded.
SceneLoad loadSceneFile(const QString &path, SceneKind kind, QByteArray &plain);

// The plain text in compact form with the password characters of every group
// masked; empty when it is not a JSON object.
QByteArray maskedScenePlain(const QByteArray &plain);
