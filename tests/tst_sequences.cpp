/*
 * Runs the link's command senders against the global gMac and checks the frames they leave in
 * sendQueue, with no unit attached. A test sets up gMac, calls a sender, then compares
 * queuedHeads() with a list built by the helpers below, and picked payloads byte for byte. Three
 * states are kept apart: gMac.data holds the wanted settings, gMac.dataSent mirrors what the unit
 * has answered, and unitView() is what the unit will hold once the queue is out. Since nothing
 * answers here, a queued write shows in unitView() while dataSent keeps its old value.
 */
#include <QTest>

#include <cstring>

#include "LinkTestUtil.h"
#include "link/ChangeSync.h"
#include "link/UnitView.h"
#include "link/CommandSequences.h"
#include "link/FirmwareUpgrade.h"
#include "model/RecordCodec.h"

namespace {

// Expected heads for system commands, in the order given. The command sits where other data types
// carry the channel, and the data id is 0.
QList<QByteArray> systemHeads(int frameType, int userId, std::initializer_list<int> cmds, int dataLen)
{
    QList<QByteArray> heads;
    for (int cmd : cmds)
        heads << head(frameType, userId, DT_SYSTEM, cmd, 0, dataLen);
    return heads;
}

// Expected heads for channels 0 to channels - 1 of one data type. A read passes dataLen 0; a write
// passes the record's length.
QList<QByteArray> channelHeads(int frameType, int userId, int dataType, int channels, int dataId, int dataLen)
{
    QList<QByteArray> heads;
    for (int c = 0; c < channels; ++c)
        heads << head(frameType, userId, dataType, c, dataId, dataLen);
    return heads;
}

// Presets are numbered from 1, as group 0 is the live settings, so ten groups give reads for 1 to
// 10.
QList<QByteArray> nameReads(int groups)
{
    QList<QByteArray> heads;
    for (int g = 1; g <= groups; ++g)
        heads << head(FT_READ, g, DT_SYSTEM, USER_GROUP_NAME, 0, 0);
    return heads;
}

// The order matters: a complete file's system blocks are compared in this sequence after its
// slots.
const QList<int> kBlocks = {INPUT_SOURCE_DATA, MASTER_DATA, SPEAKER_TYPE_1_8, SPEAKER_TYPE_9_16, AUX_SOURCE_DATA};

// A whole-device file in sceneComplete: `groups` slots with `outputs` outputs each.
void loadFile(int groups, int outputs)
{
    SceneComplete &s = gMac.sceneComplete;
    s.fileGroupCount = groups;
    for (int g = 0; g < kGroupSlots; ++g) {
        SceneGroup &slot = s.presets[g];
        slot.outputCount = outputs;
        // Every channel slot is filled whatever `outputs` says, so a test can claim too many or
        // too few outputs and still leave real records behind the count.
        for (int c = 0; c < kChannelSlots; ++c) {
            slot.output[c] = gMac.data.output[c];
            // The volume marks the slot a record came from: slot 0 gives 300, slot 7 gives 307.
            slot.output[c].volume = uint16_t(300 + g);
            // Inputs are kept in the file in their wire form, while outputs are copied as they
            // are.
            inputToWire(gMac.data.input[c], bytesOf(&slot.input[c]));
        }
        // Slot g is named by letter, so slot 0 is "SlotA" and slot 3 is "SlotD". No terminator is
        // written.
        std::memcpy(slot.name, "Slot", 4);
        slot.name[4] = char('A' + g);
    }
    // The image holds the system blocks eight bytes apart: the input source block starts at 0 and
    // the master block at 8.
    std::memset(s.sysImage, 0, sizeof s.sysImage);
    s.sysImage[0] = 3;            // input source
    s.sysImage[8] = 42;           // master volume
}

} // namespace

// The private slots are the test cases. Qt Test pairs a slot with the one of the same name ending
// in _data and runs it once for each row added there.
class TestSequences : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. All cases share the global
    // gMac, so without the reset one case's queue and edits would leak into the next.
    void init() { resetLink(); }

    void connectSyncReplacesQueue();
    void recallMutesWhileReading();
    void recallSendsPendingEditsFirst();
    void storeWritesPreset();
    void storedPresetHoldsLatestEdit();
    void clearPresetSendsEmptyName();
    void factoryResetAndBlockSenders();
    void readAllGroupsQueuesEveryPreset();
    void readAllGroupsWithoutPresetsFails();
    void sendersWaitForConnection();
    void applyCompleteFileWritesEverySlot();
    void applyCompleteFileWhileDisconnected();
    void applyCompleteFileOfOneSlot();
    void applyCompleteFileClampsCounts_data();
    void applyCompleteFileClampsCounts();

    void firstSyncSendsNothing();
    void oneBandEditGivesOneFrame();
    void editsGoOutInOrder();
    void twoEditsOfOneItemGiveOneFrame();
    void uncomparedItemsStayUnsent_data();
    void uncomparedItemsStayUnsent();
    void bytesTheWireDoesNotCarryAreNotSent_data();
    void bytesTheWireDoesNotCarryAreNotSent();
    void queuedEditIsNotQueuedAgain();

    void upgradeQueue_data();
    void upgradeQueue();
    void upgradePackagesAndChecksum();
    void upgradeWaitsForAnotherCommandsFrames();
    void upgradeWithoutImageChangesNothing();
};

