#include <QTest>

#include <cstring>
#include <functional>

#include "LinkTestUtil.h"
#include "UnitCheck.h"
#include "link/ChangeSync.h"
#include "link/CommandSequences.h"
#include "link/UnitView.h"
#include "model/LimiterFields.h"
#include "model/RecordCodec.h"
#include "sim/Amplifier.h"

// What the program holds of a unit without a link: the unit view laid from the
// mirror and the queue, the give-back of writes that will not land, and the
// three-way merge of a read's answer.

namespace {

using Edit = std::function<void(MacData &)>;

// A unit whose every parameter byte differs from its neighbours'.
sim::UnitState patternedUnit()
{
    sim::UnitState u = sim::factoryState();
    int n = 1;
    const auto fill = [&n](uint8_t *p, size_t len) {
        for (size_t i = 0; i < len; ++i)
            p[i] = uint8_t(n++ * 7 + 3);
    };
    for (auto &r : u.live.input)
        fill(r.data(), r.size());
    for (auto &r : u.live.output)
        fill(r.data(), r.size());
    for (sim::Block *b : {&u.inputSource, &u.master, &u.speakerType1to8, &u.speakerType9to16, &u.auxSource,
                          &u.softwarePassword, &u.superPassword})
        fill(b->data(), b->size());
    for (auto &name : u.name)
        fill(name.data(), name.size());
    // A byte that travels twice holds one value, as the program writes it.
    for (int i = 0; i < kSystemBlockLen; ++i) {
        u.master[size_t(i)] = u.master[kMasterWireOrder[i]];
        u.auxSource[size_t(i)] = u.auxSource[kAuxWireOrder[i]];
    }
    return u;
}

// What a connect-time read of `u` gives the model, through the program's own codec.
void takeUnit(MacData &d, const sim::UnitState &u)
{
    for (int c = 0; c < kChannelSlots; ++c) {
        inputFromWire(d.input[c], u.live.input[size_t(c)].data());
        std::memcpy(&d.output[c], u.live.output[size_t(c)].data(), DT_OUTPUT_LEN);
    }
    const std::pair<int, const sim::Block *> blocks[] = {{INPUT_SOURCE_DATA, &u.inputSource}, {MASTER_DATA, &u.master},
                                                         {SPEAKER_TYPE_1_8, &u.speakerType1to8},
                                                         {SPEAKER_TYPE_9_16, &u.speakerType9to16},
                                                         {AUX_SOURCE_DATA, &u.auxSource}};
    for (const auto &b : blocks)
        systemBlockFromWire(d, b.first, b.second->data());
    for (int g = 0; g <= sim::kPresets; ++g)
        std::memcpy(d.groupNameBytes[g], u.name[size_t(g)].data(), kGroupNameLen);
    std::memcpy(d.softwarePassword, u.softwarePassword.data(), 8);
    std::memcpy(d.deviceLockCode, u.superPassword.data(), 8);
}

sim::Frame simFrameOf(const QByteArray &frame)
{
    const FrameHead h = frameHeadOf(frame);
    sim::Frame f;
    f.header.frameType = uint8_t(h.frameType);
    f.header.deviceId = uint8_t(frame[kSyncCount + 2]);
    f.header.userId = uint8_t(h.userId);
    f.header.dataType = uint8_t(h.dataType);
    f.header.channelId = uint8_t(h.channelId);
    f.header.dataId = uint8_t(h.dataId);
    f.header.dataLen = uint16_t(h.dataLen);
    const uint8_t *p = framePayload(frame);
    f.payload.assign(p, p + h.dataLen);
    return f;
}

// The model's wire form of an item field, for the merge cases.
uint8_t *at(MacData &d, int offset) { return reinterpret_cast<uint8_t *>(&d) + offset; }

void setWord(MacData &d, int offset, uint16_t value) { std::memcpy(at(d, offset), &value, 2); }
uint16_t word(MacData &d, int offset)
{
    uint16_t v;
    std::memcpy(&v, at(d, offset), 2);
    return v;
}

int outputOffset(int ch, int byte) { return int(reinterpret_cast<uint8_t *>(&gMac.data.output[ch]) - at(gMac.data, 0)) + byte; }
int inputOffset(int ch, int byte) { return int(reinterpret_cast<uint8_t *>(&gMac.data.input[ch]) - at(gMac.data, 0)) + byte; }
int blockOffset(int cmd, int byte) { return int(systemBlockBytes(gMac.data, cmd) - at(gMac.data, 0)) + byte; }

// One field of an item as the record layout has it: its bytes in MacData, and
// whether the wire carries it at all.
struct Span {
    int at;
    int len;
    bool carried;
};
using Spans = QVector<Span>;

int offsetIn(const void *field) { return int(static_cast<const uint8_t *>(field) - at(gMac.data, 0)); }

// Spans from (offset in the item, width) pairs, laid at the item's offset.
Spans spansAt(int item, std::initializer_list<std::pair<size_t, int>> fields)
{
    Spans out;
    for (const auto &f : fields)
        out.append({item + int(f.first), f.second, true});
    return out;
}

Spans bandSpans(int item)
{
    return spansAt(item, {{offsetof(EqBand, freq), 2}, {offsetof(EqBand, gain), 2}, {offsetof(EqBand, qIndex), 2},
                          {offsetof(EqBand, shelfMode), 1}, {offsetof(EqBand, type), 1}});
}

Spans byteSpans(int item)
{
    return spansAt(item, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}});
}

