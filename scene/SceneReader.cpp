/*
 * Loads a scene file in three steps: loadSceneFile reads and descrambles the bytes, parseScene
 * turns the JSON into a ParsedScene apart from the model, and commitScene copies that into gMac.
 * Both parsers share readCommon for the document and header and readRecords for the channels. They
 * stop at the first fault that refuses the file, so nothing half-read is committed. Absent header
 * objects are tolerated, while absent channel records are not. The debug copy made during loading
 * passes through the masking functions near the end.
 */
#include "SceneReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSaveFile>

#include <cmath>
#include <cstddef>
#include <memory>

#include "SceneFormat.h"
#include "SceneScramble.h"
#include "model/MacState.h"
#include "model/RecordCodec.h"
#include "model/LogCategories.h"

namespace {

constexpr int kLogBlock = 32768;
constexpr int kByteMax = 255;
constexpr char kNoDataText[] = "(data Object.contains(data))";
constexpr char kDataNotObjectText[] = "data Object is Not Object!";

// A channel-record part of a group object ("music" or "output") and its log texts.
struct RecordPart {
    // Looked up twice, first for the object in the group and then for the array inside it.
    const char *key;
    int slotLen;  // numbers kept per record; longer records are cut
    int minLen;   // numbers that reach the device record
    const char *missingText;
    bool missingNamesGroup;  // a missing "output" is logged without the group's index
    const char *sizeText;
    const char *lenText;
    const char *badByteText;
};

// An input record may end after minLen numbers; the rest of its slot then keeps what the new
// SceneGroup held.
constexpr RecordPart kMusicPart = {kKeyMusic, kSceneInputLen, DT_INPUT_LEN_Q7M2, "get Music return false",
                                   true, "music Object nSize：", "music len ：", "Music return false"};
constexpr RecordPart kOutputPart = {kKeyOutput, kSceneOutputLen, DT_OUTPUT_LEN, "get output return false",
                                    false, "output Object nSize：", "output len ：", "output return false"};

// Group lines of the whole-device reader start with the group's index.
struct GroupLog {
    int index;  // -1 in a single-preset file

    // Returns the stream so that callers can append values with <<. The message goes out when the
    // last copy of the QDebug is destroyed, at the end of the caller's statement.
    QDebug line(const char *text) const
    {
        QDebug d = QMessageLogger(QT_MESSAGELOG_FILE, QT_MESSAGELOG_LINE, QT_MESSAGELOG_FUNC).debug(lcScene());
        d.noquote();
        // Group 2 logs "2 ->music len ：", while a single-preset file logs the text alone.
        if (index >= 0)
            d << index << QLatin1String("->") + QString::fromUtf8(text);
        else
            d << QString::fromUtf8(text);
        return d;
    }
};

// A number that the writers produce for a byte: a whole number 0 to 255.
bool byteOf(const QJsonValue &v, uint8_t &out)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // The range is checked before the cast, because converting an out-of-range double to uint8_t
    // is undefined. The floor test refuses 12.5, while 255.0 passes as 255.
    if (!(d >= 0 && d <= kByteMax) || d != std::floor(d))
        return false;
    out = uint8_t(d);
    return true;
}

// The first `max` elements of `a` as bytes; false at the first that is none.
bool readBytes(const QJsonArray &a, uint8_t *dst, int max)
{
    // Elements past `max` are not looked at, so a bad number there does no harm, and a short array
    // leaves the rest of `dst` as it was. On failure the bytes before the bad one are already
    // stored, so the caller must drop the buffer.
    const int n = qMin(a.size(), max);
    for (int i = 0; i < n; ++i) {
        if (!byteOf(a.at(i), dst[i])) {
            qCDebug(lcScene).noquote() << "场景文件字节值出错:" << i << a.at(i).toVariant().toString();
            return false;
        }
    }
    return true;
}

// Keeps a device count within the slots: -1 gives 0, and a count above kChannelSlots gives
// kChannelSlots.
int channelsNeeded(int count) { return qBound(0, count, kChannelSlots); }

