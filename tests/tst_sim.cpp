/*
 * Checks a simulated HID amplifier from the host's side of the wire: a Request becomes a framed
 * byte stream, is cut into 64-byte reports, and the answering reports are gathered into a Reply
 * whose parts the tests compare. The sim:: calls do what the wire cannot: choose timing and
 * faults, edit or snapshot the unit's state, and count what arrived. init resets the simulator to
 * one unit before each test or data row and opens it in m_dev. A test that makes the unit vanish
 * must close that handle and open a new one, as the old one stays dead.
 */
#include <QtTest>

#include <hidapi/hidapi.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "TestWaits.h"
#include "UnitKeptCheck.h"
#include "model/FirmwareVersion.h"
#include "sim/SimControl.h"

// A client of the simulated amplifier that uses only the hidapi functions, the
// control API and its own frame writer and reply reader.

namespace {

constexpr int kReport = 64;
// First header byte of a frame. An accepted write is answered with kAck, an accepted read with
// kData, and a refused request of either kind with kError.
constexpr uint8_t kWrite = 0xA1, kRead = 0xA2, kAck = 0x51, kError = 0x52, kData = 0x53;
constexpr uint8_t kInput = 3, kOutput = 4, kSystem = 9;
// Sent as the item number of a read, it fetches a whole record and leaves the unit unchanged; a
// preset read with item 0 also loads that record into the live state.
constexpr uint8_t kAll = 0x77;
// Records are rows of 8-byte items: 9 items make 72 bytes and 37 make 296, so item n starts at
// byte 8 * n.
constexpr int kInputLen = 72, kOutputLen = 296;

QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

QByteArray filled(int count, int value) { return QByteArray(count, char(value)); }

// The brace initialisers throughout the tests rely on this field order. For kSystem the channel
// field holds the command number, for instance 4 for the version. A user of 0 addresses the live
// state, 1 to 10 a preset.
struct Request {
    uint8_t type, user, dataType, channel, dataId;
    QByteArray payload;
};

// Builds preamble, ten header bytes, payload, checksum and tail, 16 bytes more than the payload.
// The length goes low byte first: 296 is 0x0128 and is sent as 0x28, 0x01. The checksum leaves out
// the preamble.
QByteArray frameBytes(const Request &r)
{
    QByteArray body = bytes({r.type, 1, r.user, r.dataType, r.channel, r.dataId, 0, 0,
                             r.payload.size() & 0xFF, r.payload.size() >> 8});
    body += r.payload;
    char sum = 0;
    for (char c : body)
        sum ^= c;
    return bytes({0x80, 0x80, 0x80, 0xEE}) + body + sum + char(0xAA);
}

// Cuts the stream into 64-byte reports; a 312-byte record frame takes five, the last with 56 bytes
// of frame and 8 zeros. An empty stream writes nothing and returns true. A failed write stops the
// loop, so the rest of the frame is not sent.
bool writeStream(hid_device *dev, const QByteArray &stream)
{
    for (int at = 0; at < stream.size(); at += kReport) {
        // hidapi expects the report number in front, 0 for a device without numbered reports, so
        // the buffer is one byte longer than the report. Fresh zeros each round keep bytes of the
        // previous report out of the padding.
        unsigned char report[kReport + 1] = {};
        std::memcpy(report + 1, stream.constData() + at, size_t(qMin(kReport, int(stream.size()) - at)));
        if (hid_write(dev, report, sizeof report) != int(sizeof report))
            return false;
    }
    return true;
}

bool send(hid_device *dev, const Request &r) { return writeStream(dev, frameBytes(r)); }

// Stays at its defaults when no reply came or its start was wrong. type() needs a received reply,
// because the header is empty otherwise. A reply with a bad checksum or tail still counts as
// received, which lets the fault tests tell these cases apart.
struct Reply {
    bool received = false;
    bool checksumOk = false;
    bool tailOk = false;
    QByteArray header;  // the ten header bytes
    QByteArray payload;
    uint8_t type() const { return uint8_t(header.at(0)); }
};

// A reply starts at a report boundary; reads reports until the frame is complete.
Reply readReply(hid_device *dev, int timeoutMs = kLinkWaitMs)
{
    Reply r;
    QByteArray in;
    unsigned char buf[kReport];
    // The shortest frame: 4 preamble bytes, 10 header bytes, checksum and tail. The first report
    // brings the length at bytes 12 and 13, low byte first, and raises this to the real total, so
    // 296 payload bytes give 312 and five reports.
    int need = 16;
    while (in.size() < need) {
        // The timeout applies to each report, not to the whole reply. A timeout, a read error and
        // a short report all end here with received still false.
        if (hid_read_timeout(dev, buf, kReport, timeoutMs) != kReport)
            return r;
        in.append(reinterpret_cast<const char *>(buf), kReport);
        if (!in.startsWith(bytes({0x80, 0x80, 0x80, 0xEE})))
            return r;
        need = 16 + (uint8_t(in.at(12)) | uint8_t(in.at(13)) << 8);
    }
    r.received = true;
    r.header = in.mid(4, 10);
    r.payload = in.mid(14, need - 16);
    char sum = 0;
    for (char c : in.mid(4, need - 6))
        sum ^= c;
    r.checksumOk = sum == in.at(need - 2);
    r.tailOk = uint8_t(in.at(need - 1)) == 0xAA;
    return r;
}

// With ideal timing a reply is queued before hid_write returns, so an empty read now means none comes.
bool nothingToRead(hid_device *dev)
{
    unsigned char buf[kReport];
    // A disconnected unit reads as -1, so it counts as a failure rather than as silence. If a
    // report is waiting, this takes it off the queue.
    return hid_read_timeout(dev, buf, kReport, 0) == 0;
}

Reply exchange(hid_device *dev, const Request &r)
{
    return send(dev, r) ? readReply(dev) : Reply{};
}

hid_device *openUnit(int unit) { return hid_open_path(sim::path(unit).c_str()); }

QByteArray recordBytes(const sim::OutputRecord &r) { return QByteArray(reinterpret_cast<const char *>(r.data()), int(r.size())); }

QByteArray outputRecord(int fill) { return filled(kOutputLen, fill); }

int enumeratedCount()
{
    hid_device_info *list = hid_enumerate(sim::kVendorId, sim::kProductId);
    int n = 0;
    for (hid_device_info *d = list; d; d = d->next)
        ++n;
    hid_free_enumeration(list);
    return n;
}

QString enumeratedProduct(int unit)
{
    // Stays empty while the unit is not enumerated, which lets a test poll this across a reboot.
    // The name is copied out before the list that holds it is freed.
    QString product;
    hid_device_info *list = hid_enumerate(sim::kVendorId, sim::kProductId);
    for (hid_device_info *d = list; d; d = d->next) {
        if (sim::path(unit) == d->path)
            product = QString::fromWCharArray(d->product_string);
    }
    hid_free_enumeration(list);
    return product;
}

} // namespace