// The fields of output item `id` of output `ch`, written from the record layout.
Spans outputSpans(int ch, int id)
{
    const OutputChannel &o = gMac.data.output[ch];
    const int item = offsetIn(&o) + id * kItemSize;
    const auto rel = [](size_t field, size_t first) { return field - first; };
    if (id < kBandSlots)
        return bandSpans(item);
    if (id == 31) {
        const size_t first = offsetof(OutputChannel, soundOn);
        return spansAt(item, {{0, 1}, {rel(offsetof(OutputChannel, phase), first), 1},
                              {rel(offsetof(OutputChannel, volume), first), 2},
                              {rel(offsetof(OutputChannel, delay), first), 2},
                              {rel(offsetof(OutputChannel, eqMode), first), 1},
                              {rel(offsetof(OutputChannel, outCode), first), 1}});
    }
    if (id == 32) {
        return spansAt(item, {{offsetof(Crossover, hpFreq), 2}, {offsetof(Crossover, hpType), 1},
                              {offsetof(Crossover, hpSlope), 1}, {offsetof(Crossover, lpFreq), 2},
                              {offsetof(Crossover, lpType), 1}, {offsetof(Crossover, lpSlope), 1}});
    }
    if (id == 35) {
        // Levels 16 and 17, the limiter's attack and release (16 bits each), its threshold, the link group.
        const size_t first = offsetof(OutputChannel, mixLevelExt);
        return spansAt(item, {{0, 1}, {1, 1}, {2, 2}, {4, 2}, {rel(offsetof(OutputChannel, linkPaired), first), 1},
                              {rel(offsetof(OutputChannel, linkGroup), first), 1}});
    }
    if (id == 36)
        return spansAt(item, {{0, 1}, {1, 1}, {2, 6}});  // open mark, 0, the password
    return byteSpans(item);
}

// The fields of input item `id` of input `ch`.
Spans inputSpans(int ch, int id)
{
    const InputChannel &in = gMac.data.input[ch];
    if (id < kInputWireBands)
        return bandSpans(offsetIn(&in.band[id]));
    if (id == 8)
        return byteSpans(offsetIn(in.inExtra));
    const size_t first = offsetof(InputChannel, reserved248);
    return spansAt(offsetIn(&in.reserved248),
                   {{0, 1}, {1, 1}, {offsetof(InputChannel, eqMode) - first, 1}, {offsetof(InputChannel, reserved251) - first, 1},
                    {offsetof(InputChannel, delay) - first, 2}, {offsetof(InputChannel, reserved254) - first, 2}});
}

// The fields of a system block in block order; the bytes its wire order leaves out are not carried.
Spans blockSpans(int cmd)
{
    MacData &d = gMac.data;
    if (cmd == MASTER_DATA) {
        const int b = offsetIn(&d.masterData);
        return {{b, 2, true}, {b + 2, 1, true}, {offsetIn(&d.masterData.noiseGate), 1, false},
                {offsetIn(&d.masterData.btPriority), 1, true}, {b + 5, 1, true},
                {offsetIn(&d.masterData.masterOn), 1, true}, {offsetIn(&d.masterData.shutdownDelay), 1, true}};
    }
    if (cmd == AUX_SOURCE_DATA) {
        const int b = offsetIn(&d.auxSourceData);
        return {{b, 2, true}, {b + 2, 1, true}, {b + 3, 1, true}, {offsetIn(&d.auxSourceData.auxSource), 1, false},
                {b + 5, 1, true}, {offsetIn(&d.auxSourceData.mainAttenuation), 1, false}, {b + 7, 1, true}};
    }
    if (cmd == INPUT_SOURCE_DATA)
        return byteSpans(offsetIn(&d.inputSourceData));
    return byteSpans(offsetIn(d.speakerType + (cmd == SPEAKER_TYPE_9_16 ? 8 : 0)));
}

// Every parameter byte the merge cases touch differs from its neighbours'.
void patternModel(MacData &d)
{
    int n = 1;
    const auto fill = [&n](void *p, size_t len) {
        auto *b = static_cast<uint8_t *>(p);
        for (size_t i = 0; i < len; ++i)
            b[i] = uint8_t(n++ * 11 + 5);
    };
    fill(d.input, sizeof d.input);
    fill(d.output, sizeof d.output);
    fill(&d.inputSourceData, sizeof d.inputSourceData);
    fill(&d.masterData, sizeof d.masterData);
    fill(d.speakerType, sizeof d.speakerType);
    fill(&d.auxSourceData, sizeof d.auxSourceData);
    fill(d.groupNameBytes, sizeof d.groupNameBytes);
    fill(d.softwarePassword, sizeof d.softwarePassword);
    fill(d.deviceLockCode, sizeof d.deviceLockCode);
}

