/*
 * Builds the JSON text of a scene and saves it scrambled. takeSingleScene and
 * putLiveSettingsInSlot0 first encode the live model into the scene buffers. The functions ending
 * in Copy then turn a scene into text and write it, taking only the start-up counts from gMac, so
 * the file work can run on a copy without the lock. What groupObject and sceneText nest must match
 * what the reader looks up.
 */
#include "SceneWriter.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include "SceneFormat.h"
#include "SceneScramble.h"
#include "model/DataLock.h"
#include "model/Defaults.h"
#include "model/RecordCodec.h"
#include "model/LogCategories.h"

namespace {

constexpr int kLogBlock = 32768;

// Local time of writing, with milliseconds.
QString timestampText()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return QString::asprintf("%.4d/%.2d/%.2d-%.2d:%.2d:%.2d.%.3d", d.year(), d.month(), d.day(), t.hour(),
                             t.minute(), t.second(), t.msec());
}

// Read as unsigned, so 0xFF becomes 255 and not -1, which the reader would refuse.
QJsonArray byteArray(const void *bytes, int n)
{
    const uint8_t *p = static_cast<const uint8_t *>(bytes);
    QJsonArray a;
    for (int i = 0; i < n; ++i)
        a.append(int(p[i]));
    return a;
}

QJsonObject companyObject(const SceneHeader &h, const SceneTextKey (&keys)[kCompanyKeyCount])
{
    QJsonObject o;
    for (const SceneTextKey &k : keys)
        o.insert(k.key, h.*k.field);
    return o;
}

QJsonObject dataInfoObject(const SceneHeader &h)
{
    QJsonObject o;
    for (const SceneTextKey &k : kDataInfoTextKeys)
        o.insert(k.key, h.*k.field);
    for (const SceneIntKey &k : kDataInfoIntKeys)
        o.insert(k.key, int(h.*k.field));
    // Must follow the table loop, which has inserted the header's old stamp under the same key;
    // this insert replaces it.
    o.insert(kKeyUploadTime, timestampText());
    QJsonArray notes;
    for (const QString &n : h.notes)
        notes.append(n);
    o.insert(kKeyNoteArr, notes);
    o.insert(kKeyNoteCar, h.noteCar);
    return o;
}

QJsonObject groupObject(const SceneGroup &g, int inputs, int outputs)
{
    QJsonArray music;
    for (int c = 0; c < inputs; ++c)
        music.append(byteArray(&g.input[c], kSceneInputLen));
    QJsonArray output;
    for (int c = 0; c < outputs; ++c) {
        // Locked or not, the unit reports its last password: a file gets the factory's lock bytes.
        OutputChannel record = g.output[c];
        // Done on the local copy, so the scene keeps its own lock bytes.
        copyLockBytes(record, outputDefault(c), c);
        output.append(byteArray(&record, kSceneOutputLen));
    }
    QJsonObject o;
    o.insert(kKeyGroupName, byteArray(g.name, kGroupNameLen));
    o.insert(kKeyMusic, QJsonObject{{kKeyMusic, music}});
    o.insert(kKeyOutput, QJsonObject{{kKeyOutput, output}});
    return o;
}

// `data` is a group object or an array of groups and must fit `fileType`. `system` must point to
// at least kSystemImageLen bytes.
QByteArray sceneText(const SceneHeader &h, const QJsonValue &data, const char *fileType, const uint8_t *system)
{
    QJsonObject top;
    top.insert(kKeyClient, companyObject(h, kClientKeys));
    top.insert(kKeyCom, companyObject(h, kComKeys));
    top.insert(kKeyData, data);
    top.insert(kKeyDataInfo, dataInfoObject(h));
    top.insert(kKeyFileType, fileType);
    top.insert(kKeySystem, byteArray(system, kSystemImageLen));
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

// What the system said of the failed call that set `err`: the installer is
// told where to look. A file-size limit stops the write as a full disk does.
FileWriteError causeOf(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FileWriteError::NoSpace;
    case EACCES:
    case EPERM:
    case EROFS:
        return FileWriteError::NoPermission;
    case ENOENT:
    case ENOTDIR:
        return FileWriteError::NotFound;
    default:
        return FileWriteError::Other;
    }
}

// The earlier file stays in place unless every byte of the new one was written.
FileWriteError saveScene(QByteArray text, const QString &path)
{
    // `text` was passed by value, so the caller's array stays plain.
    scrambleSceneBytes(text);
    qCDebug(lcScene).noquote() << "写入场景文件:" << path << text.size();
    QSaveFile file(path);
    // Cleared because a failure that sets no errno would otherwise be blamed on an older error;
    // with 0, causeOf gives Other.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        // Taken before the logging, which may change errno.
        const FileWriteError why = causeOf(errno);
        qCDebug(lcScene).noquote() << "场景文件无法写入:" << path << file.errorString();
        return why;
    }
    // Flushed before the commit: a commit does not report what a buffered write lost.
    errno = 0;
    const bool written = file.write(text) == text.size() && file.flush();
    const int err = errno;
    if (!written || !file.commit()) {
        qCDebug(lcScene).noquote() << "场景文件写入失败:" << path << file.errorString();
        // `err` belongs to the write and the flush. If both succeeded and the commit failed, it
        // says nothing about the cause, so Other is reported.
        const FileWriteError why = written ? FileWriteError::Other : causeOf(err);
        file.cancelWriting();
        return why;
    }
    return FileWriteError::None;
}