// A connect sync drops whatever was queued and starts over with reads of the whole live state and
// the preset names.
void TestSequences::connectSyncReplacesQueue()
{
    // The queue and both flags start out opposite to the expected result, so the checks below can
    // pass only if the call changes them.
    gMac.sendQueue << hex("0102") << hex("0304");
    gMac.var.isSyncDone = true;
    gMac.var.isVersionOk = false;
    LogCapture capture;
    queueConnectSync();
    const QList<QByteArray> expected = systemHeads(FT_READ, 0,
                                                   {SOFTWARE_VERSION, SOFTWARE_PASSWORD, SYSTEM_SUPER_PASSWORD,
                                                    INPUT_SOURCE_DATA, CUR_PROGRAM_INFO, MASTER_DATA,
                                                    SPEAKER_TYPE_1_8, SPEAKER_TYPE_9_16, AUX_SOURCE_DATA},
                                                   8)
        + channelHeads(FT_READ, 0, DT_INPUT, 16, DATA_ID_ALL, 0) + nameReads(10)
        + channelHeads(FT_READ, 0, DT_OUTPUT, 10, DATA_ID_ALL, 0);
    // 9 system reads, 16 inputs, 10 preset names and 10 outputs make 45, the total the log line
    // reports too.
    QCOMPARE(expected.size(), 45);
    QCOMPARE(queuedHeads(), expected);
    QCOMPARE(payloadOf(gMac.sendQueue[0]), QByteArray(8, '\0'));
    QVERIFY(!gMac.var.isSyncDone);
    QVERIFY(gMac.var.isVersionOk);
    QVERIFY(gMac.var.isCmdQueued);
    QCOMPARE(capture.lines(), QStringList{QString::fromUtf8("同步初始化列表命令 OutMaxCh: 10 ,Total Cmd: 45")});
}

// A recall is framed by two master writes: the unit is muted, the preset's inputs and outputs are
// read, then the master is restored.
void TestSequences::recallMutesWhileReading()
{
    gMac.var.isSyncDone = true;
    // Both copies get the same values, so there is no pending master edit. Set in data alone, it
    // would be sent ahead of the mute.
    for (MacData *d : {&gMac.data, &gMac.dataSent}) {
        d->masterData.masterOn = 1;
        d->masterData.masterVolume = 55;
    }
    recallPreset(3);
    const QList<QByteArray> expected = systemHeads(FT_WRITE, 0, {MASTER_DATA}, 8)
        + channelHeads(FT_READ, 3, DT_INPUT, 16, 0, 0) + channelHeads(FT_READ, 3, DT_OUTPUT, 10, 0, 0)
        + systemHeads(FT_WRITE, 0, {MASTER_DATA}, 8);
    QCOMPARE(queuedHeads(), expected);
    // 3700 is volume 55, low byte first. The two master payloads differ only in the seventh byte,
    // the on flag: 00 mutes, 01 switches on again.
    QCOMPARE(payloadOf(gMac.sendQueue.first()), hex("3700003200320000"));
    QCOMPARE(payloadOf(gMac.sendQueue.last()), hex("3700003200320100"));
    QVERIFY(!gMac.var.isSyncDone);
    // The mute is a matter of the queue alone; the mirror still says on, since no answer has come.
    QCOMPARE(gMac.dataSent.masterData.masterOn, uint8_t(1));
}