// The answer a read of the row's item, record, block, name or code gets from `unit`.
QByteArray answerOf(const MacData &unit, int dataType, int ch, int userId)
{
    if (dataType == DT_SYSTEM && ch == USER_GROUP_NAME)
        return raw(unit.groupNameBytes[userId], kGroupNameLen);
    if (dataType == DT_SYSTEM && ch == SOFTWARE_PASSWORD)
        return raw(unit.softwarePassword, 8);
    if (dataType == DT_SYSTEM && ch == SYSTEM_SUPER_PASSWORD)
        return raw(unit.deviceLockCode, 8);
    QByteArray answer;
    if (dataType == DT_SYSTEM) {
        answer.resize(kSystemBlockLen);
        systemBlockToWire(unit, ch, reinterpret_cast<uint8_t *>(answer.data()));
    } else {
        encodeRecordOf(unit, dataType, ch, answer);
    }
    return answer;
}

// Puts a read's answer through the parser, as the receiving thread does.
void answerRead(int userId, int dataType, int ch, int dataId, const QByteArray &payload)
{
    feed(replyFrame(FT_DATA, userId, dataType, ch, dataId, payload));
}

} // namespace

Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Spans)

class TestUnitView : public QObject {
    Q_OBJECT

private slots:
    void init();
    void writeDoesWhatTheUnitDoes_data();
    void writeDoesWhatTheUnitDoes();
    void acknowledgementLeavesTheViewAsItWas();
    void refusedWriteGivesBackToWhatIsStillQueued_data();
    void refusedWriteGivesBackToWhatIsStillQueued();
    void droppedQueueGivesBackOnlyWhatItCarried();
    void readMergesSixteenBitFieldsWhole_data();
    void readMergesSixteenBitFieldsWhole();
    void readKeepsTheOneEditedFieldOfEachItem_data();
    void readKeepsTheOneEditedFieldOfEachItem();
    void readTakesTheAnswerUnderQueuedWrites();
    void mirrorTakesOnlyWhatTheWireCarried();
    void doubledBlockByteTakesTheLaterWireByte_data();
    void doubledBlockByteTakesTheLaterWireByte();
    void lockFlagGoesOutOnceWhateverTheUnitReports();
    void readKeepsAnEditTakenBackWhileItsWriteIsQueued();
    void acknowledgedNameTakesOnlyItsOwnSlot_data();
    void acknowledgedNameTakesOnlyItsOwnSlot();
};

void TestUnitView::init()
{
    resetLink();
}