// Copies the record array of one part into consecutive slots from `firstSlot`. `need` is the least
// number of records the device can do with, and `count` returns how many were stored, which may be
// more.
bool readRecords(const QJsonObject &group, const RecordPart &part, uint8_t *firstSlot, int need, int32_t &count,
                 const GroupLog &log)
{
    if (!group.contains(part.key)) {
        if (part.missingNamesGroup)
            log.line(part.missingText);
        else
            qCDebug(lcScene).noquote() << part.missingText;
        return false;
    }
    // toObject() gives an empty object for any other type, and a missing key gives an undefined
    // value. The one array test below therefore covers a wrong outer type, a missing inner key and
    // a wrong inner type.
    const QJsonValue inner = group.value(part.key).toObject().value(part.key);
    if (!inner.isArray()) {
        log.line("场景文件记录部分格式出错:") << part.key;
        return false;
    }
    const QJsonArray records = inner.toArray();
    log.line(part.sizeText) << records.size();
    // With `need` at 4, a file with three records is refused and one with five goes on.
    if (records.size() < need) {
        log.line("场景文件记录数不足:") << part.key << records.size();
        return false;
    }
    // Records beyond `need` are stored too, up to kChannelSlots, and must be just as valid: a bad
    // byte in a spare record still refuses the file.
    count = qMin(records.size(), kChannelSlots);
    for (int k = 0; k < count; ++k) {
        // A record that is not an array becomes an empty one and fails the length test below.
        const QJsonArray bytes = records.at(k).toArray();
        log.line(part.lenText) << bytes.size();
        if (bytes.size() < part.minLen) {
            log.line("场景文件记录过短:") << part.key << k;
            return false;
        }
        // The stride is the slot length, not the record's own length, so record 2 starts at 2 *
        // slotLen even when records 0 and 1 were short.
        if (!readBytes(bytes, firstSlot + k * part.slotLen, part.slotLen)) {
            log.line(part.badByteText);
            return false;
        }
    }
    return true;
}

// A missing name refuses the file; a short one, or one that is not an array, is
// zero-padded. `hasName` tells whether the file gave one.
bool readGroupName(const QJsonObject &group, SceneGroup &g, bool &hasName, const GroupLog &log)
{
    hasName = false;
    const QJsonValue v = group.value(kKeyGroupName);
    // Only an absent key counts as missing. A JSON null is present, so it falls to the array test
    // and is accepted without a name.
    if (v.isUndefined()) {
        log.line("get group_name return false");
        return false;
    }
    // Accepted with `hasName` still false, so a whole-device load keeps the model's name text for
    // this group.
    if (!v.isArray())
        return true;
    const QJsonArray a = v.toArray();
    log.line("group_name Object nSize：") << a.size();
    if (!readBytes(a, g.name, kGroupNameLen)) {
        log.line("group_name return false");
        return false;
    }
    hasName = true;
    return true;
}

// The inputs come first, and a fault there leaves the outputs unread. Each slot length must equal
// the size of its channel struct, since bytesOf presents the array as plain bytes and the records
// are placed by that stride.
bool readChannelRecords(const QJsonObject &group, SceneGroup &g, const GroupLog &log)
{
    return readRecords(group, kMusicPart, bytesOf(g.input), channelsNeeded(gMac.inputCount), g.copiedValue, log)
        && readRecords(group, kOutputPart, bytesOf(g.output), channelsNeeded(gMac.outputCount), g.outputCount, log);
}

// Preset names are GBK; local 8-bit text is UTF-8 from the first decoded name on.
QString presetNameText(const SceneGroup &g, int index)
{
    // Decoded with its own codec: the application's codec stays as it is.
    const QString name = gbkText(g.name, kGroupNameLen);
    qCDebug(lcScene).noquote() << index << "->解码整机音效名：" << name;
    return name;
}

using JsonKind = bool (QJsonValue::*)() const;

// The value of `key` when it is present and of `kind`; else logs why not.
bool memberOfKind(const QJsonObject &o, const char *key, JsonKind kind, const QString &missingText,
                  const QString &wrongKindText, QJsonValue &value)
{
    if (!o.contains(key)) {
        qCDebug(lcScene).noquote() << missingText;
        return false;
    }
    // Set before the kind is tested, so `value` may hold something of the wrong type after a false
    // return; use it only after true.
    value = o.value(key);
    // `kind` points to a test such as QJsonValue::isObject, which is called here on the value.
    if (!(value.*kind)()) {
        qCDebug(lcScene).noquote() << wrongKindText;
        return false;
    }
    return true;
}

