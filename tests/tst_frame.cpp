/*
 * Tests how frames are built from the model and how received bytes are parsed back into it. For
 * sending, setTxHead() sets the header, and buildFrame() adds the payload and either returns the
 * frame or puts it in gMac.sendQueue. For receiving, feed() passes bytes to the parser, and the
 * tests look at the model, the parser flags and the captured log lines. init() resets the link and
 * sets the model values that the expected frames contain.
 */
#include <QSet>
#include <QTest>

#include <cstring>

#include "LinkTestUtil.h"
#include "link/CommandSequences.h"
#include "link/Frame.h"
#include "model/MacState.h"

class TestFrame : public QObject {
    Q_OBJECT

private slots:
    void init();

    void builtFrames_data();
    void builtFrames();
    void givenPayloadWrites_data();
    void givenPayloadWrites();
    void statusPollIsReturnedNotQueued();
    void otherFramesAreQueued();
    void wholeOutputRecordWrite();
    void commandTableHasEveryCommandOnce();

    void syncBeforeStart_data();
    void syncBeforeStart();
    void oversizedFrameIsDroppedAtTenthHeaderByte();
    void badTailOrChecksumIsNotDispatched_data();
    void badTailOrChecksumIsNotDispatched();
    void framesAcrossReportsAreAllDispatched_data();
    void framesAcrossReportsAreAllDispatched();
    void cutFrameFailsAndParserRecovers();
};

void TestFrame::init()
{
    resetLink();
    // Every write goes as the user set it, before the unit has it.
    MacData &d = gMac.data;
    // The write rows of builtFrames() expect these bytes, so a change here also changes the frames
    // and checksums there.
    std::memcpy(&d.masterData, hex("1000203344556677").constData(), 8);
    std::memcpy(&d.auxSourceData, hex("1000203040506070").constData(), 8);
    std::memcpy(gMac.data.groupNameBytes[3], "Preset three", 12);
    std::memcpy(gMac.data.deviceLockCode, "654321", 6);
}

void TestFrame::builtFrames_data()
{
    QTest::addColumn<int>("frameType");
    QTest::addColumn<int>("userId");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("ch");
    QTest::addColumn<int>("dataId");
    QTest::addColumn<int>("dataLen");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("log");

    // A frame is 80 80 80 ee, ten header bytes, the payload, a checksum and aa. The header holds
    // frame type, 01, user id, data type, channel, item, two bytes that are 00 here, and the
    // length, low byte first. The checksum is the XOR of header and payload: for the version read,
    // a2 ^ 01 ^ 09 ^ 04 ^ 08 = a6.
    const auto row = [](const char *name, int ft, int u, int dt, int ch, int id, int len, const QByteArray &frame,
                        const char *log = "") {
        QTest::newRow(name) << ft << u << dt << ch << id << len << QByteArray::fromHex(frame) << QString::fromUtf8(log);
    };
    // A system command travels in the channel's place: the 04 after data type 09. A read with a
    // length carries that many zero bytes.
    row("version read", FT_READ, 0, DT_SYSTEM, SOFTWARE_VERSION, 0, 8,
        "808080eea20100090400000008000000000000000000a6aa");
    // The payload is the band from the model: 3f 00 is frequency 63, 58 02 is gain 600 and 07 00
    // is Q index 7.
    row("output band write", FT_WRITE, 0, DT_OUTPUT, 3, 5, 8, "808080eea10100040305000008003f00580207000000c8aa");
    row("input item 8 write", FT_WRITE, 0, DT_INPUT, 2, 8, 8, "808080eea101000302080000080020202020003c2000bdaa");
    // User id 3 selects groupNameBytes[3]. Its 12 characters are filled up with zeros to the 16
    // asked for.
    row("name of the UserID group", FT_WRITE, 3, DT_SYSTEM, USER_GROUP_NAME, 0, 16,
        "808080eea101030900000000100050726573657420746872656500000000d1aa");
    // Not a plain copy of the block: byte 3, counted from 0, is 33 in the model and 55 on the
    // wire.
    row("master block in wire order", FT_WRITE, 0, DT_SYSTEM, MASTER_DATA, 0, 8,
        "808080eea10100090500000008001000205544556677c1aa");
    // Here byte 4 goes out as 20 instead of 40 and byte 6 as 30 instead of 60.
    row("aux block in wire order", FT_WRITE, 0, DT_SYSTEM, AUX_SOURCE_DATA, 0, 8,
        "808080eea1010009080000000800100020302050307099aa");
    row("speaker types", FT_WRITE, 0, DT_SYSTEM, SPEAKER_TYPE_1_8, 0, 8,
        "808080eea1010009060000000800060c0f1216170103b3aa");
    row("lock code", FT_WRITE, 0, DT_SYSTEM, SYSTEM_SUPER_PASSWORD, 0, 8,
        "808080eea10100091300000008003635343332310000b5aa");
    row("boot loader enter", FT_WRITE, 0, DT_SYSTEM, IAP_ENTER, 0, 16,
        "808080eea1010009360000001000000000000000000000000000000000008faa");
    row("erase request", FT_WRITE, 0, DT_SYSTEM, IAP_ERASE, 0, 4, "808080eea101000937000000040008005000c2aa",
        "-----升级开始(擦除FLASH)");
    row("unimplemented command", FT_WRITE, 0, DT_SYSTEM, LOGO_INFO, 0, 0, "808080eea1010009100000000000b9aa",
        "请增加代码！LOGO_INFO");
    row("factory reset", FT_WRITE, 0, DT_SYSTEM, RESTORE_FACTORY_DEVICE, 0, 0, "808080eea1010009600000000000c9aa",
        "//恢复出厂设置成功！");
    row("unknown command", FT_WRITE, 0, DT_SYSTEM, 200, 0, 0, "808080eea1010009c8000000000061aa");
    // The record is 296 bytes, 37 items of 8 numbered 0 to 36, so item 37 has no data to send. The
    // header still gives the length 8.
    row("output item past the record", FT_WRITE, 0, DT_OUTPUT, 3, 37, 8, "808080eea10100040325000008008aaa");
    row("answer type carries nothing", FT_ACK, 0, DT_OUTPUT, 3, 5, 8, "808080ee510100040305000008005aaa");
    row("record read", FT_READ, 2, DT_OUTPUT, 1, DATA_ID_ALL, 0, "808080eea2010204017700000000d3aa");
}

