/*
 * Feeds reply frames to the link code and checks what they change in gMac, what they log and what
 * they queue. Each test starts from resetLink, builds frames with replyFrame, hands them to feed,
 * then compares a byte snapshot of the model or the captured log lines. Refused replies must leave
 * the snapshot untouched yet still count as received. The last tests replay a full read of the
 * device: the queued requests are answered one by one, and the file may appear only after the last
 * answer has arrived without a gap.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include "LinkTestUtil.h"
#include "link/CommandSequences.h"
#include "link/FirmwareUpgrade.h"
#include "link/FrameDump.h"
#include "link/ReplyDispatch.h"
#include "link/WholeDeviceRead.h"
#include "model/FirmwareVersion.h"
#include "model/RecordCodec.h"
#include "scene/SceneReader.h"
#include "scene/SceneScramble.h"

namespace {

// Everything a reply may change in the model, as bytes.
QByteArray modelBytes()
{
    // The parts are joined into one array so a single comparison covers them. The receive flag and
    // the text copies of names and passwords are left out, so tests that care about those check
    // them separately.
    const MacData &d = gMac.data;
    return raw(&d.input, sizeof d.input) + raw(&d.output, sizeof d.output) + raw(&d.inputSourceData, kSystemImageLen)
        + raw(&d.groupNameBytes, sizeof d.groupNameBytes) + raw(d.softwarePassword, 8) + raw(d.deviceLockCode, 8)
        + raw(d.mcuVersion, sizeof d.mcuVersion) + raw(&gMac.sceneComplete.presets, sizeof gMac.sceneComplete.presets)
        + QByteArray::number(gMac.var.curGroup) + QByteArray::number(gMac.var.deviceSource);
}

// Each byte is seed * 31 + i * 7, cut to eight bits: seed 5 starts with 155, 162, 169. As 31 is
// odd, two seeds below 256 never start with the same byte, so a record stored in the wrong place
// is noticed.
QByteArray pattern(int n, int seed)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(seed * 31 + i * 7);
    return b;
}

// The amplifier's data answer to a queued read.
QByteArray answerFor(const QByteArray &request)
{
    const QByteArray h = headOf(request);
    // The head bytes are read as unsigned, since a plain char could turn values from 128 up into
    // negative numbers.
    const int user = uint8_t(h[2]), dt = uint8_t(h[3]), ch = uint8_t(h[4]), id = uint8_t(h[5]);
    QByteArray payload;
    if (dt == DT_SYSTEM)
        payload = QByteArray("Preset ") + QByteArray::number(user);
    else
        payload = pattern(dt == DT_INPUT ? DT_INPUT_LEN_Q7M2 : DT_OUTPUT_LEN, user * 16 + ch);
    // The answer repeats the request's user, type, channel and id, because the receiver decides by
    // these where the payload goes.
    return replyFrame(FT_DATA, user, dt, ch, id, payload);
}

} // namespace

class TestDispatch : public QObject {
    Q_OBJECT

private slots:
    void init() { resetLink(); }

    void recordRouting_data();
    void recordRouting();
    void wrongRecordLengthChangesNothing_data();
    void wrongRecordLengthChangesNothing();
    void outOfRangeIndicesAreRefused_data();
    void outOfRangeIndicesAreRefused();
    void shortSystemRepliesAreRefused_data();
    void shortSystemRepliesAreRefused();
    void shortNameAndVersionAreZeroFilled();
    void statusReplyIsQuiet();
    void otherFramesLogOneLine_data();
    void otherFramesLogOneLine();
    void upgradeAcknowledgements_data();
    void upgradeAcknowledgements();
    void dspUpgradeAckQueuesPackages();

    void passwordsNeverReachTheLog();
    void hexTextReadsOnlyTheCount();
    void secretPayloads_data();
    void secretPayloads();
    void frameDumpLines();
    void frameDumpOfTruncatedFrame();

    void wholeDeviceReadWritesFileOnce();
    void wholeDeviceReadFailures_data();
    void wholeDeviceReadFailures();
};

void TestDispatch::recordRouting_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("userId");
    QTest::addColumn<int>("dataId");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("intoSlot");
    QTest::newRow("live output") << int(DT_OUTPUT) << 0 << 0 << 4 << false;
    // The id alone does not choose the slot: with user 0 even DATA_ID_ALL goes to the live
    // settings.
    QTest::newRow("connect-time output") << int(DT_OUTPUT) << 0 << DATA_ID_ALL << 4 << false;
    QTest::newRow("connect-time output, first") << int(DT_OUTPUT) << 0 << DATA_ID_ALL << 0 << false;
    QTest::newRow("connect-time output, last slot") << int(DT_OUTPUT) << 0 << DATA_ID_ALL << kChannelSlots - 1 << false;
    // A preset number with id 0 is a recall, so the record becomes the live one and the preset's
    // slot is not touched.
    QTest::newRow("recalled output") << int(DT_OUTPUT) << 3 << 0 << 4 << false;
    QTest::newRow("recalled output, last preset") << int(DT_OUTPUT) << 10 << 0 << 9 << false;
    // Only the two together, a preset number above 0 and DATA_ID_ALL, store a record in the
    // whole-device slots.
    QTest::newRow("whole-device output") << int(DT_OUTPUT) << 2 << DATA_ID_ALL << 4 << true;
    QTest::newRow("whole-device output, first preset") << int(DT_OUTPUT) << 1 << DATA_ID_ALL << 0 << true;
    QTest::newRow("whole-device output, last preset, last output") << int(DT_OUTPUT) << 10 << DATA_ID_ALL << 9 << true;
    QTest::newRow("live input") << int(DT_INPUT) << 0 << DATA_ID_ALL << 4 << false;
    QTest::newRow("live input, last") << int(DT_INPUT) << 0 << DATA_ID_ALL << kChannelSlots - 1 << false;
    QTest::newRow("whole-device input") << int(DT_INPUT) << 2 << DATA_ID_ALL << 4 << true;
    QTest::newRow("whole-device input, last preset, last input") << int(DT_INPUT) << 10 << DATA_ID_ALL << kChannelSlots - 1 << true;
}

void TestDispatch::recordRouting()
{
    QFETCH(int, dataType);
    QFETCH(int, userId);
    QFETCH(int, dataId);
    QFETCH(int, channel);
    QFETCH(bool, intoSlot);
    const int len = dataType == DT_INPUT ? DT_INPUT_LEN_Q7M2 : DT_OUTPUT_LEN;
    const QByteArray record = pattern(len, 5);
    const QByteArray before = modelBytes();
    feed(replyFrame(FT_DATA, userId, dataType, channel, dataId, record));

    QByteArray live;
    if (dataType == DT_INPUT) {
        uint8_t wire[DT_INPUT_LEN_Q7M2];
        // A live input is kept in another layout than on the wire, so it is converted back before
        // the comparison; outputs and slot records are compared as they lie in memory.
        inputToWire(gMac.data.input[channel], wire);
        live = raw(wire, len);
    } else {
        live = raw(&gMac.data.output[channel], len);
    }
    const SceneGroup &slot = gMac.sceneComplete.presets[userId];
    const QByteArray slotBytes = dataType == DT_INPUT ? raw(&slot.input[channel], len) : raw(&slot.output[channel], len);
    // Both places are checked in each case, so a record that landed in both or in neither fails as
    // well.
    QCOMPARE(live == record, !intoSlot);
    QCOMPARE(slotBytes == record, intoSlot);
    QVERIFY(modelBytes() != before);
    QVERIFY(gMac.var.isRecvReply);
}

void TestDispatch::wrongRecordLengthChangesNothing_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("userId");
    QTest::addColumn<int>("len");
    QTest::addColumn<QString>("log");
    QTest::newRow("single output item") << int(DT_OUTPUT) << 0 << 8 << QString::fromUtf8("读取输出数据长度出错！: 8");
    // 72 bytes would be right for an input and 296 for an output. These two rows swap them, so the
    // length has to be checked against the data type and not just against a list of known sizes.
    QTest::newRow("whole-device output of input size")
        << int(DT_OUTPUT) << 2 << 72 << QString::fromUtf8("读取输出数据长度出错！: 72");
    QTest::newRow("input of output size")
        << int(DT_INPUT) << 0 << 296 << QString::fromUtf8("读取输入数据长度出错！ DT_INPUT_LEN_Q7M2: 296");
}

void TestDispatch::wrongRecordLengthChangesNothing()
{
    QFETCH(int, dataType);
    QFETCH(int, userId);
    QFETCH(int, len);
    QFETCH(QString, log);
    const QByteArray before = modelBytes();
    LogCapture capture;
    feed(replyFrame(FT_DATA, userId, dataType, 1, DATA_ID_ALL, pattern(len, 9)));
    // Two lines: the general one for the received frame, then the complaint about its length.
    QCOMPARE(capture.lines().size(), 2);
    QCOMPARE(capture.lines().last(), log);
    QCOMPARE(modelBytes(), before);
    // A refused reply still answers the request, so the receive flag is set even though the data
    // was dropped.
    QVERIFY(gMac.var.isRecvReply);
}

void TestDispatch::outOfRangeIndicesAreRefused_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("userId");
    QTest::addColumn<int>("ch");
    QTest::addColumn<int>("dataId");
    QTest::addColumn<QString>("log");
    // Channel 16 is the first one past the sixteen slots, where an index check that is off by one
    // would let it through.
    QTest::newRow("live output 16") << int(DT_OUTPUT) << 0 << 16 << 0 << QString::fromUtf8("通道号超出范围: DT_OUTPUT 16");
    QTest::newRow("live input 200") << int(DT_INPUT) << 0 << 200 << 0 << QString::fromUtf8("通道号超出范围: DT_INPUT 200");
    QTest::newRow("slot output 16")
        << int(DT_OUTPUT) << 2 << 16 << DATA_ID_ALL << QString::fromUtf8("整机数据索引超出范围: 组 2 通道 16");
    QTest::newRow("slot 21 input")
        << int(DT_INPUT) << 21 << 0 << DATA_ID_ALL << QString::fromUtf8("整机数据索引超出范围: 组 21 通道 0");
    QTest::newRow("slot 255 output")
        << int(DT_OUTPUT) << 255 << 3 << DATA_ID_ALL << QString::fromUtf8("整机数据索引超出范围: 组 255 通道 3");
    // For system data the channel field carries the command, so the group number is the only index
    // to check.
    QTest::newRow("name of group 21")
        << int(DT_SYSTEM) << 21 << int(USER_GROUP_NAME) << 0 << QString::fromUtf8("用户数据组号超出范围: 21");
}

void TestDispatch::outOfRangeIndicesAreRefused()
{
    QFETCH(int, dataType);
    QFETCH(int, userId);
    QFETCH(int, ch);
    QFETCH(int, dataId);
    QFETCH(QString, log);
    // The payload has the correct length for its type, so the refusal can come only from the
    // index.
    const int len = dataType == DT_INPUT ? DT_INPUT_LEN_Q7M2 : dataType == DT_OUTPUT ? DT_OUTPUT_LEN : kGroupNameLen;
    const QByteArray before = modelBytes();
    LogCapture capture;
    feed(replyFrame(FT_DATA, userId, dataType, ch, dataId, pattern(len, 3)));
    // The test looks for the message among the captured lines and does not fix how many others
    // there are.
    QVERIFY2(capture.lines().contains(log), qPrintable(capture.lines().join('|')));
    QCOMPARE(modelBytes(), before);
    QVERIFY(gMac.var.isRecvReply);
}

void TestDispatch::shortSystemRepliesAreRefused_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("len");
    QTest::addColumn<QString>("log");
    QTest::newRow("master block") << int(MASTER_DATA) << 4 << QString::fromUtf8("数据长度出错: system block 4");
    // Seven bytes is one short of the eight that make up this block, the closest length that must
    // still be refused.
    QTest::newRow("speaker types") << int(SPEAKER_TYPE_9_16) << 7 << QString::fromUtf8("数据长度出错: system block 7");
    QTest::newRow("current preset") << int(CUR_PROGRAM_INFO) << 0 << QString::fromUtf8("数据长度出错: CUR_PROGRAM_INFO 0");
    QTest::newRow("password") << int(SOFTWARE_PASSWORD) << 6 << QString::fromUtf8("数据长度出错: SOFTWARE_PASSWORD 6");
}

void TestDispatch::shortSystemRepliesAreRefused()
{
    QFETCH(int, cmd);
    QFETCH(int, len);
    QFETCH(QString, log);
    // A long earlier frame leaves its bytes behind the short one.
    feed(replyFrame(FT_ACK, 0, DT_OUTPUT, 0, 0, QByteArray(kMaxDataLen, '\x77')));
    // Taken after the long frame, so the comparison covers the short reply alone. A handler that
    // read past its length would copy the left-over 0x77 bytes into the model and change the
    // snapshot.
    const QByteArray before = modelBytes();
    LogCapture capture;
    feed(replyFrame(FT_DATA, 0, DT_SYSTEM, cmd, 0, QByteArray(len, '\x01')));
    QVERIFY2(capture.lines().contains(log), qPrintable(capture.lines().join('|')));
    QCOMPARE(modelBytes(), before);
}

void TestDispatch::shortNameAndVersionAreZeroFilled()
{
    // Fills the receive buffer with 0x77 so that bytes left behind the short name would show up in
    // place of the zeros expected below.
    feed(replyFrame(FT_ACK, 0, DT_OUTPUT, 0, 0, QByteArray(kMaxDataLen, '\x77')));
    feed(replyFrame(FT_DATA, 6, DT_SYSTEM, USER_GROUP_NAME, 0, QByteArray("Club")));
    // Unlike the fixed blocks, a short name is accepted: four letters and twelve zeros fill the
    // sixteen bytes, in the live table and in the preset slot alike.
    QCOMPARE(raw(gMac.data.groupNameBytes[6], kGroupNameLen), QByteArray("Club") + QByteArray(12, '\0'));
    QCOMPARE(raw(gMac.sceneComplete.presets[6].name, kGroupNameLen), QByteArray("Club") + QByteArray(12, '\0'));
    QCOMPARE(gMac.data.groupName[6], QString("Club"));

    feed(replyFrame(FT_DATA, 0, DT_SYSTEM, SOFTWARE_VERSION, 0, QByteArray(kExpectedMcuVersion, 7)));
    QCOMPARE(raw(gMac.data.mcuVersion, 16), QByteArray(kExpectedMcuVersion, 7) + QByteArray(9, '\0'));
    QCOMPARE(gMac.mcuVersionText, QString::fromLatin1(kExpectedMcuVersion, 7));
    QVERIFY(gMac.var.isVersionOk);
    // The first three characters of the expected version are not enough. The flag was true just
    // before, so this also shows that a mismatch clears it.
    feed(replyFrame(FT_DATA, 0, DT_SYSTEM, SOFTWARE_VERSION, 0, QByteArray(kExpectedMcuVersion, 3)));
    QVERIFY(!gMac.var.isVersionOk);
}

void TestDispatch::statusReplyIsQuiet()
{
    QByteArray status(20, '\0');
    // Byte 14 is the device's source, and bytes 18 and 19 are the two status bytes.
    status[14] = 2;
    status[18] = char(0x05);
    status[19] = char(0x80);
    LogCapture capture;
    feed(replyFrame(FT_DATA, 0, DT_SYSTEM, LED_DATA, 0, status));
    // A good status answer writes no line at all, not even the general one for received frames.
    QVERIFY(capture.lines().isEmpty());
    QVERIFY(gMac.var.isRecvReply);
    QCOMPARE(gMac.var.deviceSource, 2);
    QCOMPARE(gMac.statusBytes[0], 5);
    QCOMPARE(gMac.statusBytes[1], 128);
    // The flags are the bits of the first status byte, lowest first: 0x05 has bits 0 and 2 set,
    // which gives 1, 0, 1 and then zeros.
    QCOMPARE(raw(gMac.statusFlags, 8), hex("0100010000000000"));

    // An error answer to the same request is reported, but again without the general line.
    feed(replyFrame(FT_ERROR, 0, DT_SYSTEM, LED_DATA, 0, QByteArray()));
    QCOMPARE(capture.lines(), QStringList{QString::fromUtf8("错误回应！")});
}

void TestDispatch::otherFramesLogOneLine_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("log");
    // Each arg call fills the lowest placeholder left, so the values must be given in the order
    // group, type, channel, id, length.
    const QString rec = QString::fromUtf8("#REC GP: %1 ,dt: %2 ,ch: %3 ,id: %4 ,len: %5");
    QTest::newRow("acknowledged write") << replyFrame(FT_ACK, 0, DT_SYSTEM, MASTER_DATA, 0, QByteArray())
                                        << QStringList{rec.arg(0).arg(9).arg(5).arg(0).arg(0)};
    QTest::newRow("error answer") << replyFrame(FT_ERROR, 3, DT_OUTPUT, 2, 0, QByteArray())
                                  << QStringList{rec.arg(3).arg(4).arg(2).arg(0).arg(0), QString::fromUtf8("错误回应！")};
    // Frame type 0x60 is logged in decimal, as 96. Here the complaint comes before the general
    // line, while an error answer is reported after it.
    QTest::newRow("unknown frame type") << replyFrame(0x60, 0, DT_INPUT, 1, 0, hex("01"))
                                        << QStringList{QString::fromUtf8("# 未知数据类型 96"),
                                                       rec.arg(0).arg(3).arg(1).arg(0).arg(1)};
    QTest::newRow("effect data") << replyFrame(FT_DATA, 0, DT_EFFECT, 1, 0, hex("0102"))
                                 << QStringList{rec.arg(0).arg(2).arg(1).arg(0).arg(2)};
}

void TestDispatch::otherFramesLogOneLine()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, log);
    const QByteArray before = modelBytes();
    LogCapture capture;
    feed(frame);
    QCOMPARE(capture.lines(), log);
    QCOMPARE(modelBytes(), before);
    QVERIFY(gMac.var.isRecvReply);
}

void TestDispatch::upgradeAcknowledgements_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("upgrading");
    QTest::newRow("enter") << int(IAP_ENTER) << QString::fromUtf8("请求申请进入IAP程序回复正确!") << true;
    QTest::newRow("erase") << int(IAP_ERASE) << QString::fromUtf8("请求擦除FLASH回复正确!，开始编程...") << true;
    QTest::newRow("package") << int(IAP_PACKAGE) << QString::fromUtf8("编程包回复") << true;
    // An end acknowledgement clears the upgrading flag; the steps before it must leave the flag
    // set.
    QTest::newRow("end") << int(IAP_END) << QString::fromUtf8("升级结束包回复OK!，编程完成！") << false;
    QTest::newRow("dsp request") << int(DSP_UPGRADE) << QString::fromUtf8("DSP请求程序升级回复正确!，开始编程......")
                                 << true;
    QTest::newRow("dsp package") << int(DSP_PACKAGE) << QString::fromUtf8("DSP编程包回复") << true;
    QTest::newRow("dsp end") << int(DSP_END) << QString::fromUtf8("DSP升级结束包回复OK!，编程完成！") << false;
}

void TestDispatch::upgradeAcknowledgements()
{
    QFETCH(int, cmd);
    QFETCH(QString, log);
    QFETCH(bool, upgrading);
    // Set before the reply is fed, so the row for an end step sees the flag change and the others
    // see it kept.
    gMac.var.isUpgrading = true;
    LogCapture capture;
    feed(replyFrame(FT_ACK, 0, DT_SYSTEM, cmd, 0, QByteArray()));
    QCOMPARE(capture.lines().size(), 2);
    QCOMPARE(capture.lines().last(), log);
    QCOMPARE(bool(gMac.var.isUpgrading), upgrading);
}

void TestDispatch::dspUpgradeAckQueuesPackages()
{
    const QByteArray ack = replyFrame(FT_ACK, 0, DT_SYSTEM, DSP_UPGRADE, 0, QByteArray());
    // The request being answered is still the head of the queue.
    queueFrame(FT_WRITE, 0, DT_SYSTEM, DSP_UPGRADE, 0, 0);
    feed(ack);
    QCOMPARE(gMac.sendQueue.size(), 1);  // no image: nothing to queue

    gMac.var.firmwareData = pattern(100, 1);
    feed(ack);
    // Seven frames for an image of 100 bytes: the request already there and six added behind it.
    // The upgrade request is found at position 2, and the last frame is the DSP_END write with a
    // length of 1.
    QCOMPARE(gMac.sendQueue.size(), 1 + 1 + 1 + 3 + 1);
    QCOMPARE(headOf(gMac.sendQueue[2]), head(FT_WRITE, 0, DT_SYSTEM, DSP_UPGRADE, 0, 0));
    QCOMPARE(headOf(gMac.sendQueue.last()), head(FT_WRITE, 0, DT_SYSTEM, DSP_END, 0, 1));
    QVERIFY(gMac.var.isUpgrading);
}

void TestDispatch::passwordsNeverReachTheLog()
{
    QByteArray out0 = pattern(DT_OUTPUT_LEN, 2);
    // Bytes 284 and 288 are where an output record holds its lock and encryption items. Counted in
    // items of eight bytes, 284 lies in item 35 and 288 starts item 36, the two items written
    // singly below.
    out0.replace(284, 2, "Q7");
    // The length is given because the text has a zero byte inside, at which a plain C string would
    // end.
    out0.replace(288, 8, QByteArray("Z\0" "915482", 8));
    LogCapture capture;
    feed(replyFrame(FT_DATA, 0, DT_SYSTEM, SOFTWARE_PASSWORD, 0, QByteArray("482915\0\0", 8)));
    feed(replyFrame(FT_DATA, 0, DT_SYSTEM, SYSTEM_SUPER_PASSWORD, 0, QByteArray("739164\0\0", 8)));
    feed(replyFrame(FT_DATA, 0, DT_OUTPUT, 0, DATA_ID_ALL, out0));
    // These checks come first to prove that the secrets really reached the model; otherwise
    // finding nothing in the log would mean little.
    QCOMPARE(gMac.softwarePasswordText, QString("482915"));
    QCOMPARE(gMac.superPasswordText, QString("739164"));
    QCOMPARE(gMac.encryptPasswordText, QString("915482"));

    // The failure dump of each frame that would carry them back.
    gMac.dataSent = gMac.data;
    // Each row is data type, channel, data id and length, in the order setTxHead takes them after
    // the frame type and user.
    const int writes[][4] = {{DT_SYSTEM, SOFTWARE_PASSWORD, 0, 8}, {DT_SYSTEM, SYSTEM_SUPER_PASSWORD, 0, 8},
                             {DT_OUTPUT, 0, 0, DT_OUTPUT_LEN}, {DT_OUTPUT, 0, 36, 8}, {DT_OUTPUT, 0, 35, 8}};
    for (const auto &w : writes) {
        setTxHead(FT_WRITE, 0, w[0], w[1], w[2], w[3]);
        QByteArray frame;
        // The leading :: is needed because this class has a test method of the same name, which
        // would hide the function.
        for (const QString &line : ::frameDumpLines("dump", buildFrame(frame, true)))
            qDebug().noquote() << line;
    }
    const QString log = capture.lines().join('\n');
    // Shows that the dump did reach the log, so the searches below are not run on an empty text.
    QVERIFY(log.contains("dump"));
    for (const char *secret : {"482915", "739164", "915482", "Q7"}) {
        const QByteArray s(secret);
        QVERIFY2(!log.contains(secret), secret);
        // Each secret is looked for as plain text, as hex with spaces and as hex without, since a
        // dump could print it in any of these forms.
        QVERIFY2(!log.contains(s.toHex(' ')), secret);
        QVERIFY2(!log.contains(s.toHex()), secret);
    }
}

void TestDispatch::hexTextReadsOnlyTheCount()
{
    const uint8_t bytes[] = {0x00, 0xff, 0x1a};
    // The array has three bytes and the count is 2, so the third must not appear. Each byte is
    // followed by a space, the last one included.
    QCOMPARE(hexText("rx:", bytes, 2), QString("rx:00 ff "));
    QCOMPARE(hexText("rx:", bytes, 0), QString("rx:"));
    QCOMPARE(hexTextOfArray("", hex("0a0b")), QString("0a 0b "));
}

void TestDispatch::secretPayloads_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("ch");
    QTest::addColumn<int>("dataId");
    QTest::addColumn<int>("len");
    QTest::addColumn<bool>("secret");
    QTest::newRow("software password") << int(DT_SYSTEM) << int(SOFTWARE_PASSWORD) << 0 << 8 << true;
    QTest::newRow("lock code") << int(DT_SYSTEM) << int(SYSTEM_SUPER_PASSWORD) << 0 << 8 << true;
    QTest::newRow("master block") << int(DT_SYSTEM) << int(MASTER_DATA) << 0 << 8 << false;
    QTest::newRow("output 0 record") << int(DT_OUTPUT) << 0 << 0 << DT_OUTPUT_LEN << true;
    // Records are secret by channel: outputs 0 and 2 are, output 3 is not, and that holds for a
    // record read from the device as well as for one written.
    QTest::newRow("output 2 record read") << int(DT_OUTPUT) << 2 << DATA_ID_ALL << DT_OUTPUT_LEN << true;
    QTest::newRow("output 3 record") << int(DT_OUTPUT) << 3 << 0 << DT_OUTPUT_LEN << false;
    QTest::newRow("output 1 lock item") << int(DT_OUTPUT) << 1 << 35 << 8 << true;
    QTest::newRow("output 0 encryption item") << int(DT_OUTPUT) << 0 << 36 << 8 << true;
    // Single items are judged one by one, so item 5 of output 0 stays readable though the full
    // record of that output is secret.
    QTest::newRow("output 0 band") << int(DT_OUTPUT) << 0 << 5 << 8 << false;
    QTest::newRow("input record") << int(DT_INPUT) << 0 << 0 << DT_INPUT_LEN_Q7M2 << false;
}

void TestDispatch::secretPayloads()
{
    QFETCH(int, dataType);
    QFETCH(int, ch);
    QFETCH(int, dataId);
    QFETCH(int, len);
    QFETCH(bool, secret);
    QCOMPARE(payloadIsSecret(dataType, ch, dataId, len), secret);
}

void TestDispatch::frameDumpLines()
{
    // The byte before the closing aa is the XOR of the bytes from the frame type to the end of the
    // payload: 52, 01, 02, 04, 04, 07, 02, 01 and 02 give 57. The length 2 stands low byte first,
    // as 02 00.
    const QStringList plain = ::frameDumpLines("P", replyFrame(FT_ERROR, 2, DT_OUTPUT, 4, 7, hex("0102")));
    QCOMPARE(plain,
             (QStringList{QString::fromUtf8("P：80 80 80 ee 52 01 02 04 04 07 00 00 02 00 01 02 57 aa "),
                          QString::fromUtf8("P->错误应答"), QString::fromUtf8("P->设备id:1"),
                          QString::fromUtf8("P->用户组:2"), QString::fromUtf8("P->输出数据"),
                          QString::fromUtf8("P->通道id:4"), QString::fromUtf8("P->数据id0x07"),
                          QString::fromUtf8("P->数据长度:2")}));

    // The channel is that of a password, but the data type is not system data, so the payload is
    // printed in full. Unknown codes appear as hex numbers in place of a name.
    const QStringList unknown = ::frameDumpLines("U", replyFrame(0x99, 0, 0x42, SOFTWARE_PASSWORD, 0, hex("3132")));
    QCOMPARE(unknown.size(), 8);
    QCOMPARE(unknown[0], QString::fromUtf8("U：80 80 80 ee 99 01 00 42 12 00 00 00 02 00 31 32 c9 aa "));
    QCOMPARE(unknown[1], QString::fromUtf8("U->未知操作字：0x99"));
    QCOMPARE(unknown[4], QString::fromUtf8("U->未知数据类型：0x42"));

    const QStringList masked = ::frameDumpLines("M", replyFrame(FT_WRITE, 0, DT_SYSTEM, SOFTWARE_PASSWORD, 0, hex("3132")));
    // Two payload bytes give three masks, because the checksum is hidden as well: with the head
    // readable, it would give away the XOR of the secret bytes.
    QCOMPARE(masked[0], QString::fromUtf8("M：80 80 80 ee a1 01 00 09 12 00 00 00 02 00 ** ** ** aa "));
    QCOMPARE(masked.last(), QString::fromUtf8("M->数据长度:2"));

    // These 64 bytes do not have the shape of a frame, so the dump is a single hex line with no
    // fields explained.
    const QByteArray wake = QByteArray("C\x11", 2).repeated(32);
    QCOMPARE(::frameDumpLines("W", wake), QStringList{hexTextOfArray(QString::fromUtf8("W："), wake)});
}

void TestDispatch::frameDumpOfTruncatedFrame()
{
    // A length field that claims more than the bytes at hand.
    QByteArray frame = replyFrame(FT_WRITE, 0, DT_SYSTEM, SOFTWARE_PASSWORD, 0, QByteArray("12345678"));
    frame[12] = char(0xff);
    // The whole frame is 14 head bytes, 8 of payload, the checksum and the end mark, 24 in all.
    // Taking off 6 leaves 4 payload bytes, so four masks are printed and nothing past the end is
    // read, although the length line repeats the claimed 255.
    frame.chop(6);
    const QStringList lines = ::frameDumpLines("T", frame);
    QCOMPARE(lines[0], QString::fromUtf8("T：80 80 80 ee a1 01 00 09 12 00 00 00 ff 00 ** ** ** ** "));
    QCOMPARE(lines.last(), QString::fromUtf8("T->数据长度:255"));
}

void TestDispatch::wholeDeviceReadWritesFileOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    gMac.completeFilePath = dir.filePath("whole.qfxa");
    readAllGroups();
    // A copy is taken because the queue itself changes while answers are handled.
    const QList<QByteArray> requests = gMac.sendQueue;
    // Ten presets with one name, ten outputs and sixteen inputs each: 10 * 27 = 270 requests.
    QCOMPARE(requests.size(), 270);
    QCOMPARE(gMac.wholeDeviceSave.load(), WholeDeviceSave::Pending);
    const QByteArray liveBefore = raw(&gMac.data.output, sizeof gMac.data.output);

    LogCapture capture;
    // All answers but the last are given first, to show that the file is not written early.
    for (int i = 0; i < requests.size() - 1; ++i)
        feed(answerFor(requests[i]));
    QVERIFY(gMac.isReadAllGroups);
    QVERIFY(!QFile::exists(gMac.completeFilePath));
    feed(answerFor(requests.last()));

    QVERIFY(!gMac.isReadAllGroups);
    QCOMPARE(gMac.wholeDeviceSave.load(), WholeDeviceSave::Written);
    QVERIFY(QFile(gMac.completeFilePath).size() > 0);
    QCOMPARE(capture.count(QString::fromUtf8("读取整机文件同步完成！")), 1);
    // Preset records must not leak into the live settings while the device is being read.
    QCOMPARE(raw(&gMac.data.output, sizeof gMac.data.output), liveBefore);

    // The file holds the live settings as slot 0 and every preset as the amplifier sent it.
    QFile file(gMac.completeFilePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray plain = file.readAll();
    // The file is stored scrambled, and this call turns the bytes back in place so that they can
    // be parsed.
    scrambleSceneBytes(plain);
    // The slots are emptied so that the values compared below can come only from the file and not
    // from the read that has just filled them.
    for (SceneGroup &slot : gMac.sceneComplete.presets)
        slot = SceneGroup();
    QVERIFY(readCompleteScene(plain));
    const SceneComplete &read = gMac.sceneComplete;
    // The live settings take slot 0 and the ten presets follow, which makes 11.
    QCOMPARE(read.fileGroupCount, 11);
    QCOMPARE(raw(&read.presets[0].output[3], DT_OUTPUT_LEN), raw(&gMac.data.output[3], DT_OUTPUT_LEN));
    // The seed is worked out as in answerFor: preset 10, output 9 gives 169, and the input checked
    // next, preset 3 with channel 15, gives 63.
    QCOMPARE(raw(&read.presets[10].output[9], DT_OUTPUT_LEN), pattern(DT_OUTPUT_LEN, 10 * 16 + 9));
    QCOMPARE(raw(&read.presets[3].input[15], DT_INPUT_LEN_Q7M2), pattern(DT_INPUT_LEN_Q7M2, 3 * 16 + 15));
    // Nine bytes include the zero behind the eight letters, so the end of the name is checked too.
    QCOMPARE(raw(read.presets[7].name, 9), QByteArray("Preset 7", 9));

    // A repeated last answer must not write again.
    QVERIFY(QFile::remove(gMac.completeFilePath));
    feed(answerFor(requests.last()));
    QVERIFY(!QFile::exists(gMac.completeFilePath));
    QCOMPARE(gMac.wholeDeviceSave.load(), WholeDeviceSave::Written);
}

void TestDispatch::wholeDeviceReadFailures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("at");
    // The frame is sent again after an error answer; an answer that never comes leaves a gap.
    QTest::newRow("error answer to a name, never answered") << "error" << 4;
    QTest::newRow("short output record") << "short" << 200;
    // Index 269 is the last of the 270 requests, so here the fault falls on the very answer that
    // would complete the read.
    QTest::newRow("short last record") << "short" << 269;
    QTest::newRow("missing input record") << "skip" << 50;
    QTest::newRow("frames dropped by the sender") << "drop" << 100;
    QTest::newRow("connection restarted") << "reconnect" << 100;
    // No request has index -1, so each one is answered properly and the failure comes from the
    // save.
    QTest::newRow("file cannot be written") << "unwritable" << -1;
}

void TestDispatch::wholeDeviceReadFailures()
{
    QFETCH(QString, fault);
    QFETCH(int, at);
    QTemporaryDir dir;
    // The folder named missing is not created, so the file cannot be opened for writing.
    gMac.completeFilePath = dir.filePath(fault == "unwritable" ? "missing/whole.qfxa" : "whole.qfxa");
    readAllGroups();
    const QList<QByteArray> requests = gMac.sendQueue;

    // The loop goes on after the fault, so later answers also test that a failed read is not taken
    // up again and writes no file.
    for (int i = 0; i < requests.size(); ++i) {
        if (i != at) {
            feed(answerFor(requests[i]));
            continue;
        }
        const QByteArray hb = headOf(requests[i]);
        const auto h = [&hb](int k) { return int(uint8_t(hb[k])); };
        if (fault == "error") {
            feed(replyFrame(FT_ERROR, h(2), h(3), h(4), h(5), QByteArray()));
        } else if (fault == "short") {
            // Eight bytes fit neither an input nor an output record, so the same payload serves as
            // a wrong length for both.
            feed(replyFrame(FT_DATA, h(2), h(3), h(4), h(5), QByteArray(8, '\0')));
        } else if (fault == "drop") {
            failWholeDeviceRead("dropped");
        } else if (fault == "reconnect") {
            queueConnectSync();
        }
        // An error answer leaves the read running and a skipped answer is not noticed yet; both
        // come out at the end as a gap. The other faults must stop the read at once.
        if (fault == "error") {
            QVERIFY(gMac.isReadAllGroups);
        } else if (fault != "skip") {
            QVERIFY(!gMac.isReadAllGroups);
            QCOMPARE(gMac.wholeDeviceSave.load(), WholeDeviceSave::ReadFailed);
        }
    }
    QVERIFY(!gMac.isReadAllGroups);
    // Failed means that the data was complete but could not be saved, ReadFailed that the data
    // never became complete.
    QCOMPARE(gMac.wholeDeviceSave.load(), fault == "unwritable" ? WholeDeviceSave::Failed : WholeDeviceSave::ReadFailed);
    QVERIFY(!QFile::exists(gMac.completeFilePath));
}

// Nothing here uses widgets, so the test runs with a core application and needs no display.
QTEST_GUILESS_MAIN(TestDispatch)
#include "tst_dispatch.moc"
