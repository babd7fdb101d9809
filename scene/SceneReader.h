#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

#include "model/MacState.h"

enum class SceneKind { Single, Complete };

// A scene file read aside from the model: the file work needs no lock, and
// what a failed read found never reaches the model.
struct ParsedScene {
    std::unique_ptr<SceneSingle> single;      // a single-preset file
    std::unique_ptr<SceneComplete> complete;  // a whole-device file
    bool hasNotes = false;
    // The whole-device file's preset-name texts, where its group had a name.
    QString names[kGroupSlots];
    bool hasName[kGroupSlots] = {};

    explicit operator bool() const { return single || complete; }
};

// Parses the plain JSON text of a scene file of that kind; empty when it is no
// scene of that kind. Needs no lock.
ParsedScene parseScene(SceneKind kind, const QByteArray &plain);
// The scene buffers of the file's type, their header, the notes and (whole
// device) the preset-name texts take the parsed file; nothing for an empty
// one.
void commitScene(const ParsedScene &scene) REQUIRES(gMac.modelMutex);

// Both in one, for a caller that holds gMac.modelMutex. True: the model holds
// the file. False: nothing in the model changed.
bool readSingleScene(const QByteArray &plain) REQUIRES(gMac.modelMutex);
bool readCompleteScene(const QByteArray &plain) REQUIRES(gMac.modelMutex);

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
