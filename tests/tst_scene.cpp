#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <cstring>
#include <memory>

#include "model/Defaults.h"
#include "model/MacState.h"
#include "model/RecordCodec.h"
#include "scene/SceneScramble.h"
#include "scene/SceneWriter.h"

namespace {

QByteArray raw(const void *p, int n) { return QByteArray(static_cast<const char *>(p), n); }

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray plainOf(const QString &path)
{
    QByteArray b = fileBytes(path);
    scrambleSceneBytes(b);
    return b;
}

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
    MacData &d = gMac.data;
    for (int c = 0; c < kChannelSlots; ++c) {
        uint8_t *in = bytesOf(&d.input[c]);
        for (int i = 0; i < int(sizeof(InputChannel)); ++i)
            in[i] = uint8_t(c * 7 + i);
        uint8_t *out = bytesOf(&d.output[c]);
        for (int i = 0; i < DT_OUTPUT_LEN; ++i)
            out[i] = uint8_t(c * 11 + i * 3);
    }
    d.output[0].encryptBytes[0] = 0x20;
    uint8_t *sys = bytesOf(&d.inputSourceData);
    for (int i = 0; i < kSystemImageLen; ++i)
        sys[i] = uint8_t(200 + i);
    std::memcpy(d.groupNameBytes[0], "\xC4\xE3\xBA\xC3", 4);
}

const QByteArray kPlainStart = "{\"client\":{\"company_brand\":";
const QByteArray kScrambledStart = QByteArray::fromHex("7B23616F6D6068732A3371296F62637F717F6B4C766777797C3B20");

} // namespace

class TestScene : public QObject {
    Q_OBJECT

private slots:
    void init();

    void scrambleUsesOffsetMask();
    void singleFileLayout();
    void completeFileLayout();
    void saveReplacesOldFileCompletely();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString pathOf(const QString &name) const { return dir->filePath(name); }
};

void TestScene::init()
{
    for (QString &n : gMac.var.noteArr)
        n.clear();
    gMac.var.noteCar.clear();
    initGlobalData();
    gMac.sceneSingle = SceneSingle();
    gMac.sceneComplete = SceneComplete();
    gMac.sceneSingle.header = gMac.sceneHeaderDefaults;
    gMac.sceneComplete.header = gMac.sceneHeaderDefaults;
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestScene::scrambleUsesOffsetMask()
{
    QByteArray b(70000, char(0x5A));
    scrambleSceneBytes(b);
    const int offsets[] = {0, 1, 255, 256, 32767, 32768, 32769, 65536, 65537};
    for (int n : offsets)
        QCOMPARE(uint8_t(b[n]), uint8_t(0x5A ^ (n & 0xFF)));
    scrambleSceneBytes(b);
    QCOMPARE(b, QByteArray(70000, char(0x5A)));
}

void TestScene::singleFileLayout()
{
    fillWorkingCopyWithPattern();
    gMac.var.noteArr[0] = QString::fromUtf8("前门 \"L\"\\\t\n");
    gMac.var.noteArr[31] = "sub";
    gMac.var.noteCar = "estate";
    const QString path = pathOf("a.qfxs");
    QVERIFY(writeSingleScene(path));

    QCOMPARE(fileBytes(path).left(kScrambledStart.size()), kScrambledStart);
    const QByteArray plain = plainOf(path);
    QVERIFY(plain.startsWith(kPlainStart));
    QVERIFY(plain.endsWith("}"));
    QVERIFY(!plain.contains('\n') && !plain.contains(' ' + QByteArray("\"")));
    QVERIFY(plain.contains(QString::fromUtf8("\"noteArr\":[\"前门 \\\"L\\\"\\\\\\t\\n\",").toUtf8()));
    QVERIFY(plain.contains(",\"fileType\":\"single\",\"system\":["));

    QJsonParseError err;
    const QJsonObject top = QJsonDocument::fromJson(plain, &err).object();
    QCOMPARE(err.error, QJsonParseError::NoError);
    QCOMPARE(top.keys(), (QStringList{"client", "com", "data", "data_info", "fileType", "system"}));

    const QJsonObject info = top["data_info"].toObject();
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
    QCOMPARE(music.size(), 16);
    QCOMPARE(output.size(), 10);
    QByteArray wire;
    for (int c = 0; c < 16; ++c) {
        const QByteArray element = bytesOfArray(music[c].toArray());
        QCOMPARE(element.size(), 288);
        QCOMPARE(element.left(72), encodeRecord(DT_INPUT, c, wire));
        QCOMPARE(element.mid(72), QByteArray(216, '\0'));
    }
    for (int c = 0; c < 10; ++c)
        QCOMPARE(bytesOfArray(output[c].toArray()), encodeRecord(DT_OUTPUT, c, wire));
}

void TestScene::completeFileLayout()
{
    fillWorkingCopyWithPattern();
    // What the whole-device read leaves: preset records and names from the amplifier.
    for (int g = 1; g <= 10; ++g) {
        SceneGroup &slot = gMac.sceneComplete.presets[g];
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
                QCOMPARE(out, c < 10 ? encodeRecord(DT_OUTPUT, c, wire) : QByteArray(296, '\0'));
            } else {
                QCOMPARE(in, QByteArray(288, char(g)));
                QCOMPARE(out, QByteArray(296, char(100 + g)));
            }
        }
    }
    QCOMPARE(bytesOfArray(top["system"].toArray()), encodeRecord(DT_SYSTEM, 0, wire));
}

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
    if (readOnlyFolder && geteuid() == 0)
        QSKIP("file permissions do not bind the super-user");

    const QString path = pathOf(folder + "/" + name);
    const QByteArray old = "an earlier tuning";
    const bool hasOld = folder != "missing";
    if (hasOld) {
        QVERIFY(QDir(dir->path()).mkdir(folder));
        QVERIFY(putFile(path, old));
    }
    if (readOnlyFolder)
        QVERIFY(QFile::setPermissions(pathOf(folder), QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    QVERIFY(!writeSingleScene(path));
    QVERIFY(!writeCompleteScene(path));
    if (hasOld) {
        QCOMPARE(fileBytes(path), old);
        QCOMPARE(QDir(pathOf(folder)).entryList(QDir::Files).size(), 1);
    } else {
        QVERIFY(!QFile::exists(path));
    }
    if (readOnlyFolder)
        QFile::setPermissions(pathOf(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QTEST_GUILESS_MAIN(TestScene)
#include "tst_scene.moc"
