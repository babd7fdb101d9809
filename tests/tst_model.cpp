/*
 * Checks the global gMac and the free functions around it: start values, unit and Q lookups,
 * speaker pairing, and the translation between records and wire bytes. The cases write straight
 * into gMac, call one function and read gMac back, so they all share that one state. They stay
 * independent because init() rebuilds the defaults before each test function and each data row.
 * Where a call must leave things alone, the whole record set is compared as bytes before and
 * after, so a stray write to a neighbour shows up too.
 */
#include <QTest>
#include <QTextCodec>

#include <cstring>

#include "model/Defaults.h"
#include "model/FirmwareVersion.h"
#include "model/MacState.h"
#include "model/RecordCodec.h"
#include "model/RecordHelpers.h"
#include "model/SpeakerTypes.h"
#include "scene/SceneFormat.h"

namespace {

// Copies the bytes, so a snapshot keeps its old content when the source changes afterwards. The
// explicit length keeps zero bytes, which a plain C string would end at.
QByteArray raw(const void *p, int n) { return QByteArray(static_cast<const char *>(p), n); }

// Everything of a MacData copy that travels or is stored, as bytes.
QByteArray recordBytes(const MacData &d)
{
    // The read at inputSourceData runs on for kSystemImageLen bytes, 40 by the parts
    // systemImageOrder() checks, so it covers the fields behind it and relies on the system blocks
    // lying side by side in MacData. The decoded group name strings are not included; a case that
    // cares about them has to compare them itself.
    return raw(&d.input, sizeof d.input) + raw(&d.output, sizeof d.output)
        + raw(&d.inputSourceData, kSystemImageLen) + raw(&d.groupNameBytes, sizeof d.groupNameBytes)
        + raw(&d.mcuVersion, sizeof d.mcuVersion);
}

QByteArray hex(const char *h) { return QByteArray::fromHex(h); }
// The pointer belongs to the array passed in and is valid only while that array lives unchanged,
// so callers pass named arrays instead of temporaries.
const uint8_t *u8(const QByteArray &b) { return reinterpret_cast<const uint8_t *>(b.constData()); }

} // namespace

class TestModel : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, but after the
    // matching _data function has run. Values a case leaves in the fields initGlobalData() sets
    // therefore don't reach the next one.
    void init() { initGlobalData(); }

    void copiesAreEqualAfterStart();
    void outputDefaults();
    void inputDefaults();
    void systemDefaults();
    // Qt Test pairs a slot ending in _data with the slot of the same name without the ending: the
    // first fills a table, the second runs once per row. Renaming one means renaming both.
    void headerLimits_data();
    void headerLimits();
    void sceneHeaderDefaultsCarryNotes();
    void sceneHeaderDefaultTexts();

    void conversions_data();
    void conversions();
    void qTableValues_data();
    void qTableValues();
    void qLookups_data();
    void qLookups();

    void copyOutputEqKeepsCrossoverOfPairedOutput();
    void applyOutputLinkStaysInGroup();

    void speakerTypeTable_data();
    void speakerTypeTable();
    void speakerPairs();
    void speakerTypeLookupsAreBounded();
    void setOutputTypeResetsCrossover();
    void pairsOnlyAmongOutputsInUse();
    void defaultSpeakerTypesByOutputCount_data();
    void defaultSpeakerTypesByOutputCount();

    void recordRoundTrip_data();
    void recordRoundTrip();
    void inputWireLeavesLocalState();
    void masterWireOrder();
    void auxWireOrder();
    void systemImageOrder();
    void outOfRangeChannelIsRefused();
    void encryptionFollowsOutputZero();
    void groupNameDecodesGbkWithoutTouchingGlobalCodec();
    void groupNameOutsideSlotsIsRefused();
    void versionCheckComparesSevenCharacters_data();
    void versionCheckComparesSevenCharacters();
    void shortSystemRepliesAreRefused();
};

void TestModel::copiesAreEqualAfterStart()
{
    QCOMPARE(recordBytes(gMac.dataSent), recordBytes(gMac.data));
    QCOMPARE(recordBytes(gMac.dataDefault), recordBytes(gMac.data));
    // The spare copy is the exception among the four: it starts as zeros, not as a copy of the
    // defaults. The expected array takes its size from the record itself, so the check follows
    // changes in the layout.
    QCOMPARE(recordBytes(gMac.dataSpare), QByteArray(recordBytes(gMac.dataSpare).size(), '\0'));
}

void TestModel::outputDefaults()
{
    const uint8_t outCodes[] = {1, 7, 2, 8, 3, 9, 13, 16, 14, 17};
    for (int n = 0; n < 10; ++n) {
        const OutputChannel &o = gMac.data.output[n];
        QCOMPARE(o.outCode, outCodes[n]);
        // Integer division links neighbours in twos: outputs 0 and 1 get group 1, outputs 8 and 9
        // get group 5. applyOutputLinkStaysInGroup() builds on this pairing.
        QCOMPARE(int(o.linkGroup), n / 2 + 1);
        QCOMPARE(o.volume, uint16_t(600));
        QCOMPARE(o.soundOn, uint8_t(1));
        QCOMPARE(o.band[17].freq, uint16_t(1000));
        QCOMPARE(o.band[30].qIndex, uint16_t(7));
        // A block starting with 0x20 stands for an unlocked device, which is why isEncrypted must
        // be false further down. encryptionFollowsOutputZero() shows the locked form.
        QCOMPARE(raw(o.encryptBytes, 8), hex("2000202020202000"));
        QCOMPARE(int(o.crossover.hpSlope), 1);
        QCOMPARE(int(o.crossover.lpType), 2);
        // The mixer slot at full level moves with the output number. Output 7, for example, is
        // checked at mixLevel[1], mixLevel[15] and mixLevelExt[2]. The check on output 3 after the
        // loop shows that other slots stay at 0.
        QCOMPARE(int(o.mixLevel[n % 6]), 100);
        QCOMPARE(int(o.mixLevel[14 + n % 2]), 100);
        QCOMPARE(int(o.mixLevelExt[n % 5]), 100);
    }
    QCOMPARE(int(gMac.data.output[3].mixLevel[2]), 0);
    QCOMPARE(gMac.data.output[9].linkGroup, uint8_t(5));
    // Ten outputs are in use but sixteen slots exist. The six left over must be zero in full, not
    // just in the fields sampled above.
    for (int n = 10; n < 16; ++n)
        QCOMPARE(raw(&gMac.data.output[n], DT_OUTPUT_LEN), QByteArray(DT_OUTPUT_LEN, '\0'));
    QVERIFY(!gMac.var.isEncrypted);
}