void TestFrame::builtFrames()
{
    QFETCH(int, frameType);
    QFETCH(int, userId);
    QFETCH(int, dataType);
    QFETCH(int, ch);
    QFETCH(int, dataId);
    QFETCH(int, dataLen);
    QFETCH(QByteArray, frame);
    QFETCH(QString, log);

    // Must exist before the frame is built, or the log line would be missed. Rows without a log
    // text expect no line at all.
    LogCapture capture;
    setTxHead(frameType, userId, dataType, ch, dataId, dataLen);
    QByteArray out;
    QCOMPARE(buildFrame(out, true).toHex(), frame.toHex());
    QCOMPARE(capture.lines(), log.isEmpty() ? QStringList() : QStringList{log});
}

void TestFrame::givenPayloadWrites_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("end package") << int(IAP_END) << hex("5a") << hex("808080eea10100093900000001005acbaa");
    // One byte 5a and 47 zeros make 48, which is the length 30 in hex. The zeros leave the XOR
    // unchanged.
    QTest::newRow("dsp package") << int(DSP_PACKAGE) << hex("5a") + QByteArray(47, '\0')
                                 << QByteArray::fromHex(QByteArray("808080eea10100093b00000030005a") + QByteArray(47 * 2, '0') + "f8aa");
}

// Firmware packages and the recall's mute carry their own bytes, not the model's.
void TestFrame::givenPayloadWrites()
{
    QFETCH(int, cmd);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);
    // Unlike buildFrame() with true, this puts the finished frame into the send queue and sets
    // isCmdQueued.
    queueWrite(0, DT_SYSTEM, cmd, 0, payload);
    QCOMPARE(gMac.sendQueue.size(), 1);
    QCOMPARE(gMac.sendQueue.first().toHex(), frame.toHex());
    QVERIFY(gMac.var.isCmdQueued);
}

void TestFrame::statusPollIsReturnedNotQueued()
{
    QByteArray poll;
    QCOMPARE(buildStatusPoll(poll).toHex(), hex("808080eea2010009030000000000a9aa").toHex());
    QVERIFY(gMac.sendQueue.isEmpty());
    QVERIFY(!gMac.var.isCmdQueued);
}

void TestFrame::otherFramesAreQueued()
{
    // An entry already waiting shows that the new frame is added behind it and replaces nothing.
    gMac.sendQueue << hex("01");
    setTxHead(FT_READ, 0, DT_SYSTEM, SOFTWARE_VERSION, 0, 8);
    // Not empty on entry: the call must still give back nothing when the frame goes to the queue.
    QByteArray out("left over");
    QVERIFY(buildFrame(out, false).isEmpty());
    QCOMPARE(gMac.sendQueue.size(), 2);
    QCOMPARE(gMac.sendQueue.last().toHex(), hex("808080eea20100090400000008000000000000000000a6aa").toHex());
}