// An absent or malformed company object is only logged: the header fields stay empty and the load
// goes on. A key missing inside the object gives an empty text.
void readCompany(const QJsonObject &top, const char *key, const SceneTextKey (&keys)[kCompanyKeyCount],
                 SceneHeader &h)
{
    // For the key "com" this is "comObject", and the missing-key message reads
    // "(comObject.contains(com))".
    const QString name = QString::fromLatin1(key) + "Object";
    QJsonValue v;
    if (!memberOfKind(top, key, &QJsonValue::isObject, QString("(%1.contains(%2))").arg(name, key),
                      name + " is Not Object!", v))
        return;
    const QJsonObject o = v.toObject();
    qCDebug(lcScene).noquote() << name + ":";
    for (const SceneTextKey &k : keys) {
        h.*k.field = o.value(k.key).toString();
        qCDebug(lcScene).noquote() << h.*k.field;
    }
}

// Notes the file does not give stay empty in the header. readDataInfo returns true all the same,
// so commitNotes then writes those empty notes over the program's.
void readNotes(const QJsonObject &info, SceneHeader &h)
{
    QJsonValue v;
    if (!memberOfKind(info, kKeyNoteArr, &QJsonValue::isArray, "data_info 没有 noteArr", "data_info noteArr 不是数组", v))
        return;
    const QJsonArray notes = v.toArray();
    qCDebug(lcScene).noquote() << "data_info noteArr nSize：" << notes.size();
    // Notes past kNoteCount are dropped.
    for (int k = 0; k < qMin(notes.size(), kNoteCount); ++k) {
        h.notes[k] = notes.at(k).toString();
        qCDebug(lcScene).noquote() << k << "noteArr:" << h.notes[k];
    }
}

// True when "data_info" was an object, so its notes replace the program's.
bool readDataInfo(const QJsonObject &top, SceneHeader &h)
{
    QJsonValue v;
    if (!memberOfKind(top, kKeyDataInfo, &QJsonValue::isObject, "(data_infoObject.contains(data_info))",
                      "data_infoObject is Not Object!", v))
        return false;
    const QJsonObject info = v.toObject();
    for (const SceneTextKey &k : kDataInfoTextKeys)
        h.*k.field = info.value(k.key).toString();
    for (const SceneIntKey &k : kDataInfoIntKeys)
        h.*k.field = info.value(k.key).toInt(0);
    h.noteCar = info.value(kKeyNoteCar).toString();
    readNotes(info, h);

    // Texts and integers interleave in key order, as the file has them.
    QMap<QString, QString> values;
    // The map serves only the log; the header is already filled.
    for (const SceneTextKey &k : kDataInfoTextKeys)
        values.insert(k.key, h.*k.field);
    for (const SceneIntKey &k : kDataInfoIntKeys)
        values.insert(k.key, QString::number(h.*k.field));
    qCDebug(lcScene).noquote() << "data_info Object:";
    for (const QString &value : qAsConst(values))
        qCDebug(lcScene).noquote() << value;
    return true;
}

// The document, its type and its header: what both readers share.
bool readCommon(const QByteArray &plain, const char *fileType, QJsonObject &top, SceneHeader &h, QString &fileText,
                bool &hasNotes)
{
    // Broken JSON, a top level that is not an object, or a wrong file type refuses the file.
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(plain, &err);
    if (doc.isNull() || err.error != QJsonParseError::NoError) {
        qCDebug(lcScene).noquote() << "jsonDoc.isNull QJsonParseError";
        return false;
    }
    if (!doc.isObject()) {
        qCDebug(lcScene).noquote() << "没有对象";
        return false;
    }
    top = doc.object();
    // A file without a type is accepted and leaves `fileText` empty. If the key is present, it
    // must match exactly; a value that is not a string reads as empty and is refused.
    if (top.contains(kKeyFileType)) {
        fileText = top.value(kKeyFileType).toString();
        qCDebug(lcScene).noquote() << "fileType:" << fileText;
        if (fileText != QLatin1String(fileType)) {
            qCDebug(lcScene).noquote() << "单组文件类型出错:" << fileText;
            return false;
        }
    }
    readCompany(top, kKeyCom, kComKeys, h);
    readCompany(top, kKeyClient, kClientKeys, h);
    // A missing "data_info" does not refuse the file; it only means there are no notes to commit.
    hasNotes = readDataInfo(top, h);
    return true;
}