void TestModel::inputDefaults()
{
    QByteArray wire;
    for (int i = 0; i < 16; ++i) {
        encodeRecord(DT_INPUT, i, wire);
        // mid(56) runs to the end of the record, so this fixes both the 16 bytes after the band
        // data and the total length, 56 + 16 = 72.
        QCOMPARE(wire.mid(56), hex("0000010100003200") + hex("20202020003C2000"));
    }
    const InputChannel &in = gMac.data.input[5];
    QCOMPARE(in.band[6].freq, uint16_t(5023));
    QCOMPARE(in.band[0].type, uint8_t(1));
    QCOMPARE(in.band[1].type, uint8_t(0));
    // Index 52 is a Q of 2.515 in qTable, while outputs start at index 7, a Q of 12.019;
    // qTableValues() checks both entries.
    QCOMPARE(in.band[3].qIndex, uint16_t(52));
    QCOMPARE(in.eqMode, uint8_t(1));
}

void TestModel::systemDefaults()
{
    QCOMPARE(raw(&gMac.data.inputSourceData, 8), hex("012e000000000000"));
    QCOMPARE(raw(&gMac.data.masterData, 8), hex("3c00000000320100"));
    // These start types differ from what setDefaultSpeakerTypes() assigns for ten outputs, so the
    // two sets can't stand in for each other. Here outputs 0 and 6 hold types 6 and 1, which are
    // partners; cases about pairing have to clear or overwrite them first.
    QCOMPARE(raw(gMac.dataDefault.speakerType, 16), hex("060c0f1216170103") + QByteArray(8, '\0'));
    QCOMPARE(raw(&gMac.data.auxSourceData, 8), hex("3c00000000000000"));
    QCOMPARE(int(gMac.outputCount), 10);
    QCOMPARE(int(gMac.groupCount), 10);
    QCOMPARE(gMac.version, QString("1.0.260116.0"));
}

void TestModel::headerLimits_data()
{
    // The rows below store values read from gMac right here, and init() has not yet run for this
    // function. Without this call they would hold whatever the previous case left behind.
    initGlobalData();
    QTest::addColumn<int>("actual");
    QTest::addColumn<int>("expected");
    QTest::newRow("groupCount") << int(gMac.groupCount) << 10;
    QTest::newRow("deviceId") << int(gMac.deviceId) << 1;
    QTest::newRow("inputCount") << int(gMac.inputCount) << 16;
    QTest::newRow("inputBandCount") << int(gMac.inputBandCount) << 7;
    QTest::newRow("inGainRange") << int(gMac.inGainRange) << 240;
    QTest::newRow("inGainSpan") << int(gMac.inGainSpan) << 180;
    QTest::newRow("inGainMax") << int(gMac.inGainMax) << 720;
    QTest::newRow("inGainMin") << int(gMac.inGainMin) << 480;
    QTest::newRow("inDelayMax") << int(gMac.inDelayMax) << 480;
    QTest::newRow("masterVolMax") << int(gMac.masterVolMax) << 60;
    QTest::newRow("outVolMax") << int(gMac.outVolMax) << 600;
    QTest::newRow("mixGainMax") << int(gMac.mixGainMax) << 660;
    QTest::newRow("spareLimit") << int(gMac.spareLimit) << 660;
    QTest::newRow("delayMax") << int(gMac.delayMax) << 960;
    QTest::newRow("outputCount") << int(gMac.outputCount) << 10;
    QTest::newRow("outputSlots") << int(gMac.outputSlots) << 16;
    QTest::newRow("outputBandCount") << int(gMac.outputBandCount) << 31;
    QTest::newRow("outputBandSlots") << int(gMac.outputBandSlots) << 31;
    QTest::newRow("gainRange") << int(gMac.gainRange) << 240;
    QTest::newRow("gainSpan") << int(gMac.gainSpan) << 180;
    QTest::newRow("gainMax") << int(gMac.gainMax) << 660;
    QTest::newRow("gainMin") << int(gMac.gainMin) << 480;
}

void TestModel::headerLimits()
{
    QFETCH(int, actual);
    QFETCH(int, expected);
    QCOMPARE(actual, expected);
}

void TestModel::sceneHeaderDefaultsCarryNotes()
{
    // Only index 3 gets a note, so the empty index 4 below shows that notes keep their place
    // instead of spreading.
    gMac.var.noteArr[3] = "door left";
    gMac.var.noteCar = "estate";
    // init() has already built the headers without notes. This second call has to take them from
    // gMac.var into both scene headers.
    initGlobalData();
    for (const SceneHeader *h : {&gMac.sceneSingle.header, &gMac.sceneComplete.header}) {
        QCOMPARE(h->notes[3], QString("door left"));
        QCOMPARE(h->notes[4], QString());
        QCOMPARE(h->noteCar, QString("estate"));
        QCOMPARE(h->dataHeadData, 94);
        QCOMPARE(h->dataEffBriefing, QString::fromUtf8("木吉他"));
        QCOMPARE(h->companyWeixin, QString("Pellaro"));
    }
    // The notes come from gMac.var, so clearing them there keeps them out of the headers the next
    // init() builds.
    gMac.var.noteArr[3].clear();
    gMac.var.noteCar.clear();
}