Q_DECLARE_METATYPE(Request)
Q_DECLARE_METATYPE(sim::Faults)
Q_DECLARE_METATYPE(sim::ReplyFault)

class TestSim : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest calls init and cleanup around each data row as well as each plain test, so each row
    // starts with a freshly reset simulator and its own handle.
    void init();
    void cleanup();

    void enumerationListsAttachedUnits();
    void requestGetsExpectedReply_data();
    void requestGetsExpectedReply();
    void writeIsReadBack_data();
    void writeIsReadBack();
    void recallLoadsPresetWhileAllReadChangesNothing();
    void dataLockArrivesInAnyOrder_data();
    void dataLockArrivesInAnyOrder();
    void unansweredReports_data();
    void unansweredReports();
    void framesSpanReportsAndPadding();
    void factoryResetReattachesWithFactoryImage();
    void upgradeEndsByChecksum_data();
    void upgradeEndsByChecksum();
    void dspUpgradeEndsByChecksum();
    void replyFaults_data();
    void replyFaults();
    void targetedFaultsRunInSequence();
    void lateCopies_data();
    void lateCopies();
    void arrivalTimesFollowTheSends();
    void failedWritesAndPathChange();
    void frontPanelAndVersionAreReported();
    void recordWriteTakesFiveReportTimes();
    void readerAndWriterThreads();
    void wireLogHasBothDirections();
    void keptCheckSeesOnlyWhatNobodyEdited();

private:
    // Handle on unit 0, owned here. A test whose unit reboots or is unplugged closes it and stores
    // the new one, so cleanup closes the latest handle once.
    hid_device *m_dev = nullptr;
};

void TestSim::initTestCase()
{
    // Before any control call a program finds one amplifier, as the demo needs.
    QCOMPARE(enumeratedCount(), 1);
}

void TestSim::init()
{
    sim::reset(1);
    sim::setTiming(sim::Timing::ideal());
    QCOMPARE(hid_init(), 0);
    m_dev = openUnit(0);
    QVERIFY(m_dev);
}

void TestSim::cleanup()
{
    if (m_dev)
        hid_close(m_dev);
    m_dev = nullptr;
}

void TestSim::enumerationListsAttachedUnits()
{
    // init left unit 0 attached, so numbering goes on from 1; with kMaxUnits in use a further
    // attach is refused with -1.
    for (int i = 1; i < sim::kMaxUnits; ++i)
        QCOMPARE(sim::attach(), i);
    QCOMPARE(sim::attach(), -1);

    hid_device_info *list = hid_enumerate(sim::kVendorId, sim::kProductId);
    int n = 0;
    for (hid_device_info *d = list; d; d = d->next, ++n) {
        QCOMPARE(QString(d->path), QString::fromStdString(sim::path(n)));
        QCOMPARE(d->vendor_id, sim::kVendorId);
        QCOMPARE(d->product_id, sim::kProductId);
        QVERIFY(d->serial_number && wcslen(d->serial_number) > 0);
        QVERIFY(d->manufacturer_string && wcslen(d->manufacturer_string) > 0);
        QVERIFY(d->product_string && wcslen(d->product_string) > 0);
        QVERIFY(d->release_number != 0);
        QVERIFY(d->usage_page != 0 && d->usage != 0);
        QCOMPARE(d->interface_number, 0);
    }
    hid_free_enumeration(list);
    QCOMPARE(n, sim::kMaxUnits);
    QVERIFY(!hid_enumerate(0x1234, sim::kProductId));

    QVERIFY(sim::detach(3));
    QCOMPARE(enumeratedCount(), sim::kMaxUnits - 1);
    QVERIFY(!hid_open_path(sim::path(3).c_str()));
    QVERIFY(sim::reattach(3));
    QCOMPARE(enumeratedCount(), sim::kMaxUnits);
}