// An edit not yet sent goes to the live settings before the preset's read,
// so the unit never holds the edit back while its mirror says it is there.
void TestSequences::recallSendsPendingEditsFirst()
{
    gMac.var.isSyncDone = true;
    gMac.data.output[0].band[0].gain = 655;
    gMac.data.output[9].volume = 420;
    recallPreset(3);
    const QList<QByteArray> heads = queuedHeads();
    // Two pending edits, the mute, 16 input reads, 10 output reads and the closing master write:
    // 30 frames.
    QCOMPARE(heads.size(), 2 + 1 + 16 + 10 + 1);
    QCOMPARE(heads[0], head(FT_WRITE, 0, DT_OUTPUT, 0, 0, 8));
    // An output's items 0 to 30 are its bands, so the volume travels as item 31.
    QCOMPARE(heads[1], head(FT_WRITE, 0, DT_OUTPUT, 9, 31, 8));
    QCOMPARE(heads.mid(2), systemHeads(FT_WRITE, 0, {MASTER_DATA}, 8) + channelHeads(FT_READ, 3, DT_INPUT, 16, 0, 0)
                               + channelHeads(FT_READ, 3, DT_OUTPUT, 10, 0, 0)
                               + systemHeads(FT_WRITE, 0, {MASTER_DATA}, 8));
    // The unit will hold them; the mirror takes them as it answers.
    QCOMPARE(unitView().output[0].band[0].gain, uint16_t(655));
    QCOMPARE(unitView().output[9].volume, uint16_t(420));
    // The mirror must not run ahead of the unit: it still has the default although the edit is
    // queued.
    QCOMPARE(gMac.dataSent.output[0].band[0].gain, gMac.dataDefault.output[0].band[0].gain);
}

// A store writes the current data as whole records to the preset: inputs, then outputs, then the
// name.
void TestSequences::storeWritesPreset()
{
    std::memcpy(gMac.data.groupNameBytes[4], "Evening", 7);
    storePreset(4);
    // The name goes last: a store cut before its end keeps the preset's old name.
    const QList<QByteArray> expected = channelHeads(FT_WRITE, 4, DT_INPUT, 16, 0, DT_INPUT_LEN_Q7M2)
        + channelHeads(FT_WRITE, 4, DT_OUTPUT, 10, 0, DT_OUTPUT_LEN)
        + systemHeads(FT_WRITE, 4, {USER_GROUP_NAME}, 16);
    // 16 inputs, 10 outputs and one name. Index 25 is therefore output 9, and index 26 the name.
    QCOMPARE(expected.size(), 27);
    QCOMPARE(queuedHeads(), expected);
    QCOMPARE(payloadOf(gMac.sendQueue[25]), raw(&gMac.data.output[9], DT_OUTPUT_LEN));
    QCOMPARE(payloadOf(gMac.sendQueue[26]), QByteArray("Evening") + QByteArray(9, '\0'));

    gMac.sendQueue.clear();
    // Group 0 takes the same route and gets a name frame as well, unlike slot 0 of a complete
    // file.
    storePreset(0);
    QCOMPARE(queuedHeads()[0], head(FT_WRITE, 0, DT_INPUT, 0, 0, DT_INPUT_LEN_Q7M2));
    QCOMPARE(queuedHeads().last(), head(FT_WRITE, 0, DT_SYSTEM, USER_GROUP_NAME, 0, 16));
}

// Edits not yet sent go first to the live settings, group 0, and the records stored after them
// already contain those edits.
void TestSequences::storedPresetHoldsLatestEdit()
{
    gMac.data.output[2].band[7].gain = 655;
    gMac.data.output[5].volume = 420;
    storePreset(1);
    QCOMPARE(gMac.sendQueue.size(), 2 + 27);
    QCOMPARE(queuedHeads()[0], head(FT_WRITE, 0, DT_OUTPUT, 2, 7, 8));
    QCOMPARE(queuedHeads()[1], head(FT_WRITE, 0, DT_OUTPUT, 5, 31, 8));
    QCOMPARE(queuedHeads()[2], head(FT_WRITE, 1, DT_INPUT, 0, 0, DT_INPUT_LEN_Q7M2));
    // Index arithmetic: 2 edit frames, then 16 inputs, then output 2.
    QCOMPARE(payloadOf(gMac.sendQueue[2 + 16 + 2]), raw(&gMac.data.output[2], DT_OUTPUT_LEN));
    QCOMPARE(payloadOf(gMac.sendQueue[2 + 16 + 5]), raw(&gMac.data.output[5], DT_OUTPUT_LEN));
}

// Clearing a preset is a single name write of 16 zero bytes; its channel records are not touched.
void TestSequences::clearPresetSendsEmptyName()
{
    // The name is kept twice, as wire bytes and as text, and both must be emptied in data.
    for (MacData *d : {&gMac.data, &gMac.dataSent}) {
        std::memcpy(d->groupNameBytes[2], "Old name", 8);
        d->groupName[2] = "Old name";
    }
    clearPreset(2);
    QCOMPARE(gMac.sendQueue.size(), 1);
    // After the 808080ee prefix come preset 02, type 09 and length 0x10. The byte before the
    // closing aa is the XOR of everything after the prefix: a1^01^02^09^10 = bb.
    QCOMPARE(gMac.sendQueue[0].toHex(), hex("808080eea101020900000000100000000000000000000000000000000000bbaa").toHex());
    QCOMPARE(raw(gMac.data.groupNameBytes[2], 16), QByteArray(16, '\0'));
    QVERIFY(gMac.data.groupName[2].isEmpty());
    // The unit holds the old name until it answers the write.
    QCOMPARE(gMac.dataSent.groupName[2], QString("Old name"));
}