void TestUnitView::writeDoesWhatTheUnitDoes_data()
{
    QTest::addColumn<int>("userId");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("ch");
    QTest::addColumn<int>("dataId");
    QTest::addColumn<int>("len");
    QTest::addColumn<Edit>("edit");
    const auto row = [](const char *name, int userId, int type, int ch, int id, int len, Edit edit) {
        QTest::newRow(name) << userId << type << ch << id << len << edit;
    };
    const Edit none = [](MacData &) {};
    row("input band 0 of input 1", 0, DT_INPUT, 0, 0, 8, [](MacData &d) { d.input[0].band[0].gain = 611; });
    row("input band 6 of the last input", 0, DT_INPUT, 15, 6, 8, [](MacData &d) { d.input[15].band[6].freq = 90; });
    row("input item 7", 0, DT_INPUT, 3, 7, 8, [](MacData &d) { d.input[3].delay = 77; });
    row("input item 8", 0, DT_INPUT, 4, 8, 8, [](MacData &d) { d.input[4].inExtra[7] = 9; });
    row("whole input record", 0, DT_INPUT, 5, 0, DT_INPUT_LEN_Q7M2, [](MacData &d) { d.input[5].band[2].qIndex = 5; });
    row("output band 0 of output 1", 0, DT_OUTPUT, 0, 0, 8, [](MacData &d) { d.output[0].band[0].gain = 640; });
    row("output band 30 of the last output", 0, DT_OUTPUT, 9, 30, 8, [](MacData &d) { d.output[9].band[30].freq = 80; });
    row("output item 31", 0, DT_OUTPUT, 4, 31, 8, [](MacData &d) { d.output[4].volume = 307; });
    row("output item 32", 0, DT_OUTPUT, 2, 32, 8, [](MacData &d) { d.output[2].crossover.lpFreq = 5000; });
    row("output item 33", 0, DT_OUTPUT, 6, 33, 8, [](MacData &d) { d.output[6].mixLevel[0] = 50; });
    row("output item 34", 0, DT_OUTPUT, 6, 34, 8, [](MacData &d) { d.output[6].mixLevel[15] = 50; });
    row("output item 35 with a password pair", 0, DT_OUTPUT, 1, 35, 8, [](MacData &d) { setLimiterRelease(d.output[1], 99); });
    // The unit takes the flag and reports the password its pairs hold, not the one sent.
    row("lock item", 0, DT_OUTPUT, 0, 36, 8, [](MacData &d) {
        d.output[0].encryptBytes[0] = 0;
        std::memcpy(d.output[0].encryptBytes + 2, "999999", 6);
    });
    row("whole output record", 0, DT_OUTPUT, 7, 0, DT_OUTPUT_LEN, [](MacData &d) { d.output[7].delay = 480; });
    row("whole output record 1, with its lock", 0, DT_OUTPUT, 0, 0, DT_OUTPUT_LEN,
        [](MacData &d) { d.output[0].encryptBytes[0] = 0; });
    // A preset's record is the preset's: nothing live changes.
    row("input record of preset 1", 1, DT_INPUT, 2, 0, DT_INPUT_LEN_Q7M2, [](MacData &d) { d.input[2].delay = 5; });
    row("output record of preset 10", 10, DT_OUTPUT, 9, 0, DT_OUTPUT_LEN, [](MacData &d) { d.output[9].volume = 5; });
    row("output item of preset 3", 3, DT_OUTPUT, 1, 31, 8, [](MacData &d) { d.output[1].volume = 5; });
    row("input source block", 0, DT_SYSTEM, INPUT_SOURCE_DATA, 0, 8, [](MacData &d) { d.inputSourceData.inputSource = 4; });
    // The bytes the wire order leaves out stay as they were.
    row("master block", 0, DT_SYSTEM, MASTER_DATA, 0, 8, [](MacData &d) {
        d.masterData.masterVolume = 20;
        d.masterData.noiseGate = 9;
    });
    row("speaker types 1-8", 0, DT_SYSTEM, SPEAKER_TYPE_1_8, 0, 8, [](MacData &d) { d.speakerType[0] = 3; });
    row("speaker types 9-16", 0, DT_SYSTEM, SPEAKER_TYPE_9_16, 0, 8, [](MacData &d) { d.speakerType[15] = 3; });
    row("aux block", 0, DT_SYSTEM, AUX_SOURCE_DATA, 0, 8, [](MacData &d) {
        d.auxSourceData.auxValue = 700;
        d.auxSourceData.auxSource = 2;
        d.auxSourceData.mainAttenuation = 40;
    });
    row("name of preset 1", 1, DT_SYSTEM, USER_GROUP_NAME, 0, 16, [](MacData &d) { std::memcpy(d.groupNameBytes[1], "Day", 4); });
    row("name of preset 10", 10, DT_SYSTEM, USER_GROUP_NAME, 0, 16, [](MacData &d) { std::memset(d.groupNameBytes[10], 0, 16); });
    row("software password", 0, DT_SYSTEM, SOFTWARE_PASSWORD, 0, 8, [](MacData &d) { std::memcpy(d.softwarePassword, "135790", 6); });
    row("device lock code", 0, DT_SYSTEM, SYSTEM_SUPER_PASSWORD, 0, 8, [](MacData &d) { std::memcpy(d.deviceLockCode, "975310", 6); });
    row("a package touches no parameter", 0, DT_SYSTEM, DSP_UPGRADE, 0, 0, none);
}

// One write, built by the program from an edited model, taken by the
// simulator and laid over the program's copy of the same unit: both hold the
// same over every byte the wire carries.
void TestUnitView::writeDoesWhatTheUnitDoes()
{
    QFETCH(int, userId);
    QFETCH(int, dataType);
    QFETCH(int, ch);
    QFETCH(int, dataId);
    QFETCH(int, len);
    QFETCH(Edit, edit);
    sim::UnitState unit = patternedUnit();
    MacData held = gMac.data;
    takeUnit(held, unit);
    QCOMPARE(parametersDifference(held, unit), QString());

    gMac.data = held;
    edit(gMac.data);
    queueFrame(FT_WRITE, userId, dataType, ch, dataId, len);
    QCOMPARE(gMac.sendQueue.size(), 1);
    const QByteArray frame = gMac.sendQueue.first();
    const sim::Answer answer = sim::answerFrame(unit, simFrameOf(frame));
    QCOMPARE(int(answer.reply.header.frameType), int(FT_ACK));
    applyWrite(held, frame);
    QCOMPARE(parametersDifference(held, unit), QString());
}

// An acknowledgement moves a write from the queue into the mirror: what the
// unit will hold stays the same at every step.
void TestUnitView::acknowledgementLeavesTheViewAsItWas()
{
    gMac.data.output[3].volume = 500;
    gMac.data.masterData.masterVolume = 21;
    std::memcpy(gMac.data.groupNameBytes[2], "Night", 6);
    syncChangedParams();
    queueFrame(FT_WRITE, 2, DT_SYSTEM, USER_GROUP_NAME, 0, 16);
    gMac.data.output[3].volume = 501;
    syncChangedParams();
    QCOMPARE(gMac.sendQueue.size(), 4);
    const auto viewBytes = [] {
        const MacData view = unitView();
        return raw(&view, int(offsetof(MacData, groupName)));
    };
    const QByteArray before = viewBytes();
    while (!gMac.sendQueue.isEmpty()) {
        acknowledgeWrite(gMac.sendQueue.first());
        gMac.sendQueue.removeFirst();
        QCOMPARE(viewBytes(), before);
    }
    QCOMPARE(int(gMac.dataSent.output[3].volume), 501);
    QCOMPARE(gMac.dataSent.groupName[2], QString("Night"));
}