void TestSim::requestGetsExpectedReply_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<int>("replyType");
    QTest::addColumn<int>("replyLen");
    QTest::addColumn<QByteArray>("replyStart");  // the reply's first bytes, where fixed

    const QByteArray zero8 = filled(8, 0);
    QByteArray version(kExpectedMcuVersion, kMcuVersionLen);
    version += filled(16 - kMcuVersionLen, 0);
    QByteArray status = filled(20, 0);
    // Byte 14 of the status repeats the input source, whose initial value 1 also leads the input
    // source reply.
    status[14] = 1;
    const QByteArray outputBand0 = bytes({20, 0, 0x58, 0x02, 7, 0, 0, 0});
    const QByteArray inputBand0 = bytes({80, 0, 0x58, 0x02, 52, 0, 0, 1});

    QTest::newRow("version") << Request{kRead, 0, kSystem, 4, 0, zero8} << int(kData) << 16 << version;
    QTest::newRow("software password") << Request{kRead, 0, kSystem, 18, 0, zero8} << int(kData) << 8 << zero8;
    QTest::newRow("super password") << Request{kRead, 0, kSystem, 19, 0, zero8} << int(kData) << 8 << zero8;
    QTest::newRow("input source") << Request{kRead, 0, kSystem, 2, 0, zero8} << int(kData) << 8
                                  << bytes({1, 46, 0, 0, 0, 0, 0, 0});
    QTest::newRow("current preset") << Request{kRead, 0, kSystem, 52, 0, zero8} << int(kData) << 8 << zero8;
    QTest::newRow("master") << Request{kRead, 0, kSystem, 5, 0, zero8} << int(kData) << 8
                            << bytes({60, 0, 0, 50, 0, 50, 1, 0});
    QTest::newRow("speakers 1-8") << Request{kRead, 0, kSystem, 6, 0, zero8} << int(kData) << 8
                                  << bytes({6, 12, 15, 18, 22, 23, 1, 3});
    QTest::newRow("speakers 9-16") << Request{kRead, 0, kSystem, 7, 0, zero8} << int(kData) << 8 << zero8;
    QTest::newRow("aux source") << Request{kRead, 0, kSystem, 8, 0, zero8} << int(kData) << 8
                                << bytes({60, 0, 0, 0, 0, 0, 0, 0});
    QTest::newRow("status poll") << Request{kRead, 0, kSystem, 3, 0, {}} << int(kData) << 20 << status;
    QTest::newRow("preset name") << Request{kRead, 7, kSystem, 0, 0, {}} << int(kData) << 16 << filled(16, 0);
    QTest::newRow("live input") << Request{kRead, 0, kInput, 15, kAll, {}} << int(kData) << kInputLen << inputBand0;
    QTest::newRow("live output") << Request{kRead, 0, kOutput, 9, kAll, {}} << int(kData) << kOutputLen << outputBand0;
    QTest::newRow("preset output") << Request{kRead, 10, kOutput, 0, kAll, {}} << int(kData) << kOutputLen << outputBand0;
    QTest::newRow("recall input") << Request{kRead, 1, kInput, 0, 0, {}} << int(kData) << kInputLen << inputBand0;

    QTest::newRow("output item") << Request{kWrite, 0, kOutput, 3, 5, filled(8, 1)} << int(kAck) << 0 << QByteArray();
    QTest::newRow("input item 8") << Request{kWrite, 0, kInput, 2, 8, filled(8, 1)} << int(kAck) << 0 << QByteArray();
    QTest::newRow("preset item") << Request{kWrite, 4, kOutput, 0, 36, filled(8, 1)} << int(kAck) << 0 << QByteArray();
    // An item number of 0 with a full record's length replaces the whole record; with 8 bytes it
    // would be a write of item 0.
    QTest::newRow("output record") << Request{kWrite, 0, kOutput, 1, 0, outputRecord(2)} << int(kAck) << 0 << QByteArray();
    QTest::newRow("input record") << Request{kWrite, 10, kInput, 1, 0, filled(kInputLen, 2)} << int(kAck) << 0 << QByteArray();
    QTest::newRow("name") << Request{kWrite, 3, kSystem, 0, 0, filled(16, 'a')} << int(kAck) << 0 << QByteArray();
    for (int cmd : {2, 5, 6, 7, 8, 18, 19})
        QTest::addRow("block %d", cmd) << Request{kWrite, 0, kSystem, uint8_t(cmd), 0, filled(8, 3)} << int(kAck) << 0 << QByteArray();
    QTest::newRow("dsp upgrade") << Request{kWrite, 0, kSystem, 58, 0, {}} << int(kAck) << 0 << QByteArray();

    // These rows sit just past the accepted ranges: channels end at 15, presets at 10, output
    // items at 36 and input items at 8. Wrong payload lengths and unknown commands are refused
    // too, with a well-formed error reply and not with silence.
    QTest::newRow("channel 16 read") << Request{kRead, 0, kOutput, 16, kAll, {}} << int(kError) << 0 << QByteArray();
    QTest::newRow("channel 16 write") << Request{kWrite, 0, kInput, 16, 0, filled(8, 0)} << int(kError) << 0 << QByteArray();
    QTest::newRow("preset 11") << Request{kRead, 11, kOutput, 0, kAll, {}} << int(kError) << 0 << QByteArray();
    QTest::newRow("unknown command") << Request{kRead, 0, kSystem, 17, 0, zero8} << int(kError) << 0 << QByteArray();
    QTest::newRow("unknown data type") << Request{kRead, 0, 2, 0, 0, {}} << int(kError) << 0 << QByteArray();
    QTest::newRow("item 37") << Request{kWrite, 0, kOutput, 0, 37, filled(8, 0)} << int(kError) << 0 << QByteArray();
    QTest::newRow("input item 9") << Request{kWrite, 0, kInput, 0, 9, filled(8, 0)} << int(kError) << 0 << QByteArray();
    QTest::newRow("short item") << Request{kWrite, 0, kOutput, 0, 3, filled(7, 0)} << int(kError) << 0 << QByteArray();
    QTest::newRow("short block") << Request{kWrite, 0, kSystem, 5, 0, filled(4, 0)} << int(kError) << 0 << QByteArray();
    // Command 56 is accepted in the boot loader, as upgradeEndsByChecksum shows, but not while the
    // application runs.
    QTest::newRow("package to application") << Request{kWrite, 0, kSystem, 56, 0, filled(48, 0)} << int(kError) << 0 << QByteArray();
}

void TestSim::requestGetsExpectedReply()
{
    QFETCH(Request, request);
    QFETCH(int, replyType);
    QFETCH(int, replyLen);
    QFETCH(QByteArray, replyStart);

    const Reply reply = exchange(m_dev, request);
    QVERIFY(reply.received);
    QVERIFY(reply.checksumOk && reply.tailOk);
    // A reply echoes the request's addressing and changes just the type and length, so a client
    // can match replies to requests.
    QCOMPARE(reply.header, bytes({replyType, 1, request.user, request.dataType, request.channel, request.dataId, 0, 0,
                                  replyLen & 0xFF, replyLen >> 8}));
    QCOMPARE(reply.payload.size(), replyLen);
    // An empty replyStart matches anything; for those rows the length check above, which expects
    // 0, is the one that counts.
    QVERIFY2(reply.payload.startsWith(replyStart), reply.payload.toHex().constData());
    QVERIFY(nothingToRead(m_dev));
    QCOMPARE(sim::framesReceived(0, {request.type, request.user, request.dataType, request.channel, request.dataId}), 1);
}