void TestFrame::wholeOutputRecordWrite()
{
    OutputChannel &out = gMac.data.output[2];
    // The values wrap at 256, and neighbouring bytes differ by 13, so a shifted or swapped byte
    // shows in the comparison.
    for (int i = 0; i < DT_OUTPUT_LEN; ++i)
        reinterpret_cast<uint8_t *>(&out)[i] = uint8_t(i * 13 + 1);
    setTxHead(FT_WRITE, 4, DT_OUTPUT, 2, 0, DT_OUTPUT_LEN);
    QByteArray frame;
    buildFrame(frame, true);
    // 4 start bytes, 10 header bytes, 296 payload bytes, checksum and tail.
    QCOMPARE(frame.size(), 312);
    QCOMPARE(frame.toHex(), replyFrame(FT_WRITE, 4, DT_OUTPUT, 2, 0, raw(&out, DT_OUTPUT_LEN)).toHex());
    // Five reports, the last with 56 frame bytes and 8 padding zeros.
    QCOMPARE(asReports(frame).size(), 5 * kReportSize);
    QCOMPARE(frame.size() - 4 * kReportSize, 56);
}

void TestFrame::commandTableHasEveryCommandOnce()
{
    QSet<int> seen;
    for (const SystemCommandInfo &info : kSystemCommands) {
        QVERIFY2(!seen.contains(info.id), info.name);
        seen.insert(info.id);
        // Compares addresses: the lookup has to return the table's own entry.
        QCOMPARE(systemCommandInfo(info.id), &info);
    }
    QCOMPARE(seen.size(), 31);
    QVERIFY(!systemCommandInfo(23));
}

void TestFrame::syncBeforeStart_data()
{
    QTest::addColumn<QByteArray>("lead");
    QTest::addColumn<bool>("dispatched");
    QTest::newRow("three sync bytes") << hex("808080ee") << true;
    // Exactly three 80 bytes must stand before ee. A fourth one restarts the count without being
    // counted itself, so four fail, while seven work as three, one that restarts, and three again.
    QTest::newRow("four sync bytes") << hex("80808080ee") << false;
    QTest::newRow("seven sync bytes") << hex("80808080808080ee") << true;
    QTest::newRow("zero within sync") << hex("808000 80ee") << false;
    QTest::newRow("start after two") << hex("8080ee") << false;
    QTest::newRow("report padding first") << hex("0000000000808080ee") << true;
}

void TestFrame::syncBeforeStart()
{
    QFETCH(QByteArray, lead);
    QFETCH(bool, dispatched);
    const QByteArray frame = replyFrame(FT_DATA, 0, DT_SYSTEM, CUR_PROGRAM_INFO, 0, hex("07"));
    // mid(4) cuts off the frame's own start bytes, and lead takes their place.
    feed(lead + frame.mid(4));
    QCOMPARE(bool(gMac.var.isRecvReply), dispatched);
    QCOMPARE(gMac.var.curGroup, dispatched ? 7 : 0);
}

void TestFrame::oversizedFrameIsDroppedAtTenthHeaderByte()
{
    // 501 is f5 01 in the header, and the high byte is the tenth and last one. Until it arrives
    // the length is incomplete, so the frame cannot be refused any earlier.
    const QByteArray header = hex("808080ee") + head(FT_DATA, 0, DT_SYSTEM, CUR_PROGRAM_INFO, 0, 501);
    feed(header.left(header.size() - 1));
    QVERIFY(gMac.var.isRxInFrame);
    feed(header.right(1));
    QVERIFY(!gMac.var.isRxInFrame);
    QCOMPARE(gMac.var.rxHead[HeadDataLen], 501);

    // What follows is hunted for a new frame.
    feed(replyFrame(FT_DATA, 0, DT_SYSTEM, CUR_PROGRAM_INFO, 0, hex("05")));
    QVERIFY(gMac.var.isRecvReply);
    QCOMPARE(gMac.var.curGroup, 5);
}