// These senders queue their frame without comparing with the mirror, one frame a call.
void TestSequences::factoryResetAndBlockSenders()
{
    gMac.data.masterData.masterVolume = 0x21;
    gMac.data.inputSourceData.inputSource = 4;
    sendFactoryReset();
    sendMasterData();
    sendInputSourceData();
    QCOMPARE(gMac.sendQueue.size(), 3);
    // A frame without payload still has its checksum: a1^01^09^60 = c9.
    QCOMPARE(gMac.sendQueue[0].toHex(), hex("808080eea1010009600000000000c9aa").toHex());
    QCOMPARE(headOf(gMac.sendQueue[1]), head(FT_WRITE, 0, DT_SYSTEM, MASTER_DATA, 0, 8));
    QCOMPARE(payloadOf(gMac.sendQueue[1]).left(2), hex("2100"));
    QCOMPARE(payloadOf(gMac.sendQueue[2]), hex("042e000000000000"));
    QCOMPARE(unitView().inputSourceData.inputSource, uint8_t(4));
}

// The reads are grouped by kind, not by preset: 10 names, then 10 x 16 inputs, then 10 x 10
// outputs, 270 in all.
void TestSequences::readAllGroupsQueuesEveryPreset()
{
    readAllGroups();
    QList<QByteArray> expected = nameReads(10);
    for (int g = 1; g <= 10; ++g)
        expected += channelHeads(FT_READ, g, DT_INPUT, 16, DATA_ID_ALL, 0);
    for (int g = 1; g <= 10; ++g)
        expected += channelHeads(FT_READ, g, DT_OUTPUT, 10, DATA_ID_ALL, 0);
    QCOMPARE(expected.size(), 270);
    QCOMPARE(queuedHeads(), expected);
    // The flag marks that the whole device is being read, and the sync counts as unfinished until
    // the answers are in.
    QVERIFY(gMac.isReadAllGroups);
    QVERIFY(!gMac.var.isSyncDone);
}

void TestSequences::readAllGroupsWithoutPresetsFails()
{
    const uint16_t groups = gMac.groupCount;
    gMac.groupCount = 0;
    readAllGroups();
    // Put back before the checks, because a failing QVERIFY returns at once and would leave the
    // count at 0.
    gMac.groupCount = groups;
    QVERIFY(gMac.sendQueue.isEmpty());
    QVERIFY(!gMac.isReadAllGroups);
    QCOMPARE(gMac.wholeDeviceSave.load(), WholeDeviceSave::ReadFailed);
}

// Without a connection the three senders must leave no trace: no frames, and no flag that would
// make the program wait for answers.
void TestSequences::sendersWaitForConnection()
{
    gMac.var.isConnected = false;
    gMac.var.isSyncDone = true;
    // A pending edit, which a connected recall or store would send first. Here it must stay
    // pending, with the mirror still at 600.
    gMac.data.output[1].band[1].gain = 610;
    recallPreset(3);
    storePreset(3);
    readAllGroups();
    QVERIFY(gMac.sendQueue.isEmpty());
    QVERIFY(gMac.var.isSyncDone);
    QVERIFY(!gMac.isReadAllGroups);
    QCOMPARE(gMac.dataSent.output[1].band[1].gain, uint16_t(600));
}