// Every header value a new scene file carries; whatever is not listed is empty.
void TestModel::sceneHeaderDefaultTexts()
{
    // QMap::value() gives an empty string for a key that isn't here, and that is how unlisted
    // fields are required to be empty. Number fields print 0 as text, not as nothing, so the two
    // zero entries near the end have to be listed as well.
    const QMap<QString, QString> expected{
        {"com/company_brand", "XX"},
        {"com/company_weixin", "Pellaro"},
        {"client/company_brand", "2"},
        {"client/company_name", "AP"},
        {"client/company_qq", "QQ"},
        {"client/company_weixin", "WEIXIN"},
        {"data_android_version", "(Beta V1.02)"},
        {"data_car_brand", "2016-08-06"},
        {"data_eff_briefing", QString::fromUtf8("木吉他")},
        {"data_encryption_bool", "0"},
        {"data_group_name", "share"},
        {"data_ios_version", "IOS-HL-"},
        {"data_json_version", "JsonV1.00"},
        {"data_mcu_version", "XV1.00"},
        {"data_pc_version", "XV1.03"},
        {"data_user_info", "MC"},
        {"data_encryption_byte", "0"},
        {"data_group_num", "0"},
        {"data_head_data", "94"},
    };
    for (const SceneHeader *h : {&gMac.sceneHeaderDefaults, &gMac.sceneSingle.header, &gMac.sceneComplete.header}) {
        QMap<QString, QString> actual;
        // The prefix keeps the two company tables apart. Both contain company_brand and
        // company_weixin, and without it the client values would replace the com values in the
        // map.
        for (const SceneTextKey &k : kComKeys)
            actual.insert(QString("com/") + k.key, h->*k.field);
        for (const SceneTextKey &k : kClientKeys)
            actual.insert(QString("client/") + k.key, h->*k.field);
        for (const SceneTextKey &k : kDataInfoTextKeys)
            actual.insert(k.key, h->*k.field);
        for (const SceneIntKey &k : kDataInfoIntKeys)
            actual.insert(k.key, QString::number(h->*k.field));
        // Equal keys collapse in a map, so the count catches a duplicate as well as a key added to
        // or dropped from the tables. With 19 values listed above, the other 18 must be empty.
        QCOMPARE(actual.size(), 37);
        for (auto it = actual.cbegin(); it != actual.cend(); ++it)
            QVERIFY2(it.value() == expected.value(it.key()), qPrintable(it.key() + ": " + it.value()));
    }
}

void TestModel::conversions_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("expected");
    // Unit 0 divides by 48 samples per millisecond and rounds to three decimals: 1 / 48 = 0.02083
    // becomes 0.021.
    QTest::newRow("1 sample ms") << 1 << 0 << 0.021;
    QTest::newRow("48 ms") << 48 << 0 << 1.0;
    QTest::newRow("960 ms") << 960 << 0 << 20.0;
    QTest::newRow("48 cm") << 48 << 1 << 35.0;
    QTest::newRow("960 cm") << 960 << 1 << 692.0;
    // The centimetre rows fit 34.6 cm per millisecond, rounded to whole numbers: 840 samples are
    // 17.5 ms, 17.5 x 34.6 = 605.5, and the half goes up to 606.
    QTest::newRow("840 cm, 605.5 rounds up") << 840 << 1 << 606.0;
    QTest::newRow("48 inch") << 48 << 2 << 14.0;
    QTest::newRow("959 inch slow speed") << 959 << 2 << 272.0;
    // The factor changes at 960 samples. With the 34.6 cm of the other rows, 20 ms would be 692 /
    // 2.54 = 272.4 inches and round to 272, so 273 is reached only with the larger factor.
    QTest::newRow("960 inch long speed") << 960 << 2 << 273.0;
    QTest::newRow("unknown unit") << 960 << 3 << 0.0;
}

void TestModel::conversions()
{
    QFETCH(int, samples);
    QFETCH(int, unit);
    QFETCH(double, expected);
    // QCOMPARE on doubles allows only a tiny relative difference, so the rounding has to happen
    // inside samplesToUnit(); an unrounded 0.02083 would fail against 0.021.
    QCOMPARE(samplesToUnit(samples, unit), expected);
}

void TestModel::qTableValues_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("q");
    QTest::newRow("widest Q") << 0 << 28.852;
    QTest::newRow("output default") << 7 << 12.019;
    QTest::newRow("input default") << 52 << 2.515;
    QTest::newRow("one octave") << 95 << 1.414;
    QTest::newRow("three octaves") << 295 << 0.404;
}

void TestModel::qTableValues()
{
    QFETCH(int, index);
    QFETCH(double, q);
    QCOMPARE(qTable[index], q);
    // The ascending table is the same 296 values in reverse, so index 7 in one is 288 in the
    // other. qOfBand() with band type 3 reads the reversed table.
    QCOMPARE(qTableAsc[295 - index], q);
    QCOMPARE(qOfBand(3, 295 - index), q);
}

void TestModel::qLookups_data()
{
    QTest::addColumn<double>("q");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("allPassIndex");
    // The all-pass index mirrors the normal one, and the two add up to 295 in each row: 95 + 200
    // here, 89 + 206 in the next.
    QTest::newRow("table value") << 1.414 << 95 << 200;
    QTest::newRow("between values") << 1.5 << 89 << 206;
    // Values outside the table take the nearest end instead of failing: 30.0 lands on index 0, and
    // 0.1 in the next row on 295.
    QTest::newRow("above the table") << 30.0 << 0 << 295;
    QTest::newRow("below the table") << 0.1 << 295 << 0;
    QTest::newRow("widest") << 28.852 << 0 << 295;
    // The entries next to each end.
    QTest::newRow("second widest") << qTable[1] << 1 << 294;
    QTest::newRow("second narrowest") << qTable[294] << 294 << 1;
    // 2.042 x 1000 is just below 2042 in binary; it must not land on 2.041.
    QTest::newRow("typed value rounding low") << 2.042 << 64 << 231;
    QTest::newRow("table value rounding low") << 1.007 << 133 << 162;
    QTest::newRow("more than three decimals") << 1.0074 << 133 << 162;
}

void TestModel::qLookups()
{
    QFETCH(double, q);
    QFETCH(int, index);
    QFETCH(int, allPassIndex);
    QCOMPARE(qToIndex(q), index);
    QCOMPARE(qToIndexAllPass(q), allPassIndex);
}