void TestUnitView::refusedWriteGivesBackToWhatIsStillQueued_data()
{
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("nothing behind it") << QByteArray() << QByteArray("000000");
    QTest::newRow("another code behind it") << QByteArray("975310") << QByteArray("975310");
    QTest::newRow("the same code behind it") << QByteArray("135790") << QByteArray("135790");
}

// The first of the queued code writes is refused; the model goes back to what
// the unit will hold without it, which a write still queued decides.
void TestUnitView::refusedWriteGivesBackToWhatIsStillQueued()
{
    QFETCH(QByteArray, second);
    QFETCH(QByteArray, shown);
    std::memcpy(gMac.dataSent.deviceLockCode, "000000", 6);
    std::memcpy(gMac.data.deviceLockCode, "135790", 6);
    queueFrame(FT_WRITE, 0, DT_SYSTEM, SYSTEM_SUPER_PASSWORD, 0, 8);
    if (!second.isEmpty()) {
        std::memcpy(gMac.data.deviceLockCode, second.constData(), 6);
        queueFrame(FT_WRITE, 0, DT_SYSTEM, SYSTEM_SUPER_PASSWORD, 0, 8);
    }
    const QByteArray refused = gMac.sendQueue.takeFirst();
    giveBack({refused});
    QCOMPARE(raw(gMac.data.deviceLockCode, 6), shown);
    QCOMPARE(raw(gMac.dataSent.deviceLockCode, 6), QByteArray("000000"));
}

// Dropped writes give back the fields whose value data still holds as they
// carried it; a later edit of the same item's other field stays.
void TestUnitView::droppedQueueGivesBackOnlyWhatItCarried()
{
    const uint16_t volume = gMac.data.output[3].volume;
    const uint8_t phase = gMac.data.output[3].phase;
    gMac.data.output[3].volume = 307;
    gMac.data.masterData.masterVolume = 20;
    gMac.data.masterData.noiseGate = 5;
    syncChangedParams();
    gMac.data.output[3].phase = 1;  // edited after the write was queued
    QVERIFY(dropQueue());
    QVERIFY(gMac.sendQueue.isEmpty());
    QCOMPARE(gMac.data.output[3].volume, volume);
    QCOMPARE(gMac.data.output[3].phase, uint8_t(1));
    QVERIFY(phase != 1);
    QCOMPARE(gMac.data.masterData.masterVolume, gMac.dataSent.masterData.masterVolume);
    // The noise gate never travels: no write carried it.
    QCOMPARE(int(gMac.data.masterData.noiseGate), 5);
}

void TestUnitView::readMergesSixteenBitFieldsWhole_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("ch");
    QTest::addColumn<int>("offset");  // in MacData
    QTest::addColumn<int>("len");     // of the answer
    // Every 16-bit field of every item kind: the first and the last band, the
    // level item, the crossover, the limiter, the input delay item, the blocks.
    QTest::newRow("output 1 band 0 freq") << int(DT_OUTPUT) << 0 << outputOffset(0, 0) << DT_OUTPUT_LEN;
    QTest::newRow("output 10 band 30 gain") << int(DT_OUTPUT) << 9 << outputOffset(9, 30 * 8 + 2) << DT_OUTPUT_LEN;
    QTest::newRow("output band qIndex") << int(DT_OUTPUT) << 5 << outputOffset(5, 12) << DT_OUTPUT_LEN;
    QTest::newRow("output volume") << int(DT_OUTPUT) << 4 << outputOffset(4, offsetof(OutputChannel, volume)) << DT_OUTPUT_LEN;
    QTest::newRow("output delay") << int(DT_OUTPUT) << 4 << outputOffset(4, offsetof(OutputChannel, delay)) << DT_OUTPUT_LEN;
    QTest::newRow("high-pass frequency") << int(DT_OUTPUT) << 2 << outputOffset(2, 256) << DT_OUTPUT_LEN;
    QTest::newRow("low-pass frequency") << int(DT_OUTPUT) << 2 << outputOffset(2, 260) << DT_OUTPUT_LEN;
    QTest::newRow("limiter attack") << int(DT_OUTPUT) << 6 << outputOffset(6, kLimiterAttackOffset) << DT_OUTPUT_LEN;
    QTest::newRow("limiter release") << int(DT_OUTPUT) << 6 << outputOffset(6, kLimiterReleaseOffset) << DT_OUTPUT_LEN;
    QTest::newRow("limiter release of output 1") << int(DT_OUTPUT) << 0 << outputOffset(0, kLimiterReleaseOffset) << DT_OUTPUT_LEN;
    QTest::newRow("input 1 band 0 gain") << int(DT_INPUT) << 0 << inputOffset(0, 2) << DT_INPUT_LEN_Q7M2;
    QTest::newRow("input 16 band 6 qIndex") << int(DT_INPUT) << 15 << inputOffset(15, 6 * 8 + 4) << DT_INPUT_LEN_Q7M2;
    QTest::newRow("input delay") << int(DT_INPUT) << 3 << inputOffset(3, offsetof(InputChannel, delay)) << DT_INPUT_LEN_Q7M2;
    QTest::newRow("input item 7 last word") << int(DT_INPUT) << 3 << inputOffset(3, offsetof(InputChannel, reserved254)) << DT_INPUT_LEN_Q7M2;
    QTest::newRow("master volume") << int(DT_SYSTEM) << int(MASTER_DATA) << blockOffset(MASTER_DATA, 0) << 8;
    QTest::newRow("aux value") << int(DT_SYSTEM) << int(AUX_SOURCE_DATA) << blockOffset(AUX_SOURCE_DATA, 0) << 8;
}