// A complete file of 11 slots: slot 0 is the live settings and goes without a name, slots 1 to 10
// are presets with one.
void TestSequences::applyCompleteFileWritesEverySlot()
{
    loadFile(11, 10);
    LogCapture capture;
    applyCompleteFile();
    QCOMPARE(capture.count("maxGroup: 11"), 1);
    // Each slot's records, then its name, as a store writes them.
    QList<QByteArray> expected;
    for (int g = 0; g <= 10; ++g) {
        expected += channelHeads(FT_WRITE, g, DT_INPUT, 16, 0, DT_INPUT_LEN_Q7M2);
        expected += channelHeads(FT_WRITE, g, DT_OUTPUT, 10, 0, DT_OUTPUT_LEN);
        if (g > 0)
            expected << head(FT_WRITE, g, DT_SYSTEM, USER_GROUP_NAME, 0, 16);
    }
    for (int cmd : kBlocks)
        expected << head(FT_WRITE, 0, DT_SYSTEM, cmd, 0, 8);
    // 11 x 26 records, 10 names and 5 system blocks make 301, so the blocks start at index 296.
    QCOMPARE(expected.size(), 301);
    QCOMPARE(queuedHeads(), expected);

    // Slot 0 takes 26 frames and each later one 27. Slot 3 starts at 26 + 2 x 27 = 80, which puts
    // its name at 106.
    const auto slotStart = [](int g) { return g == 0 ? 0 : 26 + (g - 1) * 27; };
    QCOMPARE(payloadOf(gMac.sendQueue[slotStart(3) + 26]), QByteArray("SlotD") + QByteArray(11, '\0'));
    // Copied into a real record rather than read through a cast, so the payload's alignment does
    // not matter. Slot 7 must show its own volume, 307.
    OutputChannel sentOut;
    std::memcpy(&sentOut, payloadOf(gMac.sendQueue[slotStart(7) + 16 + 5]).constData(), DT_OUTPUT_LEN);
    QCOMPARE(int(sentOut.volume), 307);
    // Live settings in data and, once the queue is out, on the unit; the system blocks go out from data.
    QCOMPARE(int(gMac.data.output[4].volume), 300);
    QCOMPARE(int(unitView().output[4].volume), 300);
    QCOMPARE(gMac.dataSent.output[4].volume, gMac.dataDefault.output[4].volume);
    QCOMPARE(int(gMac.data.inputSourceData.inputSource), 3);
    QCOMPARE(payloadOf(gMac.sendQueue[296]), hex("0300000000000000"));
    QCOMPARE(payloadOf(gMac.sendQueue[297]).left(1), hex("2a"));
}

// The file still becomes the program's settings while disconnected; only the frames are left out,
// and the mirror stays at its defaults.
void TestSequences::applyCompleteFileWhileDisconnected()
{
    loadFile(11, 10);
    gMac.var.isConnected = false;
    applyCompleteFile();
    QVERIFY(gMac.sendQueue.isEmpty());
    QCOMPARE(int(gMac.data.output[9].volume), 300);
    QCOMPARE(int(gMac.data.masterData.masterVolume), 42);
    // No unit answered anything of it.
    QCOMPARE(gMac.dataSent.output[9].volume, gMac.dataDefault.output[9].volume);
    QCOMPARE(gMac.dataSent.masterData.masterVolume, gMac.dataDefault.masterData.masterVolume);
}

// One slot means the live settings alone: 16 inputs, the 6 outputs the slot claims instead of the
// device's 10, the system blocks, and no name.
void TestSequences::applyCompleteFileOfOneSlot()
{
    loadFile(1, 6);
    applyCompleteFile();
    const QList<QByteArray> expected = channelHeads(FT_WRITE, 0, DT_INPUT, 16, 0, DT_INPUT_LEN_Q7M2)
        + channelHeads(FT_WRITE, 0, DT_OUTPUT, 6, 0, DT_OUTPUT_LEN)
        + systemHeads(FT_WRITE, 0, {INPUT_SOURCE_DATA, MASTER_DATA, SPEAKER_TYPE_1_8, SPEAKER_TYPE_9_16,
                                    AUX_SOURCE_DATA}, 8);
    QCOMPARE(queuedHeads(), expected);
}

// Counts from a file are limited to what the device has. 30 groups and 40 outputs shrink to 11 and
// 10, giving 301 frames.
void TestSequences::applyCompleteFileClampsCounts_data()
{
    QTest::addColumn<int>("fileGroups");
    QTest::addColumn<int>("slotOutputs");
    QTest::addColumn<int>("frames");
    QTest::newRow("more groups and outputs than exist") << 30 << 40 << 301;
    // A negative output count acts as 0: 10 names, 11 x 16 = 176 input records and 5 system blocks
    // remain.
    QTest::newRow("negative output count") << 11 << -5 << 10 + 176 + 5;
    // With no slots nothing is sent at all, not even the system blocks.
    QTest::newRow("no groups") << 0 << 10 << 0;
    QTest::newRow("negative group count") << -3 << 10 << 0;
}

void TestSequences::applyCompleteFileClampsCounts()
{
    QFETCH(int, fileGroups);
    QFETCH(int, slotOutputs);
    QFETCH(int, frames);
    loadFile(fileGroups, slotOutputs);
    applyCompleteFile();
    QCOMPARE(gMac.sendQueue.size(), frames);
    for (const QByteArray &h : queuedHeads()) {
        // Byte 2 of a head is the group, and groupCount itself is valid since presets start at 1.
        // Byte 4 is the channel, counted from 0, hence the strict comparison there. The casts keep
        // values above 127 from turning negative.
        QVERIFY(uint8_t(h[2]) <= gMac.groupCount);
        if (h[3] == DT_OUTPUT)
            QVERIFY(uint8_t(h[4]) < gMac.outputCount);
    }
}