void TestSim::writeIsReadBack_data()
{
    QTest::addColumn<Request>("write");
    QTest::addColumn<Request>("read");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray item = bytes({0x34, 0x12, 0x5C, 0x02, 9, 0, 1, 2});
    QByteArray record = outputRecord(0);
    for (int i = 0; i < record.size(); ++i)
        record[i] = char(i * 7);
    const QByteArray wireOrder = bytes({0x10, 0x00, 0x20, 0x55, 0x44, 0x55, 0x66, 0x77});

    QTest::newRow("output item") << Request{kWrite, 0, kOutput, 3, 5, item} << Request{kRead, 0, kOutput, 3, kAll, {}} << 40 << item;
    QTest::newRow("input item 7") << Request{kWrite, 0, kInput, 4, 7, item} << Request{kRead, 0, kInput, 4, kAll, {}} << 56 << item;
    QTest::newRow("output record") << Request{kWrite, 0, kOutput, 12, 0, record} << Request{kRead, 0, kOutput, 12, kAll, {}} << 0 << record;
    QTest::newRow("preset record") << Request{kWrite, 6, kOutput, 2, 0, record} << Request{kRead, 6, kOutput, 2, kAll, {}} << 0 << record;
    QTest::newRow("preset item") << Request{kWrite, 2, kInput, 0, 8, item} << Request{kRead, 2, kInput, 0, kAll, {}} << 64 << item;
    QTest::newRow("name") << Request{kWrite, 9, kSystem, 0, 0, filled(16, 0xB5)} << Request{kRead, 9, kSystem, 0, 0, {}} << 0 << filled(16, 0xB5);
    QTest::newRow("master as received") << Request{kWrite, 0, kSystem, 5, 0, wireOrder} << Request{kRead, 0, kSystem, 5, 0, filled(8, 0)} << 0 << wireOrder;
    QTest::newRow("aux as received") << Request{kWrite, 0, kSystem, 8, 0, wireOrder} << Request{kRead, 0, kSystem, 8, 0, filled(8, 0)} << 0 << wireOrder;
    QTest::newRow("super password") << Request{kWrite, 0, kSystem, 19, 0, QByteArray("123456\0\0", 8)} << Request{kRead, 0, kSystem, 19, 0, filled(8, 0)} << 0 << QByteArray("123456\0\0", 8);
    QTest::newRow("source in status") << Request{kWrite, 0, kSystem, 2, 0, bytes({4, 46, 0, 0, 0, 0, 0, 0})} << Request{kRead, 0, kSystem, 3, 0, {}} << 14 << bytes({4});
}

void TestSim::writeIsReadBack()
{
    QFETCH(Request, write);
    QFETCH(Request, read);
    QFETCH(int, offset);
    QFETCH(QByteArray, expected);

    QCOMPARE(exchange(m_dev, write).type(), kAck);
    const Reply reply = exchange(m_dev, read);
    QCOMPARE(reply.type(), kData);
    QCOMPARE(reply.payload.mid(offset, expected.size()), expected);
}

void TestSim::recallLoadsPresetWhileAllReadChangesNothing()
{
    const QByteArray preset = outputRecord(0x42);
    const sim::UnitState before = sim::state(0);
    QCOMPARE(exchange(m_dev, {kWrite, 3, kOutput, 2, 0, preset}).type(), kAck);

    // Read with kAll: the record of preset 3 arrives complete, but live output 2 and the current
    // preset stay as they were.
    const Reply all = exchange(m_dev, {kRead, 3, kOutput, 2, kAll, {}});
    QCOMPARE(all.payload, preset);
    sim::UnitState s = sim::state(0);
    QCOMPARE(recordBytes(s.live.output[2]), recordBytes(before.live.output[2]));
    QCOMPARE(int(s.currentPreset), 0);

    // The same read with item 0 is a recall: it copies output 2 of preset 3 into the live state
    // and makes 3 the current preset. Output 3 keeps its old live record, so one recall does not
    // load the whole preset.
    const Reply recall = exchange(m_dev, {kRead, 3, kOutput, 2, 0, {}});
    QCOMPARE(recall.type(), kData);
    QCOMPARE(recall.payload, preset);
    s = sim::state(0);
    QCOMPARE(recordBytes(s.live.output[2]), preset);
    QCOMPARE(recordBytes(s.live.output[3]), recordBytes(before.live.output[3]));
    QCOMPARE(int(s.currentPreset), 3);
    QCOMPARE(exchange(m_dev, {kRead, 0, kSystem, 52, 0, filled(8, 0)}).payload.at(0), char(3));
}

void TestSim::dataLockArrivesInAnyOrder_data()
{
    QTest::addColumn<QList<int>>("order");  // output whose item goes next; -1 is output 0's item 36
    QTest::newRow("flag first") << QList<int>{-1, 0, 1, 2};
    QTest::newRow("flag last") << QList<int>{0, 1, 2, -1};
    QTest::newRow("flag between, pairs reversed") << QList<int>{2, -1, 1, 0};
}

// The lock is spread over four items: item 36 of output 0 holds the flag, and item 35 of outputs
// 0, 1 and 2 each carry two password characters. With 917342 the pairs are 91, 73 and 42. The unit
// has to assemble the same lock whichever item comes first.
void TestSim::dataLockArrivesInAnyOrder()
{
    QFETCH(QList<int>, order);
    const QByteArray password("917342");
    const sim::UnitState factory = sim::state(0);
    for (int next : order) {
        // The flag item carries filler where the password goes; what is read back later must be
        // the password from the pairs, not this filler.
        Request r{kWrite, 0, kOutput, 0, 36, bytes({0, 0, 0x20, 0x20, 0x20, 0x20, 0x20, 0})};
        if (next >= 0) {
            // Item 35 starts at byte 280. Its other six bytes are sent back at their factory
            // values, because a write replaces the full item.
            const uint8_t *held = factory.live.output[size_t(next)].data() + 280;
            r = {kWrite, 0, kOutput, uint8_t(next), 35, QByteArray(reinterpret_cast<const char *>(held), 8)};
            r.payload[4] = password[2 * next];
            r.payload[5] = password[2 * next + 1];
        }
        QCOMPARE(exchange(m_dev, r).type(), kAck);
    }

    const QByteArray lockItem = exchange(m_dev, {kRead, 0, kOutput, 0, kAll, {}}).payload.mid(288);
    QCOMPARE(lockItem, QByteArray(1, 0) + QByteArray(1, 0) + password);
    QVERIFY(sim::isLocked(sim::state(0)));

    // A first byte of 0x20 instead of 0 unlocks. The password stays stored, so it can still be
    // read from the unlocked unit. The length 2 keeps the zero byte of the literal.
    QCOMPARE(exchange(m_dev, {kWrite, 0, kOutput, 0, 36, QByteArray("\x20\x00", 2) + password}).type(), kAck);
    const sim::UnitState unlocked = sim::state(0);
    QVERIFY(!sim::isLocked(unlocked));
    const auto held = sim::lockPassword(unlocked);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(held.data()), int(held.size())), password);
}