// The unit's value changed in the high byte, the installer's in the low one:
// a byte-wise merge would give a value neither chose. The installer's stays.
void TestUnitView::readMergesSixteenBitFieldsWhole()
{
    QFETCH(int, dataType);
    QFETCH(int, ch);
    QFETCH(int, offset);
    QFETCH(int, len);
    setWord(gMac.data, offset, 10);
    gMac.dataSent = gMac.data;
    setWord(gMac.data, offset, 20);         // mine
    MacData unit = gMac.dataSent;
    setWord(unit, offset, 266);             // theirs: 10 + 256
    QByteArray answer;
    if (dataType == DT_SYSTEM) {
        answer.resize(8);
        systemBlockToWire(unit, ch, reinterpret_cast<uint8_t *>(answer.data()));
    } else {
        encodeRecordOf(unit, dataType, ch, answer);
    }
    QCOMPARE(answer.size(), len);
    answerRead(0, dataType, ch, DATA_ID_ALL, answer);
    QCOMPARE(int(word(gMac.data, offset)), 20);
    QCOMPARE(int(word(gMac.dataSent, offset)), 266);
}

void TestUnitView::readKeepsTheOneEditedFieldOfEachItem_data()
{
    QTest::addColumn<int>("userId");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("ch");
    QTest::addColumn<int>("dataId");
    QTest::addColumn<int>("len");
    QTest::addColumn<Spans>("fields");
    // Each item in its channel's record, the first and the last channel among them.
    for (int id = 0; id < kOutputItems; ++id) {
        const int ch = id % kChannelSlots;
        QTest::addRow("output %d item %d", ch + 1, id)
            << 0 << int(DT_OUTPUT) << ch << int(DATA_ID_ALL) << DT_OUTPUT_LEN << outputSpans(ch, id);
    }
    QTest::newRow("output 16 item 36") << 0 << int(DT_OUTPUT) << 15 << int(DATA_ID_ALL) << DT_OUTPUT_LEN << outputSpans(15, 36);
    for (int id = 0; id < kInputWireItems; ++id) {
        const int ch = 15 - (id * 5) % kChannelSlots;
        QTest::addRow("input %d item %d", ch + 1, id)
            << 0 << int(DT_INPUT) << ch << int(DATA_ID_ALL) << DT_INPUT_LEN_Q7M2 << inputSpans(ch, id);
    }
    const std::pair<const char *, int> blocks[] = {{"input source block", INPUT_SOURCE_DATA}, {"master block", MASTER_DATA},
                                                   {"speaker types 1-8", SPEAKER_TYPE_1_8},
                                                   {"speaker types 9-16", SPEAKER_TYPE_9_16}, {"aux block", AUX_SOURCE_DATA}};
    for (const auto &b : blocks)
        QTest::newRow(b.first) << 0 << int(DT_SYSTEM) << b.second << 0 << kSystemBlockLen << blockSpans(b.second);
    for (int g : {0, 1, kGroupSlots - 1}) {
        QTest::addRow("name of preset %d", g) << g << int(DT_SYSTEM) << int(USER_GROUP_NAME) << 0 << kGroupNameLen
                                              << Spans{{offsetIn(gMac.data.groupNameBytes[g]), kGroupNameLen, true}};
    }
    QTest::newRow("software password") << 0 << int(DT_SYSTEM) << int(SOFTWARE_PASSWORD) << 0 << 8
                                       << Spans{{offsetIn(gMac.data.softwarePassword), 8, true}};
    QTest::newRow("device lock code") << 0 << int(DT_SYSTEM) << int(SYSTEM_SUPER_PASSWORD) << 0 << 8
                                      << Spans{{offsetIn(gMac.data.deviceLockCode), 8, true}};
}