// After the reset data and mirror agree, so the comparison finds nothing and the queued flag stays
// down.
void TestSequences::firstSyncSendsNothing()
{
    syncChangedParams();
    QVERIFY(gMac.sendQueue.isEmpty());
    QVERIFY(!gMac.var.isCmdQueued);
}

void TestSequences::oneBandEditGivesOneFrame()
{
    gMac.data.output[3].band[5].gain = 640;
    syncChangedParams();
    QCOMPARE(gMac.sendQueue.size(), 1);
    // Group 00, type 04, channel 03, band 05, length 8. The payload is the whole band, not just
    // the gain, which is 8002: 0x0280 = 640, low byte first.
    QCOMPARE(gMac.sendQueue[0].toHex(), hex("808080eea10100040305000008003f0080020700000010aa").toHex());
    // Queued, not yet the unit's: the mirror waits for the answer.
    QCOMPARE(gMac.dataSent.output[3].band[5].gain, gMac.dataDefault.output[3].band[5].gain);
    QVERIFY(gMac.var.isCmdQueued);
}

// The edits are made in a mixed order on purpose. The sync sends by position instead: system
// blocks, inputs, outputs, and within each by channel and then item.
void TestSequences::editsGoOutInOrder()
{
    gMac.data.output[0].band[9].freq = 900;
    gMac.data.output[0].band[2].type = 3;
    gMac.data.output[0].crossover.lpFreq = 5000;
    gMac.data.input[15].inExtra[0] = 1;
    gMac.data.input[1].band[6].gain = 610;
    gMac.data.input[1].delay = 12;
    gMac.data.auxSourceData.auxValue = 7;
    gMac.data.inputSourceData.inputSource = 2;
    syncChangedParams();
    const QList<QByteArray> expected = {
        head(FT_WRITE, 0, DT_SYSTEM, INPUT_SOURCE_DATA, 0, 8), head(FT_WRITE, 0, DT_SYSTEM, AUX_SOURCE_DATA, 0, 8),
        head(FT_WRITE, 0, DT_INPUT, 1, 6, 8),   head(FT_WRITE, 0, DT_INPUT, 1, 7, 8),
        head(FT_WRITE, 0, DT_INPUT, 15, 8, 8),  head(FT_WRITE, 0, DT_OUTPUT, 0, 2, 8),
        head(FT_WRITE, 0, DT_OUTPUT, 0, 9, 8),  head(FT_WRITE, 0, DT_OUTPUT, 0, 32, 8),
    };
    QCOMPARE(queuedHeads(), expected);
    // Input 1's item 7 holds the delay: 0c00 in its fifth and sixth bytes is 12.
    QCOMPARE(payloadOf(gMac.sendQueue[3]), hex("000001010c003200"));
}

// Volume and phase travel in the same item, so changing both costs one frame: phase 01 at byte 1,
// then f401, which is 500.
void TestSequences::twoEditsOfOneItemGiveOneFrame()
{
    gMac.data.output[6].volume = 500;
    gMac.data.output[6].phase = 1;
    syncChangedParams();
    QCOMPARE(gMac.sendQueue.size(), 1);
    QCOMPARE(payloadOf(gMac.sendQueue[0]).mid(1, 3), hex("01f401"));
}

// The row's number picks the edit in the switch of the test below.
void TestSequences::uncomparedItemsStayUnsent_data()
{
    QTest::addColumn<int>("what");
    QTest::newRow("output past outputCount") << 0;
    QTest::newRow("input band past the wire bands") << 1;
    QTest::newRow("input bytes that do not travel") << 2;
    QTest::newRow("preset name") << 3;
}

void TestSequences::uncomparedItemsStayUnsent()
{
    QFETCH(int, what);
    // A full copy of the mirror, to show that the sync neither sends these edits nor marks them as
    // held by the unit.
    const MacData before = gMac.dataSent;
    switch (what) {
    case 0: gMac.data.output[12].band[0].gain = 700; break;
    case 1: gMac.data.input[3].band[10].gain = 700; break;
    case 2: gMac.data.input[3].hpHandleFreq = 700; break;
    // Preset names travel when a preset is stored or cleared, not through the sync.
    case 3: gMac.data.groupNameBytes[2][0] = 'x'; break;
    }
    syncChangedParams();
    QVERIFY(gMac.sendQueue.isEmpty());
    QCOMPARE(raw(&gMac.dataSent.input, sizeof before.input), raw(&before.input, sizeof before.input));
    QCOMPARE(raw(&gMac.dataSent.output, sizeof before.output), raw(&before.output, sizeof before.output));
    QCOMPARE(raw(gMac.dataSent.groupNameBytes, sizeof before.groupNameBytes),
             raw(before.groupNameBytes, sizeof before.groupNameBytes));
}