void TestModel::copyOutputEqKeepsCrossoverOfPairedOutput()
{
    OutputChannel &from = gMac.data.output[2];
    OutputChannel &to = gMac.data.output[3];
    // The first band, the last one and one between, so a copy loop that starts late or stops early
    // is noticed.
    from.band[0].gain = 610;
    from.band[4].gain = 640;
    from.band[30].gain = 590;
    from.crossover.hpFreq = 300;
    from.linkPaired = 1;
    // Volume is not part of the equalizer. The odd value shows that the copy leaves it alone.
    to.volume = 123;
    copyOutputEq(2, 3);
    QCOMPARE(to.band[0].gain, uint16_t(610));
    QCOMPARE(to.band[4].gain, uint16_t(640));
    QCOMPARE(to.band[30].gain, uint16_t(590));
    // While the source is marked as paired, its bands are copied but its crossover isn't, so the
    // target keeps its default 20 Hz instead of taking 300. With the mark cleared below, the same
    // call copies the crossover too.
    QCOMPARE(to.crossover.hpFreq, uint16_t(20));
    QCOMPARE(to.volume, uint16_t(123));

    from.linkPaired = 0;
    copyOutputEq(2, 3);
    QCOMPARE(to.crossover.hpFreq, uint16_t(300));

    const QByteArray before = recordBytes(gMac.data);
    // Slots run from 0 to 15, so 16 as target and -1 as source are the first values outside.
    // Either must leave the whole record set unchanged.
    copyOutputEq(2, 16);
    copyOutputEq(-1, 3);
    QCOMPARE(recordBytes(gMac.data), before);
}

void TestModel::applyOutputLinkStaysInGroup()
{
    gMac.data.output[0].band[10].gain = 500;
    applyOutputLink(0);
    QCOMPARE(gMac.data.output[1].band[10].gain, uint16_t(500));
    // Output 2 belongs to group 2 and keeps the default gain of 600, which shows that the copy
    // stops at the group's edge.
    QCOMPARE(gMac.data.output[2].band[10].gain, uint16_t(600));
    // The first output is a target as well as a source.
    gMac.data.output[1].band[12].gain = 510;
    applyOutputLink(1);
    QCOMPARE(gMac.data.output[0].band[12].gain, uint16_t(510));
    QCOMPARE(gMac.data.output[2].band[12].gain, uint16_t(600));

    // Output 0 leaves its group while output 1 stays in group 1, so the change to band 11 must not
    // be copied.
    gMac.data.output[0].linkGroup = 0;
    gMac.data.output[0].band[11].gain = 500;
    applyOutputLink(0);
    QCOMPARE(gMac.data.output[1].band[11].gain, uint16_t(600));

    // The last group copies into the last output, and from it.
    const int last = gMac.outputCount - 1;
    // With ten outputs, last is 9. Outputs 8 and 9 form group 5 and output 7 belongs to group 4,
    // so 520 has to reach output 9 and leave output 7 at 600.
    gMac.data.output[last - 1].band[30].gain = 520;
    applyOutputLink(last - 1);
    QCOMPARE(gMac.data.output[last].band[30].gain, uint16_t(520));
    QCOMPARE(gMac.data.output[last - 2].band[30].gain, uint16_t(600));
    gMac.data.output[last].band[0].gain = 530;
    applyOutputLink(last);
    QCOMPARE(gMac.data.output[last - 1].band[0].gain, uint16_t(530));
}

// Partners point at each other: 1 to 5 pair with 6 to 10, 11 to 15 with 16 to 20, and subwoofers
// and surrounds with their direct neighbour, such as 27 with 28. Partner 0 means there is none, as
// for the centre types. The corners follow the kind of speaker, so the four Treble types with a
// side share 4000 and 20000 with the centre ones.
void TestModel::speakerTypeTable_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    QTest::addColumn<int>("partner");
    QTest::addColumn<int>("hpFreq");
    QTest::addColumn<int>("lpFreq");
    QTest::newRow("0") << 0 << QString::fromUtf8("空") << QString("Null") << 0 << 20 << 20000;
    QTest::newRow("1") << 1 << QString::fromUtf8("前置左高频") << QString("FL Treble") << 6 << 4000 << 20000;
    QTest::newRow("2") << 2 << QString::fromUtf8("前置左中频") << QString("FL Midrange") << 7 << 600 << 3150;
    QTest::newRow("3") << 3 << QString::fromUtf8("前置左中低频") << QString("FL Mid Bass") << 8 << 80 << 500;
    QTest::newRow("4") << 4 << QString::fromUtf8("前置左低频") << QString("FL Bass") << 9 << 20 << 500;
    QTest::newRow("5") << 5 << QString::fromUtf8("前置左全频") << QString("FL Fullrange") << 10 << 20 << 20000;
    QTest::newRow("6") << 6 << QString::fromUtf8("前置右高频") << QString("FR Treble") << 1 << 4000 << 20000;
    QTest::newRow("7") << 7 << QString::fromUtf8("前置右中频") << QString("FR Midrange") << 2 << 600 << 3150;
    QTest::newRow("8") << 8 << QString::fromUtf8("前置右中低频") << QString("FR Mid Bass") << 3 << 80 << 500;
    QTest::newRow("9") << 9 << QString::fromUtf8("前置右低频") << QString("FR Bass") << 4 << 20 << 500;
    QTest::newRow("10") << 10 << QString::fromUtf8("前置右全频") << QString("FR Fullrange") << 5 << 20 << 20000;
    QTest::newRow("11") << 11 << QString::fromUtf8("后置左高频") << QString("RL Treble") << 16 << 4000 << 20000;
    QTest::newRow("12") << 12 << QString::fromUtf8("后置左中频") << QString("RL Midrange") << 17 << 600 << 3150;
    QTest::newRow("13") << 13 << QString::fromUtf8("后置左中低频") << QString("RL Mid Bass") << 18 << 80 << 500;
    QTest::newRow("14") << 14 << QString::fromUtf8("后置左低频") << QString("RL Bass") << 19 << 20 << 500;
    QTest::newRow("15") << 15 << QString::fromUtf8("后置左全频") << QString("RL Fullrange") << 20 << 20 << 20000;
    QTest::newRow("16") << 16 << QString::fromUtf8("后置右高频") << QString("RR Treble") << 11 << 4000 << 20000;
    QTest::newRow("17") << 17 << QString::fromUtf8("后置右中频") << QString("RR Midrange") << 12 << 600 << 3150;
    QTest::newRow("18") << 18 << QString::fromUtf8("后置右中低频") << QString("RR Mid Bass") << 13 << 80 << 500;
    QTest::newRow("19") << 19 << QString::fromUtf8("后置右低频") << QString("RR Bass") << 14 << 20 << 500;
    QTest::newRow("20") << 20 << QString::fromUtf8("后置右全频") << QString("RR Fullrange") << 15 << 20 << 20000;
    QTest::newRow("21") << 21 << QString::fromUtf8("前中置高频") << QString("FC Treble") << 0 << 4000 << 20000;
    QTest::newRow("22") << 22 << QString::fromUtf8("前中置中频") << QString("FC Midrange") << 0 << 600 << 3150;
    QTest::newRow("23") << 23 << QString::fromUtf8("前中置全频") << QString("FC Fullrange") << 0 << 20 << 20000;
    QTest::newRow("24") << 24 << QString::fromUtf8("后中置高频") << QString("RC Treble") << 0 << 4000 << 20000;
    QTest::newRow("25") << 25 << QString::fromUtf8("后中置中频") << QString("RC Midrange") << 0 << 600 << 3150;
    QTest::newRow("26") << 26 << QString::fromUtf8("后中置全频") << QString("RC Fullrange") << 0 << 20 << 20000;
    QTest::newRow("27") << 27 << QString::fromUtf8("左超低1") << QString("L SUBW 1") << 28 << 20 << 60;
    QTest::newRow("28") << 28 << QString::fromUtf8("右超低1") << QString("R SUBW 1") << 27 << 20 << 60;
    QTest::newRow("29") << 29 << QString::fromUtf8("左超低2") << QString("L SUBW 2") << 30 << 20 << 60;
    QTest::newRow("30") << 30 << QString::fromUtf8("右超低2") << QString("R SUBW 2") << 29 << 20 << 60;
    QTest::newRow("31") << 31 << QString::fromUtf8("超低") << QString("SUBW") << 0 << 20 << 60;
    QTest::newRow("32") << 32 << QString::fromUtf8("前左环绕") << QString("FL SURR") << 33 << 315 << 20000;
    QTest::newRow("33") << 33 << QString::fromUtf8("前右环绕") << QString("FR SURR") << 32 << 315 << 20000;
    QTest::newRow("34") << 34 << QString::fromUtf8("后左环绕") << QString("RL SURR") << 35 << 315 << 20000;
    QTest::newRow("35") << 35 << QString::fromUtf8("后右环绕") << QString("RR SURR") << 34 << 315 << 20000;
}