// The installer changed the first byte of one field while the read ran: that
// field keeps the whole edit, every other field of the item takes the answer,
// and the mirror takes the answer in all of them. A row merged with another
// item's widths would split or join a field and mix the two values.
void TestUnitView::readKeepsTheOneEditedFieldOfEachItem()
{
    QFETCH(int, userId);
    QFETCH(int, dataType);
    QFETCH(int, ch);
    QFETCH(int, dataId);
    QFETCH(int, len);
    QFETCH(Spans, fields);
    patternModel(gMac.data);
    MacData base = gMac.data;
    MacData unit = base;
    for (const Span &f : fields) {
        for (int i = 0; i < f.len; ++i)
            *at(unit, f.at + i) ^= 0xa5;
    }
    const QByteArray answer = answerOf(unit, dataType, ch, userId);
    QCOMPARE(answer.size(), len);
    const auto bytes = [](MacData &d, const Span &f) { return raw(at(d, f.at), f.len); };
    for (int edited = 0; edited < fields.size(); ++edited) {
        gMac.data = base;
        gMac.dataSent = base;
        *at(gMac.data, fields[edited].at) ^= 0x3c;
        MacData mine = gMac.data;
        answerRead(userId, dataType, ch, dataId, answer);
        QStringList wrong;
        for (int i = 0; i < fields.size(); ++i) {
            const Span &f = fields[i];
            MacData &heldAfter = i == edited ? mine : f.carried ? unit : mine;
            MacData &mirrored = f.carried ? unit : base;
            if (bytes(gMac.data, f) != bytes(heldAfter, f))
                wrong << QString("field %1 of the model: %2").arg(i).arg(QString(bytes(gMac.data, f).toHex()));
            if (bytes(gMac.dataSent, f) != bytes(mirrored, f))
                wrong << QString("field %1 of the mirror: %2").arg(i).arg(QString(bytes(gMac.dataSent, f).toHex()));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(QString("field %1 edited; ").arg(edited) + wrong.join("; ")));
    }
}

// A field the installer did not touch takes the answer, with a write still
// queued laid over it; the mirror takes the answer alone.
void TestUnitView::readTakesTheAnswerUnderQueuedWrites()
{
    gMac.data.output[2].volume = 400;
    syncChangedParams();                    // the volume write is queued
    queueFrame(FT_READ, 0, DT_OUTPUT, 2, DATA_ID_ALL, 0);
    OutputChannel unit = gMac.dataSent.output[2];
    const uint16_t delay = gMac.data.output[2].delay;
    unit.volume = 350;
    unit.delay = 77;
    unit.crossover.lpFreq = 7000;
    unit.band[4].gain = 612;
    answerRead(0, DT_OUTPUT, 2, DATA_ID_ALL, raw(&unit, DT_OUTPUT_LEN));
    QCOMPARE(int(gMac.data.output[2].volume), 400);
    // The queued write carries its whole item: the unit will hold its delay too.
    QCOMPARE(gMac.data.output[2].delay, delay);
    QCOMPARE(int(gMac.data.output[2].crossover.lpFreq), 7000);
    QCOMPARE(int(gMac.data.output[2].band[4].gain), 612);
    QCOMPARE(int(gMac.dataSent.output[2].volume), 350);
    // Nothing more to send: the queued write carries the volume.
    const int queued = gMac.sendQueue.size();
    syncChangedParams();
    QCOMPARE(gMac.sendQueue.size(), queued);
}

// The bytes a block's wire order leaves out are never the unit's: a read
// leaves them to the program in data and out of the mirror.
void TestUnitView::mirrorTakesOnlyWhatTheWireCarried()
{
    const MacData before = gMac.dataSent;
    gMac.data.masterData.noiseGate = 9;
    gMac.data.auxSourceData.auxSource = 2;
    gMac.data.auxSourceData.mainAttenuation = 40;
    const QByteArray wire = hex("3c00000000000100");
    answerRead(0, DT_SYSTEM, MASTER_DATA, 0, wire);
    answerRead(0, DT_SYSTEM, AUX_SOURCE_DATA, 0, hex("0700000000000000"));
    QCOMPARE(int(gMac.dataSent.masterData.masterVolume), 0x3c);
    QCOMPARE(gMac.dataSent.masterData.noiseGate, before.masterData.noiseGate);
    QCOMPARE(gMac.dataSent.auxSourceData.auxSource, before.auxSourceData.auxSource);
    QCOMPARE(gMac.dataSent.auxSourceData.mainAttenuation, before.auxSourceData.mainAttenuation);
    QCOMPARE(int(gMac.data.masterData.noiseGate), 9);
    QCOMPARE(int(gMac.data.auxSourceData.auxSource), 2);
    QCOMPARE(int(gMac.data.auxSourceData.mainAttenuation), 40);
    QCOMPARE(int(gMac.data.masterData.masterVolume), 0x3c);
}

void TestUnitView::doubledBlockByteTakesTheLaterWireByte_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("blockByte");
    QTest::addColumn<int>("earlier");  // the wire positions that carry it
    QTest::addColumn<int>("later");
    QTest::newRow("auxiliary block byte 2") << int(AUX_SOURCE_DATA) << 2 << 2 << 4;
    QTest::newRow("auxiliary block byte 3") << int(AUX_SOURCE_DATA) << 3 << 3 << 6;
    QTest::newRow("master block byte 5") << int(MASTER_DATA) << 5 << 3 << 5;
}

// A read's answer whose two wire bytes of one block byte differ: the model and
// the mirror both take the later one.
void TestUnitView::doubledBlockByteTakesTheLaterWireByte()
{
    QFETCH(int, cmd);
    QFETCH(int, blockByte);
    QFETCH(int, earlier);
    QFETCH(int, later);
    const uint8_t *order = cmd == MASTER_DATA ? kMasterWireOrder : kAuxWireOrder;
    QCOMPARE(int(order[earlier]), blockByte);
    QCOMPARE(int(order[later]), blockByte);
    QByteArray wire = hex("1122334455667788");
    wire[earlier] = char(0xA1);
    wire[later] = char(0xB2);
    answerRead(0, DT_SYSTEM, cmd, 0, wire);
    QCOMPARE(int(systemBlockBytes(gMac.data, cmd)[blockByte]), 0xB2);
    QCOMPARE(int(systemBlockBytes(gMac.dataSent, cmd)[blockByte]), 0xB2);
}