void TestSim::unansweredReports_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("badFrames");
    QTest::addColumn<int>("wakePackets");

    QByteArray badChecksum = frameBytes({kRead, 0, kSystem, 4, 0, filled(8, 0)});
    badChecksum[badChecksum.size() - 2] = char(badChecksum.at(badChecksum.size() - 2) ^ 0x01);
    QByteArray badTail = frameBytes({kRead, 0, kSystem, 4, 0, filled(8, 0)});
    badTail[badTail.size() - 1] = char(0xAB);
    // 0xF5, 0x01 is 501, low byte first. The unit has to refuse the frame by this length at once:
    // if it waited for 501 bytes, the next request would be swallowed as payload.
    const QByteArray tooLong = bytes({0x80, 0x80, 0x80, 0xEE, kRead, 1, 0, kSystem, 4, 0, 0, 0, 0xF5, 0x01});  // DataLen 501
    QByteArray wake;
    for (int i = 0; i < kReport / 2; ++i)
        wake += bytes({0x43, 0x11});

    QTest::newRow("bad checksum") << badChecksum << 1 << 0;
    QTest::newRow("bad tail") << badTail << 1 << 0;
    QTest::newRow("data length 501") << tooLong << 1 << 0;
    QTest::newRow("wake packet") << wake << 0 << 1;
}

void TestSim::unansweredReports()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, badFrames);
    QFETCH(int, wakePackets);

    QVERIFY(writeStream(m_dev, stream));
    QVERIFY(nothingToRead(m_dev));
    const sim::LinkStats stats = sim::stats(0);
    QCOMPARE(stats.badFrames, badFrames);
    QCOMPARE(stats.wakePackets, wakePackets);
    QVERIFY(stats.frames.empty());

    // The next good frame is answered, exactly once.
    QCOMPARE(exchange(m_dev, {kRead, 0, kSystem, 4, 0, filled(8, 0)}).type(), kData);
    QVERIFY(nothingToRead(m_dev));
}

void TestSim::framesSpanReportsAndPadding()
{
    // A record write that spans two reports, padding zeros, then a read in the same second report.
    const QByteArray record = filled(kInputLen, 9);
    // The write frame has 88 bytes. With 3 zeros and the 24-byte read the stream is 115, so the
    // second report holds the last 24 bytes of the write, the zeros, the whole read and 13 bytes
    // of padding. The unit must skip the zeros and still find the second preamble.
    QByteArray stream = frameBytes({kWrite, 0, kInput, 5, 0, record});
    stream += filled(3, 0);
    stream += frameBytes({kRead, 0, kSystem, 4, 0, filled(8, 0)});
    QVERIFY(stream.size() > kReport && stream.size() <= 2 * kReport);
    QVERIFY(writeStream(m_dev, stream));

    // Replies do not share a report, so each readReply starts on a fresh one. Byte 4 of the
    // header, the channel or command, tells which request is answered.
    const Reply first = readReply(m_dev);
    const Reply second = readReply(m_dev);
    QCOMPARE(first.type(), kAck);
    QCOMPARE(int(first.header.at(4)), 5);
    QCOMPARE(second.type(), kData);
    QCOMPARE(int(second.header.at(4)), 4);
    QVERIFY(nothingToRead(m_dev));
    const sim::InputRecord stored = sim::state(0).live.input[5];
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(stored.data()), kInputLen), record);
}

void TestSim::factoryResetReattachesWithFactoryImage()
{
    sim::Timing t = sim::Timing::ideal();
    // The pause keeps the unit away long enough to see the dead handle and the empty list before
    // it returns.
    t.rebootMs = 50;
    sim::setTiming(t);
    QCOMPARE(exchange(m_dev, {kWrite, 0, kOutput, 1, 0, outputRecord(5)}).type(), kAck);
    QCOMPARE(exchange(m_dev, {kWrite, 4, kSystem, 0, 0, filled(16, 'n')}).type(), kAck);
    QCOMPARE(exchange(m_dev, {kWrite, 0, kSystem, 5, 0, filled(8, 7)}).type(), kAck);

    // The acknowledgement still arrives on the old handle; after that both writing and reading on
    // it fail with -1.
    const Reply reply = exchange(m_dev, {kWrite, 0, kSystem, 96, 0, {}});
    QCOMPARE(reply.type(), kAck);
    unsigned char report[kReport + 1] = {};
    QCOMPARE(hid_write(m_dev, report, sizeof report), -1);
    QCOMPARE(hid_read_timeout(m_dev, report, kReport, 0), -1);
    QCOMPARE(enumeratedCount(), 0);

    QTRY_VERIFY_WITH_TIMEOUT(sim::isEnumerated(0), kLinkWaitMs);
    // The old handle does not come back to life with the unit, so it has to be closed and the unit
    // opened anew.
    hid_close(m_dev);
    m_dev = openUnit(0);
    QVERIFY(m_dev);
    const sim::UnitState factory = sim::factoryState();
    QCOMPARE(exchange(m_dev, {kRead, 0, kOutput, 1, kAll, {}}).payload, recordBytes(factory.live.output[1]));
    QCOMPARE(exchange(m_dev, {kRead, 4, kSystem, 0, 0, {}}).payload, filled(16, 0));
    QCOMPARE(exchange(m_dev, {kRead, 0, kSystem, 5, 0, filled(8, 0)}).payload, bytes({60, 0, 0, 50, 0, 50, 1, 0}));
}