// Every row of the speaker-type table: names in both languages (German uses
// the English ones), the left/right partner and the default crossover corners.
void TestModel::speakerTypeTable()
{
    QFETCH(int, type);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    QFETCH(int, partner);
    QFETCH(int, hpFreq);
    QFETCH(int, lpFreq);
    gMac.var.language = 0;
    QCOMPARE(speakerTypeName(type), chinese);
    gMac.var.language = 1;
    QCOMPARE(speakerTypeName(type), english);
    gMac.var.language = 2;
    QCOMPARE(speakerTypeName(type), english);
    // The first column repeats the row number. That is what allows a type to be used directly as
    // the index, so rows must stay in type order.
    QCOMPARE(int(speakerPairTable[type][0]), type);
    QCOMPARE(int(speakerPairTable[type][1]), partner);
    QCOMPARE(int(crossoverClassOf(type).hpFreq), hpFreq);
    QCOMPARE(int(crossoverClassOf(type).lpFreq), lpFreq);
}

void TestModel::speakerPairs()
{
    // The start types already contain the partners 6 and 1, so without clearing them the first
    // check below would find a pair.
    std::fill(std::begin(gMac.data.speakerType), std::end(gMac.data.speakerType), 0);
    gMac.data.speakerType[4] = 6;
    QVERIFY(!hasLeftRightPair());
    gMac.data.speakerType[7] = 1;
    QVERIFY(hasLeftRightPair());

    uint8_t partner = 0;
    uint8_t lr[2] = {};
    // The result doesn't depend on which side is asked. Output 4 holds type 6, the right treble,
    // and output 7 type 1, the left one, so lr is left 7, right 4 in both directions, while
    // partner is the other output.
    QVERIFY(findPairedOutput(4, partner, lr));
    QCOMPARE(int(partner), 7);
    QCOMPARE(int(lr[0]), 7);
    QCOMPARE(int(lr[1]), 4);
    QVERIFY(findPairedOutput(7, partner, lr));
    QCOMPARE(int(partner), 4);
    QCOMPARE(int(lr[0]), 7);

    gMac.data.speakerType[2] = 21;
    // The expected message has to be registered before the call that prints it, and the case fails
    // if it doesn't appear with exactly this text.
    QTest::ignoreMessage(QtDebugMsg, "通道 2 输出类型没有左右匹配");
    // Type 21 has partner 0, and most outputs hold type 0 at this point. That 0 must be read as no
    // partner, not as a type to search for.
    QVERIFY(!findPairedOutput(2, partner, lr));
    QTest::ignoreMessage(QtDebugMsg, "通道 3 输出类型为空！");
    QVERIFY(!findPairedOutput(3, partner, lr));

    gMac.data.output[4].delay = 40;
    // Outputs 4 and 9 now share type 6. Lookups by type take the lowest output, so the delay read
    // is 40, not 90, and the new value goes to output 4.
    gMac.data.speakerType[9] = 6;
    gMac.data.output[9].delay = 90;
    QCOMPARE(delayOfSpeakerType(6), 40);
    QCOMPARE(outputIndexOfType(6), 4);
    setDelayOfSpeakerType(6, 77);
    QCOMPARE(int(gMac.data.output[4].delay), 77);
    // No output holds type 30, and the answer is then 0, which can't be told apart from a real
    // delay of 0.
    QCOMPARE(delayOfSpeakerType(30), 0);
}