bool readSystem(const QJsonObject &top, uint8_t *system)
{
    QJsonValue v;
    if (!memberOfKind(top, kKeySystem, &QJsonValue::isArray, "(system Object.contains(system))",
                      "场景文件系统数据不是数组", v))
        return false;
    const QJsonArray a = v.toArray();
    qCDebug(lcScene).noquote() << "group_name Object nSize：" << a.size();
    // Unlike a preset name, a short system image is refused rather than padded. Numbers past
    // kSystemImageLen are ignored.
    if (a.size() < kSystemImageLen) {
        qCDebug(lcScene).noquote() << "场景文件系统数据不足:" << a.size();
        return false;
    }
    if (!readBytes(a, system, kSystemImageLen)) {
        qCDebug(lcScene).noquote() << "system return false";
        return false;
    }
    return true;
}

// Replaces every note, including those that are empty in the header. The caller holds
// gMac.modelMutex.
void commitNotes(const SceneHeader &h)
{
    for (int i = 0; i < kNoteCount; ++i) {
        gMac.var.noteArr[i] = h.notes[i];
        qCDebug(lcScene).noquote() << "noteArr:" << i << "->" + h.notes[i];
    }
    gMac.var.noteCar = h.noteCar;
}

// Does not read the "system" bytes, though the writer puts them in single files as well.
// `p.single` is set last, so it stays null on each failure; `p.hasNotes` may already be set by
// then, which parseScene deals with.
bool parseSingle(const QByteArray &plain, ParsedScene &p)
{
    auto s = std::make_unique<SceneSingle>();
    QJsonObject top;
    if (!readCommon(plain, kFileTypeSingle, top, s->header, s->fileText, p.hasNotes))
        return false;
    QJsonValue data;
    if (!memberOfKind(top, kKeyData, &QJsonValue::isObject, kNoDataText, kDataNotObjectText, data))
        return false;
    const QJsonObject group = data.toObject();
    const GroupLog log{-1};
    bool hasName = false;
    // The name's bytes go into the preset. The flag is not passed on, because no name text is
    // decoded for a single file.
    if (!readGroupName(group, s->preset, hasName, log) || !readChannelRecords(group, s->preset, log))
        return false;
    p.single = std::move(s);
    return true;
}

// Takes the header, the system image and then the groups in order. One bad group refuses the whole
// file, even if the groups before it were good.
bool parseComplete(const QByteArray &plain, ParsedScene &p)
{
    auto s = std::make_unique<SceneComplete>();
    QJsonObject top;
    if (!readCommon(plain, kFileTypeComplete, top, s->header, s->fileText, p.hasNotes) || !readSystem(top, s->sysImage))
        return false;
    QJsonValue dataValue;
    if (!memberOfKind(top, kKeyData, &QJsonValue::isArray, kNoDataText, "(data Object is not Array!)", dataValue))
        return false;
    // Groups beyond the device's own are ignored. With groupCount at 6 and enough slots the limit
    // is 7, group 0 and six presets: a file with ten groups has seven read, one with three has
    // three.
    const QJsonArray data = dataValue.toArray();
    qCDebug(lcScene).noquote() << "data 用户组数据：" << data.size();
    // groupCount is set once at start-up, so reading it needs no lock.
    const int groups = qMin(data.size(), qMin(int(gMac.groupCount) + 1, kGroupSlots));
    // Group 0 is the live settings: a file without it has nothing to apply.
    if (groups == 0) {
        qCDebug(lcScene).noquote() << "场景文件没有用户组数据";
        return false;
    }
    for (int i = 0; i < groups; ++i) {
        if (!data.at(i).isObject()) {
            qCDebug(lcScene).noquote() << kDataNotObjectText;
            return false;
        }
        const QJsonObject group = data.at(i).toObject();
        const GroupLog log{i};
        if (!readGroupName(group, s->presets[i], p.hasName[i], log))
            return false;
        if (p.hasName[i])
            p.names[i] = presetNameText(s->presets[i], i);
        if (!readChannelRecords(group, s->presets[i], log))
            return false;
    }
    // The number of groups read, not the number in the file; commitScene goes by it when it copies
    // names.
    s->fileGroupCount = groups;
    p.complete = std::move(s);
    return true;
}

} // namespace