// `why` may be null when the caller needs only success or failure.
bool saved(QByteArray text, const QString &path, FileWriteError *why)
{
    const FileWriteError error = saveScene(std::move(text), path);
    if (why)
        *why = error;
    return error == FileWriteError::None;
}

int boundedCount(int count) { return qBound(0, count, kChannelSlots); }

void copyNotes(SceneHeader &h)
{
    for (int i = 0; i < kNoteCount; ++i)
        h.notes[i] = gMac.var.noteArr[i];
    h.noteCar = gMac.var.noteCar;
}

// `dst` must have room for the whole wire form of that type. Bytes after it are left as they were,
// such as the rest of an input's scene slot.
void encodeInto(int dataType, int ch, void *dst) REQUIRES(gMac.modelMutex)
{
    QByteArray wire;
    encodeRecord(dataType, ch, wire);
    std::memcpy(dst, wire.constData(), size_t(wire.size()));
}

} // namespace

// Encodes every channel slot, though writeSingleSceneCopy writes only as many as the device has.
// Refreshes gMac.sceneSingle and returns a copy of it, which can be written after the lock is
// released.
SceneSingle takeSingleScene()
{
    SceneSingle &s = gMac.sceneSingle;
    std::memcpy(s.preset.name, gMac.data.groupNameBytes[0], kGroupNameLen);
    for (int c = 0; c < kChannelSlots; ++c) {
        encodeInto(DT_INPUT, c, &s.preset.input[c]);
        encodeInto(DT_OUTPUT, c, &s.preset.output[c]);
    }
    encodeInto(DT_SYSTEM, 0, s.sysImage);
    copyNotes(s.header);
    return s;
}

bool writeSingleSceneCopy(const SceneSingle &scene, const QString &path, FileWriteError *why)
{
    // The counts are set once at start-up, so reading them needs no lock.
    const QJsonObject group = groupObject(scene.preset, boundedCount(gMac.inputCount), boundedCount(gMac.outputCount));
    return saved(sceneText(scene.header, group, kFileTypeSingle, scene.sysImage), path, why);
}

bool writeSingleScene(const QString &path)
{
    return writeSingleSceneCopy(takeSingleScene(), path);
}

// Refreshes the names of all the device's groups, but channel records only in slot 0; the other
// presets keep the records already in the buffer.
void putLiveSettingsInSlot0()
{
    SceneComplete &s = gMac.sceneComplete;
    const int groups = qMin(int(gMac.groupCount) + 1, kGroupSlots);
    for (int g = 0; g < groups; ++g)
        std::memcpy(s.presets[g].name, gMac.data.groupNameBytes[g], kGroupNameLen);
    SceneGroup &live = s.presets[0];
    for (int c = 0; c < kChannelSlots; ++c)
        encodeInto(DT_INPUT, c, &live.input[c]);
    // Outputs beyond the device's count keep their earlier contents, while the inputs above are
    // encoded for every slot.
    for (int c = 0; c < boundedCount(gMac.outputCount); ++c)
        encodeInto(DT_OUTPUT, c, &live.output[c]);
    encodeInto(DT_SYSTEM, 0, s.sysImage);
    copyNotes(s.header);
}

bool writeCompleteScene(const QString &path)
{
    // Must come first, or the file would get whatever slot 0 last held.
    putLiveSettingsInSlot0();
    return writeCompleteSceneCopy(gMac.sceneComplete, path);
}

bool writeCompleteSceneCopy(const SceneComplete &scene, const QString &path, FileWriteError *why)
{
    // groupCount is set once at start-up, so reading it needs no lock.
    const int groups = qMin(int(gMac.groupCount) + 1, kGroupSlots);
    QJsonArray data;
    // A groupCount of 6 writes seven groups if the slots allow it. Each has all kChannelSlots
    // inputs and outputs, unlike a single file, which stops at the device's counts.
    for (int g = 0; g < groups; ++g)
        data.append(groupObject(scene.presets[g], kChannelSlots, kChannelSlots));
    const QByteArray text = sceneText(scene.header, data, kFileTypeComplete, scene.sysImage);
    qCDebug(lcScene).noquote() << "整机 fileBytes.size():" << text.size() << ",M:" << text.size() / kLogBlock << ",L:"
                       << text.size() % kLogBlock;
    return saved(text, path, why);
}