void TestFrame::badTailOrChecksumIsNotDispatched_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<char>("value");
    QTest::addColumn<QString>("log");
    // Frame: 808080ee 53 01 00 09 34 00 00 00 01 00 | 07 | checksum 69 | aa
    QTest::newRow("bad tail") << 16 << char(0xab) << QString::fromUtf8("判断包尾出错: 171");
    // G is the checksum received and C the one computed, both in decimal: 6a is 106 and 69 is 105.
    QTest::newRow("bad checksum") << 15 << char(0x6a) << QString::fromUtf8("判断校验出错 G: 106 ,C: 105");
    // Changing 07 to 08 turns the computed XOR from 69 into 66, which is 102, while the received
    // one stays 105.
    QTest::newRow("payload changed") << 14 << char(0x08) << QString::fromUtf8("判断校验出错 G: 105 ,C: 102");
}

void TestFrame::badTailOrChecksumIsNotDispatched()
{
    QFETCH(int, index);
    QFETCH(char, value);
    QFETCH(QString, log);
    QByteArray frame = replyFrame(FT_DATA, 0, DT_SYSTEM, CUR_PROGRAM_INFO, 0, hex("07"));
    QCOMPARE(uint8_t(frame[15]), uint8_t(0x69));
    frame[index] = value;
    LogCapture capture;
    feed(frame);
    QCOMPARE(capture.lines(), QStringList{log});
    QVERIFY(!gMac.var.isRecvReply);
    QCOMPARE(gMac.var.curGroup, 0);
    QVERIFY(!gMac.var.isRxInFrame);
}

void TestFrame::framesAcrossReportsAreAllDispatched_data()
{
    QTest::addColumn<bool>("padded");
    QTest::newRow("each frame in its own reports") << true;
    QTest::newRow("frames back to back") << false;
}

void TestFrame::framesAcrossReportsAreAllDispatched()
{
    QFETCH(bool, padded);
    QByteArray stream;
    QByteArray records[3];
    for (int c = 0; c < 3; ++c) {
        records[c] = QByteArray(DT_OUTPUT_LEN, char(0x40 + c));
        records[c][0] = char(0x80);  // sync-like bytes inside a payload must not matter
        records[c][1] = char(0x80);
        records[c][2] = char(0x80);
        records[c][3] = char(0xee);
        const QByteArray f = replyFrame(FT_DATA, 0, DT_OUTPUT, c + 1, 0, records[c]);
        // Padded, each frame starts at the beginning of a report. Otherwise the next frame follows
        // straight after the tail of the one before.
        stream += padded ? asReports(f) : f;
    }
    const QByteArray name = replyFrame(FT_DATA, 4, DT_SYSTEM, USER_GROUP_NAME, 0, QByteArray("Club"));
    const QByteArray group = replyFrame(FT_DATA, 0, DT_SYSTEM, CUR_PROGRAM_INFO, 0, hex("09"));
    stream += padded ? asReports(name) + asReports(group) : name + group;

    LogCapture capture;
    feed(stream);
    // Three records, one name and one group number, each logged once.
    QCOMPARE(capture.count("#REC GP:"), 5);
    for (int c = 0; c < 3; ++c)
        QCOMPARE(raw(&gMac.data.output[c + 1], DT_OUTPUT_LEN), records[c]);
    QCOMPARE(gMac.data.groupName[4], QString("Club"));
    QCOMPARE(gMac.var.curGroup, 9);
    QVERIFY(!gMac.var.isRxInFrame);
}

void TestFrame::cutFrameFailsAndParserRecovers()
{
    // A report lost in the middle: the next frame's bytes complete the cut one, which fails.
    const QByteArray cut = asReports(replyFrame(FT_DATA, 0, DT_OUTPUT, 1, 0, QByteArray(DT_OUTPUT_LEN, '\x11')));
    const QByteArray next = asReports(replyFrame(FT_DATA, 0, DT_SYSTEM, CUR_PROGRAM_INFO, 0, hex("03")));
    const QByteArray before = raw(&gMac.data.output[1], DT_OUTPUT_LEN);
    LogCapture capture;
    // Without its third report the cut frame is 56 bytes short. The first copy of next supplies
    // them, its 17 frame bytes and 39 padding zeros, so zeros stand where checksum and tail should
    // be. That copy is used up, and the other three are dispatched.
    feed(cut.left(2 * kReportSize) + cut.mid(3 * kReportSize) + next.repeated(4));
    // The payload reaches the model only after the checks have passed, so the failed frame leaves
    // the record as it was.
    QCOMPARE(raw(&gMac.data.output[1], DT_OUTPUT_LEN), before);
    QCOMPARE(gMac.var.curGroup, 3);
    QCOMPARE(capture.count("#REC GP:"), 3);
    QCOMPARE(capture.count(QString::fromUtf8("判断")), 1);
}

QTEST_GUILESS_MAIN(TestFrame)
#include "tst_frame.moc"