void TestSim::upgradeEndsByChecksum_data()
{
    QTest::addColumn<int>("checksumError");
    QTest::addColumn<int>("endReply");
    QTest::newRow("checksum matches") << 0 << int(kAck);
    QTest::newRow("checksum wrong") << 1 << int(kError);
}

// Walks through the whole upgrade: a wake packet, command 54 to leave the application, a
// reconnect, 55 to begin, 56 for each 48-byte package and 57 with the checksum.
void TestSim::upgradeEndsByChecksum()
{
    QFETCH(int, checksumError);
    QFETCH(int, endReply);
    sim::Timing t = sim::Timing::ideal();
    t.bootLoaderMs = 30;
    t.rebootMs = 30;
    sim::setTiming(t);

    QByteArray image;
    for (int i = 0; i < 100; ++i)
        image.append(char(i * 13 + 5));
    image += filled(44, 0);  // the last package padded to 48
    // The XOR starts from 0x12, not 0. The padding is included but, being zeros, does not alter
    // the result.
    char checksum = 0x12;
    for (char c : image)
        checksum ^= c;

    QByteArray wake;
    for (int i = 0; i < kReport / 2; ++i)
        wake += bytes({0x43, 0x11});
    QVERIFY(writeStream(m_dev, wake));
    QVERIFY(nothingToRead(m_dev));
    // The acknowledgement comes first, then the application drops the connection, which the read
    // error below proves.
    QCOMPARE(exchange(m_dev, {kWrite, 0, kSystem, 54, 0, filled(16, 0)}).type(), kAck);
    unsigned char report[kReport];
    QCOMPARE(hid_read_timeout(m_dev, report, kReport, 0), -1);

    // Presence alone would not do, because the same unit comes back under another product name;
    // the name shows that the boot loader is running.
    QTRY_COMPARE_WITH_TIMEOUT(enumeratedProduct(0), QString("Tessaly Boot Loader"), kLinkWaitMs);
    hid_close(m_dev);
    m_dev = openUnit(0);
    QVERIFY(m_dev);
    QCOMPARE(exchange(m_dev, {kWrite, 0, kSystem, 55, 0, bytes({0x08, 0x00, 0x50, 0x00})}).type(), kAck);
    for (int at = 0; at < image.size(); at += 48)
        QCOMPARE(exchange(m_dev, {kWrite, 0, kSystem, 56, 0, image.mid(at, 48)}).type(), kAck);
    const Reply end = exchange(m_dev, {kWrite, 0, kSystem, 57, 0, QByteArray(1, char(checksum ^ checksumError))});
    QCOMPARE(int(end.type()), endReply);

    // A match brings the application back and stores the image with its padding, all 144 bytes. A
    // mismatch leaves the unit attached in the boot loader with no firmware stored.
    if (endReply == kAck) {
        QTRY_COMPARE_WITH_TIMEOUT(enumeratedProduct(0), QString("Tessaly DSP Amplifier"), kLinkWaitMs);
        const sim::UnitState s = sim::state(0);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(s.firmware.data()), int(s.firmware.size())), image);
    } else {
        QVERIFY(sim::isEnumerated(0));
        QCOMPARE(int(sim::state(0).mode), int(sim::Mode::BootLoader));
        QVERIFY(sim::state(0).firmware.empty());
    }
}

void TestSim::dspUpgradeEndsByChecksum()
{
    const QByteArray package = filled(48, 0x5A);  // XOR of 48 equal bytes is 0
    QCOMPARE(exchange(m_dev, {kWrite, 0, kSystem, 58, 0, {}}).type(), kAck);
    QCOMPARE(exchange(m_dev, {kWrite, 0, kSystem, 59, 0, package}).type(), kAck);
    // With a package sum of 0 the right value is the starting 0x12. The wrong one is refused, yet
    // the package is kept, so the second attempt succeeds without sending it again.
    QCOMPARE(exchange(m_dev, {kWrite, 0, kSystem, 60, 0, QByteArray(1, 0x13)}).type(), kError);
    QCOMPARE(exchange(m_dev, {kWrite, 0, kSystem, 60, 0, QByteArray(1, 0x12)}).type(), kAck);
    QCOMPARE(int(sim::state(0).dspFirmware.size()), 48);
    // Unlike the upgrade through the boot loader, this one keeps the unit enumerated and m_dev
    // usable throughout.
    QVERIFY(sim::isEnumerated(0));
}

void TestSim::replyFaults_data()
{
    QTest::addColumn<sim::Faults>("faults");
    QTest::addColumn<bool>("received");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("checksumOk");
    QTest::addColumn<bool>("tailOk");

    sim::Faults f;
    f.dropReplies = 1;
    QTest::newRow("drop") << f << false << 0 << false << false;
    f = {};
    f.errorReplies = 1;
    QTest::newRow("error") << f << true << int(kError) << true << true;
    f = {};
    f.badChecksumReplies = 1;
    QTest::newRow("checksum") << f << true << int(kData) << false << true;
    f = {};
    f.badTailReplies = 1;
    QTest::newRow("tail") << f << true << int(kData) << true << false;
}

void TestSim::replyFaults()
{
    QFETCH(sim::Faults, faults);
    QFETCH(bool, received);
    QFETCH(int, type);
    QFETCH(bool, checksumOk);
    QFETCH(bool, tailOk);

    sim::setFaults(0, faults);
    const Request version{kRead, 0, kSystem, 4, 0, filled(8, 0)};
    QVERIFY(send(m_dev, version));
    if (!received) {
        QVERIFY(nothingToRead(m_dev));
    } else {
        const Reply r = readReply(m_dev);
        QCOMPARE(int(r.type()), type);
        QCOMPARE(r.checksumOk, checksumOk);
        QCOMPARE(r.tailOk, tailOk);
    }
    // Each fault is used up by one reply.
    const Reply next = exchange(m_dev, version);
    QCOMPARE(next.type(), kData);
    QVERIFY(next.checksumOk && next.tailOk);
}