void TestModel::speakerTypeLookupsAreBounded()
{
    gMac.var.language = 0;
    // The table ends at type 35. Anything outside it, negative numbers included, gets the name of
    // type 0 in the current language.
    QCOMPARE(speakerTypeName(40), QString::fromUtf8("空"));
    QCOMPARE(speakerTypeName(28), QString::fromUtf8("右超低1"));
    gMac.var.language = 2;
    QCOMPARE(speakerTypeName(40), QString("Null"));
    QCOMPARE(speakerTypeName(-3), QString("Null"));
    QCOMPARE(speakerTypeName(33), QString("FR SURR"));
    gMac.var.language = 0;
    QCOMPARE(outputTypeOf(16), 0);

    // A type from a file beyond the table must neither crash nor pair.
    gMac.data.speakerType[0] = 200;
    uint8_t partner = 0;
    uint8_t lr[2] = {};
    QVERIFY(!hasLeftRightPair());
    // Type 200 is not 0, so the message is the one for a missing partner, not the one for an empty
    // type.
    QTest::ignoreMessage(QtDebugMsg, "通道 0 输出类型没有左右匹配");
    QVERIFY(!findPairedOutput(0, partner, lr));
    QCOMPARE(QString(crossoverClassOf(200).name), QString("none and full-range"));
}

void TestModel::setOutputTypeResetsCrossover()
{
    Crossover &x = gMac.data.output[3].crossover;
    // The reference writes into gMac and later reads back what setOutputType() put there. The
    // numbers all differ from the ones expected below, so a field left as it was would be noticed.
    x = Crossover{100, 0, 5, 9000, 1, 7};
    gMac.data.output[3].band[2].gain = 610;
    setOutputType(3, 27);
    QCOMPARE(int(gMac.data.speakerType[3]), 27);
    QCOMPARE(int(x.hpFreq), 20);
    QCOMPARE(int(x.lpFreq), 60);
    QCOMPARE(int(x.hpType), 2);
    QCOMPARE(int(x.hpSlope), 1);
    QCOMPARE(int(x.lpSlope), 1);
    // Changing the type resets the crossover only; the equalizer bands are kept.
    QCOMPARE(int(gMac.data.output[3].band[2].gain), 610);

    // Type 36 is the first one past the table and must not touch the crossover. Falling back to
    // the full-range class would have raised lpFreq from 60 to 20000.
    setOutputType(3, 36);
    QCOMPARE(int(x.lpFreq), 60);
}

void TestModel::pairsOnlyAmongOutputsInUse()
{
    std::fill(std::begin(gMac.data.speakerType), std::end(gMac.data.speakerType), 0);
    gMac.data.speakerType[2] = 1;
    // Slot 12 exists but only outputs 0 to 9 are in use, so its matching type must not count as a
    // partner.
    gMac.data.speakerType[12] = 6;
    QVERIFY(!hasLeftRightPair());
    // These odd start values show that a failed search leaves the caller's variables alone.
    // Callers have to check the return value before using them.
    uint8_t partner = 99;
    uint8_t lr[2] = {98, 97};
    QVERIFY(!findPairedOutput(2, partner, lr));
    QCOMPARE(int(partner), 99);
    QCOMPARE(int(lr[0]), 98);
    QCOMPARE(int(lr[1]), 97);

    // Output 9 is the last one in use. Slot 12 still holds the same type, yet the search now
    // succeeds with 9.
    gMac.data.speakerType[9] = 6;
    QVERIFY(hasLeftRightPair());
    QVERIFY(findPairedOutput(2, partner, lr));
    QCOMPARE(int(partner), 9);
}

void TestModel::defaultSpeakerTypesByOutputCount_data()
{
    QTest::addColumn<int>("outputs");
    QTest::addColumn<QByteArray>("types");
    // There is one byte per slot: 0x05 and 0x0a are types 5 and 10, the left and right front
    // full-range pair. Slots beyond the given output count must be 0.
    QTest::newRow("6 outputs") << 6 << hex("050a0f14191a0000") + QByteArray(8, '\0');
    QTest::newRow("8 outputs") << 8 << hex("050a0f1416181919") + QByteArray(8, '\0');
    QTest::newRow("10 outputs") << 10 << hex("050a0f1416181919") + hex("1c1d") + QByteArray(6, '\0');
}

void TestModel::defaultSpeakerTypesByOutputCount()
{
    QFETCH(int, outputs);
    QFETCH(QByteArray, types);
    // Filled with 7 first, so the zeros expected in the unused slots can only come from the call
    // itself.
    std::fill(std::begin(gMac.data.speakerType), std::end(gMac.data.speakerType), 7);
    // Set by hand for this row; init() puts the count back to 10 before the next one.
    gMac.outputCount = uint16_t(outputs);
    setDefaultSpeakerTypes();
    QCOMPARE(raw(gMac.data.speakerType, 16), types);
}

void TestModel::recordRoundTrip_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("channel");
    QTest::newRow("output 1") << int(DT_OUTPUT) << 0;
    QTest::newRow("output 6") << int(DT_OUTPUT) << 5;
    QTest::newRow("last output slot") << int(DT_OUTPUT) << kChannelSlots - 1;
    QTest::newRow("input 1") << int(DT_INPUT) << 0;
    QTest::newRow("last input") << int(DT_INPUT) << kChannelSlots - 1;
}

// The wire form decoded into one record comes back unchanged, and the neighbours keep theirs.
void TestModel::recordRoundTrip()
{
    QFETCH(int, dataType);
    QFETCH(int, channel);
    const int len = dataType == DT_OUTPUT ? DT_OUTPUT_LEN : DT_INPUT_LEN_Q7M2;
    // The fill in the loop below steps by 7, which is odd, so no value repeats within 256
    // neighbouring bytes. Two swapped bytes or a shifted field can't go unnoticed.
    QByteArray wire(len, '\0');
    for (int i = 0; i < len; ++i)
        wire[i] = char(i * 7 + 3);
    QByteArray before[kChannelSlots];
    for (int ch = 0; ch < kChannelSlots; ++ch)
        encodeRecord(dataType, ch, before[ch]);
    QVERIFY(decodeRecord(dataType, channel, u8(wire), wire.size()));
    QByteArray back;
    QCOMPARE(encodeRecord(dataType, channel, back), wire);
    for (int ch = 0; ch < kChannelSlots; ++ch) {
        if (ch != channel)
            QCOMPARE(encodeRecord(dataType, ch, back), before[ch]);
    }
    // Byte 255 of the wire form is outCode: 255 x 7 + 3 = 1788, which is 252 in one byte. The cast
    // to uint8_t is needed because a signed char would read it as -4.
    if (dataType == DT_OUTPUT)
        QCOMPARE(int(gMac.data.output[channel].outCode), int(uint8_t(wire[255])));
}