ParsedScene parseScene(SceneKind kind, const QByteArray &plain)
{
    ParsedScene p;
    const bool parsed = kind == SceneKind::Single ? parseSingle(plain, p) : parseComplete(plain, p);
    // A failed parse may have left notes or names in `p`, so a fresh, empty result is returned
    // instead.
    if (!parsed)
        return ParsedScene();
    return p;
}

// Copies the scene buffer, then the preset names, then the notes. With an empty scene no branch is
// taken and the model stays as it is.
void commitScene(const ParsedScene &scene)
{
    const SceneHeader *header = nullptr;
    if (scene.single) {
        gMac.sceneSingle = *scene.single;
        header = &scene.single->header;
    }
    if (scene.complete) {
        // Copies the whole struct, so slots past fileGroupCount also lose their earlier contents.
        gMac.sceneComplete = *scene.complete;
        header = &scene.complete->header;
        // A group without a name keeps the text the model already has.
        for (int i = 0; i < scene.complete->fileGroupCount; ++i) {
            if (scene.hasName[i])
                gMac.data.groupName[i] = scene.names[i];
        }
    }
    if (header && scene.hasNotes)
        commitNotes(*header);
}

bool readSingleScene(const QByteArray &plain)
{
    const ParsedScene scene = parseScene(SceneKind::Single, plain);
    // Needs no test first, since committing an empty scene does nothing.
    commitScene(scene);
    return bool(scene);
}

bool readCompleteScene(const QByteArray &plain)
{
    const ParsedScene scene = parseScene(SceneKind::Complete, plain);
    commitScene(scene);
    return bool(scene);
}

namespace {

// Stored as the number 42, a valid byte, so masking does not make a record unreadable for
// readBytes.
constexpr int kMaskByte = '*';
constexpr int kPasswordChars = 6;
// Where the lock dialogs keep the password: characters 2-7 of output 0's lock
// bytes, and two characters in item 35 of each of outputs 0 to 2.
constexpr int kLockPasswordFirst = int(offsetof(OutputChannel, encryptBytes)) + 2;
// The file holds a record as the struct's bytes in order, so a byte offset in OutputChannel is
// also the index in the JSON array.
constexpr int kItemPasswordFirst = int(offsetof(OutputChannel, mixLevelExt)) + 4;
constexpr int kItemPasswordChars = 2;
constexpr int kItemPasswordOutputs = 3;

// Stops at the end of a short record and never lengthens it.
void maskRange(QJsonArray &record, int first, int count)
{
    for (int i = first; i < qMin(first + count, record.size()); ++i)
        record[i] = QJsonValue(kMaskByte);
}

QJsonValue maskedGroup(const QJsonValue &groupValue)
{
    QJsonObject group = groupValue.toObject();
    QJsonObject part = group.value(kKeyOutput).toObject();
    // A group without an output array is returned unchanged.
    if (!groupValue.isObject() || !part.value(kKeyOutput).isArray())
        return groupValue;
    QJsonArray outputs = part.value(kKeyOutput).toArray();
    // Two characters in each of three outputs make up the six of the password. Output 0 also holds
    // all six in its lock bytes, hence the extra range for k == 0.
    for (int k = 0; k < qMin(outputs.size(), kItemPasswordOutputs); ++k) {
        if (!outputs.at(k).isArray())
            continue;
        QJsonArray record = outputs.at(k).toArray();
        maskRange(record, kItemPasswordFirst, kItemPasswordChars);
        if (k == 0)
            maskRange(record, kLockPasswordFirst, kPasswordChars);
        outputs[k] = record;
    }
    // The JSON containers are values, so `outputs` and `part` are copies. Each changed level must
    // be put back into the one above it, or the masking would be lost.
    part.insert(kKeyOutput, outputs);
    group.insert(kKeyOutput, part);
    return group;
}

QString debugCopyPath(SceneKind kind)
{
    const QString name = kind == SceneKind::Single ? QString::asprintf("single.%s", kSceneExtSingle)
                                                   : QString::asprintf("whole.%s", kSceneExtComplete);
    return QDir::current().absoluteFilePath(name);
}

// Failures here are only logged; they do not affect the load.
void writeDebugCopy(const QByteArray &plain, SceneKind kind, const QString &loadedPath)
{
    // The copy holds a customer's tuning in clear: written only on request.
    if (qEnvironmentVariableIsEmpty(kSceneDebugCopyVariable))
        return;
    const QString copyPath = debugCopyPath(kind);
    const QFileInfo copyInfo(copyPath);
    // canonicalFilePath resolves links, so the loaded file is recognised under another path too.
    // It is empty for a file that does not exist, which is why existence is tested first.
    if (copyInfo.exists() && copyInfo.canonicalFilePath() == QFileInfo(loadedPath).canonicalFilePath()) {
        qCDebug(lcScene).noquote() << "场景文件就是调试副本，不覆盖:" << copyPath;
        return;
    }
    const QByteArray masked = maskedScenePlain(plain);
    if (masked.isEmpty()) {
        qCDebug(lcScene).noquote() << "场景文件无法解析，不写调试副本";
        return;
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves the earlier copy in
    // place.
    QSaveFile copy(copyPath);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Text) || copy.write(masked) != masked.size() || !copy.commit())
        qCDebug(lcScene).noquote() << "调试副本写入失败:" << copyPath;
}

} // namespace