// Link tests lean on these controls to show that a resend or an ignored reply
// happened; a control that silently did nothing would let them pass unseen.
void TestSim::targetedFaultsRunInSequence()
{
    sim::Faults f;
    // -1 matches any value. The four sends to output 3 then go: dropped, answered normally because
    // None uses up a place in the sequence, refused through errorReplies, and answered normally
    // again.
    f.target = {kRead, -1, kOutput, 3, -1};
    f.errorReplies = 1;
    f.sequence = {sim::ReplyFault::Drop, sim::ReplyFault::None};
    sim::setFaults(0, f);
    const Request other{kRead, 0, kOutput, 2, kAll, {}};
    const Request target{kRead, 0, kOutput, 3, kAll, {}};
    // Another frame is answered and uses up nothing.
    QCOMPARE(exchange(m_dev, other).type(), kData);
    // The sequence decides first, in order; the counts wait until it is used up.
    QVERIFY(send(m_dev, target));
    QVERIFY(nothingToRead(m_dev));
    QCOMPARE(exchange(m_dev, target).type(), kData);
    QCOMPARE(exchange(m_dev, target).type(), kError);
    QCOMPARE(exchange(m_dev, target).type(), kData);
    QCOMPARE(exchange(m_dev, other).type(), kData);
}

void TestSim::lateCopies_data()
{
    QTest::addColumn<sim::ReplyFault>("fault");
    QTest::addColumn<int>("copyReports");
    // A 296-byte record reply spans five reports.
    QTest::newRow("whole copy") << sim::ReplyFault::LateCopy << 5;
    // A cut copy stops after the first report, so its length field promises more than arrives.
    QTest::newRow("cut copy") << sim::ReplyFault::LateCutCopy << 1;
}

void TestSim::lateCopies()
{
    QFETCH(sim::ReplyFault, fault);
    QFETCH(int, copyReports);
    sim::Faults f;
    f.target = {kRead, -1, kOutput, 3, -1};
    f.sequence = {fault};
    f.lateCopyMs = 200;
    sim::setFaults(0, f);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(send(m_dev, {kRead, 0, kOutput, 3, kAll, {}}));
    const Reply reply = readReply(m_dev);
    QVERIFY(reply.received && reply.checksumOk && reply.tailOk);
    // The copy comes late; with ideal timing all of its reports are readable at once.
    QByteArray copy;
    unsigned char buf[kReport];
    QCOMPARE(hid_read_timeout(m_dev, buf, kReport, kLinkWaitMs), kReport);
    QVERIFY2(clock.elapsed() >= f.lateCopyMs, qPrintable(QString::number(clock.elapsed())));
    do
        copy.append(reinterpret_cast<const char *>(buf), kReport);
    while (hid_read_timeout(m_dev, buf, kReport, 0) == kReport);
    QCOMPARE(copy.size(), copyReports * kReport);
    QCOMPARE(copy.mid(4, 10), reply.header);
    // The first report has room for 50 payload bytes after 14 of preamble and header, and both
    // kinds of copy contain it.
    QCOMPARE(copy.mid(14, kReport - 14), reply.payload.left(kReport - 14));
    // Used up: the next reply comes once.
    QVERIFY(exchange(m_dev, {kRead, 0, kOutput, 3, kAll, {}}).received);
    // Waits 300 ms, past the 200 ms delay, so that a second copy would have arrived by now.
    QTest::qWait(f.lateCopyMs + 100);
    QVERIFY(nothingToRead(m_dev));
}

// The arrival times lie between what the client saw before and after each send.
void TestSim::arrivalTimesFollowTheSends()
{
    const Request version{kRead, 0, kSystem, 4, 0, filled(8, 0)};
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(exchange(m_dev, version).type(), kData);
    // The first frame arrived no later than this and the second no earlier than secondStart, so
    // their gap is at least the difference, about 300 ms from the sleep. The gap cannot exceed
    // secondDone either, since the clock started before the first send.
    const qint64 firstDone = clock.elapsed();
    QThread::msleep(300);
    const qint64 secondStart = clock.elapsed();
    QCOMPARE(exchange(m_dev, version).type(), kData);
    const qint64 secondDone = clock.elapsed();
    const std::vector<int64_t> at = sim::framesReceivedAtMs(0, {kRead, -1, kSystem, 4, -1});
    QCOMPARE(int(at.size()), 2);
    const int64_t gap = at[1] - at[0];
    // Whole milliseconds on both sides: one either way.
    QVERIFY2(gap >= secondStart - firstDone - 1, qPrintable(QString::number(gap)));
    QVERIFY2(gap <= secondDone + 1, qPrintable(QString::number(gap)));
}

void TestSim::failedWritesAndPathChange()
{
    sim::Faults f;
    // Two writes fail and the third goes out. A full write returns 65, the report number included.
    f.failWrites = 2;
    sim::setFaults(0, f);
    unsigned char report[kReport + 1] = {};
    QCOMPARE(hid_write(m_dev, report, sizeof report), -1);
    QCOMPARE(hid_write(m_dev, report, sizeof report), -1);
    QCOMPARE(hid_write(m_dev, report, sizeof report), int(sizeof report));
    report[0] = 1;  // the unit has no numbered reports
    QCOMPARE(hid_write(m_dev, report, sizeof report), -1);

    const std::string before = sim::path(0);
    // The old path is saved first, because after the reattach sim::path gives the new one.
    sim::setPathOnReattach(0, "sim:moved");
    QVERIFY(sim::detach(0));
    QCOMPARE(hid_read_timeout(m_dev, report, kReport, 0), -1);
    QVERIFY(sim::reattach(0));
    QCOMPARE(sim::path(0), std::string("sim:moved"));
    QVERIFY(!hid_open_path(before.c_str()));
    QCOMPARE(hid_write(m_dev, report, sizeof report), -1);  // a handle does not survive the unplug
    hid_close(m_dev);
    m_dev = hid_open_path("sim:moved");
    QVERIFY(m_dev);
    QCOMPARE(exchange(m_dev, {kRead, 0, kSystem, 4, 0, filled(8, 0)}).type(), kData);
}