void TestModel::inputWireLeavesLocalState()
{
    InputChannel &in = gMac.data.input[2];
    in.hpHandleFreq = 123;
    in.lpHandleFreq = 4567;
    // An input record carries seven bands, so band 20 exists only in memory. Like the two handle
    // frequencies, it must survive a decode.
    in.band[20].freq = 999;
    QByteArray wire(DT_INPUT_LEN_Q7M2, '\0');
    for (int i = 0; i < wire.size(); ++i)
        wire[i] = char(200 - i);
    QVERIFY(decodeRecord(DT_INPUT, 2, u8(wire), wire.size()));
    QCOMPARE(int(in.hpHandleFreq), 123);
    QCOMPARE(int(in.lpHandleFreq), 4567);
    QCOMPARE(int(in.band[20].freq), 999);
    QByteArray back;
    QCOMPARE(encodeRecord(DT_INPUT, 2, back), wire);
}

void TestModel::masterWireOrder()
{
    const QByteArray block = hex("1000203344556677");
    std::memcpy(&gMac.data.masterData, block.constData(), 8);
    uint8_t wire[8];
    QVERIFY(systemBlockToWire(gMac.data, MASTER_DATA, wire));
    // Byte 3 on the wire repeats byte 5 of the block, 0x55, instead of sending 0x33. Decoding must
    // then leave byte 3 in memory alone: 0x33 is still there at the end although the wire had 0x55
    // in its place.
    QCOMPARE(raw(wire, 8), hex("1000205544556677"));
    QVERIFY(decodeRecord(DT_SYSTEM, MASTER_DATA, wire, 8));
    QCOMPARE(raw(&gMac.data.masterData, 8), block);
}

void TestModel::auxWireOrder()
{
    std::memcpy(&gMac.data.auxSourceData, hex("1000203040506070").constData(), 8);
    uint8_t wire[8];
    QVERIFY(systemBlockToWire(gMac.data, AUX_SOURCE_DATA, wire));
    // On the wire, byte 4 repeats byte 2 of the block (0x20) and byte 6 repeats byte 3 (0x30). The
    // block's own bytes 4 and 6, 0x40 and 0x60, are not sent.
    QCOMPARE(raw(wire, 8), hex("1000203020503070"));

    // The 0x99 marks sit in bytes 4 and 6, where decoding must not write.
    std::memcpy(&gMac.data.auxSourceData, hex("0000000099009900").constData(), 8);
    const QByteArray incoming = hex("1100223344556677");
    QVERIFY(decodeRecord(DT_SYSTEM, AUX_SOURCE_DATA, u8(incoming), 8));
    // Byte 2 takes wire byte 4, byte 3 wire byte 6; bytes 4 and 6 are never read.
    QCOMPARE(raw(&gMac.data.auxSourceData, 8), hex("1100446699559977"));
}

void TestModel::systemImageOrder()
{
    std::memcpy(&gMac.data.masterData, hex("1000203344556677").constData(), 8);
    QByteArray image;
    encodeRecord(DT_SYSTEM, 0, image);
    QCOMPARE(image.size(), kSystemImageLen);
    QCOMPARE(image.left(8), hex("012e000000000000"));
    // The image holds the master block in its wire order, with 0x55 in byte 3, not as it lies in
    // memory. The blocks follow each other as input source, master, speaker types and aux source,
    // at offsets 0, 8, 16 and 32.
    QCOMPARE(image.mid(8, 8), hex("1000205544556677"));
    QCOMPARE(image.mid(16, 16), hex("060c0f1216170103") + QByteArray(8, '\0'));
    QCOMPARE(image.mid(32), hex("3c00000000000000"));
}

void TestModel::outOfRangeChannelIsRefused()
{
    const QByteArray before = recordBytes(gMac.data);
    const QByteArray wire(DT_OUTPUT_LEN, '\x55');
    QVERIFY(!decodeRecord(DT_OUTPUT, 16, u8(wire), wire.size()));
    QVERIFY(!decodeRecord(DT_INPUT, 200, u8(wire), wire.size()));
    QVERIFY(!decodeRecord(DT_OUTPUT, -1, u8(wire), wire.size()));
    // The channel is valid here and only the length is one byte short. A record has to be refused
    // before any of it is written, as the comparison below requires.
    QVERIFY(!decodeRecord(DT_OUTPUT, 1, u8(wire), DT_OUTPUT_LEN - 1));
    QCOMPARE(recordBytes(gMac.data), before);
    // The buffer starts with content, so an empty result shows that a refused channel doesn't hand
    // back old bytes.
    QByteArray out("x");
    QVERIFY(encodeRecord(DT_OUTPUT, 16, out).isEmpty());
}

void TestModel::encryptionFollowsOutputZero()
{
    // A copy is edited and then decoded, because the lock state is derived during decoding;
    // writing the bytes straight into gMac would not update it.
    OutputChannel o = gMac.data.output[0];
    // In the locked form, the six bytes from the third on are the password as text: 0x31 to 0x36
    // read as 123456. The form starting with 0x20 below must clear both the flag and the text.
    std::memcpy(o.encryptBytes, hex("0000313233343536").constData(), 8);
    decodeRecord(DT_OUTPUT, 0, bytesOf(&o), DT_OUTPUT_LEN);
    QVERIFY(gMac.var.isEncrypted);
    QCOMPARE(gMac.encryptPasswordText, QString("123456"));

    std::memcpy(o.encryptBytes, hex("2000000000000000").constData(), 8);
    decodeRecord(DT_OUTPUT, 0, bytesOf(&o), DT_OUTPUT_LEN);
    QVERIFY(!gMac.var.isEncrypted);
    QCOMPARE(gMac.encryptPasswordText, QString());

    // Only output 0 carries the lock.
    std::memcpy(o.encryptBytes, hex("0000313233343536").constData(), 8);
    decodeRecord(DT_OUTPUT, 1, bytesOf(&o), DT_OUTPUT_LEN);
    QVERIFY(!gMac.var.isEncrypted);
}