QByteArray maskedScenePlain(const QByteArray &plain)
{
    const QJsonDocument doc = QJsonDocument::fromJson(plain);
    if (!doc.isObject())
        return QByteArray();
    QJsonObject top = doc.object();
    const QJsonValue data = top.value(kKeyData);
    // An array of groups comes from a whole-device file, a single object from a single-preset
    // file. Other types pass through unmasked.
    if (data.isArray()) {
        QJsonArray groups = data.toArray();
        for (int i = 0; i < groups.size(); ++i)
            groups[i] = maskedGroup(groups.at(i));
        top.insert(kKeyData, groups);
    } else if (data.isObject()) {
        top.insert(kKeyData, maskedGroup(data));
    }
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

SceneLoad loadSceneFile(const QString &path, SceneKind kind, QByteArray &plain)
{
    // Cleared first, so that every early return leaves it empty.
    plain.clear();
    QFile file(path);
    // Tested before opening, so an oversized file is not read. A missing file has size 0 here and
    // is caught by the open below.
    if (file.size() > kMaxSceneFileSize) {
        qCDebug(lcScene).noquote() << "场景文件过大:" << file.size();
        return SceneLoad::TooLarge;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcScene).noquote() << "场景文件无法打开:" << path << file.errorString();
        return SceneLoad::CannotOpen;
    }
    qCDebug(lcScene).noquote() << "fileSize:" << file.size();
    // Read one byte past the cap, for files whose size is not known beforehand.
    QByteArray bytes = file.read(kMaxSceneFileSize + 1);
    // A pipe, for example, reports size 0 and passes the first test. The read stops at 4194305
    // bytes, one above the cap, which is enough to tell that there is too much.
    if (bytes.size() > kMaxSceneFileSize) {
        qCDebug(lcScene).noquote() << "场景文件过大:" << bytes.size();
        return SceneLoad::TooLarge;
    }
    // A failed read can look like a short or empty file; only error() tells them apart.
    if (file.error() != QFileDevice::NoError) {
        qCDebug(lcScene).noquote() << "场景文件读取出错:" << path << file.errorString();
        return SceneLoad::CannotOpen;
    }
    const int n = bytes.size();
    qCDebug(lcScene).noquote() << "fileBytes.size():" << n << ",M:" << n / kLogBlock << ",L:" << n % kLogBlock;
    // The transform is its own inverse, so this call descrambles. It must come before the debug
    // copy, which parses the text.
    scrambleSceneBytes(bytes);
    if (kind == SceneKind::Complete)
        qCDebug(lcScene).noquote() << "Write fileBytes:" << n;
    writeDebugCopy(bytes, kind, path);
    // Loaded means only that the bytes were read; whether they form a scene is for parseScene to
    // find out.
    plain = bytes;
    return SceneLoad::Loaded;
}