// The noise gate, the auxiliary source and its attenuation never travel:
// the program keeps them, and sends nothing for them.
void TestSequences::bytesTheWireDoesNotCarryAreNotSent_data()
{
    QTest::addColumn<int>("what");
    QTest::newRow("noise gate") << 0;
    QTest::newRow("auxiliary source") << 1;
    QTest::newRow("auxiliary attenuation") << 2;
}

// Each edit sits in a block that does travel, so the comparison has to look at single fields and
// not at the block's raw bytes.
void TestSequences::bytesTheWireDoesNotCarryAreNotSent()
{
    QFETCH(int, what);
    const MacData mirror = gMac.dataSent;
    switch (what) {
    case 0: gMac.data.masterData.noiseGate = 9; break;
    case 1: gMac.data.auxSourceData.auxSource = 3; break;
    case 2: gMac.data.auxSourceData.mainAttenuation = 50; break;
    }
    syncChangedParams();
    QVERIFY(gMac.sendQueue.isEmpty());
    QCOMPARE(raw(&gMac.dataSent.masterData, 8), raw(&mirror.masterData, 8));
    QCOMPARE(raw(&gMac.dataSent.auxSourceData, 8), raw(&mirror.auxSourceData, 8));
    // Nor are they given back: they are the program's own.
    QVERIFY(!giveBackUnsent());
    // Row 0 must keep its 9; the other rows did not touch the gate and must find the mirror's
    // value.
    QCOMPARE(int(gMac.data.masterData.noiseGate), what == 0 ? 9 : int(mirror.masterData.noiseGate));
}

// What is queued counts as on its way: a second sync adds nothing, and one
// after a further edit only that edit.
void TestSequences::queuedEditIsNotQueuedAgain()
{
    gMac.data.output[1].band[30].qIndex = 100;
    gMac.data.masterData.masterVolume = 12;
    syncChangedParams();
    QCOMPARE(gMac.sendQueue.size(), 2);
    syncChangedParams();
    QCOMPARE(gMac.sendQueue.size(), 2);
    gMac.data.masterData.masterVolume = 13;
    syncChangedParams();
    // The changed volume gets a second master frame behind the first. The frame carrying 12 is not
    // replaced, so the queue grows from 2 to 3.
    QCOMPARE(queuedHeads().last(), head(FT_WRITE, 0, DT_SYSTEM, MASTER_DATA, 0, 8));
    QCOMPARE(gMac.sendQueue.size(), 3);
    QCOMPARE(gMac.dataSent.output[1].band[30].qIndex, gMac.dataDefault.output[1].band[30].qIndex);
}

// Expected frames after the preamble. Packages have a fixed 48 bytes: 96 bytes fill exactly two
// with no empty third, while 49 need a second one for the last byte.
void TestSequences::upgradeQueue_data()
{
    QTest::addColumn<int>("packageCmd");
    QTest::addColumn<int>("len");
    QTest::addColumn<QList<QByteArray>>("heads");
    const QByteArray package = head(FT_WRITE, 0, DT_SYSTEM, IAP_PACKAGE, 0, 48);
    const QByteArray dspPackage = head(FT_WRITE, 0, DT_SYSTEM, DSP_PACKAGE, 0, 48);
    const QByteArray enter = head(FT_WRITE, 0, DT_SYSTEM, IAP_ENTER, 0, 16);
    const QByteArray erase = head(FT_WRITE, 0, DT_SYSTEM, IAP_ERASE, 0, 4);
    const QByteArray end = head(FT_WRITE, 0, DT_SYSTEM, IAP_END, 0, 1);
    const QByteArray dspStart = head(FT_WRITE, 0, DT_SYSTEM, DSP_UPGRADE, 0, 0);
    const QByteArray dspEnd = head(FT_WRITE, 0, DT_SYSTEM, DSP_END, 0, 1);
    QTest::newRow("two full packages") << int(IAP_PACKAGE) << 96
                                       << QList<QByteArray>{enter, erase, package, package, end};
    QTest::newRow("one byte") << int(IAP_PACKAGE) << 1 << QList<QByteArray>{enter, erase, package, end};
    // The DSP route has its own start and end commands and no erase step.
    QTest::newRow("dsp") << int(DSP_PACKAGE) << 49 << QList<QByteArray>{dspStart, dspPackage, dspPackage, dspEnd};
    QList<QByteArray> big{enter, erase};
    // 65536 / 48 is 1365 full packages with 16 bytes over, so 1366.
    for (int i = 0; i < 1366; ++i)
        big << package;
    QTest::newRow("64 KB image") << int(IAP_PACKAGE) << 65536 << (big << end);
}