void TestModel::groupNameDecodesGbkWithoutTouchingGlobalCodec()
{
    QTextCodec *global = QTextCodec::codecForLocale();
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    // codecForName() returns null when Qt has no GBK support, and the next line would then use a
    // null pointer.
    QVERIFY(gbk);
    const QByteArray name = gbk->fromUnicode(QString::fromUtf8("摇滚"));
    // The first and the last preset, one between, and the last slot.
    for (int g : {1, 4, int(gMac.groupCount), kGroupSlots - 1}) {
        // The record itself has no slot number. decodeRecord() takes it from byte 2 of the last
        // received header, so this has to be set before the call.
        gMac.var.rxHead[2] = g;
        QVERIFY(decodeRecord(DT_SYSTEM, USER_GROUP_NAME, u8(name), name.size()));
        QCOMPARE(gMac.data.groupName[g], QString::fromUtf8("摇滚"));
        // The two characters take four bytes in GBK and the other twelve must be zero. The same 16
        // bytes also go into the preset of the complete scene.
        QCOMPARE(raw(gMac.data.groupNameBytes[g], 16), name + QByteArray(16 - name.size(), '\0'));
        QCOMPARE(raw(gMac.sceneComplete.presets[g].name, 16), raw(gMac.data.groupNameBytes[g], 16));
    }
    QCOMPARE(gMac.data.groupName[5], QString());
    QCOMPARE(QTextCodec::codecForLocale(), global);
    gMac.var.rxHead[2] = 4;

    const QByteArray full("ABCDEFGHIJKLMNOPQRST");
    QVERIFY(decodeRecord(DT_SYSTEM, USER_GROUP_NAME, u8(full), full.size()));
    // A name holds 16 bytes, so of the 20 letters sent, those after P are cut and the record is
    // still accepted.
    QCOMPARE(gMac.data.groupName[4], QString("ABCDEFGHIJKLMNOP"));
}

void TestModel::groupNameOutsideSlotsIsRefused()
{
    const QByteArray name("Rock");
    const QByteArray before = recordBytes(gMac.data);
    // recordBytes() covers the raw name bytes but not the decoded strings, so these need a
    // snapshot of their own.
    QStringList names(std::begin(gMac.data.groupName), std::end(gMac.data.groupName));
    for (int g : {21, 255, -1}) {
        gMac.var.rxHead[2] = g;
        QVERIFY(!decodeRecord(DT_SYSTEM, USER_GROUP_NAME, u8(name), name.size()));
    }
    QCOMPARE(recordBytes(gMac.data), before);
    QCOMPARE(QStringList(std::begin(gMac.data.groupName), std::end(gMac.data.groupName)), names);
}

void TestModel::versionCheckComparesSevenCharacters_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::newRow("same") << QByteArray(kExpectedMcuVersion) << true;
    QTest::newRow("later characters differ") << QByteArray(kExpectedMcuVersion).left(7) + "ZZZZ" << true;
    QTest::newRow("seventh differs") << QByteArray(kExpectedMcuVersion).left(6) + "#" << false;
    // Five characters can't match seven, so the version is not accepted, yet decodeRecord() still
    // returns true: the reply was read, only the verdict is negative.
    QTest::newRow("short reply") << QByteArray(kExpectedMcuVersion).left(5) << false;
    QTest::newRow("other model") << QByteArray("XYZ-B20V2.1") << false;
}

void TestModel::versionCheckComparesSevenCharacters()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);
    // Starts as the opposite of the expected result, so the check passes only if decoding really
    // sets the flag.
    gMac.var.isVersionOk = !ok;
    QVERIFY(decodeRecord(DT_SYSTEM, SOFTWARE_VERSION, u8(reply), reply.size()));
    QCOMPARE(bool(gMac.var.isVersionOk), ok);
    // The text keeps at most 11 characters and is stored even when the version doesn't match.
    QCOMPARE(gMac.mcuVersionText, QString::fromLatin1(reply.left(11)));
}

void TestModel::shortSystemRepliesAreRefused()
{
    const QByteArray before = recordBytes(gMac.data);
    // Four bytes are too few for any of the three blocks. They must be refused as a whole, not
    // applied as far as they go.
    const QByteArray shortReply = hex("05060708");
    QVERIFY(!decodeRecord(DT_SYSTEM, MASTER_DATA, u8(shortReply), shortReply.size()));
    QVERIFY(!decodeRecord(DT_SYSTEM, LED_DATA, u8(shortReply), shortReply.size()));
    QVERIFY(!decodeRecord(DT_SYSTEM, SOFTWARE_PASSWORD, u8(shortReply), shortReply.size()));
    QCOMPARE(recordBytes(gMac.data), before);

    QByteArray status(20, '\0');
    // Byte 14 of the status reply is the source and byte 18 the flags.
    status[14] = 3;
    status[18] = char(0x85);  // the first and the last flag, and one between unset ones
    QVERIFY(decodeRecord(DT_SYSTEM, LED_DATA, u8(status), status.size()));
    QCOMPARE(gMac.var.deviceSource, 3);
    QCOMPARE(gMac.statusBytes[0], 0x85);
    // Flag 0 is the lowest bit: 0x85 is 10000101 in binary, so flags 0, 2 and 7 are set and the
    // other five are clear.
    for (int bit = 0; bit < 8; ++bit)
        QCOMPARE(int(gMac.statusFlags[bit]), (0x85 >> bit) & 1);
}

// Runs with a QCoreApplication, so the tests need no display; code that opens a widget can't be
// tested here.
QTEST_GUILESS_MAIN(TestModel)
#include "tst_model.moc"