void TestSim::frontPanelAndVersionAreReported()
{
    // A source set this way must reach the client by both routes: byte 14 of the status and the
    // first byte of command 2.
    sim::setFrontPanelSource(0, 2);
    sim::editState(0, [](sim::UnitState &s) { s.statusBytes = {0x81, 0x07}; });
    const Reply status = exchange(m_dev, {kRead, 0, kSystem, 3, 0, {}});
    QCOMPARE(int(status.payload.at(14)), 2);
    QCOMPARE(status.payload.mid(18, 2), bytes({0x81, 0x07}));
    QCOMPARE(exchange(m_dev, {kRead, 0, kSystem, 2, 0, filled(8, 0)}).payload.at(0), char(2));

    sim::setVersionText(0, "XYZ-B20V2.0");
    QCOMPARE(exchange(m_dev, {kRead, 0, kSystem, 4, 0, filled(8, 0)}).payload, QByteArray("XYZ-B20V2.0") + filled(5, 0));
}

void TestSim::recordWriteTakesFiveReportTimes()
{
    sim::Timing t = sim::Timing::ideal();
    // One millisecond per report on the simulator's own clock, which lets the times below be
    // compared exactly and not within a tolerance.
    t.reportOutUs = 1000;
    t.reportInUs = 1000;
    sim::setTiming(t);

    const sim::LinkStats before = sim::stats(0);
    const Reply ack = exchange(m_dev, {kWrite, 0, kOutput, 0, 0, outputRecord(1)});
    QCOMPARE(ack.type(), kAck);
    const sim::LinkStats after = sim::stats(0);
    QCOMPARE(after.reportsOut - before.reportsOut, 5);
    QCOMPARE(after.reportsIn - before.reportsIn, 1);
    QCOMPARE(after.clockUs - before.clockUs, int64_t(6000));  // five reports out, the acknowledgement back

    const Reply record = exchange(m_dev, {kRead, 0, kOutput, 0, kAll, {}});
    QCOMPARE(record.payload.size(), kOutputLen);
    QCOMPARE(sim::stats(0).clockUs - after.clockUs, int64_t(6000));  // one report out, five back
}

void TestSim::readerAndWriterThreads()
{
    constexpr int kFrames = 300;
    std::atomic<bool> writesOk{true};
    // Writes and reads run at the same time on one handle. Each write gets one acknowledgement, so
    // the main thread can count replies without knowing how far the writer is. The modulos keep
    // outputs at 0 to 9 and items at 0 to 36, within what the unit accepts.
    std::thread writer([this, &writesOk] {
        for (int i = 0; i < kFrames; ++i)
            writesOk = writesOk && send(m_dev, {kWrite, 0, kOutput, uint8_t(i % 10), uint8_t(i % 37), filled(8, i)});
    });
    int acks = 0;
    for (int i = 0; i < kFrames; ++i)
        acks += readReply(m_dev).type() == kAck;
    // Join before the checks: a failing QVERIFY returns from the test, and destroying a thread
    // that is still joinable ends the program.
    writer.join();
    QVERIFY(writesOk);
    QCOMPARE(acks, kFrames);
    QCOMPARE(sim::framesReceived(0, {kWrite, 0, kOutput, -1, -1}), kFrames);
}

void TestSim::wireLogHasBothDirections()
{
    QTemporaryDir dir;
    const QString logPath = dir.filePath("wire.log");
    qputenv("TESSALY_SIM_WIRELOG", logPath.toLocal8Bit());
    const Reply reply = exchange(m_dev, {kRead, 0, kSystem, 4, 0, filled(8, 0)});
    // Cleared before the first check, because a failing check returns at once and would leave the
    // variable set for later tests.
    qunsetenv("TESSALY_SIM_WIRELOG");
    QCOMPARE(reply.type(), kData);

    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // trimmed removes the final newline, which would otherwise add an empty third entry. The
    // version request and its reply fit in one report each, hence two lines.
    const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    const QRegularExpression line("^([<>]) \\d+((?: [0-9a-f]{2}){64})$");
    const QRegularExpressionMatch out = line.match(QString::fromLatin1(lines[0]));
    const QRegularExpressionMatch in = line.match(QString::fromLatin1(lines[1]));
    QVERIFY(out.hasMatch() && in.hasMatch());
    QCOMPARE(out.captured(1), QString(">"));
    QCOMPARE(in.captured(1), QString("<"));
    QVERIFY(out.captured(2).startsWith(" 80 80 80 ee a2 01 00 09 04"));
    QVERIFY(in.captured(2).startsWith(" 80 80 80 ee 53 01 00 09 04"));
}

// The flow check: an edited field and a command's known change pass, a byte
// beside the edited field does not, and the message names it.
void TestSim::keptCheckSeesOnlyWhatNobodyEdited()
{
    UnitKeptCheck kept(0);
    sim::editState(0, [](sim::UnitState &s) {
        s.live.output[9][250] = 7;  // volume, low byte
        s.live.output[9][251] = 1;  // volume, high byte
        s.name[10][0] = 'X';
    });
    // Two ways to allow a change: edited excuses 2 bytes from 250 on, whatever their value, while
    // expect states the exact result, here the new letter in name 10.
    kept.edited(UnitArea::Output, 9, 250, 2);
    kept.expect([](sim::UnitState &s) { s.name[10][0] = 'X'; });
    QCOMPARE(kept.difference(), QString());

    sim::editState(0, [](sim::UnitState &s) { s.live.output[9][249] ^= 1; });  // phase, beside the volume
    // The message counts outputs from 1, so index 9 reads as output 10, while bytes count from 0.
    // The compared text is 19 characters long.
    QCOMPARE(kept.difference().left(19), QStringLiteral("output 10, byte 249"));
    kept.edited(UnitArea::Output, 9, 249, 1);
    sim::editState(0, [](sim::UnitState &s) { s.master[0] ^= 1; });
    QVERIFY(kept.difference().startsWith(QStringLiteral("system block %1, byte 0").arg(MASTER_DATA)));
}

QTEST_GUILESS_MAIN(TestSim)
#include "tst_sim.moc"