void TestSequences::upgradeQueue()
{
    QFETCH(int, packageCmd);
    QFETCH(int, len);
    QFETCH(QList<QByteArray>, heads);
    gMac.var.firmwareData = QByteArray(len, '\x5c');
    QVERIFY(syncProgramPackage(packageCmd));
    QCOMPARE(gMac.sendQueue.size(), 1 + heads.size());
    // The queue opens with 64 raw bytes that are not a normal frame, which is why the head
    // comparison skips the first entry.
    QCOMPARE(gMac.sendQueue[0], QByteArray("C\x11", 2).repeated(32));
    QCOMPARE(queuedHeads().mid(1), heads);
    // The totals include that first entry: two packages give 1 + 5 = 6.
    QCOMPARE(gMac.var.upgradeTotal, gMac.sendQueue.size());
    QCOMPARE(gMac.var.cmdTotal, gMac.sendQueue.size());
    // The image is used up once its packages are queued.
    QVERIFY(gMac.var.firmwareData.isEmpty());
    QVERIFY(gMac.var.isUpgrading);
}

void TestSequences::upgradePackagesAndChecksum()
{
    QByteArray image(100, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i + 1);
    // The checksum starts from 0x12, not 0, and takes in each image byte by XOR. The bytes 1 to
    // 100 XOR to 0x64, so the end frame carries 0x76.
    uint8_t sum = 0x12;
    for (char b : image)
        sum ^= uint8_t(b);
    gMac.var.firmwareData = image;
    LogCapture capture;
    syncProgramPackage(IAP_PACKAGE);
    QCOMPARE(capture.lines(), (QStringList{QString::fromUtf8("请求申请进入IAP程序回复正确!"),
                                           QString::fromUtf8("发送请求擦除FLASH命令！"),
                                           QString::fromUtf8("-----升级开始(擦除FLASH)"),
                                           QString::fromUtf8("syncProgramPackage: 3"),
                                           QString::fromUtf8("程序大小： 100 ,包数N: 2 ,余数L: 4"),
                                           QString::fromUtf8("计算结束包核验和: ") + QString::number(sum)}));
    // The preamble, enter and erase, three packages for 48 + 48 + 4 bytes, and the end frame.
    QCOMPARE(gMac.sendQueue.size(), 1 + 2 + 3 + 1);
    QCOMPARE(payloadOf(gMac.sendQueue[2]), hex("08005000"));
    QCOMPARE(payloadOf(gMac.sendQueue[3]), image.left(48));
    QCOMPARE(payloadOf(gMac.sendQueue[4]), image.mid(48, 48));
    // The last 4 bytes are padded with 44 zeros to a full package. Zeros do not change an XOR, so
    // the checksum is the same with or without them.
    QCOMPARE(payloadOf(gMac.sendQueue[5]), image.mid(96) + QByteArray(44, '\0'));
    QCOMPARE(payloadOf(gMac.sendQueue[6]), QByteArray(1, char(sum)));

    // An image whose bytes XOR to the seed ends with a zero checksum.
    gMac.var.firmwareData = hex("1000000002");
    syncProgramPackage(IAP_PACKAGE);
    QCOMPARE(payloadOf(gMac.sendQueue.last()), hex("00"));
}

// Frames of another command queued before the upgrade stay and go out: the
// upgrade waits for them instead of dropping them.
void TestSequences::upgradeWaitsForAnotherCommandsFrames()
{
    gMac.data.output[2].volume = 333;
    syncChangedParams();
    // A copy of the queue, so that the frames' content and order are compared and not just their
    // number.
    const QList<QByteArray> queued = gMac.sendQueue;
    gMac.var.firmwareData = QByteArray(96, '\x5c');
    QVERIFY(!syncProgramPackage(IAP_PACKAGE));
    QCOMPARE(gMac.sendQueue, queued);
    // The image is kept after the refusal, so the upgrade can be tried again once the queue is
    // empty.
    QCOMPARE(gMac.var.firmwareData.size(), 96);
    QVERIFY(!gMac.var.isUpgrading);
    QCOMPARE(int(gMac.data.output[2].volume), 333);
}

void TestSequences::upgradeWithoutImageChangesNothing()
{
    gMac.sendQueue << hex("0102");
    // An arbitrary value that a started upgrade would overwrite with its own frame count.
    gMac.var.upgradeTotal = 7;
    syncProgramPackage(IAP_PACKAGE);
    QCOMPARE(gMac.sendQueue.size(), 1);
    QCOMPARE(gMac.var.upgradeTotal, 7);
    QVERIFY(!gMac.var.isUpgrading);
}

// Supplies main() with a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is declared in a .cpp; without it the class's meta-object
// would be undefined at link time.
QTEST_GUILESS_MAIN(TestSequences)
#include "tst_sequences.moc"