// The unit reports in its lock item the password its pairs hold, which may not
// be what the model showed: the flag goes out once, and the answer's report holds.
void TestUnitView::lockFlagGoesOutOnceWhateverTheUnitReports()
{
    for (MacData *d : {&gMac.data, &gMac.dataSent})
        std::memcpy(d->output[0].encryptBytes, hex("2000202020202020").constData(), 8);
    gMac.data.output[0].encryptBytes[0] = '1';
    syncChangedParams();
    QCOMPARE(queuedHeads(), QList<QByteArray>{head(FT_WRITE, 0, DT_OUTPUT, 0, kLockItem, 8)});
    acknowledgeWrite(gMac.sendQueue.takeFirst());
    syncChangedParams();
    QVERIFY(gMac.sendQueue.isEmpty());
    // The mirror holds what the unit reports: its pairs.
    const OutputChannel unit = gMac.dataSent.output[0];
    QByteArray pairs;
    for (int c = 0; c < kPasswordOutputs; ++c)
        pairs += raw(outputItem(gMac.dataSent.output[c], kPasswordPairItem) + 4, 2);
    QCOMPARE(raw(unit.encryptBytes + kLockReportAt, kLockPasswordLen), pairs);
    answerRead(0, DT_OUTPUT, 0, DATA_ID_ALL, raw(&unit, DT_OUTPUT_LEN));
    QCOMPARE(raw(gMac.data.output[0].encryptBytes, 8), raw(unit.encryptBytes, 8));
    QVERIFY(gMac.var.isEncrypted);
    syncChangedParams();
    QVERIFY(gMac.sendQueue.isEmpty());
}

// The installer set a volume and put it back before its write went out: the
// model holds the mirror's value again, which differs from the unit view. A
// read's answer then keeps the taken-back value, to be sent after the queued one.
void TestUnitView::readKeepsAnEditTakenBackWhileItsWriteIsQueued()
{
    const uint16_t volume = gMac.data.output[2].volume;
    gMac.data.output[2].volume = uint16_t(volume + 40);
    syncChangedParams();
    QCOMPARE(gMac.sendQueue.size(), 1);
    gMac.data.output[2].volume = volume;  // taken back
    OutputChannel unit = gMac.dataSent.output[2];
    unit.band[3].gain = 615;
    answerRead(0, DT_OUTPUT, 2, DATA_ID_ALL, raw(&unit, DT_OUTPUT_LEN));
    QCOMPARE(gMac.data.output[2].volume, volume);
    QCOMPARE(int(gMac.data.output[2].band[3].gain), 615);
    syncChangedParams();
    QCOMPARE(gMac.sendQueue.size(), 2);
    MacData view = unitView();
    QCOMPARE(view.output[2].volume, volume);
}

void TestUnitView::acknowledgedNameTakesOnlyItsOwnSlot_data()
{
    QTest::addColumn<int>("group");
    for (int g : {0, 1, 2, 10, kGroupSlots - 1})
        QTest::addRow("preset %d", g) << g;
}

// A stored name, once the unit acknowledged it, is in the mirror of its own
// preset, bytes and text, and nowhere else.
void TestUnitView::acknowledgedNameTakesOnlyItsOwnSlot()
{
    QFETCH(int, group);
    for (int g = 0; g < kGroupSlots; ++g) {
        const QByteArray name = QString("Old %1").arg(g).toLatin1();
        std::memset(gMac.dataSent.groupNameBytes[g], 0, kGroupNameLen);
        std::memcpy(gMac.dataSent.groupNameBytes[g], name.constData(), size_t(name.size()));
        refreshNameText(gMac.dataSent, g);
    }
    gMac.data = gMac.dataSent;
    const MacData before = gMac.dataSent;
    std::memset(gMac.data.groupNameBytes[group], 0, kGroupNameLen);
    std::memcpy(gMac.data.groupNameBytes[group], "Club", 5);
    refreshNameText(gMac.data, group);
    queueFrame(FT_WRITE, group, DT_SYSTEM, USER_GROUP_NAME, 0, kGroupNameLen);
    acknowledgeWrite(gMac.sendQueue.takeFirst());
    for (int g = 0; g < kGroupSlots; ++g) {
        const MacData &expected = g == group ? gMac.data : before;
        QVERIFY2(raw(gMac.dataSent.groupNameBytes[g], kGroupNameLen) == raw(expected.groupNameBytes[g], kGroupNameLen),
                 qPrintable(QString("name bytes of preset %1").arg(g)));
        QCOMPARE(gMac.dataSent.groupName[g], expected.groupName[g]);
    }
}

QTEST_GUILESS_MAIN(TestUnitView)
#include "tst_unitview.moc"
