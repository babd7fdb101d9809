/*
 * Checks how scene files are written, read and applied, from the bytes on disk to the frames
 * queued for the amplifier. A scene goes from the global model gMac through a writer into a
 * scrambled JSON file; on the way back loadSceneFile unscrambles it, a reader parses it into
 * gMac.sceneSingle or gMac.sceneComplete, and the apply functions carry that buffer into the
 * working copy and the send queue. The tests share gMac and the process's working folder, so init
 * prepares both before each row. Valid texts come from goldenTexts or are put together by hand,
 * and the edit helpers turn them into damaged ones.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>

#include "LinkTestUtil.h"
#include "SceneLockFixture.h"
#include "link/ChangeSync.h"
#include "model/DataLock.h"
#include "model/Defaults.h"
#include "model/MacState.h"
#include "model/RecordCodec.h"
#include "model/RecordHelpers.h"
#include "model/SpeakerTypes.h"
#include "link/SceneApply.h"
#include "scene/SceneFormat.h"
#include "scene/SceneReader.h"
#include "scene/SceneScramble.h"
#include "scene/SceneWriter.h"

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so a comparison
// with expected content fails in both cases.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True when the file took the full count of bytes. WriteOnly empties an existing file first, and
// the QFile closes, and so flushes, when the function returns.
bool putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Scrambling is an XOR with a mask that depends on the offset, so the same call also takes it off
// again.
QByteArray plainOf(const QString &path)
{
    QByteArray b = fileBytes(path);
    scrambleSceneBytes(b);
    return b;
}

// Turns a JSON array of numbers into bytes. toInt gives 0 for a value that is no number, and the
// cast keeps the low eight bits, so 200 becomes the byte C8. It checks nothing: use it on arrays
// whose content is known to be in range.
QByteArray bytesOfArray(const QJsonArray &a)
{
    QByteArray b;
    for (const QJsonValue &v : a)
        b.append(char(v.toInt()));
    return b;
}

// Distinct, non-default bytes in every stored part of data.
void fillWorkingCopyWithPattern()
{
    // The byte depends on the channel and on the position, so a swapped record or a shifted byte
    // shows: input 2 byte 3 is 2 * 7 + 3 = 17, output 2 byte 3 is 2 * 11 + 3 * 3 = 31. Larger sums
    // wrap at 256.
    MacData &d = gMac.data;
    for (int c = 0; c < kChannelSlots; ++c) {
        uint8_t *in = bytesOf(&d.input[c]);
        for (int i = 0; i < int(sizeof(InputChannel)); ++i)
            in[i] = uint8_t(c * 7 + i);
        uint8_t *out = bytesOf(&d.output[c]);
        for (int i = 0; i < DT_OUTPUT_LEN; ++i)
            out[i] = uint8_t(c * 11 + i * 3);
    }
    // The pattern would put 0x60 here, since 288 * 3 = 864 and 864 - 768 = 96. The first byte of
    // output 0's lock item has to be 0x20 for the data to count as open.
    d.output[0].encryptBytes[0] = 0x20;
    uint8_t *sys = bytesOf(&d.inputSourceData);
    for (int i = 0; i < kSystemImageLen; ++i)
        sys[i] = uint8_t(200 + i);
    // These are the GBK bytes of 你好, which the whole-device tests expect to find decoded as the
    // name of group 0.
    std::memcpy(d.groupNameBytes[0], "\xC4\xE3\xBA\xC3", 4);
}

// What a file holds of output record c: the lock's bytes as the factory has
// them, the password pairs of outputs 0-2 and output 0's lock item.
QByteArray asFiled(QByteArray record, int c)
{
    // The replacements are as long as what they replace, 2 bytes for 2 and 8 for 8, so the record
    // keeps its length. The record is passed by value and the caller's bytes stay as they were;
    // outputs from 3 up come back unchanged.
    if (c < 3)
        record.replace(284, 2, QByteArray(2, '\0'));
    if (c == 0)
        record.replace(288, 8, QByteArray::fromHex("2000202020202000"));
    return record;
}

// Flattens a header into one list, walking the key tables and reading the field each entry points
// to. The order is fixed by the tables, so two headers can be compared value by value; numbers go
// in as decimal text.
QStringList headerValues(const SceneHeader &h)
{
    QStringList v;
    for (const SceneTextKey &k : kComKeys)
        v << h.*k.field;
    for (const SceneTextKey &k : kClientKeys)
        v << h.*k.field;
    for (const SceneTextKey &k : kDataInfoTextKeys)
        v << h.*k.field;
    for (const SceneIntKey &k : kDataInfoIntKeys)
        v << QString::number(h.*k.field);
    for (const QString &n : h.notes)
        v << n;
    v << h.noteCar;
    return v;
}

// Takes the whole group in one piece, so its name and its two counts are compared along with the
// records.
QByteArray groupBytes(const SceneGroup &g) { return raw(&g, sizeof(SceneGroup)); }

// Everything a scene read may touch.
QByteArray modelSnapshot()
{
    // The byte blocks have fixed sizes and can be joined as they are. A field left out here would
    // be a field whose change malformedFileChangesNothing and lockedDataTakeNoScene cannot notice.
    const MacData &d = gMac.data;
    QByteArray s = raw(&d.input, sizeof d.input) + raw(&d.output, sizeof d.output)
        + raw(&d.inputSourceData, kSystemImageLen) + raw(&d.groupNameBytes, sizeof d.groupNameBytes);
    QStringList texts;
    for (const QString &n : d.groupName)
        texts << n;
    for (const QString &n : gMac.var.noteArr)
        texts << n;
    texts << gMac.var.noteCar;
    texts << headerValues(gMac.sceneSingle.header) << gMac.sceneSingle.fileText;
    texts << headerValues(gMac.sceneComplete.header) << gMac.sceneComplete.fileText;
    // The zero character between the texts keeps their borders: without it "ab" next to "c" and
    // "a" next to "bc" would give the same snapshot.
    s += texts.join(QChar(0)).toUtf8();
    s += groupBytes(gMac.sceneSingle.preset) + raw(gMac.sceneSingle.sysImage, sizeof gMac.sceneSingle.sysImage);
    for (const SceneGroup &g : gMac.sceneComplete.presets)
        s += groupBytes(g);
    s += raw(gMac.sceneComplete.sysImage, sizeof gMac.sceneComplete.sysImage);
    s += QByteArray::number(gMac.sceneComplete.fileGroupCount);
    return s;
}

// A model state that no test file holds.
void makeModelDifferFromFiles()
{
    // If the model already held what a file holds, a read that stored part of it and then failed
    // would leave no trace. These values differ from the ones the test files carry, so a partial
    // store shows in the snapshot.
    for (int i = 0; i < kNoteCount; ++i)
        gMac.var.noteArr[i] = QString("before %1").arg(i);
    gMac.var.noteCar = "before";
    for (QString &n : gMac.data.groupName)
        n = "before";
    // The cast to void pointer tells the compiler that overwriting the whole object byte by byte
    // is meant.
    std::memset(static_cast<void *>(&gMac.sceneSingle.preset), 0x33, sizeof(SceneGroup));
    gMac.sceneSingle.header.companyBrand = "before";
    for (SceneGroup &g : gMac.sceneComplete.presets)
        std::memset(static_cast<void *>(&g), 0x44, sizeof(SceneGroup));
    gMac.sceneComplete.header.clientBrand = "before";
    gMac.sceneComplete.fileGroupCount = 3;
}

// Scrambled onto disk, then through the load command's loader and the reader.
bool loadThroughFile(const QString &path, const QByteArray &plainText, bool complete)
{
    // The caller's text stays plain; a copy is scrambled for the disk.
    QByteArray bytes = plainText;
    scrambleSceneBytes(bytes);
    if (!putFile(path, bytes))
        return false;
    QByteArray plain;
    // False may come from the disk, from the loader or from the reader, and the caller cannot tell
    // which. The size cap belongs to the loader, so an oversized text is stopped here before a
    // reader sees it.
    if (loadSceneFile(path, complete ? SceneKind::Complete : SceneKind::Single, plain) != SceneLoad::Loaded)
        return false;
    return complete ? readCompleteScene(plain) : readSingleScene(plain);
}

// The bytes as a JSON array, written out by hand.
QByteArray numbers(const QByteArray &bytes)
{
    // The cast to uint8_t keeps bytes from 128 up positive: the bytes 01 C8 become "[1,200]" and
    // not "[1,-56]", which a reader has to refuse.
    QByteArray t = "[";
    for (int i = 0; i < bytes.size(); ++i)
        t += (i ? "," : "") + QByteArray::number(uint8_t(bytes[i]));
    return t + "]";
}

// Bytes that count up from seed * 13, wrapping at 256: pattern(72, 2) starts with 26, 27, 28.
// Neighbouring seeds start 13 apart, so records made from them differ at the same position.
QByteArray pattern(int n, int seed)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char((seed * 13 + i) & 0xFF);
    return b;
}

// Record k is pattern(len, seed + k), so a test can work out what each record must hold: record 3
// of handRecords(10, 296, 50) is pattern(296, 53).
QByteArray handRecords(int count, int len, int seed)
{
    QByteArray t = "[";
    for (int k = 0; k < count; ++k)
        t += (k ? "," : "") + numbers(pattern(len, seed + k));
    return t + "]";
}

using JsonEdit = std::function<void(QJsonObject &)>;

// Parses, edits and writes the text again. Qt keeps the keys of an object sorted and the output is
// compact, so key order and spacing are Qt's afterwards; the values the edit left alone stay the
// same.
QByteArray edited(const QByteArray &plain, const JsonEdit &edit)
{
    QJsonObject top = QJsonDocument::fromJson(plain).object();
    edit(top);
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

// Edits group `g` of a whole-device text, or the group of a single-preset one (g -1).
JsonEdit onGroup(int g, const std::function<void(QJsonObject &)> &edit)
{
    // The arguments are captured by value because the returned edit runs after this call is over.
    return [g, edit](QJsonObject &top) {
        // Qt's JSON getters hand out copies. The group is therefore taken out, edited and put
        // back, and for a whole-device text the array around it as well; without the last
        // assignment the edit would be lost.
        if (g < 0) {
            QJsonObject group = top["data"].toObject();
            edit(group);
            top["data"] = group;
            return;
        }
        QJsonArray groups = top["data"].toArray();
        QJsonObject group = groups[g].toObject();
        edit(group);
        groups[g] = group;
        top["data"] = groups;
    };
}

// Edits the inner record array of "music" or "output".
std::function<void(QJsonObject &)> onRecords(const QString &part, const std::function<void(QJsonArray &)> &edit)
{
    // The records sit two levels down under the same key twice, as in group["music"]["music"], so
    // both levels have to be written back after the edit.
    return [part, edit](QJsonObject &group) {
        QJsonObject outer = group[part].toObject();
        QJsonArray records = outer[part].toArray();
        edit(records);
        outer[part] = records;
        group[part] = outer;
    };
}

// Takes a QJsonValue and not an int, so a row can also plant a text, a null or a fraction. The
// record and the index must exist already; assigning does not lengthen an array.
std::function<void(QJsonArray &)> setNumber(int record, int index, const QJsonValue &v)
{
    return [record, index, v](QJsonArray &records) {
        QJsonArray r = records[record].toArray();
        r[index] = v;
        records[record] = r;
    };
}

// Cuts a record down from its end to len numbers. A record that is short enough already is left as
// it is.
std::function<void(QJsonArray &)> truncateRecord(int record, int len)
{
    return [record, len](QJsonArray &records) {
        QJsonArray r = records[record].toArray();
        while (r.size() > len)
            r.removeLast();
        records[record] = r;
    };
}

// Drops records from the end, so the ones that stay keep their channel numbers.
std::function<void(QJsonArray &)> keepRecords(int count)
{
    return [count](QJsonArray &records) {
        while (records.size() > count)
            records.removeLast();
    };
}

// Unscrambled JSON, ready for edited and for the readers. Both members are empty when writing
// failed, which the data functions check before they build rows.
struct GoldenTexts {
    QByteArray single;
    QByteArray complete;
};

// Plain texts written by the program from a patterned model, with notes and names of its own.
GoldenTexts goldenTexts()
{
    // A data function runs before init has run for its rows, so the model is reset here. The call
    // leaves the pattern, the notes and the names behind in gMac: a test that calls it in its body
    // has to reset the model again before it looks for loaded values.
    initGlobalData();
    fillWorkingCopyWithPattern();
    for (int i = 0; i < kNoteCount; ++i)
        gMac.var.noteArr[i] = QString("file note %1").arg(i);
    gMac.var.noteCar = "file car";
    for (int g = 1; g <= 10; ++g) {
        // Preset g is filled with the byte g, so a group that ends up in the wrong slot shows. Its
        // name starts with the letter g places after A: preset 1 is "B", preset 10 is "K".
        std::memset(static_cast<void *>(&gMac.sceneComplete.presets[g]), g, sizeof(SceneGroup));
        gMac.data.groupNameBytes[g][0] = uint8_t('A' + g);
    }
    // The folder and both files go when the function returns; the texts in the return statement
    // are read before that.
    QTemporaryDir tmp;
    const QString single = tmp.filePath("s.qfxs");
    const QString complete = tmp.filePath("c.qfxa");
    if (!writeSingleScene(single) || !writeCompleteScene(complete))
        return {};
    return {plainOf(single), plainOf(complete)};
}

const QByteArray kPlainStart = "{\"client\":{\"company_brand\":";
// The start of the plain text, each byte XORed with its offset: 7B ^ 0 = 7B, 22 ^ 1 = 23, 63 ^ 2 =
// 61. Spelling it out pins the scrambling itself, which a round trip through the same function
// would not.
const QByteArray kScrambledStart = QByteArray::fromHex("7B23616F6D6068732A3371296F62637F717F6B4C766777797C3B20");

} // namespace

class TestScene : public QObject {
    Q_OBJECT

private slots:
    void init();

    void scrambleUsesOffsetMask();
    void singleFileGolden();
    void completeFileGolden();
    void saveReplacesOldFileCompletely();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();

    void handBuiltSingleFile();
    void handBuiltCompleteFile();
    void malformedFileChangesNothing_data();
    void malformedFileChangesNothing();
    void fileSizeCapEnds_data();
    void fileSizeCapEnds();
    void refusedFileLogsWhy_data();
    void refusedFileLogsWhy();
    void readerLogsHeaderAndNamesInFileOrder();
    void debugCopyMasksPassword();
    void debugCopyNeverReplacesLoadedFile();

    void applySingleSceneWritesLiveSettings_data();
    void applySingleSceneWritesLiveSettings();
    void applyCompleteSceneWritesEveryGroup_data();
    void applyCompleteSceneWritesEveryGroup();
    void outOfRangeValuesLoadHarmlessly();
    void doubledBlockByteOfAFileTakesTheLaterByte_data();
    void doubledBlockByteOfAFileTakesTheLaterByte();
    void lockedDataTakeNoScene_data();
    void lockedDataTakeNoScene();

private:
    // A new folder for each row. Assigning the next one destroys the one before it together with
    // its files.
    std::unique_ptr<QTemporaryDir> dir;
    QString pathOf(const QString &name) const { return dir->filePath(name); }
};

void TestScene::init()
{
    // The debug copies these tests look at are written only on request.
    qputenv(kSceneDebugCopyVariable, "1");
    // The notes are emptied by hand because goldenTexts and earlier tests leave their own here,
    // and a file without notes is expected to keep what the model has.
    for (QString &n : gMac.var.noteArr)
        n.clear();
    gMac.var.noteCar.clear();
    initGlobalData();
    // Fresh buffers, so groups or records from an earlier load cannot pass for ones just read. The
    // default header goes in afterwards, as the assignment of an empty buffer would wipe it.
    gMac.sceneSingle = SceneSingle();
    gMac.sceneComplete = SceneComplete();
    gMac.sceneSingle.header = gMac.sceneHeaderDefaults;
    gMac.sceneComplete.header = gMac.sceneHeaderDefaults;
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    // The load command writes its plain debug copy into the working folder.
    QVERIFY(QDir::setCurrent(dir->path()));
}

void TestScene::scrambleUsesOffsetMask()
{
    // 70000 bytes reach past 65536, so the offsets checked cover the places where an 8-bit, a
    // signed 16-bit and an unsigned 16-bit counter turn over. The mask is the offset's low byte:
    // offset 255 gives 5A ^ FF = A5, offset 256 gives 5A again.
    QByteArray b(70000, char(0x5A));
    scrambleSceneBytes(b);
    const int offsets[] = {0, 1, 255, 256, 32767, 32768, 32769, 65536, 65537};
    for (int n : offsets)
        QCOMPARE(uint8_t(b[n]), uint8_t(0x5A ^ (n & 0xFF)));
    // A second pass brings the text back, which plainOf and loadThroughFile build on.
    scrambleSceneBytes(b);
    QCOMPARE(b, QByteArray(70000, char(0x5A)));
}

// Pins the written file from its first scrambled bytes to the last record, then reads it back into
// emptied buffers. The first half compares with encodeRecord and literal text, so a mistake shared
// by writer and reader cannot cancel itself out.
void TestScene::singleFileGolden()
{
    fillWorkingCopyWithPattern();
    // One note with Chinese letters, a space, quotes, a backslash, a tab and a line end, to cover
    // UTF-8 and the JSON escapes. Note 31 is the last of the 32.
    gMac.var.noteArr[0] = QString::fromUtf8("前门 \"L\"\\\t\n");
    gMac.var.noteArr[31] = "sub";
    gMac.var.noteCar = "estate";
    const QString path = pathOf("a.qfxs");
    QVERIFY(writeSingleScene(path));

    QCOMPARE(fileBytes(path).left(kScrambledStart.size()), kScrambledStart);
    const QByteArray plain = plainOf(path);
    QVERIFY(plain.startsWith(kPlainStart));
    QVERIFY(plain.endsWith("}"));
    // The text has to be compact. The space in the note does not trip the second check, because
    // the quote after it is escaped and a backslash stands between them.
    QVERIFY(!plain.contains('\n') && !plain.contains(' ' + QByteArray("\"")));
    QVERIFY(plain.contains(QString::fromUtf8("\"noteArr\":[\"前门 \\\"L\\\"\\\\\\t\\n\",").toUtf8()));
    QVERIFY(plain.contains(",\"fileType\":\"single\",\"system\":["));

    QJsonParseError err;
    const QJsonObject top = QJsonDocument::fromJson(plain, &err).object();
    QCOMPARE(err.error, QJsonParseError::NoError);
    QCOMPARE(top.keys(), (QStringList{"client", "com", "data", "data_info", "fileType", "system"}));

    const QJsonObject info = top["data_info"].toObject();
    // 19 header values, the array of notes and the extra note make 21 keys.
    QCOMPARE(info.size(), 21);
    QVERIFY(QRegularExpression("^\\d{4}/\\d{2}/\\d{2}-\\d{2}:\\d{2}:\\d{2}\\.\\d{3}$")
                .match(info["data_upload_time"].toString())
                .hasMatch());
    QCOMPARE(info["data_head_data"].toInt(), 94);
    QCOMPARE(info["noteArr"].toArray().size(), 32);
    QCOMPARE(info["noteArr"].toArray()[31].toString(), QString("sub"));
    QCOMPARE(info["noteCar"].toString(), QString("estate"));
    QCOMPARE(top["com"].toObject()["company_weixin"].toString(), QString("Pellaro"));
    QCOMPARE(top["client"].toObject().size(), 9);

    QByteArray system;
    encodeRecord(DT_SYSTEM, 0, system);
    QCOMPARE(bytesOfArray(top["system"].toArray()), system);

    const QJsonObject group = top["data"].toObject();
    QCOMPARE(bytesOfArray(group["group_name"].toArray()), raw(gMac.data.groupNameBytes[0], 16));
    const QJsonArray music = group["music"].toObject()["music"].toArray();
    const QJsonArray output = group["output"].toObject()["output"].toArray();
    // A single-preset file holds 16 inputs but 10 outputs; a whole-device file has 16 of each per
    // group.
    QCOMPARE(music.size(), 16);
    QCOMPARE(output.size(), 10);
    QByteArray wire;
    for (int c = 0; c < 16; ++c) {
        const QByteArray element = bytesOfArray(music[c].toArray());
        QCOMPARE(element.size(), 288);
        // An input is filed in a slot of 288 bytes: the 72 bytes of its wire record, then 72 + 216
        // = 288 filled up with zeros.
        QCOMPARE(element.left(72), encodeRecord(DT_INPUT, c, wire));
        QCOMPARE(element.mid(72), QByteArray(216, '\0'));
    }
    for (int c = 0; c < 10; ++c)
        QCOMPARE(bytesOfArray(output[c].toArray()), asFiled(encodeRecord(DT_OUTPUT, c, wire), c));

    // Read back into emptied buffers and notes.
    const SceneSingle written = gMac.sceneSingle;
    // The buffer and the notes are emptied after the copy is taken, so what is found below can
    // have come from the file alone.
    gMac.sceneSingle = SceneSingle();
    for (QString &n : gMac.var.noteArr)
        n.clear();
    gMac.var.noteCar.clear();
    QByteArray loaded;
    QCOMPARE(loadSceneFile(path, SceneKind::Single, loaded), SceneLoad::Loaded);
    QCOMPARE(loaded, plain);
    QVERIFY(readSingleScene(loaded));
    const SceneSingle &read = gMac.sceneSingle;
    QCOMPARE(raw(read.preset.input, sizeof read.preset.input), raw(written.preset.input, sizeof written.preset.input));
    for (int c = 0; c < 10; ++c)
        QCOMPARE(raw(&read.preset.output[c], DT_OUTPUT_LEN), asFiled(raw(&written.preset.output[c], DT_OUTPUT_LEN), c));
    // The file has outputs 0 to 9; the six slots after them stay zero in the buffer.
    QCOMPARE(raw(&read.preset.output[10], 6 * DT_OUTPUT_LEN), QByteArray(6 * DT_OUTPUT_LEN, '\0'));
    QCOMPARE(raw(read.preset.name, 16), raw(written.preset.name, 16));
    QCOMPARE(read.preset.copiedValue, 16);
    QCOMPARE(read.preset.outputCount, 10);
    // The single file does carry system bytes, as checked above, but reading one does not store
    // them in the buffer.
    QCOMPARE(raw(read.sysImage, sizeof read.sysImage), QByteArray(sizeof read.sysImage, '\0'));
    QCOMPARE(read.fileText, QString("single"));
    SceneHeader expected = written.header;
    // The upload time is held against the text in the file and not against the buffer the writer
    // left.
    expected.dataUploadTime = info["data_upload_time"].toString();
    QCOMPARE(headerValues(read.header), headerValues(expected));
    QCOMPARE(gMac.var.noteArr[0], QString::fromUtf8("前门 \"L\"\\\t\n"));
    QCOMPARE(gMac.var.noteArr[31], QString("sub"));
    QCOMPARE(gMac.var.noteCar, QString("estate"));
}

// Group 0 is written from the working copy and groups 1 to 10 from the preset buffer, so the two
// sources get different contents: the pattern for the first, a constant byte per group for the
// others.
void TestScene::completeFileGolden()
{
    fillWorkingCopyWithPattern();
    // What the whole-device read leaves: preset records and names from the amplifier.
    for (int g = 1; g <= 10; ++g) {
        SceneGroup &slot = gMac.sceneComplete.presets[g];
        // In group 7 the input bytes are 7 and the output bytes 107, so neither a mixed-up group
        // nor inputs taken for outputs would go unnoticed.
        std::memset(&slot.input, g, sizeof slot.input);
        std::memset(&slot.output, 100 + g, sizeof slot.output);
        gMac.data.groupNameBytes[g][0] = uint8_t('A' + g);
    }
    const QString path = pathOf("all.qfxa");
    QVERIFY(writeCompleteScene(path));

    QCOMPARE(fileBytes(path).left(kScrambledStart.size()), kScrambledStart);
    const QByteArray plain = plainOf(path);
    QVERIFY(plain.startsWith(kPlainStart));
    const QJsonObject top = QJsonDocument::fromJson(plain).object();
    QCOMPARE(top["fileType"].toString(), QString("complete"));
    const QJsonArray data = top["data"].toArray();
    QCOMPARE(data.size(), 11);
    QByteArray wire;
    for (int g = 0; g <= 10; ++g) {
        const QJsonObject group = data[g].toObject();
        const QJsonArray music = group["music"].toObject()["music"].toArray();
        const QJsonArray output = group["output"].toObject()["output"].toArray();
        QCOMPARE(music.size(), 16);
        QCOMPARE(output.size(), 16);
        QCOMPARE(bytesOfArray(group["group_name"].toArray()), raw(gMac.data.groupNameBytes[g], 16));
        for (int c = 0; c < 16; ++c) {
            const QByteArray in = bytesOfArray(music[c].toArray());
            const QByteArray out = bytesOfArray(output[c].toArray());
            QCOMPARE(in.size(), 288);
            QCOMPARE(out.size(), 296);
            if (g == 0) {
                QCOMPARE(in.left(72), encodeRecord(DT_INPUT, c, wire));
                // Outputs 10 to 15 of group 0 go out as zeros although the pattern filled them in
                // the working copy too.
                QCOMPARE(out, c < 10 ? asFiled(encodeRecord(DT_OUTPUT, c, wire), c) : QByteArray(296, '\0'));
            } else {
                QCOMPARE(in, QByteArray(288, char(g)));
                // The stored presets get the factory lock as well: the password pairs and the lock
                // item are replaced in each group, not just in the live one.
                QCOMPARE(out, asFiled(QByteArray(296, char(100 + g)), c));
            }
        }
    }
    QCOMPARE(bytesOfArray(top["system"].toArray()), encodeRecord(DT_SYSTEM, 0, wire));

    // A copy on the heap to compare with, since the next statement empties the buffer. The names
    // are cleared too, so the reader has to decode them from the file.
    const auto written = std::make_unique<SceneComplete>(gMac.sceneComplete);
    gMac.sceneComplete = SceneComplete();
    for (QString &n : gMac.data.groupName)
        n.clear();
    QByteArray loaded;
    QCOMPARE(loadSceneFile(path, SceneKind::Complete, loaded), SceneLoad::Loaded);
    QVERIFY(readCompleteScene(loaded));
    const SceneComplete &read = gMac.sceneComplete;
    QCOMPARE(read.fileGroupCount, 11);
    QCOMPARE(read.fileText, QString("complete"));
    QCOMPARE(raw(read.sysImage, kSystemImageLen), raw(written->sysImage, kSystemImageLen));
    for (int g = 0; g <= 10; ++g) {
        const SceneGroup &r = read.presets[g];
        const SceneGroup &w = written->presets[g];
        QCOMPARE(raw(r.input, sizeof r.input), raw(w.input, sizeof w.input));
        for (int c = 0; c < 16; ++c)
            QCOMPARE(raw(&r.output[c], DT_OUTPUT_LEN), asFiled(raw(&w.output[c], DT_OUTPUT_LEN), c));
        QCOMPARE(raw(r.name, 16), raw(w.name, 16));
        QCOMPARE(r.copiedValue, 16);
        QCOMPARE(r.outputCount, 16);
        // Group 0's four bytes decode to two ideographs; a preset's single letter ends at the
        // first zero byte.
        QCOMPARE(gMac.data.groupName[g], g == 0 ? QString::fromUtf8("你好") : QString(QChar('A' + g)));
    }
    // The file has groups 0 to 10, so slot 11 has to be as a new group is.
    QCOMPARE(groupBytes(read.presets[11]), groupBytes(SceneGroup()));
}

// The old file is longer than a scene. A save that wrote over it without cutting it would leave a
// tail of x behind the JSON, which then no longer parses. The listing shows that no temporary file
// stays either.
void TestScene::saveReplacesOldFileCompletely()
{
    const QString path = pathOf("old.qfxs");
    QVERIFY(putFile(path, QByteArray(400000, 'x')));
    QVERIFY(writeSingleScene(path));
    const QByteArray plain = plainOf(path);
    QVERIFY(plain.size() < 400000);
    QVERIFY(!QJsonDocument::fromJson(plain).isNull());
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"old.qfxs"});
}

void TestScene::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("missing folder") << "missing" << "a.qfxs" << false;
    QTest::newRow("read-only folder") << "ro" << "a.qfxs" << true;
    // No room for the temporary file beside a name of 250 characters.
    QTest::newRow("no temporary file") << "long" << QString(250, 'n') << false;
}

void TestScene::failedSaveKeepsOldFile()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(bool, readOnlyFolder);
    // The super-user may write into a read-only folder, so the save would succeed and the row
    // would prove nothing.
    if (readOnlyFolder && geteuid() == 0)
        QSKIP("file permissions do not bind the super-user");

    const QString path = pathOf(folder + "/" + name);
    const QByteArray old = "an earlier tuning";
    const bool hasOld = folder != "missing";
    if (hasOld) {
        QVERIFY(QDir(dir->path()).mkdir(folder));
        QVERIFY(putFile(path, old));
    }
    // The permission goes after the old file has been put there, because creating that file needs
    // it.
    if (readOnlyFolder)
        QVERIFY(QFile::setPermissions(pathOf(folder), QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    QVERIFY(!writeSingleScene(path));
    QVERIFY(!writeCompleteScene(path));
    if (hasOld) {
        QCOMPARE(fileBytes(path), old);
        // One entry means the old file is alone: the failed save left nothing half-written beside
        // it.
        QCOMPARE(QDir(pathOf(folder)).entryList(QDir::Files).size(), 1);
    } else {
        QVERIFY(!QFile::exists(path));
    }
    // The owner's write permission comes back, or the temporary folder could not be emptied when
    // it is removed.
    if (readOnlyFolder)
        QFile::setPermissions(pathOf(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Gives the reader a file the writer would not make: keys in another order, an unknown key, inputs
// of 72 numbers without the fill, three system numbers and no "client". What is missing or
// superfluous here has to be tolerated.
void TestScene::handBuiltSingleFile()
{
    gMac.var.noteArr[5] = "kept";
    const QByteArray text = "{\"system\":[9,9,9],\"data\":{\"output\":{\"output\":" + handRecords(10, 296, 50)
        + "},\"group_name\":[65,66],\"music\":{\"music\":" + handRecords(16, 72, 0)
        + "},\"extra\":1},\"fileType\":\"single\",\"com\":{\"company_name\":\"Hand\",\"company_qq\":5}}";
    QVERIFY(loadThroughFile(pathOf("hand.qfxs"), text, false));

    const SceneSingle &s = gMac.sceneSingle;
    for (int k = 0; k < 16; ++k)
        QCOMPARE(raw(&s.preset.input[k], 288), pattern(72, k) + QByteArray(216, '\0'));
    // The output bytes come through as filed, the lock's places among them: the reader itself
    // replaces nothing.
    for (int k = 0; k < 10; ++k)
        QCOMPARE(raw(&s.preset.output[k], 296), pattern(296, 50 + k));
    QCOMPARE(raw(s.preset.name, 16), QByteArray("AB") + QByteArray(14, '\0'));
    QCOMPARE(raw(s.sysImage, sizeof s.sysImage), QByteArray(sizeof s.sysImage, '\0'));
    QCOMPARE(s.header.companyName, QString("Hand"));
    // The file has the number 5 where a text belongs, and that reads as an empty text. A missing
    // number reads as 0.
    QCOMPARE(s.header.companyQq, QString());
    QCOMPARE(s.header.companyWeixin, QString());
    QCOMPARE(s.header.dataHeadData, 0);
    // No "data_info": the program's notes stay.
    QCOMPARE(gMac.var.noteArr[5], QString("kept"));
}

void TestScene::handBuiltCompleteFile()
{
    gMac.data.groupName[1] = "preset one";
    QByteArray system;
    // 45 numbers, five more than a system image takes. The largest is 44 * 5 = 220, so none leaves
    // the range of a byte.
    for (int i = 0; i < 45; ++i)
        system += char(i * 5);
    // Group 0: 20 inputs of 72 numbers, 11 outputs of 300 and a short GBK name; group 1's name is no array.
    const QByteArray group0 = "{\"output\":{\"output\":" + handRecords(11, 300, 100) + "},\"music\":{\"music\":"
        + handRecords(20, 72, 0) + "},\"group_name\":[196,227,186,195]}";
    const QByteArray group1 = "{\"music\":{\"music\":" + handRecords(16, 288, 30) + "},\"output\":{\"output\":"
        + handRecords(10, 296, 60) + "},\"group_name\":\"one\"}";
    const QByteArray text = "{\"system\":" + numbers(system) + ",\"data\":[" + group0 + "," + group1
        + "],\"data_info\":{\"noteArr\":[\"front\",\"rear\",7],\"noteCar\":\"van\",\"data_head_data\":7,"
          "\"data_user_name\":\"Ana\",\"unknown\":[]},\"client\":{\"company_brand\":\"C\"},\"more\":true}";
    QVERIFY(loadThroughFile(pathOf("hand.qfxa"), text, true));

    const SceneComplete &s = gMac.sceneComplete;
    QCOMPARE(s.fileGroupCount, 2);
    // A whole-device file may lack "fileType"; naming the wrong type is what gets it refused.
    QCOMPARE(s.fileText, QString());
    QCOMPARE(raw(s.sysImage, 40), system.left(40));
    const SceneGroup &g0 = s.presets[0];
    // 20 inputs are cut to the 16 slots, while the 11 outputs are kept with their count. Of each
    // output's 300 numbers the first 296 are taken.
    QCOMPARE(g0.copiedValue, 16);
    QCOMPARE(g0.outputCount, 11);
    for (int k = 0; k < 16; ++k)
        QCOMPARE(raw(&g0.input[k], 288), pattern(72, k) + QByteArray(216, '\0'));
    for (int k = 0; k < 11; ++k)
        QCOMPARE(raw(&g0.output[k], 296), pattern(296, 100 + k));
    QCOMPARE(raw(&g0.output[11], 5 * 296), QByteArray(5 * 296, '\0'));
    QCOMPARE(raw(g0.name, 16), QByteArray::fromHex("C4E3BAC3") + QByteArray(12, '\0'));
    QCOMPARE(gMac.data.groupName[0], QString::fromUtf8("你好"));

    const SceneGroup &g1 = s.presets[1];
    for (int k = 0; k < 16; ++k)
        QCOMPARE(raw(&g1.input[k], 288), pattern(288, 30 + k));
    QCOMPARE(g1.outputCount, 10);
    // The name in the file is a text and not an array: the buffer's name stays zero and the model
    // keeps its own. This is milder than a missing "group_name", which refuses the file.
    QCOMPARE(raw(g1.name, 16), QByteArray(16, '\0'));
    QCOMPARE(gMac.data.groupName[1], QString("preset one"));
    for (int g = 2; g < kGroupSlots; ++g)
        QCOMPARE(groupBytes(s.presets[g]), groupBytes(SceneGroup()));

    QCOMPARE(gMac.var.noteArr[0], QString("front"));
    QCOMPARE(gMac.var.noteArr[1], QString("rear"));
    // The third note in the file is the number 7, which is no text and reads as empty.
    QCOMPARE(gMac.var.noteArr[2], QString());
    QCOMPARE(gMac.var.noteArr[31], QString());
    QCOMPARE(gMac.var.noteCar, QString("van"));
    QCOMPARE(s.header.dataHeadData, 7);
    QCOMPARE(s.header.dataUserName, QString("Ana"));
    QCOMPARE(s.header.clientBrand, QString("C"));
    QCOMPARE(s.header.companyBrand, QString());
}

// Each row damages a valid text in one place, so the refusal can be put down to that place. The
// counts and lengths stand one below the least that handBuiltSingleFile gets accepted: 15 inputs
// for 16, 71 numbers for 72, 9 outputs for 10, 295 numbers for 296.
void TestScene::malformedFileChangesNothing_data()
{
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QByteArray>("text");
    const GoldenTexts golden = goldenTexts();
    QVERIFY(!golden.single.isEmpty() && !golden.complete.isEmpty());
    // Scrambled once more here and again by loadThroughFile: the file on disk is plain, and the
    // loader's own pass turns it into a scrambled text for the reader.
    QByteArray still = golden.single;
    scrambleSceneBytes(still);

    const auto row = [](const char *name, bool complete, const QByteArray &text) {
        QTest::newRow(name) << complete << text;
    };
    const auto single = [&](const char *name, const JsonEdit &edit) { row(name, false, edited(golden.single, edit)); };
    const auto whole = [&](const char *name, const JsonEdit &edit) { row(name, true, edited(golden.complete, edit)); };
    const auto onMusic = [](int g, const std::function<void(QJsonArray &)> &edit) {
        return onGroup(g, onRecords("music", edit));
    };
    const auto onOutput = [](int g, const std::function<void(QJsonArray &)> &edit) {
        return onGroup(g, onRecords("output", edit));
    };

    row("empty", false, QByteArray());
    row("truncated", false, golden.single.left(golden.single.size() / 2));
    // Just the closing brace is missing, so the damage lies behind the last group.
    row("truncated whole-device", true, golden.complete.left(golden.complete.size() - 1));
    row("still scrambled", false, still);
    row("top-level array", false, "[1,2,3]");
    row("whole-device file as single", false, golden.complete);
    row("single file as whole-device", true, golden.single);
    // Spaces after the last brace are legal JSON, so nothing but the size can refuse this one.
    row("oversized", false, golden.single + QByteArray(int(kMaxSceneFileSize), ' '));

    single("no data", [](QJsonObject &t) { t.remove("data"); });
    single("data is an array", [](QJsonObject &t) { t["data"] = QJsonArray{t["data"]}; });
    single("empty group", [](QJsonObject &t) { t["data"] = QJsonObject(); });
    single("no music", onGroup(-1, [](QJsonObject &g) { g.remove("music"); }));
    single("music is an array", onGroup(-1, [](QJsonObject &g) { g["music"] = g["music"].toObject()["music"]; }));
    single("music without inner array", onGroup(-1, [](QJsonObject &g) { g["music"] = QJsonObject(); }));
    single("no output", onGroup(-1, [](QJsonObject &g) { g.remove("output"); }));
    single("15 inputs", onMusic(-1, keepRecords(15)));
    single("input of 71 numbers", onMusic(-1, truncateRecord(4, 71)));
    single("input is a number", onMusic(-1, [](QJsonArray &r) { r[2] = 5; }));
    single("9 outputs", onOutput(-1, keepRecords(9)));
    single("output of 295 numbers", onOutput(-1, truncateRecord(9, 295)));
    single("input byte 256", onMusic(-1, setNumber(3, 5, 256)));
    // Number 100 lies behind the 72 bytes an input uses, in the fill. It has to be a byte all the
    // same.
    single("input byte -1", onMusic(-1, setNumber(3, 100, -1)));
    single("input byte 1.5", onMusic(-1, setNumber(0, 0, 1.5)));
    single("output byte as text", onOutput(-1, setNumber(7, 290, "12")));
    single("output byte null", onOutput(-1, setNumber(0, 0, QJsonValue())));
    single("name byte 300", onGroup(-1, [](QJsonObject &g) { g["group_name"] = QJsonArray{65, 300}; }));
    single("no group_name", onGroup(-1, [](QJsonObject &g) { g.remove("group_name"); }));

    whole("no system", [](QJsonObject &t) { t.remove("system"); });
    whole("system is an object", [](QJsonObject &t) { t["system"] = QJsonObject(); });
    whole("39 system numbers", [](QJsonObject &t) {
        QJsonArray a = t["system"].toArray();
        a.removeLast();
        t["system"] = a;
    });
    whole("system byte 300", [](QJsonObject &t) {
        QJsonArray a = t["system"].toArray();
        a[12] = 300;
        t["system"] = a;
    });
    whole("data is an object", [](QJsonObject &t) { t["data"] = t["data"].toArray()[0]; });
    whole("no groups", [](QJsonObject &t) { t["data"] = QJsonArray(); });
    // Late damage matters most in the whole-device rows: groups 0 to 2 are sound here and groups 0
    // to 9 in the row with byte 1000, yet none of them may have reached the model.
    whole("group 3 is a number", [](QJsonObject &t) {
        QJsonArray a = t["data"].toArray();
        a[3] = 3;
        t["data"] = a;
    });
    whole("group 3 lacks music", onGroup(3, [](QJsonObject &g) { g.remove("music"); }));
    whole("group 4 with 9 outputs", onOutput(4, keepRecords(9)));
    whole("group 10 output byte 1000", onOutput(10, setNumber(15, 0, 1000)));
    whole("group 2 lacks group_name", onGroup(2, [](QJsonObject &g) { g.remove("group_name"); }));
}

void TestScene::malformedFileChangesNothing()
{
    QFETCH(bool, complete);
    QFETCH(QByteArray, text);
    // The snapshot is taken after the model was made different and before the load, so the two
    // snapshots can differ through the load alone.
    makeModelDifferFromFiles();
    const QByteArray before = modelSnapshot();
    QVERIFY(!loadThroughFile(pathOf(complete ? "bad.qfxa" : "bad.qfxs"), text, complete));
    QCOMPARE(modelSnapshot(), before);
}

void TestScene::fileSizeCapEnds_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");
    QTest::newRow("at the cap") << kMaxSceneFileSize << true;
    QTest::newRow("one byte past") << kMaxSceneFileSize + 1 << false;
}

// A file of the cap's size is read whole; one byte more is refused unread.
void TestScene::fileSizeCapEnds()
{
    QFETCH(qint64, size);
    QFETCH(bool, read);
    const QString path = pathOf("large.qfxs");
    QVERIFY(putFile(path, QByteArray()));
    QFile file(path);
    // resize makes the file that long without writing its content from memory.
    QVERIFY(file.resize(size));
    // A value from before the call, to show that a refused load empties the output instead of
    // leaving it as it was.
    QByteArray plain("left over");
    // The loader judges the size and not the content: a file of zeros is no scene, but it still
    // counts as loaded and would be refused later by the reader.
    QCOMPARE(loadSceneFile(path, SceneKind::Single, plain), read ? SceneLoad::Loaded : SceneLoad::TooLarge);
    QCOMPARE(plain.size(), read ? int(size) : 0);
}

// The expected lines tell two faults of one part apart: "get Music return false" stands for a part
// that is missing, "Music return false" for one with a bad number in it. In whole-device rows some
// lines start with the group, as in "3 ->", and others carry no group at all.
void TestScene::refusedFileLogsWhy_data()
{
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("line");
    const GoldenTexts golden = goldenTexts();
    QVERIFY(!golden.single.isEmpty() && !golden.complete.isEmpty());
    const auto row = [](const char *name, bool complete, const QByteArray &text, const char *line) {
        QTest::newRow(name) << complete << text << QString::fromUtf8(line);
    };
    const auto single = [&](const char *name, const JsonEdit &edit, const char *line) {
        row(name, false, edited(golden.single, edit), line);
    };
    const auto whole = [&](const char *name, const JsonEdit &edit, const char *line) {
        row(name, true, edited(golden.complete, edit), line);
    };
    const auto removeKey = [](const char *key) { return [key](QJsonObject &g) { g.remove(key); }; };

    row("empty", false, QByteArray(), "jsonDoc.isNull QJsonParseError");
    row("top-level array", true, "[]", "没有对象");
    row("whole-device file as single", false, golden.complete, "单组文件类型出错: complete");
    row("single file as whole-device", true, golden.single, "单组文件类型出错: single");
    single("no data", [](QJsonObject &t) { t.remove("data"); }, "(data Object.contains(data))");
    single("data is an array", [](QJsonObject &t) { t["data"] = QJsonArray{t["data"]}; }, "data Object is Not Object!");
    whole("data is an object", [](QJsonObject &t) { t["data"] = t["data"].toArray()[0]; },
          "(data Object is not Array!)");
    whole("group 3 is a number", [](QJsonObject &t) {
        QJsonArray a = t["data"].toArray();
        a[3] = 3;
        t["data"] = a;
    }, "data Object is Not Object!");
    single("no music", onGroup(-1, removeKey("music")), "get Music return false");
    whole("group 3 lacks music", onGroup(3, removeKey("music")), "3 ->get Music return false");
    single("no output", onGroup(-1, removeKey("output")), "get output return false");
    whole("group 3 lacks output", onGroup(3, removeKey("output")), "get output return false");
    single("input byte as text", onGroup(-1, onRecords("music", setNumber(1, 2, "7"))), "Music return false");
    whole("group 2 output byte as text", onGroup(2, onRecords("output", setNumber(9, 0, "7"))),
          "2 ->output return false");
    single("no group_name", onGroup(-1, removeKey("group_name")), "get group_name return false");
    whole("group 2 lacks group_name", onGroup(2, removeKey("group_name")), "2 ->get group_name return false");
    whole("group 1 name byte as text", onGroup(1, [](QJsonObject &g) { g["group_name"] = QJsonArray{65, "B"}; }),
          "1 ->group_name return false");
    whole("system byte as text", [](QJsonObject &t) {
        QJsonArray a = t["system"].toArray();
        a[39] = "0";
        t["system"] = a;
    }, "system return false");
}

void TestScene::refusedFileLogsWhy()
{
    QFETCH(bool, complete);
    QFETCH(QByteArray, text);
    QFETCH(QString, line);
    LogCapture capture;
    // The reader gets the plain text directly, without a file, so no lines from the loader mix
    // into the capture.
    QVERIFY(!(complete ? readCompleteScene(text) : readSingleScene(text)));
    QVERIFY(!capture.lines().isEmpty());
    // The last line has to be the reason; lines about the parts that were read before it may stand
    // in front.
    QCOMPARE(capture.lines().last(), line);
}

void TestScene::readerLogsHeaderAndNamesInFileOrder()
{
    const QByteArray text = goldenTexts().complete;
    const QJsonObject top = QJsonDocument::fromJson(text).object();
    QTextCodec *const appCodec = QTextCodec::codecForLocale();
    // Latin-1 as the locale codec would turn the Chinese name into single letters. That 你好 is
    // still found in the log shows that the reader does not lean on this setting.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    LogCapture capture;
    QVERIFY(readCompleteScene(text));
    const QStringList lines = capture.lines();
    // Names decode with their own codec; the application's stays untouched.
    QCOMPARE(QTextCodec::codecForLocale()->name(), QByteArray("ISO-8859-1"));
    QTextCodec::setCodecForLocale(appCodec);

    // Each header block is followed by its values in the file's key order.
    const auto valuesAfter = [&lines](const QString &title, int count) {
        // indexOf gives -1 for a missing title. Without the check, mid would start at -1 + 1 = 0
        // and return the first lines of the log as if they belonged to it.
        const int at = lines.indexOf(title);
        return at < 0 ? QStringList() : lines.mid(at + 1, count);
    };
    // Qt returns the keys of an object sorted, and the log is expected in that order. The two note
    // entries are left out, so 21 keys give 19 values.
    const auto fileValues = [](const QJsonObject &o) {
        QStringList v;
        for (const QString &key : o.keys()) {
            if (key != "noteArr" && key != "noteCar")
                v << (o[key].isString() ? o[key].toString() : QString::number(o[key].toInt()));
        }
        return v;
    };
    QCOMPARE(valuesAfter("comObject:", 9), fileValues(top["com"].toObject()));
    QCOMPARE(valuesAfter("clientObject:", 9), fileValues(top["client"].toObject()));
    const QStringList info = fileValues(top["data_info"].toObject());
    QCOMPARE(info.size(), 19);
    QCOMPARE(valuesAfter("data_info Object:", 19), info);

    // A group's name is decoded before its records are read.
    const int name = lines.indexOf(QString::fromUtf8("1 ->解码整机音效名： B"));
    const int music = lines.indexOf(QString::fromUtf8("1 ->music Object nSize： 16"));
    QVERIFY(name >= 0 && music >= 0);
    QVERIFY(name < music);
    QVERIFY(lines.indexOf(QString::fromUtf8("0 ->解码整机音效名： 你好")) >= 0);
}

// Files written before scenes left the lock out still carry the password.
void TestScene::debugCopyMasksPassword()
{
    const QString single = pathOf("locked.qfxs");
    const QString complete = pathOf("locked.qfxa");
    QVERIFY(writeSingleScene(single));
    QVERIFY(writeCompleteScene(complete));
    QVERIFY(putPasswordIntoSceneFile(single, "123456", true));
    QVERIFY(putPasswordIntoSceneFile(complete, "123456", true));

    // The places of the password in an output record: 284 and 285 for the pair that outputs 0 to 2
    // carry, 290 to 295 for the copy in output 0's lock item. The first two bytes of that item,
    // 288 and 289, are not hidden.
    const QList<int> masked{284, 285, 290, 291, 292, 293, 294, 295};
    for (const bool isComplete : {false, true}) {
        QByteArray plain;
        QCOMPARE(loadSceneFile(isComplete ? complete : single, isComplete ? SceneKind::Complete : SceneKind::Single,
                               plain),
                 SceneLoad::Loaded);
        // The debug copy is found under a fixed name in the working folder, which init set to this
        // test's own folder. It is compared unscrambled.
        const QByteArray copy = fileBytes(isComplete ? "whole.qfxa" : "single.qfxs");
        QJsonObject plainTop = QJsonDocument::fromJson(plain).object();
        QJsonObject copyTop = QJsonDocument::fromJson(copy).object();
        QVERIFY(!copyTop.isEmpty());
        // The single file's one group is wrapped in an array, so one loop serves both kinds.
        const QJsonArray plainGroups = isComplete ? plainTop["data"].toArray() : QJsonArray{plainTop["data"]};
        const QJsonArray copyGroups = isComplete ? copyTop["data"].toArray() : QJsonArray{copyTop["data"]};
        QCOMPARE(copyGroups.size(), isComplete ? 11 : 1);
        for (int g = 0; g < copyGroups.size(); ++g) {
            const QJsonObject pg = plainGroups[g].toObject();
            const QJsonObject cg = copyGroups[g].toObject();
            QCOMPARE(cg["music"], pg["music"]);
            QCOMPARE(cg["group_name"], pg["group_name"]);
            const QJsonArray po = pg["output"].toObject()["output"].toArray();
            const QJsonArray co = cg["output"].toObject()["output"].toArray();
            QCOMPARE(co.size(), po.size());
            for (int k = 0; k < co.size(); ++k) {
                const QJsonArray pr = po[k].toArray();
                const QJsonArray cr = co[k].toArray();
                QCOMPARE(cr.size(), 296);
                for (int i = 0; i < 296; ++i) {
                    // Below 288 the place is hidden in outputs 0 to 2, above it in output 0 alone:
                    // byte 284 of output 1 is masked, byte 290 of output 1 is shown as it is.
                    const bool hidden = k < 3 && masked.contains(i) && (i < 288 || k == 0);
                    QCOMPARE(cr[i].toInt(), hidden ? int('*') : pr[i].toInt());
                }
            }
        }
        // With the groups taken out, the rest of the two texts has to be equal: the mask reaches
        // nothing outside the outputs.
        plainTop.remove("data");
        copyTop.remove("data");
        QCOMPARE(copyTop, plainTop);
        QVERIFY(!copy.contains("49,50,51,52,53,54"));
    }
    // The reader itself still sees the lock and the password.
    QByteArray plain;
    QCOMPARE(loadSceneFile(single, SceneKind::Single, plain), SceneLoad::Loaded);
    QVERIFY(readSingleScene(plain));
    // The literal is split because a hex escape would swallow the digits that follow it, and the
    // length is given because the bytes start with zeros, where a C string would end.
    QCOMPARE(raw(gMac.sceneSingle.preset.output[0].encryptBytes, 8), QByteArray("\x00\x00" "123456", 8));
}

void TestScene::debugCopyNeverReplacesLoadedFile()
{
    // The scene lies in the working folder under the very name the debug copy would take.
    QVERIFY(writeSingleScene("single.qfxs"));
    const QByteArray scrambled = fileBytes("single.qfxs");
    QByteArray plain;
    // The absolute path names the same file as the relative one, and the loader has to recognise
    // that: the bytes must still be the scrambled ones afterwards.
    QCOMPARE(loadSceneFile(QDir::current().filePath("single.qfxs"), SceneKind::Single, plain), SceneLoad::Loaded);
    QCOMPARE(fileBytes("single.qfxs"), scrambled);
    QVERIFY(readSingleScene(plain));
}

void TestScene::applySingleSceneWritesLiveSettings_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("frames");
    // 16 inputs, 10 outputs and the name make 27 frames.
    QTest::newRow("connected") << true << 27;
    QTest::newRow("not connected") << false << 0;
}

void TestScene::applySingleSceneWritesLiveSettings()
{
    QFETCH(bool, connected);
    QFETCH(int, frames);
    fillWorkingCopyWithPattern();
    // The model that writes the scene gets another lock byte than the unit that later loads it, so
    // a lock that travelled with the scene would show.
    gMac.data.output[0].encryptBytes[0] = 0x31;
    const QString path = pathOf("p.qfxs");
    QVERIFY(writeSingleScene(path));
    const SceneGroup file = gMac.sceneSingle.preset;

    initGlobalData();
    std::memcpy(gMac.data.groupNameBytes[0], "live", 5);
    // The unit's own lock bytes: open, with an earlier password.
    const QByteArray unitLock = QByteArray::fromHex("2000") + "975310";
    std::memcpy(gMac.dataSent.output[0].encryptBytes, unitLock.constData(), 8);
    // The six characters after the two lock bytes are also spread over outputs 0 to 2 in pairs:
    // bytes 2 and 3 go to output 0, 4 and 5 to output 1, 6 and 7 to output 2.
    for (int k = 0; k < 3; ++k) {
        gMac.dataSent.output[k].mixLevelExt[4] = uint8_t(unitLock[2 + 2 * k]);
        gMac.dataSent.output[k].reserved285 = uint8_t(unitLock[3 + 2 * k]);
    }
    // Working copy and unit start out equal, so the later check on the change sync sees the effect
    // of the scene alone.
    gMac.data = gMac.dataSent;
    QByteArray plain;
    QCOMPARE(loadSceneFile(path, SceneKind::Single, plain), SceneLoad::Loaded);
    QVERIFY(readSingleScene(plain));
    gMac.var.isConnected = connected;
    gMac.sendQueue.clear();
    applySingleScene();

    QByteArray wire;
    for (int c = 0; c < 16; ++c)
        QCOMPARE(encodeRecord(DT_INPUT, c, wire), raw(&file.input[c], 72));
    for (int c = 0; c < 16; ++c) {
        // The file has ten outputs, and applying it sets the live outputs 10 to 15 to zero. In
        // outputs 0 to 2 the unit's own password bytes must survive, and in output 0 its lock item
        // as well.
        QByteArray expected = c < 10 ? raw(&file.output[c], 296) : QByteArray(296, '\0');
        if (c < 3)
            expected.replace(284, 2, unitLock.mid(2 + 2 * c, 2));
        if (c == 0)
            expected.replace(288, 8, unitLock);
        QCOMPARE(raw(&gMac.data.output[c], 296), expected);
    }
    QVERIFY(!gMac.var.isEncrypted);
    QCOMPARE(gMac.encryptPasswordText, QString("975310"));

    const QList<QByteArray> queue = gMac.sendQueue;
    QCOMPARE(queue.size(), frames);
    // The records, then the name.
    for (int i = 0; i < queue.size(); ++i) {
        // Frames 0 to 15 are the inputs, 16 to 25 the outputs and 26 the name: frame 20 is output
        // 20 - 16 = 4.
        const bool name = i == queue.size() - 1;
        const int ch = name ? 0 : (i < 16 ? i : i - 16);
        const int type = name ? DT_SYSTEM : (i < 16 ? DT_INPUT : DT_OUTPUT);
        const QByteArray expected = name ? raw(gMac.data.groupNameBytes[0], 16) : encodeRecord(type, ch, wire);
        QCOMPARE(headOf(queue[i]), head(FT_WRITE, 0, type, ch, 0, expected.size()));
        QCOMPARE(payloadOf(queue[i]), expected);
    }
    // The queued records make the unit hold the loaded preset: the change sync has nothing to add.
    if (connected) {
        syncChangedParams();
        QCOMPARE(gMac.sendQueue.size(), frames);
    }
}

void TestScene::applyCompleteSceneWritesEveryGroup_data()
{
    QTest::addColumn<int>("groups");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("frames");
    // Names of presets, every group's inputs and outputs in use, five system blocks.
    QTest::newRow("11 groups") << 11 << true << 10 + 11 * 16 + 11 * 10 + 5;
    // Group 0 is the live setting and gets no name frame, so seven groups have six names: 6 + 112
    // + 70 + 5 = 193 frames.
    QTest::newRow("7 groups") << 7 << true << 6 + 7 * 16 + 7 * 10 + 5;
    QTest::newRow("not connected") << 11 << false << 0;
}

void TestScene::applyCompleteSceneWritesEveryGroup()
{
    QFETCH(int, groups);
    QFETCH(bool, connected);
    QFETCH(int, frames);
    const QByteArray text = edited(goldenTexts().complete, [groups](QJsonObject &t) {
        // Live outputs beyond those the amplifier is sent must reach the working copy too.
        onGroup(0, onRecords("output", [](QJsonArray &records) {
                    // Byte 250 is the low byte of an output's volume, as the check further down
                    // shows. Output 10 gets 50, output 15 gets 55.
                    for (int c = 10; c < 16; ++c)
                        setNumber(c, 250, 40 + c)(records);
                }))(t);
        QJsonArray a = t["data"].toArray();
        while (a.size() > groups)
            a.removeLast();
        t["data"] = a;
    });
    // goldenTexts has just filled this buffer, and the load below overwrites it. The copy keeps
    // what was written, before the edit of outputs 10 to 15.
    const auto file = std::make_unique<SceneComplete>(gMac.sceneComplete);
    QVERIFY(!text.isEmpty());

    initGlobalData();
    QVERIFY(loadThroughFile(pathOf("all.qfxa"), text, true));
    gMac.var.isConnected = connected;
    gMac.sendQueue.clear();
    applyCompleteScene();

    QByteArray wire;
    QCOMPARE(encodeRecord(DT_SYSTEM, 0, wire), raw(file->sysImage, kSystemImageLen));
    // Compared with the loaded buffer and not with the copy in file, which lacks the edited
    // volumes.
    for (int c = 0; c < 16; ++c)
        QCOMPARE(raw(&gMac.data.output[c], 296), raw(&gMac.sceneComplete.presets[0].output[c], 296));
    for (int c = 10; c < 16; ++c)
        QCOMPARE(int(gMac.data.output[c].volume & 0xff), 40 + c);
    for (int c = 0; c < 16; ++c)
        QCOMPARE(encodeRecord(DT_INPUT, c, wire), raw(&file->presets[0].input[c], 72));

    const QList<QByteArray> heads = queuedHeads();
    QCOMPARE(heads.size(), frames);
    if (!connected)
        return;
    // Each slot's 16 inputs and 10 outputs, then (for a preset) its name.
    const auto slotStart = [](int g) { return g == 0 ? 0 : 26 + (g - 1) * 27; };
    // Slot 0 has 26 frames and the others 27, so slot 1 starts at 26 and slot 10 at 26 + 9 * 27 =
    // 269.
    QCOMPARE(heads[0], head(FT_WRITE, 0, DT_INPUT, 0, 0, 72));
    for (int g = 1; g < groups; ++g)
        QCOMPARE(heads[slotStart(g) + 26], head(FT_WRITE, g, DT_SYSTEM, USER_GROUP_NAME, 0, 16));
    // With 11 groups this is 269 + 15 = 284, the last output is then frame 294 and the name 295.
    // The five system frames 296 to 300 end the queue of 301.
    const int lastInput = slotStart(groups - 1) + 15;
    QCOMPARE(heads[lastInput], head(FT_WRITE, groups - 1, DT_INPUT, 15, 0, 72));
    QCOMPARE(payloadOf(gMac.sendQueue[lastInput]), raw(&file->presets[groups - 1].input[15], 72));
    const int lastOutput = lastInput + 10;
    QCOMPARE(heads[lastOutput], head(FT_WRITE, groups - 1, DT_OUTPUT, 9, 0, 296));
    QCOMPARE(payloadOf(gMac.sendQueue[lastOutput]), raw(&file->presets[groups - 1].output[9], 296));
    QCOMPARE(heads.last(), head(FT_WRITE, 0, DT_SYSTEM, AUX_SOURCE_DATA, 0, 8));
}

void TestScene::doubledBlockByteOfAFileTakesTheLaterByte_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("at");  // the block's first byte in the file's system bytes
    QTest::addColumn<int>("blockByte");
    QTest::addColumn<int>("earlier");  // the block's wire positions that carry it
    QTest::addColumn<int>("later");
    // The auxiliary block starts at system byte 32, so positions 2 and 4 are the file's numbers 34
    // and 36. In the master row, 8 + 3 = 11 and 8 + 5 = 13.
    QTest::newRow("auxiliary block byte 2") << int(AUX_SOURCE_DATA) << 32 << 2 << 2 << 4;
    QTest::newRow("auxiliary block byte 3") << int(AUX_SOURCE_DATA) << 32 << 3 << 3 << 6;
    QTest::newRow("master block byte 5") << int(MASTER_DATA) << 8 << 5 << 3 << 5;
}

// A file's system bytes in wire order, whose two bytes of one block byte
// differ: the loaded model takes the later one, as a read's answer does.
void TestScene::doubledBlockByteOfAFileTakesTheLaterByte()
{
    QFETCH(int, cmd);
    QFETCH(int, at);
    QFETCH(int, blockByte);
    QFETCH(int, earlier);
    QFETCH(int, later);
    const uint8_t *order = cmd == MASTER_DATA ? kMasterWireOrder : kAuxWireOrder;
    // The rows repeat facts of the wire-order tables. If a table changes, the test stops here and
    // not at a misleading byte further down.
    QCOMPARE(int(order[earlier]), blockByte);
    QCOMPARE(int(order[later]), blockByte);
    const QByteArray text = edited(goldenTexts().complete, [at, earlier, later](QJsonObject &t) {
        QJsonArray system = t["system"].toArray();
        // Two different values for the same block byte, so the result tells which position won.
        system[at + earlier] = 0xA1;
        system[at + later] = 0xB2;
        t["system"] = system;
    });
    initGlobalData();
    QVERIFY(loadThroughFile(pathOf("doubled.qfxa"), text, true));
    gMac.var.isConnected = false;
    applyCompleteScene();
    QCOMPARE(int(systemBlockBytes(gMac.data, cmd)[blockByte]), 0xB2);
}

void TestScene::outOfRangeValuesLoadHarmlessly()
{
    // Band 0 of output 0 with Q index 400 (bytes 4-5), output 0 of speaker type 200 (system number 16).
    const QByteArray text = edited(goldenTexts().complete, [](QJsonObject &t) {
        onGroup(0, onRecords("output", [](QJsonArray &records) {
                    // The low byte comes first: 400 & 0xFF = 144 and 400 >> 8 = 1, and 144 + 1 *
                    // 256 = 400.
                    setNumber(0, 4, 400 & 0xFF)(records);
                    setNumber(0, 5, 400 >> 8)(records);
                }))(t);
        QJsonArray system = t["system"].toArray();
        system[16] = 200;
        t["system"] = system;
    });
    initGlobalData();
    QVERIFY(loadThroughFile(pathOf("wide.qfxa"), text, true));
    gMac.var.isConnected = false;
    applyCompleteScene();

    // The model keeps both numbers as the file has them. The limit is applied where they are used:
    // the Q lookup falls back to the last entry of its table, the speaker type to type 0.
    QCOMPARE(int(gMac.data.output[0].band[0].qIndex), 400);
    QCOMPARE(outputTypeOf(0), 200);
    QCOMPARE(qOfBand(gMac.data.output[0].band[0].type, 400), qTable[kQCount - 1]);
    QCOMPARE(speakerTypeName(outputTypeOf(0)), speakerTypeName(0));
    // Compares addresses: it has to be the very entry of type 0 and not one with equal values.
    QCOMPARE(&crossoverClassOf(outputTypeOf(0)), &crossoverClassOf(0));
    uint8_t partner = 0;
    uint8_t leftRight[2] = {};
    QVERIFY(!findPairedOutput(0, partner, leftRight));
    QVERIFY(!hasLeftRightPair());
}

void TestScene::lockedDataTakeNoScene_data()
{
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QByteArray>("text");
    const GoldenTexts golden = goldenTexts();
    QVERIFY(!golden.single.isEmpty() && !golden.complete.isEmpty());
    QTest::newRow("single preset") << false << golden.single;
    QTest::newRow("whole device") << true << golden.complete;
}

// Behind the scene commands' refusal: while the data are locked a valid scene
// is neither read nor applied, not even its notes and preset names.
void TestScene::lockedDataTakeNoScene()
{
    QFETCH(bool, complete);
    QFETCH(QByteArray, text);
    const SceneKind kind = complete ? SceneKind::Complete : SceneKind::Single;
    makeModelDifferFromFiles();
    gMac.var.isConnected = true;
    gMac.sendQueue.clear();
    // Zero is not the open mark, so the data are locked. It is set before the snapshot, because
    // the snapshot contains this byte.
    gMac.data.output[0].encryptBytes[0] = 0;
    const QByteArray before = modelSnapshot();
    QCOMPARE(applyParsedScene(parseScene(kind, text)), SceneApplied::DataLocked);
    QCOMPARE(modelSnapshot(), before);
    QVERIFY(gMac.sendQueue.isEmpty());

    // With the mark back, the same text is applied. That shows the refusal above came from the
    // lock and not from the text, and the empty array between them that an unreadable text gets an
    // answer of its own.
    gMac.data.output[0].encryptBytes[0] = kDataOpenMark;
    QCOMPARE(applyParsedScene(parseScene(kind, "[]")), SceneApplied::NotAScene);
    QCOMPARE(applyParsedScene(parseScene(kind, text)), SceneApplied::Applied);
    QVERIFY(modelSnapshot() != before);
    QVERIFY(!gMac.sendQueue.isEmpty());
    // The applied scene filled the queue; it is emptied and the connection dropped, as init does
    // neither of these directly.
    gMac.sendQueue.clear();
    gMac.var.isConnected = false;
}

// No widgets are used here, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestScene)
#include "tst_scene.moc"
