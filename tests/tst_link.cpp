#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstring>
#include <mutex>

#include "LinkHarness.h"
#include "TestShard.h"
#include "TestWaits.h"
#include "UnitCheck.h"
#include "UnitKeptCheck.h"
#include "link/BatchRefusal.h"
#include "link/ChangeSync.h"
#include "link/CommandSequences.h"
#include "link/SceneApply.h"
#include "link/FirmwareUpgrade.h"
#include "link/Frame.h"
#include "link/USBThread.h"
#include "link/UsbDevTable.h"
#include "model/Defaults.h"
#include "model/FirmwareVersion.h"
#include "model/LimiterFields.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "model/RecordCodec.h"
#include "sim/Amplifier.h"
#include "sim/SimControl.h"

namespace {

constexpr int kShutdownBoundMs = 1000;
// Three unanswered sends at the upgrade timeout take 20.4 s by themselves; then the usual bound.
constexpr int kLostUpgradeBoundMs = 3 * 6800 + kLinkWaitMs;
// The shortest spacing the link keeps, typed in here so that a changed constant shows:
// between sends of an unanswered frame, of an unanswered status poll, and before the erase.
constexpr int64_t kResendGapMs = 1800;
constexpr int64_t kPollResendGapMs = 1000;
constexpr int64_t kEraseDelayMs = 2000;

sim::FrameFilter systemFrame(int frameType, int cmd) { return {frameType, -1, DT_SYSTEM, cmd, -1}; }

// The gaps between successive arrivals.
std::vector<int64_t> gaps(const std::vector<int64_t> &at)
{
    std::vector<int64_t> g;
    for (size_t i = 1; i < at.size(); ++i)
        g.push_back(at[i] - at[i - 1]);
    return g;
}

bool hasUpgradeFrameQueued()
{
    MutexLock lock(gMac.modelMutex);
    // The wake packet, or a system write from IAP_ENTER to DSP_END.
    return std::any_of(gMac.sendQueue.begin(), gMac.sendQueue.end(), [](const QByteArray &f) {
        return (!f.isEmpty() && f[0] == 'C')
            || (f.size() > 8 && uint8_t(f[7]) == DT_SYSTEM && uint8_t(f[8]) >= IAP_ENTER && uint8_t(f[8]) <= DSP_END);
    });
}

template <size_t N>
QByteArray bytes(const std::array<uint8_t, N> &a) { return QByteArray(reinterpret_cast<const char *>(a.data()), int(N)); }

QByteArray raw(const void *p, int n) { return QByteArray(static_cast<const char *>(p), n); }

// False when another command's frames are queued: the upgrade waits for them.
bool queueUpgrade(const QByteArray &image)
{
    MutexLock lock(gMac.modelMutex);
    gMac.var.firmwareData = image;
    return syncProgramPackage(IAP_PACKAGE);
}

int queueLength()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.sendQueue.size();
}

QByteArray modelRecord(int type, int ch)
{
    MutexLock lock(gMac.modelMutex);
    QByteArray out;
    return encodeRecord(type, ch, out);
}

int writesTo(int unit, int dataType, int ch, int id)
{
    sim::FrameFilter f;
    f.frameType = FT_WRITE;
    f.dataType = dataType;
    f.channelId = ch;
    f.dataId = id;
    return sim::framesReceived(unit, f);
}

void editAmplifier(int unit)
{
    sim::editState(unit, [](sim::UnitState &s) {
        s.live.output[3][250] = 0x20;            // volume of output 3
        s.live.input[5][2] = 0x99;               // gain of input 5 band 0
        s.master[0] = 33;
        s.name[4] = {'R', 'o', 'c', 'k'};
    });
}

// Collects the debug lines of every thread while alive.
class ThreadLog {
public:
    ThreadLog()
    {
        QLoggingCategory::setFilterRules("tessaly.*.debug=true");
        previous = qInstallMessageHandler(&ThreadLog::handler);
    }
    ~ThreadLog()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules("*.debug=false");
        std::lock_guard<std::mutex> lock(mutex());
        lines().clear();
    }
    static bool contains(const QString &line)
    {
        std::lock_guard<std::mutex> lock(mutex());
        return lines().contains(line);
    }

private:
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg)
    {
        std::lock_guard<std::mutex> lock(mutex());
        lines() << msg;
    }
    QtMessageHandler previous;
};

} // namespace

Q_DECLARE_METATYPE(sim::FrameFilter)

class TestLink : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("*.debug=false"); }
    void init();
    void cleanup();

    void connectReadsTheAmplifier();
    void refilledQueueLosesNoFrame();
    void resumeAfterUserDisconnectReadsInOrder();
    void oneEditGivesOneWrite();
    void frontPanelSourceChangeIsReportedOnce();
    void recallLoadsThePreset();
    void storeWritesLatestEdits();
    void wholeDeviceReadReportsEachAnswer();
    void wholeDeviceReadWithRefusals_data();
    void wholeDeviceReadWithRefusals();
    void commandEndsOnceWhereItsFramesLeaveTheQueue_data();
    void commandEndsOnceWhereItsFramesLeaveTheQueue();
    void droppedReplyIsResent();
    void threeLostAnswersFailOnce();
    void unansweredSendsAreCountedAndSpaced();
    void errorAnswersAreResent_data();
    void errorAnswersAreResent();
    void refusedOnEverySendKeepsTheLink_data();
    void refusedOnEverySendKeepsTheLink();
    void recallWithErrorAnswersLoadsThePreset();
    void unitInBootLoaderTakesOnlyAnUpgrade();
    void refusedBatchChangesNothing_data();
    void refusedBatchChangesNothing();
    void readKeepsTheUnitsOtherFields_data();
    void readKeepsTheUnitsOtherFields();
    void commandDroppedByReconnectIsUndone_data();
    void commandDroppedByReconnectIsUndone();
    void refusedCodeIsGivenBack_data();
    void refusedCodeIsGivenBack();
    void refusedLockItemGivesThePageLockBack_data();
    void refusedLockItemGivesThePageLockBack();
    void lostLinkDropsTheRestOfItsBatch_data();
    void lostLinkDropsTheRestOfItsBatch();
    void lateDuplicateAnswersNoOtherFrame_data();
    void lateDuplicateAnswersNoOtherFrame();
    void strayAnswerWritesNothing();
    void cutFrameDoesNotSwallowLaterAnswers();
    void wrongVersionIsReported();
    void deviceTableHoldsTen_data();
    void deviceTableHoldsTen();
    void chosenUnitGoneIsLogged();
    void factoryResetReconnects();
    void upgradeEnds_data();
    void upgradeEnds();
    void upgradeSendsNothingElse_data();
    void upgradeSendsNothingElse();
    void upgradeThatLosesItsAmplifierEnds_data();
    void upgradeThatLosesItsAmplifierEnds();
    void lostPackageAcknowledgementFailsTheUpgrade();
    void upgradeWaitsForAnUnansweredBatch();
    void upgradeWhileVersionIsRefusedRuns();
    void unplugDuringConnectReadRecovers();
    void unplugDuringStoreRecovers();
    void shutdownNeverHangs_data();
    void shutdownNeverHangs();
    void settingRefusedOnEverySendIsGivenBack();
    void editCutByAnUnplugIsGivenBack();
    void readKeepsATypedLimiterTimeWhole();
    void bytesNoWireCarriesStayTheProgramsOwn();
    void upgradeWaitsForQueuedCommands();
    void wholeDeviceLoadGivesPresetsTheFactoryLock();

private:
    LinkHarness *harness = nullptr;
    void startConnected();
    void unplugAndReplug();
};

void TestLink::init()
{
    sim::reset(1);
    sim::setTiming(sim::Timing::ideal());
    {
        MutexLock lock(gMac.modelMutex);
        gMac.sendQueue.clear();
        initGlobalData();
    }
    gMac.var.isLinkPaused = false;
    gMac.var.isLinkLost = false;
    gMac.var.isSyncNotify = false;
    gMac.var.isUpgrading = false;
    gMac.isProgressShown = false;
    harness = new LinkHarness;
}

void TestLink::cleanup()
{
    delete harness;
    harness = nullptr;
}

void TestLink::startConnected()
{
    QSignalSpy sync(harness, &LinkHarness::syncDone);
    harness->start();
    QVERIFY(sync.wait(kLinkWaitMs));
}

void TestLink::connectReadsTheAmplifier()
{
    editAmplifier(0);
    const UnitKeptCheck kept;
    startConnected();
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
    QCOMPARE(harness->connects(), 1);
    QCOMPARE(harness->count(UPDATE_SYNC_DONE), 1);
    QCOMPARE(harness->count(UPDATE_REPLY), 45);
    QCOMPARE(harness->count(UPDATE_COMM_FAILED), 0);
    MutexLock lock(gMac.modelMutex);
    QCOMPARE(gMac.data.groupName[4], QString("Rock"));
    QVERIFY(gMac.var.isVersionOk);
}

void TestLink::refilledQueueLosesNoFrame()
{
    sim::Timing t = sim::Timing::ideal();
    t.commandUs = 2000;
    sim::setTiming(t);
    // The last input's answer comes late, so the first read is still under way
    // when the queue is replaced, however slow this machine is.
    sim::Faults late;
    late.replyDelayMs = 1000;
    late.target = {FT_READ, 0, DT_INPUT, gMac.inputCount - 1, -1};
    sim::setFaults(0, late);
    const UnitKeptCheck kept;
    QSignalSpy sync(harness, &LinkHarness::syncDone);
    harness->start();
    QTRY_VERIFY_WITH_TIMEOUT(harness->count(UPDATE_REPLY) >= 5, kLinkWaitMs);
    {
        // A second connect-time read replaces the queue while a frame is out.
        MutexLock lock(gMac.modelMutex);
        queueConnectSync();
    }
    QVERIFY(sync.wait(kLinkWaitMs));
    sim::FrameFilter version;
    version.dataType = DT_SYSTEM;
    version.channelId = SOFTWARE_VERSION;
    QCOMPARE(sim::framesReceived(0, version), 2);
    sim::FrameFilter lastOutput;
    lastOutput.dataType = DT_OUTPUT;
    lastOutput.channelId = gMac.outputCount - 1;
    QCOMPARE(sim::framesReceived(0, lastOutput), 1);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestLink::resumeAfterUserDisconnectReadsInOrder()
{
    startConnected();
    sim::Faults slow;
    slow.replyDelayMs = 150;
    sim::setFaults(0, slow);
    const int polls = statusPolls();
    QTRY_VERIFY_WITH_TIMEOUT(statusPolls() > polls, kLinkWaitMs);
    // The user disconnects while a poll is out; the device stays open and its
    // late answer waits there after the poll has given up.
    harness->pressConnect();
    sim::setFaults(0, sim::Faults());
    QTest::qWait(1500);
    harness->events.clear();
    QSignalSpy sync(harness, &LinkHarness::syncDone);
    harness->pressConnect();
    QVERIFY(sync.wait(kLinkWaitMs));
    const auto firstReply = std::find_if(harness->events.begin(), harness->events.end(),
                                         [](const LinkHarness::Event &e) { return e.type == UPDATE_REPLY; });
    QVERIFY(firstReply != harness->events.end());
    QCOMPARE(int(firstReply->channelId), int(SOFTWARE_VERSION));
    sim::FrameFilter version;
    version.dataType = DT_SYSTEM;
    version.channelId = SOFTWARE_VERSION;
    QCOMPARE(sim::framesReceived(0, version), 2);
    QCOMPARE(harness->connects(), 1);
}

void TestLink::oneEditGivesOneWrite()
{
    startConnected();
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[2].band[5].gain = 555;
    }
    QTRY_VERIFY_WITH_TIMEOUT(sim::state(0).live.output[2][5 * 8 + 2] == (555 & 0xff), kLinkWaitMs);
    QCOMPARE(int(sim::state(0).live.output[2][5 * 8 + 3]), 555 >> 8);
    QVERIFY(waitForLinkIdle());
    QCOMPARE(writesTo(0, DT_OUTPUT, 2, 5), 1);
    QCOMPARE(writesTo(0, DT_OUTPUT, -1, -1), 1);
}

void TestLink::frontPanelSourceChangeIsReportedOnce()
{
    startConnected();
    // The first poll may report the source the unit plays, when an earlier test left
    // another in the model: the front panel turn comes after that report is in.
    QVERIFY(waitForLinkIdle());
    QVERIFY(deliverPostedEvents());
    const int before = harness->count(UPDATE_SOURCE_CHANGED);
    sim::setFrontPanelSource(0, 4);
    QTRY_COMPARE_WITH_TIMEOUT(harness->count(UPDATE_SOURCE_CHANGED), before + 1, kLinkWaitMs);
    QVERIFY(waitForLinkIdle());
    QCOMPARE(harness->count(UPDATE_SOURCE_CHANGED), before + 1);
    sim::FrameFilter poll;
    poll.channelId = LED_DATA;
    poll.dataType = DT_SYSTEM;
    QVERIFY(sim::framesReceived(0, poll) > 1);
}

void TestLink::recallLoadsThePreset()
{
    sim::editState(0, [](sim::UnitState &s) { s.preset[3].output[1][250] = 0x11; });
    startConnected();
    UnitKeptCheck kept;
    kept.expectRecall(3);
    QSignalSpy sync(harness, &LinkHarness::syncDone);
    {
        MutexLock lock(gMac.modelMutex);
        recallPreset(3);
    }
    QVERIFY(sync.wait(kLinkWaitMs));
    QCOMPARE(int(sim::state(0).currentPreset), 3);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
    MutexLock lock(gMac.modelMutex);
    QCOMPARE(int(gMac.data.output[1].volume & 0xff), 0x11);
}

void TestLink::storeWritesLatestEdits()
{
    startConnected();
    QSignalSpy progress(harness, &LinkHarness::progressDone);
    {
        // The overlay is up before the link can take the batch, or the batch may end unreported.
        MutexLock lock(gMac.modelMutex);
        gMac.isProgressShown = true;
        gMac.data.output[6].delay = 321;
        storePreset(7);
        gMac.var.cmdTotal = gMac.sendQueue.size();
    }
    QVERIFY(progress.wait(kLinkWaitMs));
    const sim::UnitState s = sim::state(0);
    QCOMPARE(bytes(s.preset[7].output[6]), modelRecord(DT_OUTPUT, 6));
    QCOMPARE(int(s.live.output[6][252] | s.live.output[6][253] << 8), 321);
}

void TestLink::wholeDeviceReadReportsEachAnswer()
{
    editAmplifier(0);
    startConnected();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const int eventsBefore = harness->events.size();
    const size_t framesBefore = sim::stats(0).frames.size();
    {
        MutexLock lock(gMac.modelMutex);
        gMac.completeFilePath = dir.filePath("whole.qfxa");
        readAllGroups();
    }
    QTRY_VERIFY_WITH_TIMEOUT(gMac.wholeDeviceSave != WholeDeviceSave::Pending, kLinkWaitMs);
    QCOMPARE(gMac.wholeDeviceSave.load(), WholeDeviceSave::Written);
    QVERIFY(QFileInfo(gMac.completeFilePath).size() > 0);
    {
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(gMac.sceneComplete.presets[4].name), 4), QByteArray("Rock"));
    }
    // Every answered frame is reported with its own header, in the order sent.
    QTRY_VERIFY_WITH_TIMEOUT(queueLength() == 0, kLinkWaitMs);
    const std::vector<sim::FrameHeader> frames = sim::stats(0).frames;
    QVector<QVector<int>> sent;
    for (size_t i = framesBefore; i < frames.size(); ++i) {
        if (frames[i].channelId != LED_DATA || frames[i].dataType != DT_SYSTEM)
            sent.append({frames[i].userId, frames[i].dataType, frames[i].channelId});
    }
    const auto reported = [&] {
        QVector<QVector<int>> r;
        for (int i = eventsBefore; i < harness->events.size(); ++i) {
            const LinkHarness::Event &e = harness->events[i];
            if (e.type == UPDATE_REPLY)
                r.append({e.userId, e.dataType, e.channelId});
        }
        return r;
    };
    QVERIFY(!sent.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(reported().size(), sent.size(), kLinkWaitMs);
    QCOMPARE(reported(), sent);
}

void TestLink::wholeDeviceReadWithRefusals_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("errors");
    QTest::addColumn<bool>("written");
    QTest::newRow("a name refused twice") << int(DT_SYSTEM) << int(USER_GROUP_NAME) << 2 << true;
    // The last frame of the read: no later reply can tell that it is missing.
    QTest::newRow("last record refused on every send") << int(DT_OUTPUT) << -1 << 1000 << false;
}

// A refused read of the whole device is sent again; refused on its last send
// too, the read ends as failed and no file is written. A refusal is no lost
// link: the link stays up.
void TestLink::wholeDeviceReadWithRefusals()
{
    QFETCH(int, dataType);
    QFETCH(int, channel);
    QFETCH(int, errors);
    QFETCH(bool, written);
    startConnected();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    sim::Faults f;
    f.errorReplies = errors;
    f.target = {FT_READ, gMac.groupCount, dataType, channel < 0 ? gMac.outputCount - 1 : channel, -1};
    sim::setFaults(0, f);
    // The connect-time read asked for the names too.
    const int sentBefore = sim::framesReceived(0, f.target);
    {
        MutexLock lock(gMac.modelMutex);
        gMac.completeFilePath = dir.filePath("whole.qfxa");
        readAllGroups();
    }
    QTRY_VERIFY_WITH_TIMEOUT(gMac.wholeDeviceSave != WholeDeviceSave::Pending, kLinkWaitMs);
    QCOMPARE(gMac.wholeDeviceSave.load(), written ? WholeDeviceSave::Written : WholeDeviceSave::ReadFailed);
    QCOMPARE(QFileInfo::exists(gMac.completeFilePath), written);
    QVERIFY(!gMac.isReadAllGroups);
    QCOMPARE(sim::framesReceived(0, f.target) - sentBefore, 3);
    QVERIFY(waitForLinkIdle());
    QCOMPARE(harness->count(UPDATE_COMM_FAILED), 0);
    QVERIFY(gMac.var.isConnected);
    QCOMPARE(harness->count(UPDATE_BATCH_REFUSED), written ? 0 : 1);
}

void TestLink::commandEndsOnceWhereItsFramesLeaveTheQueue_data()
{
    QTest::addColumn<bool>("editRefusedAhead");
    QTest::addColumn<int>("refusedChannel");  // of the store's preset, -1: none
    QTest::addColumn<int>("outcome");
    QTest::newRow("store answered whole") << false << -1 << int(CommandOutcome::Done);
    QTest::newRow("an edit refused ahead of it") << true << -1 << int(CommandOutcome::Done);
    QTest::newRow("its name refused") << false << int(USER_GROUP_NAME) << int(CommandOutcome::Refused);
    QTest::newRow("both") << true << int(USER_GROUP_NAME) << int(CommandOutcome::Refused);
}

// A store is counted from where its frames sit in the queue: an edit queued
// ahead of it and refused is no part of it, and the link tells of its ending
// once, with the presets it left unfinished.
void TestLink::commandEndsOnceWhereItsFramesLeaveTheQueue()
{
    QFETCH(bool, editRefusedAhead);
    QFETCH(int, refusedChannel);
    QFETCH(int, outcome);
    startConnected();
    QVERIFY(waitForLinkIdle());
    UnitKeptCheck kept;
    if (refusedChannel < 0) {
        kept.expectStore(3);
    } else {
        // Refused part way: what the preset holds is the model check's to judge.
        for (int c = 0; c < gMac.inputCount; ++c)
            kept.editedWhole(UnitArea::Input, c, 3);
        for (int c = 0; c < gMac.outputCount; ++c)
            kept.editedWhole(UnitArea::Output, c, 3);
        kept.editedWhole(UnitArea::Name, 3);
    }
    if (editRefusedAhead) {
        kept.editedWhole(UnitArea::Output, 2);
        kept.editedWhole(UnitArea::Output, 2, 3);
    }
    sim::Faults f;
    // On every send: the edit's write of output 2, the store's name, or the edit and then the store's first write.
    f.refusedFrames = (editRefusedAhead ? kSendsPerFrame : 0) + (refusedChannel >= 0 ? kSendsPerFrame : 0);
    f.target = editRefusedAhead && refusedChannel >= 0 ? sim::FrameFilter{FT_WRITE, -1, -1, -1, -1}
               : editRefusedAhead                     ? sim::FrameFilter{FT_WRITE, 0, DT_OUTPUT, 2, -1}
                                                      : sim::FrameFilter{FT_WRITE, 3, DT_SYSTEM, USER_GROUP_NAME, -1};
    sim::setFaults(0, f);
    const int endedBefore = harness->count(UPDATE_COMMAND_ENDED);
    {
        MutexLock lock(gMac.modelMutex);
        takeCommandEndings();
        if (editRefusedAhead) {
            gMac.data.output[2].volume = uint16_t(gMac.data.output[2].volume == 300 ? 301 : 300);
            syncChangedParams();
        }
        storePreset(3);
        QCOMPARE(commandRunning(), QueuedBatch::Store);
    }
    QVERIFY(waitFor([this, endedBefore] { return harness->count(UPDATE_COMMAND_ENDED) > endedBefore; }));
    QVERIFY(waitForLinkIdle());
    QVERIFY(deliverPostedEvents());
    QCOMPARE(harness->count(UPDATE_COMMAND_ENDED), endedBefore + 1);
    QList<CommandEnding> endings;
    {
        MutexLock lock(gMac.modelMutex);
        endings = takeCommandEndings();
        QCOMPARE(commandRunning(), QueuedBatch::None);
    }
    QCOMPARE(endings.size(), 1);
    QCOMPARE(endings[0].kind, QueuedBatch::Store);
    QCOMPARE(int(endings[0].outcome), outcome);
    QCOMPARE(endings[0].unfinished, refusedChannel >= 0 ? QList<int>{3} : QList<int>{});
    QCOMPARE(harness->count(UPDATE_WRITE_REFUSED), editRefusedAhead ? 1 : 0);
    QCOMPARE(harness->count(UPDATE_COMM_FAILED), 0);
    sim::setFaults(0, {});
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestLink::droppedReplyIsResent()
{
    sim::Faults f;
    f.dropReplies = 1;
    sim::setFaults(0, f);
    const UnitKeptCheck kept;
    startConnected();
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
    QCOMPARE(harness->count(UPDATE_COMM_FAILED), 0);
    sim::FrameFilter version;
    version.channelId = SOFTWARE_VERSION;
    version.dataType = DT_SYSTEM;
    QCOMPARE(sim::framesReceived(0, version), 2);
}

void TestLink::threeLostAnswersFailOnce()
{
    startConnected();
    sim::Faults f;
    f.dropReplies = 1000;
    sim::setFaults(0, f);
    QSignalSpy failed(harness, &LinkHarness::failed);
    {
        MutexLock lock(gMac.modelMutex);
        clearPreset(2);
    }
    QVERIFY(failed.wait(kLinkWaitMs));
    QCOMPARE(harness->count(UPDATE_COMM_FAILED), 1);
    QVERIFY(gMac.var.isLinkLost);
    // The failed frame is dropped with its batch, not kept for the next unit.
    MutexLock lock(gMac.modelMutex);
    QCOMPARE(gMac.sendQueue.size(), 0);
}

// An unanswered frame and an unanswered poll each go out exactly three times,
// spaced by at least their answer limits, the poll's shorter than the frame's.
void TestLink::unansweredSendsAreCountedAndSpaced()
{
    constexpr int kLost = 1000;
    startConnected();
    // What the unit saw when the failure is reported, taken on the sending
    // thread before it can start another round: the arrivals of the target
    // frames and how many of their answers it dropped.
    // The harness may see the failure before this handler has run: wait for `taken`.
    sim::Faults f;
    std::vector<int64_t> atFailure;
    int dropped = -1;
    std::atomic<bool> taken{false};
    const QMetaObject::Connection onFailure = connect(harness->link(), &COMThread::update, this, [&](ushort type) {
        if (type != UPDATE_COMM_FAILED || taken)
            return;
        atFailure = sim::framesReceivedAtMs(0, f.target);
        dropped = kLost - sim::faults(0).dropReplies;
        taken = true;
    }, Qt::DirectConnection);
    const auto disconnectAtEnd = qScopeGuard([&] { disconnect(onFailure); });
    f.dropReplies = kLost;
    f.target = systemFrame(FT_READ, LED_DATA);
    QSignalSpy failed(harness, &LinkHarness::failed);
    sim::setFaults(0, f);
    QVERIFY(failed.wait(kLinkWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(taken, kLinkWaitMs);
    QCOMPARE(harness->count(UPDATE_COMM_FAILED), 1);
    // Every poll from the fault on lost its answer: they are the last ones.
    QCOMPARE(dropped, 3);
    const std::vector<int64_t> polls = atFailure;
    QVERIFY(polls.size() >= 3);
    const std::vector<int64_t> pollGaps = gaps({polls.end() - 3, polls.end()});

    sim::setFaults(0, sim::Faults());
    QSignalSpy sync(harness, &LinkHarness::syncDone);
    harness->pressConnect();
    QVERIFY(sync.wait(kLinkWaitMs));
    f.target = systemFrame(FT_WRITE, USER_GROUP_NAME);
    taken = false;
    sim::setFaults(0, f);
    {
        MutexLock lock(gMac.modelMutex);
        clearPreset(2);
    }
    QVERIFY(failed.wait(kLinkWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(taken, kLinkWaitMs);
    QCOMPARE(harness->count(UPDATE_COMM_FAILED), 2);
    QCOMPARE(dropped, 3);
    QCOMPARE(int(atFailure.size()), 3);
    const std::vector<int64_t> sendGaps = gaps(atFailure);
    for (size_t i = 0; i < 2; ++i) {
        QVERIFY2(sendGaps[i] >= kResendGapMs, qPrintable(QString::number(sendGaps[i])));
        QVERIFY2(pollGaps[i] >= kPollResendGapMs, qPrintable(QString::number(pollGaps[i])));
        // Two waits of 100 and 180 ticks on one machine: load stretches both alike.
        QVERIFY2(pollGaps[i] < sendGaps[i], qPrintable(QString("%1 %2").arg(pollGaps[i]).arg(sendGaps[i])));
    }
}

void TestLink::errorAnswersAreResent_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("channel");
    QTest::newRow("version") << int(DT_SYSTEM) << int(SOFTWARE_VERSION);
    QTest::newRow("master block") << int(DT_SYSTEM) << int(MASTER_DATA);
    QTest::newRow("input 5") << int(DT_INPUT) << 5;
    QTest::newRow("output 3") << int(DT_OUTPUT) << 3;
}

// An error answer to the connect-time read is taken as lost: the frame is sent
// again, up to three times, and the model ends equal to the amplifier.
void TestLink::errorAnswersAreResent()
{
    QFETCH(int, dataType);
    QFETCH(int, channel);
    editAmplifier(0);
    sim::Faults f;
    f.errorReplies = 2;
    f.target = {FT_READ, -1, dataType, channel, -1};
    sim::setFaults(0, f);
    const UnitKeptCheck kept;
    startConnected();
    QCOMPARE(sim::framesReceived(0, f.target), 3);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
    QCOMPARE(harness->count(UPDATE_COMM_FAILED), 0);
    QCOMPARE(harness->count(UPDATE_FIRMWARE_MISMATCH), 0);
    QCOMPARE(harness->count(UPDATE_REPLY), 45);
}

void TestLink::refusedOnEverySendKeepsTheLink_data()
{
    QTest::addColumn<sim::FrameFilter>("target");
    QTest::addColumn<bool>("firstLost");
    QTest::addColumn<bool>("afterConnect");
    const sim::FrameFilter read{FT_READ, 0, DT_OUTPUT, 3, -1};
    const sim::FrameFilter write{FT_WRITE, 0, DT_OUTPUT, 2, -1};
    QTest::newRow("read refused three times") << read << false << false;
    QTest::newRow("read lost once, refused twice") << read << true << false;
    QTest::newRow("edit refused three times") << write << false << true;
    QTest::newRow("edit lost once, refused twice") << write << true << true;
}

// An answer refused on every send is a refusal, never a lost link. A read at
// connection reads nothing of its record: it is said, and the rest of the read
// goes on. A write is said, and the unit is asked what it holds: this unit had
// carried the write out.
void TestLink::refusedOnEverySendKeepsTheLink()
{
    QFETCH(sim::FrameFilter, target);
    QFETCH(bool, firstLost);
    QFETCH(bool, afterConnect);
    sim::Faults f;
    f.target = target;
    if (firstLost)
        f.sequence = {sim::ReplyFault::Drop};
    f.errorReplies = firstLost ? 2 : 3;
    QSignalSpy failed(harness, &LinkHarness::failed);
    uint16_t gain = 0;
    if (afterConnect) {
        startConnected();
        sim::setFaults(0, f);
        MutexLock lock(gMac.modelMutex);
        gain = gMac.data.output[2].band[5].gain;
        gMac.data.output[2].band[5].gain = 555;
    } else {
        sim::setFaults(0, f);
        harness->start();
    }
    if (afterConnect) {
        QTRY_COMPARE_WITH_TIMEOUT(harness->count(UPDATE_WRITE_REFUSED), 1, kLinkWaitMs);
        QVERIFY(waitForLinkIdle());
        QCOMPARE(sim::framesReceived(0, target), 3);
        QCOMPARE(harness->count(UPDATE_COMM_FAILED), 0);
        QVERIFY(gMac.var.isConnected);
        QVERIFY(gain != 555);
        {
            MutexLock lock(gMac.modelMutex);
            QCOMPARE(int(gMac.data.output[2].band[5].gain), 555);
        }
        QVERIFY_MODEL_MATCHES_UNIT();
        QVERIFY_MIRROR_MATCHES_UNIT();
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(harness->count(UPDATE_SYNC_DONE), 1, kLinkWaitMs);
    QVERIFY(waitForLinkIdle());
    QCOMPARE(sim::framesReceived(0, target), 3);
    QCOMPARE(harness->count(UPDATE_READ_REFUSED), 1);
    QCOMPARE(harness->count(UPDATE_COMM_FAILED), 0);
    QVERIFY(failed.isEmpty());
    QVERIFY(!gMac.var.isLinkLost);
    QVERIFY(gMac.var.isConnected);
    // The rest of the read went on: the next output was read.
    QCOMPARE(sim::framesReceived(0, {FT_READ, 0, DT_OUTPUT, 4, -1}), 1);
}

void TestLink::recallWithErrorAnswersLoadsThePreset()
{
    sim::editState(0, [](sim::UnitState &s) { s.preset[3].input[0][2] = 0x42; });
    startConnected();
    UnitKeptCheck kept;
    kept.expectRecall(3);
    sim::Faults f;
    f.errorReplies = 2;
    f.target = {FT_READ, 3, DT_INPUT, 0, -1};
    sim::setFaults(0, f);
    QSignalSpy sync(harness, &LinkHarness::syncDone);
    {
        MutexLock lock(gMac.modelMutex);
        recallPreset(3);
    }
    QVERIFY(sync.wait(kLinkWaitMs));
    QCOMPARE(sim::framesReceived(0, f.target), 3);
    QCOMPARE(int(sim::state(0).currentPreset), 3);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// A boot loader answers every read with an error. The link stays up for the
// one thing the unit takes, an upgrade: the rest of the connect-time read is
// dropped, an edit is undone and a recall refused, both unsent; the upgrade
// runs, and the unit comes back with its program.
void TestLink::unitInBootLoaderTakesOnlyAnUpgrade()
{
    sim::Timing t = sim::Timing::ideal();
    t.rebootMs = 300;
    sim::setTiming(t);
    editAmplifier(0);
    sim::editState(0, [](sim::UnitState &s) { s.mode = sim::Mode::BootLoader; });
    const UnitKeptCheck kept;
    QSignalSpy needed(harness, &LinkHarness::firmwareNeeded);
    harness->start();
    QVERIFY(needed.wait(kLinkWaitMs));
    QVERIFY(gMac.var.isFirmwareNeeded);
    QCOMPARE(sim::framesReceived(0, systemFrame(FT_READ, SOFTWARE_VERSION)), 3);
    QCOMPARE(queueLength(), 0);
    QCOMPARE(harness->count(UPDATE_FIRMWARE_MISMATCH), 0);
    QCOMPARE(harness->count(UPDATE_SYNC_DONE), 0);
    QCOMPARE(harness->count(UPDATE_COMM_FAILED), 0);
    QVERIFY(gMac.var.isConnected);

    const auto refusals = [this] { return harness->count(UPDATE_COMMAND_REFUSED); };
    uint16_t gainBefore;
    {
        MutexLock lock(gMac.modelMutex);
        gainBefore = gMac.data.output[2].band[5].gain;
        gMac.data.output[2].band[5].gain = 555;
    }
    QTRY_COMPARE_WITH_TIMEOUT(refusals(), 1, kLinkWaitMs);
    {
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(gMac.data.output[2].band[5].gain, gainBefore);
    }
    {
        MutexLock lock(gMac.modelMutex);
        recallPreset(3);
    }
    QTRY_COMPARE_WITH_TIMEOUT(refusals(), 2, kLinkWaitMs);
    QCOMPARE(queueLength(), 0);
    QCOMPARE(sim::framesReceived(0, {-1, 3, -1, -1, -1}), 0);
    QCOMPARE(writesTo(0, -1, -1, -1), 0);

    QSignalSpy ended(harness, &LinkHarness::upgradeEnded);
    QSignalSpy sync(harness, &LinkHarness::syncDone);
    const QByteArray image(300, 'b');
    queueUpgrade(image);
    QVERIFY(ended.wait(kLinkWaitMs));
    QCOMPARE(ended.first().first().toBool(), true);
    QVERIFY(!gMac.var.isFirmwareNeeded);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(sim::state(0).firmware.data()), image.size()), image);
    QVERIFY(sync.wait(kLinkWaitMs));
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
    QCOMPARE(harness->count(UPDATE_FIRMWARE_NEEDED), 1);
}

using HeldCommand = std::function<void()>;
Q_DECLARE_METATYPE(HeldCommand)

namespace {

// Commands run in one hold of the model mutex: a preset named as the store
// dialog names it, and the device lock code with the write the window queues.
void name(int group, const char *text)
{
    std::memset(gMac.data.groupNameBytes[group], 0, kGroupNameLen);
    std::memcpy(gMac.data.groupNameBytes[group], text, std::strlen(text));
    gMac.data.groupName[group] = text;
}

void lockCode()
{
    std::memcpy(gMac.data.deviceLockCode, "135790", 6);
    queueFrame(FT_WRITE, 0, DT_SYSTEM, SYSTEM_SUPER_PASSWORD, 0, 8);
}

} // namespace

void TestLink::refusedBatchChangesNothing_data()
{
    QTest::addColumn<HeldCommand>("command");
    QTest::addColumn<bool>("wholeDeviceRead");
    const auto volumeEdit = [] { gMac.data.output[0].volume = 123; };
    QTest::newRow("store preset 5 with a new name") << HeldCommand([] { name(5, "Night"); storePreset(5); }) << false;
    QTest::newRow("last preset with a new name") << HeldCommand([] { name(10, "Last"); storePreset(10); }) << false;
    QTest::newRow("device lock code") << HeldCommand(lockCode) << false;
    QTest::newRow("edit and recall") << HeldCommand([volumeEdit] { volumeEdit(); recallPreset(2); }) << false;
    // The recall writes the master block itself, muted and back.
    QTest::newRow("master edit and recall") << HeldCommand([] {
        gMac.data.masterData.btPriority = gMac.data.masterData.btPriority == 0 ? 1 : 0;
        recallPreset(2);
    }) << false;
    QTest::newRow("edit and lock code") << HeldCommand([volumeEdit] { volumeEdit(); lockCode(); }) << false;
    QTest::newRow("delete preset 2") << HeldCommand([] { clearPreset(2); }) << false;
    QTest::newRow("recall") << HeldCommand([] { recallPreset(10); }) << false;
    QTest::newRow("whole-device read") << HeldCommand([] { readAllGroups(); }) << true;
}

// A unit in its boot loader refuses every batch but the upgrade: the refusal
// is the batch's only end, and the model keeps what the unit holds, names,
// lock codes, the current preset and edits made in the same hold included.
void TestLink::refusedBatchChangesNothing()
{
    QFETCH(HeldCommand, command);
    QFETCH(bool, wholeDeviceRead);
    {
        MutexLock lock(gMac.modelMutex);
        for (int g = 1; g <= gMac.groupCount; ++g) {
            std::memset(gMac.data.groupNameBytes[g], 0, kGroupNameLen);
            std::memcpy(gMac.data.groupNameBytes[g], "Unit", 4);
            gMac.data.groupName[g] = "Unit";
        }
        std::memset(gMac.data.deviceLockCode, 0, sizeof gMac.data.deviceLockCode);
        gMac.dataSent = gMac.data;
        gMac.var.curGroup = 0;
    }
    sim::editState(0, [](sim::UnitState &s) {
        s.mode = sim::Mode::BootLoader;
        for (int g = 1; g <= sim::kPresets; ++g)
            s.name[g] = {'U', 'n', 'i', 't'};
    });
    const UnitKeptCheck kept;
    QSignalSpy needed(harness, &LinkHarness::firmwareNeeded);
    harness->start();
    QVERIFY(needed.wait(kLinkWaitMs));
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();

    const sim::FrameFilter polls = systemFrame(FT_READ, LED_DATA);
    const int refusals = harness->count(UPDATE_COMMAND_REFUSED);
    {
        MutexLock lock(gMac.modelMutex);
        if (wholeDeviceRead)
            gMac.completeFilePath = QDir::temp().filePath("tessaly-refused.qfxa");
        command();
    }
    QTRY_COMPARE_WITH_TIMEOUT(harness->count(UPDATE_COMMAND_REFUSED), refusals + 1, kLinkWaitMs);
    if (wholeDeviceRead) {
        QCOMPARE(gMac.wholeDeviceSave.load(), WholeDeviceSave::ReadFailed);
        QVERIFY(!gMac.isReadAllGroups);
    }
    // Two more polls: whatever the refusal set off has been reported by then.
    const int pollsSeen = sim::framesReceived(0, polls);
    QTRY_VERIFY_WITH_TIMEOUT(sim::framesReceived(0, polls) >= pollsSeen + 2, kLinkWaitMs);
    QCoreApplication::processEvents();
    QCOMPARE(harness->count(UPDATE_COMMAND_REFUSED), refusals + 1);
    QCOMPARE(harness->count(UPDATE_SYNC_DONE), 0);
    QCOMPARE(writesTo(0, -1, -1, -1), 0);
    QCOMPARE(queueLength(), 0);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

using UnitEdit = std::function<void(sim::UnitState &)>;
Q_DECLARE_METATYPE(UnitEdit)
Q_DECLARE_METATYPE(UnitArea)

namespace {

// The unit's live bytes of one field, in wire form.
QByteArray unitField(const sim::UnitState &s, UnitArea area, int index, int offset, int len)
{
    const uint8_t *bytes = nullptr;
    switch (area) {
    case UnitArea::Input: bytes = s.live.input[index].data(); break;
    case UnitArea::Output: bytes = s.live.output[index].data(); break;
    case UnitArea::Name: bytes = s.name[index].data(); break;
    case UnitArea::Block:
        bytes = index == MASTER_DATA ? s.master.data()
              : index == SPEAKER_TYPE_1_8 ? s.speakerType1to8.data()
              : index == SPEAKER_TYPE_9_16 ? s.speakerType9to16.data()
              : index == AUX_SOURCE_DATA ? s.auxSource.data() : s.inputSource.data();
        break;
    default: return QByteArray();
    }
    return QByteArray(reinterpret_cast<const char *>(bytes) + offset, len);
}

QByteArray le16(int v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8); }

} // namespace

void TestLink::readKeepsTheUnitsOtherFields_data()
{
    QTest::addColumn<bool>("firstConnection");
    QTest::addColumn<UnitEdit>("unitValues");
    QTest::addColumn<sim::FrameFilter>("held");
    QTest::addColumn<HeldCommand>("edit");
    QTest::addColumn<UnitArea>("area");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("wanted");
    // The last of the ten outputs the amplifier has.
    constexpr int lastOutput = 9;
    struct Case {
        const char *name;
        UnitEdit unitValues;
        sim::FrameFilter held;
        HeldCommand edit;
        UnitArea area;
        int index;
        int offset;
        QByteArray wanted;
    };
    const Case cases[] = {
        // The unit turned down to -20 dB and a shutdown delay of 5 s; one click on Bt priority.
        {"master block", [](sim::UnitState &s) { s.master[0] = 40; s.master[7] = 5; },
         systemFrame(FT_READ, MASTER_DATA), [] { gMac.data.masterData.btPriority = 1; },
         UnitArea::Block, MASTER_DATA, 4, QByteArray(1, 1)},
        {"source block", [](sim::UnitState &s) { s.inputSource[1] = 47; },
         systemFrame(FT_READ, INPUT_SOURCE_DATA), [] { gMac.data.inputSourceData.inputSource = 4; },
         UnitArea::Block, INPUT_SOURCE_DATA, 0, QByteArray(1, 4)},
        {"speaker types of outputs 1-8", [](sim::UnitState &s) { s.speakerType1to8[0] = 7; },
         systemFrame(FT_READ, SPEAKER_TYPE_1_8), [] { gMac.data.speakerType[7] = 30; },
         UnitArea::Block, SPEAKER_TYPE_1_8, 7, QByteArray(1, 30)},
        {"speaker types of outputs 9-16", [](sim::UnitState &s) { s.speakerType9to16[7] = 9; },
         systemFrame(FT_READ, SPEAKER_TYPE_9_16), [] { gMac.data.speakerType[8] = 35; },
         UnitArea::Block, SPEAKER_TYPE_9_16, 0, QByteArray(1, 35)},
        // The unit changed the volume too (to 300): the user's 520 holds, both of
        // its bytes, though its high byte is the one the window held before.
        {"last output's volume beside its phase and delay",
         [](sim::UnitState &s) { s.live.output[lastOutput][249] = 1; s.live.output[lastOutput][250] = 44;
                                           s.live.output[lastOutput][251] = 1; s.live.output[lastOutput][252] = 100; },
         {FT_READ, 0, DT_OUTPUT, lastOutput, -1}, [] { gMac.data.output[lastOutput].volume = 520; },
         UnitArea::Output, lastOutput, 250, le16(520)},
        // Sound and phase are two fields, though a band item starts with a 16-bit one.
        {"first output's phase beside its sound", [](sim::UnitState &s) { s.live.output[0][248] = 0; },
         {FT_READ, 0, DT_OUTPUT, 0, -1}, [] { gMac.data.output[0].phase = 1; },
         UnitArea::Output, 0, 249, QByteArray(1, 1)},
        {"first output's last band gain beside its frequency", [](sim::UnitState &s) { s.live.output[0][240] = 0x10; },
         {FT_READ, 0, DT_OUTPUT, 0, -1}, [] { gMac.data.output[0].band[30].gain = 630; },
         UnitArea::Output, 0, 242, le16(630)},
        {"crossover low-pass slope beside its high-pass", [](sim::UnitState &s) { s.live.output[5][256] = 80; },
         {FT_READ, 0, DT_OUTPUT, 5, -1}, [] { gMac.data.output[5].crossover.lpSlope = 3; },
         UnitArea::Output, 5, 263, QByteArray(1, 3)},
        {"one mix level beside the seven others", [](sim::UnitState &s) { for (int i = 264; i < 280; ++i) s.live.output[0][i] = uint8_t(i - 250); },
         {FT_READ, 0, DT_OUTPUT, 0, -1}, [] { gMac.data.output[0].mixLevel[9] = 77; },
         UnitArea::Output, 0, 273, QByteArray(1, 77)},
        {"link button beside the link group", [](sim::UnitState &s) { s.live.output[4][287] = 5; s.live.output[4][280] = 60; },
         {FT_READ, 0, DT_OUTPUT, 4, -1}, [] { gMac.data.output[4].linkPaired = 1; },
         UnitArea::Output, 4, 286, QByteArray(1, 1)},
        {"last input's delay beside its EQ mode", [](sim::UnitState &s) { s.live.input[15][58] = 0; },
         {FT_READ, 0, DT_INPUT, 15, -1}, [] { gMac.data.input[15].delay = 240; },
         UnitArea::Input, 15, 60, le16(240)},
        // The unit's delay is 400; the user's 240 holds whole, its high byte as before.
        {"first input's delay over the unit's", [](sim::UnitState &s) { s.live.input[0][60] = 0x90; s.live.input[0][61] = 1; },
         {FT_READ, 0, DT_INPUT, 0, -1}, [] { gMac.data.input[0].delay = 240; },
         UnitArea::Input, 0, 60, le16(240)},
        {"first input's band gain beside its frequency", [](sim::UnitState &s) { s.live.input[0][24] = 0x99; },
         {FT_READ, 0, DT_INPUT, 0, -1}, [] { gMac.data.input[0].band[3].gain = 690; },
         UnitArea::Input, 0, 26, le16(690)},
        // A name is one field: the unit's longer name leaves no tail behind the user's.
        {"last preset's name", [](sim::UnitState &s) { std::memcpy(s.name[10].data(), "Rockabilly", 10); },
         {FT_READ, 10, DT_SYSTEM, USER_GROUP_NAME, -1},
         [] { name(10, "Jazz"); queueFrame(FT_WRITE, 10, DT_SYSTEM, USER_GROUP_NAME, 0, kGroupNameLen); },
         UnitArea::Name, 10, 0, QByteArray("Jazz").leftJustified(kGroupNameLen, '\0')},
    };
    for (bool first : {true, false}) {
        for (const Case &c : cases) {
            QTest::newRow(qPrintable(QString::fromLatin1(c.name) + (first ? ", first connection" : ", replug")))
                << first << c.unitValues << c.held << c.edit << c.area << c.index << c.offset << c.wanted;
        }
    }
}

// The unit changed values the window cannot know (a remote, its front panel)
// before the window reads it, at start or after a replug; one field is edited
// before the read of its item is answered. The unit ends with that field as
// edited and every other field as the unit held it.
void TestLink::readKeepsTheUnitsOtherFields()
{
    QFETCH(bool, firstConnection);
    QFETCH(UnitEdit, unitValues);
    QFETCH(sim::FrameFilter, held);
    QFETCH(HeldCommand, edit);
    QFETCH(UnitArea, area);
    QFETCH(int, index);
    QFETCH(int, offset);
    QFETCH(QByteArray, wanted);
    if (!firstConnection) {
        startConnected();
        sim::detach(0);
        QTRY_VERIFY_WITH_TIMEOUT(!gMac.var.isConnected, kLinkWaitMs);
    }
    sim::editState(0, unitValues);
    UnitKeptCheck kept;
    kept.edited(area, index, offset, wanted.size());
    sim::Faults faults;
    faults.dropReplies = 1;
    faults.target = held;
    sim::setFaults(0, faults);
    const int readsBefore = sim::framesReceived(0, held);
    QSignalSpy sync(harness, &LinkHarness::syncDone);
    if (firstConnection)
        harness->start();
    else
        sim::reattach(0);
    QTRY_VERIFY_WITH_TIMEOUT(sim::framesReceived(0, held) > readsBefore, kLinkWaitMs);
    {
        MutexLock lock(gMac.modelMutex);
        edit();
    }
    QVERIFY(sync.wait(kLinkWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(unitField(sim::state(0), area, index, offset, wanted.size()), wanted, kLinkWaitMs);
    QVERIFY(waitForLinkIdle());
    QCOMPARE(unitField(sim::state(0), area, index, offset, wanted.size()), wanted);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// How a command's frames are lost before the unit takes them: queued while
// the link is paused, or every write failing until the link drops.
enum class LostBy { Paused, FailedWrites };
Q_DECLARE_METATYPE(LostBy)

void TestLink::commandDroppedByReconnectIsUndone_data()
{
    QTest::addColumn<LostBy>("lostBy");
    QTest::addColumn<HeldCommand>("command");
    const auto store = [] {
        name(5, "Night");
        storePreset(5);
    };
    QTest::newRow("preset 2 deleted while paused") << LostBy::Paused << HeldCommand([] { clearPreset(2); });
    QTest::newRow("lock code set while paused") << LostBy::Paused << HeldCommand(lockCode);
    QTest::newRow("store whose writes fail") << LostBy::FailedWrites << HeldCommand(store);
    QTest::newRow("lock code whose write fails") << LostBy::FailedWrites << HeldCommand(lockCode);
}

// The next connection empties the queue: a name or lock code whose write went
// with it never reached the unit, and the read then shows the unit's again.
void TestLink::commandDroppedByReconnectIsUndone()
{
    QFETCH(LostBy, lostBy);
    QFETCH(HeldCommand, command);
    sim::editState(0, [](sim::UnitState &s) {
        s.name[2] = {'C', 'l', 'u', 'b'};
        s.name[5] = {'D', 'a', 'y'};
    });
    startConnected();
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    const UnitKeptCheck kept;
    if (lostBy == LostBy::Paused) {
        harness->pressConnect();
        QVERIFY(!gMac.var.isConnected);
    }
    {
        MutexLock lock(gMac.modelMutex);
        command();
        if (lostBy == LostBy::FailedWrites) {
            sim::Faults f;
            f.failWrites = 1000;
            sim::setFaults(0, f);
        }
    }
    QSignalSpy sync(harness, &LinkHarness::syncDone);
    if (lostBy == LostBy::FailedWrites) {
        QTRY_VERIFY_WITH_TIMEOUT(!gMac.var.isConnected, kLinkWaitMs);
        sim::setFaults(0, sim::Faults());
    } else {
        harness->pressConnect();
    }
    QVERIFY(sync.wait(kLinkWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(queueLength(), 0, kLinkWaitMs);
    QCOMPARE(writesTo(0, DT_SYSTEM, -1, -1), 0);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// Which code field a write carries, and where the unit keeps it.
enum class CodeField { DeviceLock, SoftwarePassword };
Q_DECLARE_METATYPE(CodeField)

namespace {

uint8_t *codeIn(MacData &d, CodeField field)
{
    return field == CodeField::DeviceLock ? d.deviceLockCode : d.softwarePassword;
}

QByteArray unitCode(CodeField field)
{
    const sim::UnitState s = sim::state(0);
    return bytes(field == CodeField::DeviceLock ? s.superPassword : s.softwarePassword).left(6);
}

int commandOf(CodeField field) { return field == CodeField::DeviceLock ? SYSTEM_SUPER_PASSWORD : SOFTWARE_PASSWORD; }

// Sets the code in the model and queues its write, as the window does. Caller holds gMac.modelMutex.
void queueCode(CodeField field, const char *code)
{
    std::memcpy(codeIn(gMac.data, field), code, 6);
    queueFrame(FT_WRITE, 0, DT_SYSTEM, commandOf(field), 0, 8);
}

} // namespace

void TestLink::refusedCodeIsGivenBack_data()
{
    QTest::addColumn<CodeField>("field");
    QTest::addColumn<QByteArray>("second");
    QTest::newRow("device lock code") << CodeField::DeviceLock << QByteArray();
    QTest::newRow("software password") << CodeField::SoftwarePassword << QByteArray();
    QTest::newRow("device lock code, another queued behind") << CodeField::DeviceLock << QByteArray("975310");
    QTest::newRow("software password, another queued behind") << CodeField::SoftwarePassword << QByteArray("975310");
    QTest::newRow("device lock code, the same queued behind") << CodeField::DeviceLock << QByteArray("135790");
    QTest::newRow("software password, the same queued behind") << CodeField::SoftwarePassword << QByteArray("135790");
}

// The unit refuses a code: the model gets the code the unit kept back, and the
// refusal reaches the window as the reply's error. A second code queued behind
// the refused one, the same or another, is not undone by it, and the unit takes that one.
void TestLink::refusedCodeIsGivenBack()
{
    QFETCH(CodeField, field);
    QFETCH(QByteArray, second);
    const bool secondWrite = !second.isEmpty();
    sim::editState(0, [field](sim::UnitState &s) {
        auto &code = field == CodeField::DeviceLock ? s.superPassword : s.softwarePassword;
        std::copy_n("246802", 6, code.begin());
    });
    startConnected();
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    UnitKeptCheck kept;
    if (secondWrite)
        kept.edited(field == CodeField::DeviceLock ? UnitArea::DeviceLockCode : UnitArea::SoftwarePassword, 0, 0, 8);
    sim::Faults f;
    f.target = systemFrame(FT_WRITE, commandOf(field));
    f.refusedFrames = 1;
    sim::setFaults(0, f);
    {
        MutexLock lock(gMac.modelMutex);
        queueCode(field, "135790");
        if (secondWrite)
            queueCode(field, second.constData());
    }
    QTRY_COMPARE_WITH_TIMEOUT(sim::framesReceived(0, f.target), secondWrite ? 2 : 1, kLinkWaitMs);
    QVERIFY(waitForLinkIdle());
    const QByteArray held = secondWrite ? second : QByteArray("246802");
    QCOMPARE(unitCode(field), held);
    {
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(codeIn(gMac.data, field)), 6), held);
    }
    const auto refusal = std::find_if(harness->events.begin(), harness->events.end(), [field](const LinkHarness::Event &e) {
        return e.type == UPDATE_REPLY && e.frameType == FT_ERROR && e.channelId == commandOf(field);
    });
    QVERIFY(refusal != harness->events.end());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestLink::refusedLockItemGivesThePageLockBack_data()
{
    QTest::addColumn<bool>("unitLocked");
    QTest::newRow("a lock refused") << false;
    QTest::newRow("an unlock refused") << true;
}

// The change sync sends the lock flag the model holds, and the unit refuses it
// on every send. No read follows a write of the change sync, so the give-back
// alone must put the page lock back to what the unit holds.
void TestLink::refusedLockItemGivesThePageLockBack()
{
    QFETCH(bool, unitLocked);
    if (unitLocked) {
        sim::editState(0, [](sim::UnitState &s) {
            s.live.output[0][sim::kLockFlagAt] = 0;
            std::copy_n("135790", sim::kPasswordLen, s.live.output[0].begin() + sim::kPasswordAt);
        });
    }
    startConnected();
    QCOMPARE(pageEditsLocked(), unitLocked);
    UnitKeptCheck kept;
    sim::Faults f;
    f.target = {FT_WRITE, 0, DT_OUTPUT, 0, kLockItem};
    f.refusedFrames = 1000;
    sim::setFaults(0, f);
    {
        MutexLock lock(gMac.modelMutex);
        if (unitLocked) {
            unlockData();
        } else {
            QVERIFY(lockData("246802"));
            gMac.var.isEncrypted = true;
            // The password's pairs are taken; only the lock item is refused.
            for (int ch = 0; ch < kPasswordOutputs; ++ch)
                kept.edited(UnitArea::Output, ch, sim::kPasswordPairAt, 2);
        }
    }
    QCOMPARE(pageEditsLocked(), !unitLocked);
    QTRY_COMPARE_WITH_TIMEOUT(harness->count(UPDATE_WRITE_REFUSED), 1, kLinkWaitMs);
    QVERIFY(waitForLinkIdle());
    QCOMPARE(sim::framesReceived(0, f.target), kSendsPerFrame);
    QCOMPARE(sim::isLocked(sim::state(0)), unitLocked);
    QCOMPARE(pageEditsLocked(), unitLocked);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestLink::lostLinkDropsTheRestOfItsBatch_data()
{
    QTest::addColumn<HeldCommand>("command");
    QTest::addColumn<sim::FrameFilter>("lost");
    QTest::addColumn<int>("group");
    QTest::newRow("store of preset 1, its first output lost")
        << HeldCommand([] { name(1, "Night"); storePreset(1); }) << sim::FrameFilter{FT_WRITE, 1, DT_OUTPUT, 0, -1} << 1;
    QTest::newRow("store of preset 10, its first input lost")
        << HeldCommand([] { name(10, "Last"); storePreset(10); }) << sim::FrameFilter{FT_WRITE, 10, DT_INPUT, 0, -1}
        << 10;
    QTest::newRow("delete of preset 2, then a lock code")
        << HeldCommand([] { clearPreset(2); lockCode(); }) << sim::FrameFilter{FT_WRITE, 2, DT_SYSTEM, -1, -1} << 2;
}

// A frame of a batch goes unanswered and the link is declared lost: what is
// left of the batch is dropped there and then, with the names and codes its
// commands set given back, so none of it reaches the next unit before its
// connect-time read; the read then shows what the unit holds.
void TestLink::lostLinkDropsTheRestOfItsBatch()
{
    QFETCH(HeldCommand, command);
    QFETCH(sim::FrameFilter, lost);
    QFETCH(int, group);
    sim::editState(0, [](sim::UnitState &s) {
        s.name[1] = {'O', 'n', 'e'};
        s.name[2] = {'T', 'w', 'o'};
        s.name[10] = {'T', 'e', 'n'};
    });
    startConnected();
    // Whatever the link reported about the unit before, the window has seen.
    QVERIFY(waitForLinkIdle());
    QVERIFY(deliverPostedEvents());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    // The unit takes the frame whose answers are lost, and what was sent before it.
    UnitKeptCheck kept;
    kept.expect([lost, group](sim::UnitState &s) {
        sim::Settings &preset = s.preset[size_t(group)];
        if (lost.dataType == DT_SYSTEM) {
            s.name[size_t(group)] = {};
        } else if (lost.dataType == DT_INPUT) {
            preset.input[size_t(lost.channelId)] = s.live.input[size_t(lost.channelId)];
        } else {
            for (int c = 0; c < gMac.inputCount; ++c)
                preset.input[size_t(c)] = s.live.input[size_t(c)];
            preset.output[size_t(lost.channelId)] = s.live.output[size_t(lost.channelId)];
        }
    });
    // Noted on the sending thread as it reports the loss of the faulted frame;
    // a loss the unit's reset in init() caused, reported late, is not this one.
    std::atomic<int> queuedAtLoss{-1};
    const QMetaObject::Connection watch = QObject::connect(
        harness->link(), &COMThread::update, harness->link(),
        [&queuedAtLoss, lost](ushort type) {
            if (type == UPDATE_COMM_FAILED && sim::framesReceived(0, lost) >= kSendsPerFrame)
                queuedAtLoss = queueLength();
        },
        Qt::DirectConnection);
    const auto unwatch = qScopeGuard([watch] { QObject::disconnect(watch); });
    sim::Faults f;
    f.target = lost;
    f.dropReplies = kSendsPerFrame;
    sim::setFaults(0, f);
    const sim::FrameFilter batch{FT_WRITE, group, -1, -1, -1};
    {
        MutexLock lock(gMac.modelMutex);
        command();
    }
    QTRY_VERIFY_WITH_TIMEOUT(queuedAtLoss.load() != -1, kLinkWaitMs);
    QCOMPARE(queuedAtLoss.load(), 0);
    const int sentOfBatch = sim::framesReceived(0, batch);
    {
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(gMac.data.groupName[group], gMac.dataSent.groupName[group]);
        QVERIFY(std::all_of(std::begin(gMac.data.deviceLockCode), std::end(gMac.data.deviceLockCode),
                            [](uint8_t b) { return b == 0; }));
    }
    // The harness opens the unit again after the loss, as the window does.
    QTRY_VERIFY_WITH_TIMEOUT(harness->count(UPDATE_SYNC_DONE) >= 2, kLinkWaitMs);
    QVERIFY(waitForLinkIdle());
    QCOMPARE(sim::framesReceived(0, batch), sentOfBatch);
    QCOMPARE(writesTo(0, DT_SYSTEM, SYSTEM_SUPER_PASSWORD, -1), 0);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestLink::lateDuplicateAnswersNoOtherFrame_data()
{
    QTest::addColumn<sim::FrameFilter>("target");
    QTest::addColumn<int>("lateAt");
    QTest::addColumn<sim::FrameFilter>("resent");
    QTest::addColumn<bool>("afterConnect");
    // Each pair of frames differs from the next in one echoed field only.
    QTest::newRow("another channel") << sim::FrameFilter{FT_READ, -1, DT_OUTPUT, -1, -1} << 2
                                     << sim::FrameFilter{FT_READ, 0, DT_OUTPUT, 3, -1} << false;
    QTest::newRow("another preset") << systemFrame(FT_READ, USER_GROUP_NAME) << 2
                                    << sim::FrameFilter{FT_READ, 4, DT_SYSTEM, USER_GROUP_NAME, -1} << false;
    // Two items of output 2, as the change sync sends them.
    QTest::newRow("another item") << sim::FrameFilter{FT_WRITE, 0, DT_OUTPUT, 2, -1} << 0
                                  << sim::FrameFilter{FT_WRITE, 0, DT_OUTPUT, 2, 6} << true;
}

// The answer to one frame is lost while a late copy of the answer to the frame
// before it arrives: the copy answers nothing, the frame is sent again.
void TestLink::lateDuplicateAnswersNoOtherFrame()
{
    QFETCH(sim::FrameFilter, target);
    QFETCH(int, lateAt);
    QFETCH(sim::FrameFilter, resent);
    QFETCH(bool, afterConnect);
    editAmplifier(0);
    sim::Faults f;
    f.target = target;
    f.sequence.assign(size_t(lateAt), sim::ReplyFault::None);
    f.sequence.push_back(sim::ReplyFault::LateCopy);
    f.sequence.push_back(sim::ReplyFault::Drop);
    if (afterConnect) {
        startConnected();
        sim::setFaults(0, f);
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[2].band[5].gain = 555;
        gMac.data.output[2].band[6].gain = 556;
    } else {
        sim::setFaults(0, f);
        startConnected();
        QCOMPARE(harness->count(UPDATE_REPLY), 45);
    }
    // A lost acknowledgement leaves the write in the unit: wait for the resend, not for the value.
    QTRY_COMPARE_WITH_TIMEOUT(sim::framesReceived(0, resent), 2, kLinkWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(unitDifference().isEmpty(), kLinkWaitMs);
    QCOMPARE(harness->count(UPDATE_COMM_FAILED), 0);
    if (resent.channelId == USER_GROUP_NAME) {
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(gMac.data.groupName[4], QString("Rock"));
    }
}

// The last read of the connect-time read is answered twice, the copy late,
// after the sync is done and the user has edited that record: the copy
// answers no request and writes nothing into the model, so the edit is sent
// once and stays.
void TestLink::strayAnswerWritesNothing()
{
    const int last = gMac.outputCount - 1;
    sim::Faults f;
    f.target = {FT_READ, 0, DT_OUTPUT, last, -1};
    f.sequence = {sim::ReplyFault::LateCopy};
    f.lateCopyMs = 300;
    sim::setFaults(0, f);
    startConnected();
    constexpr uint16_t kEdited = 0x1234;
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[last].volume = kEdited;
    }
    const auto unitVolume = [last] {
        const sim::UnitState s = sim::state(0);
        return int(s.live.output[last][250] | s.live.output[last][251] << 8);
    };
    QTRY_COMPARE_WITH_TIMEOUT(unitVolume(), int(kEdited), kLinkWaitMs);
    // The write's answer comes after the late copy; a poll follows only once that answer is read.
    const sim::FrameFilter write{FT_WRITE, 0, DT_OUTPUT, last, 31};
    const int64_t writtenAt = sim::framesReceivedAtMs(0, write).at(0);
    const auto pollAfterWrite = [writtenAt] {
        const std::vector<int64_t> polls = sim::framesReceivedAtMs(0, systemFrame(FT_READ, LED_DATA));
        return !polls.empty() && polls.back() > writtenAt;
    };
    QTRY_VERIFY_WITH_TIMEOUT(pollAfterWrite(), kLinkWaitMs);
    {
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(gMac.data.output[last].volume, kEdited);
    }
    QCOMPARE(sim::framesReceived(0, write), 1);
    QCOMPARE(unitVolume(), int(kEdited));
}

// A late copy of a long answer, cut after its first report, arrives while the
// status polls run; their answers must still be read.
void TestLink::cutFrameDoesNotSwallowLaterAnswers()
{
    startConnected();
    sim::Faults f;
    f.target = {FT_READ, 3, DT_OUTPUT, gMac.outputCount - 1, -1};
    f.sequence = {sim::ReplyFault::LateCutCopy};
    f.lateCopyMs = 100;
    sim::setFaults(0, f);
    QSignalSpy sync(harness, &LinkHarness::syncDone);
    {
        MutexLock lock(gMac.modelMutex);
        recallPreset(3);
    }
    QVERIFY(sync.wait(kLinkWaitMs));
    QVERIFY(waitForLinkIdle());
    const int before = harness->count(UPDATE_SOURCE_CHANGED);
    sim::setFrontPanelSource(0, 4);
    QTRY_VERIFY_WITH_TIMEOUT(harness->count(UPDATE_SOURCE_CHANGED) > before || harness->count(UPDATE_COMM_FAILED) > 0,
                             kLinkWaitMs);
    QCOMPARE(harness->count(UPDATE_COMM_FAILED), 0);
    QVERIFY(gMac.var.isConnected);
}

void TestLink::wrongVersionIsReported()
{
    sim::setVersionText(0, "XYZ-B20V2.1");
    harness->start();
    QTRY_VERIFY_WITH_TIMEOUT(harness->count(UPDATE_FIRMWARE_MISMATCH) > 0, kLinkWaitMs);
    QVERIFY(!gMac.var.isVersionOk);
    QTRY_VERIFY_WITH_TIMEOUT(!gMac.var.isConnected, kLinkWaitMs);
    QVERIFY(gMac.var.isLinkPaused);
}

void TestLink::deviceTableHoldsTen_data()
{
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("listed");
    QTest::newRow("two") << 2 << 2;
    QTest::newRow("eleven") << 11 << 10;
}

void TestLink::deviceTableHoldsTen()
{
    QFETCH(int, units);
    QFETCH(int, listed);
    delete harness;
    sim::reset(units);
    sim::setTiming(sim::Timing::ideal());
    harness = new LinkHarness;
    startConnected();
    {
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(usbDevCount, listed);
        QCOMPARE(QByteArray(usbDevTable[0].path), QByteArray(sim::path(0).c_str()));
        QCOMPARE(QByteArray(usbDevTable[1].path), QByteArray(sim::path(1).c_str()));
        usbDevIndex = 1;
    }
    // Choosing the second unit closes the first and reads the second.
    editAmplifier(1);
    const UnitKeptCheck kept(1);
    QSignalSpy sync(harness, &LinkHarness::syncDone);
    harness->link()->openUsb();
    QVERIFY(sync.wait(kLinkWaitMs));
    QVERIFY_MODEL_MATCHES_UNIT(1);
    QVERIFY_MIRROR_MATCHES_UNIT(1);
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestLink::chosenUnitGoneIsLogged()
{
    delete harness;
    sim::reset(2);
    sim::setTiming(sim::Timing::ideal());
    harness = new LinkHarness;
    startConnected();
    ThreadLog log;
    {
        MutexLock lock(gMac.modelMutex);
        usbDevIndex = 1;
    }
    sim::detach(1);
    harness->link()->openUsb();
    const QString failed = QString("open_usb 打开USB失败: ") + sim::path(1).c_str();
    QTRY_VERIFY_WITH_TIMEOUT(ThreadLog::contains(failed), kLinkWaitMs);
}

void TestLink::factoryResetReconnects()
{
    sim::Timing t = sim::Timing::ideal();
    t.rebootMs = 300;
    sim::setTiming(t);
    editAmplifier(0);
    startConnected();
    UnitKeptCheck kept;
    kept.expect([](sim::UnitState &s) { s = sim::factoryState(); });
    QSignalSpy sync(harness, &LinkHarness::syncDone);
    {
        MutexLock lock(gMac.modelMutex);
        sendFactoryReset();
    }
    QVERIFY(sync.wait(kLinkWaitMs));
    const auto ack = std::find_if(harness->events.begin(), harness->events.end(), [](const LinkHarness::Event &e) {
        return e.type == UPDATE_REPLY && e.channelId == RESTORE_FACTORY_DEVICE && e.frameType == FT_ACK;
    });
    QVERIFY(ack != harness->events.end());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
    QCOMPARE(modelRecord(DT_OUTPUT, 3), bytes(sim::factoryState().live.output[3]));
    QVERIFY(harness->connects() >= 2);
}

void TestLink::upgradeEnds_data()
{
    QTest::addColumn<bool>("corrupt");
    QTest::newRow("good image") << false;
    QTest::newRow("bad checksum") << true;
}

void TestLink::upgradeEnds()
{
    QFETCH(bool, corrupt);
    sim::Timing t = sim::Timing::ideal();
    t.bootLoaderMs = 300;
    t.rebootMs = 300;
    sim::setTiming(t);
    startConnected();
    QByteArray image(1000, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 13);
    QSignalSpy ended(harness, &LinkHarness::upgradeEnded);
    {
        MutexLock lock(gMac.modelMutex);
        gMac.var.firmwareData = image;
        syncProgramPackage(IAP_PACKAGE);
        // Spoil the image checksum but keep the frame itself well formed.
        if (corrupt) {
            QByteArray &end = gMac.sendQueue.last();
            end[kPayloadOffset] = char(end[kPayloadOffset] ^ 0xff);
            end[kPayloadOffset + 1] = char(end[kPayloadOffset + 1] ^ 0xff);
        }
    }
    QVERIFY(ended.wait(kLinkWaitMs));
    QCOMPARE(ended.first().first().toBool(), !corrupt);
    const std::vector<int64_t> enter = sim::framesReceivedAtMs(0, systemFrame(FT_WRITE, IAP_ENTER));
    const std::vector<int64_t> erase = sim::framesReceivedAtMs(0, systemFrame(FT_WRITE, IAP_ERASE));
    const std::vector<int64_t> end = sim::framesReceivedAtMs(0, systemFrame(FT_WRITE, IAP_END));
    QCOMPARE(int(enter.size()), 1);
    QCOMPARE(int(erase.size()), 1);
    QCOMPARE(int(end.size()), 1);
    QVERIFY2(erase[0] - enter[0] >= kEraseDelayMs, qPrintable(QString::number(erase[0] - enter[0])));
    QVERIFY(!gMac.var.isUpgrading);
    if (corrupt) {
        // The boot loader refused the image and the unit stays in it: an edit is undone, not sent.
        QTRY_COMPARE_WITH_TIMEOUT(harness->count(UPDATE_FIRMWARE_NEEDED), 1, kLinkWaitMs);
        uint16_t gainBefore;
        {
            MutexLock lock(gMac.modelMutex);
            gainBefore = gMac.data.output[2].band[5].gain;
            gMac.data.output[2].band[5].gain = 555;
        }
        QTRY_COMPARE_WITH_TIMEOUT(harness->count(UPDATE_COMMAND_REFUSED), 1, kLinkWaitMs);
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(gMac.data.output[2].band[5].gain, gainBefore);
    }
    // No poll and no change sync while the upgrade runs: none in the frame log
    // from the enter request to its end; and no write at all after a refused end.
    const std::vector<sim::FrameHeader> frames = sim::stats(0).frames;
    const auto isSystem = [](const sim::FrameHeader &h, int cmd) { return h.dataType == DT_SYSTEM && h.channelId == cmd; };
    const auto isOutputWrite = [](const sim::FrameHeader &h) { return h.frameType == FT_WRITE && h.dataType == DT_OUTPUT; };
    const auto from = std::find_if(frames.begin(), frames.end(), [&](const sim::FrameHeader &h) { return isSystem(h, IAP_ENTER); });
    const auto to = std::find_if(from, frames.end(), [&](const sim::FrameHeader &h) { return isSystem(h, IAP_END); });
    QVERIFY(from != frames.end());
    QCOMPARE(int(std::count_if(from, to, [&](const sim::FrameHeader &h) { return isSystem(h, LED_DATA) || isOutputWrite(h); })),
             0);
    if (corrupt)
        QCOMPARE(int(std::count_if(to, frames.end(), isOutputWrite)), 0);
    const sim::UnitState s = sim::state(0);
    if (!corrupt)
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(s.firmware.data()), int(s.firmware.size())).left(image.size()), image);
}

void TestLink::upgradeSendsNothingElse_data()
{
    QTest::addColumn<bool>("fromBootLoader");
    // The boot loader comes up under a new handle: nothing reaches it through the old one.
    QTest::newRow("unit in its program") << false;
    // The boot loader is up already and keeps its handle through the wait before the erase.
    QTest::newRow("unit in its boot loader") << true;
}

// From its first step until the unit is back with its new program, nothing but
// the upgrade reaches the unit: not in the wait before the erase, nor while it
// erases, between packages or while it restarts, though an edit waits and a
// status poll is due all that time.
void TestLink::upgradeSendsNothingElse()
{
    QFETCH(bool, fromBootLoader);
    sim::Timing t = sim::Timing::ideal();
    t.bootLoaderMs = 300;
    t.eraseMs = 500;
    t.rebootMs = 300;
    sim::setTiming(t);
    if (fromBootLoader) {
        sim::editState(0, [](sim::UnitState &s) { s.mode = sim::Mode::BootLoader; });
        QSignalSpy needed(harness, &LinkHarness::firmwareNeeded);
        harness->start();
        QVERIFY(needed.wait(kLinkWaitMs));
    } else {
        startConnected();
    }
    QVERIFY(waitForLinkIdle());
    UnitKeptCheck kept;
    kept.edited(UnitArea::Output, 2, 5 * 8 + offsetof(EqBand, gain), 2);
    QSignalSpy ended(harness, &LinkHarness::upgradeEnded);
    QSignalSpy sync(harness, &LinkHarness::syncDone);
    const QByteArray image(480, 'n');
    queueUpgrade(image);
    QTRY_COMPARE_WITH_TIMEOUT(sim::framesReceived(0, systemFrame(FT_WRITE, IAP_ENTER)), 1, kLinkWaitMs);
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[2].band[5].gain = uint16_t(gMac.data.output[2].band[5].gain ^ 0x55);
    }
    QVERIFY(ended.wait(kLinkWaitMs));
    QCOMPARE(ended.first().first().toBool(), true);
    QVERIFY(sync.wait(kLinkWaitMs));
    QVERIFY(waitForLinkIdle());

    // The upgrade's steps, and after them the read of the unit that came back.
    const std::vector<sim::FrameHeader> frames = sim::stats(0).frames;
    const auto isSystem = [](const sim::FrameHeader &h, int frameType, int cmd) {
        return h.frameType == frameType && h.dataType == DT_SYSTEM && h.channelId == cmd;
    };
    const auto isStep = [](const sim::FrameHeader &h) {
        return h.frameType == FT_WRITE && h.dataType == DT_SYSTEM && h.channelId >= IAP_ENTER && h.channelId <= IAP_END;
    };
    const auto from = std::find_if(frames.begin(), frames.end(), [&](const sim::FrameHeader &h) {
        return isSystem(h, FT_WRITE, IAP_ENTER);
    });
    const auto back = std::find_if(from, frames.end(), [&](const sim::FrameHeader &h) {
        return isSystem(h, FT_READ, SOFTWARE_VERSION);
    });
    QVERIFY(back != frames.end());
    const auto other = std::find_if_not(from, back, isStep);
    QVERIFY2(other == back, qPrintable(QString("frame %1 of the upgrade: type 0x%2, data type %3, channel %4")
                                           .arg(other - from)
                                           .arg(other->frameType, 0, 16)
                                           .arg(other->dataType)
                                           .arg(other->channelId)));
    QCOMPARE(int(back - from), 3 + image.size() / 48);
    QVERIFY(isSystem(*(back - 1), FT_WRITE, IAP_END));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(sim::state(0).firmware.data()), image.size()), image);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestLink::upgradeThatLosesItsAmplifierEnds_data()
{
    QTest::addColumn<bool>("writesFail");
    QTest::newRow("answers lost") << false;
    QTest::newRow("writes fail") << true;
}

// Whatever the timing of the search that follows, the upgrade is over: none of
// its frames stays queued, and a new connection, if one came, reads the unit
// (still in its boot loader, so as a unit that needs its firmware). A failed write during
// the upgrade is no send error: the link keeps reading until the upgrade ends.
void TestLink::upgradeThatLosesItsAmplifierEnds()
{
    QFETCH(bool, writesFail);
    sim::Timing t = sim::Timing::ideal();
    t.bootLoaderMs = 300;
    sim::setTiming(t);
    startConnected();
    QSignalSpy ended(harness, &LinkHarness::upgradeEnded);
    // What happened up to the end of the upgrade; after it, the link may fail a write and search.
    int sendErrorsAtEnd = -1;
    int connectsAtEnd = -1;
    connect(harness, &LinkHarness::upgradeEnded, this, [&] {
        sendErrorsAtEnd = harness->sendErrors();
        connectsAtEnd = harness->connects();
    });
    {
        MutexLock lock(gMac.modelMutex);
        gMac.var.firmwareData = QByteArray(480, 'u');
        syncProgramPackage(IAP_PACKAGE);
    }
    QTRY_COMPARE_WITH_TIMEOUT(sim::framesReceived(0, systemFrame(FT_WRITE, IAP_ENTER)), 1, kLinkWaitMs);
    const int connectsBefore = harness->connects();
    sim::Faults f;
    (writesFail ? f.failWrites : f.dropReplies) = 1000;
    sim::setFaults(0, f);
    QVERIFY(ended.wait(kLostUpgradeBoundMs));
    QCOMPARE(ended.first().first().toBool(), false);
    QCOMPARE(sendErrorsAtEnd, 0);
    QCOMPARE(connectsAtEnd, connectsBefore);
    sim::setFaults(0, sim::Faults());
    QVERIFY(!gMac.var.isUpgrading);
    QVERIFY(!hasUpgradeFrameQueued());
    QTest::qWait(1000);
    QVERIFY(!hasUpgradeFrameQueued());
    if (harness->connects() > connectsBefore)
        QTRY_VERIFY_WITH_TIMEOUT(harness->count(UPDATE_FIRMWARE_NEEDED) > 0, kLinkWaitMs);
}

// Two acknowledgements of one package are lost. The boot loader would append a
// package sent again unseen by the end check, so it is not sent again: the
// upgrade fails and the unit stays in its boot loader.
void TestLink::lostPackageAcknowledgementFailsTheUpgrade()
{
    sim::Timing t = sim::Timing::ideal();
    t.bootLoaderMs = 300;
    sim::setTiming(t);
    startConnected();
    sim::Faults f;
    f.target = systemFrame(FT_WRITE, IAP_PACKAGE);
    f.sequence = {sim::ReplyFault::None, sim::ReplyFault::Drop, sim::ReplyFault::Drop};
    sim::setFaults(0, f);
    QSignalSpy ended(harness, &LinkHarness::upgradeEnded);
    {
        MutexLock lock(gMac.modelMutex);
        gMac.var.firmwareData = QByteArray(480, 'p');
        syncProgramPackage(IAP_PACKAGE);
    }
    QVERIFY(ended.wait(kLostUpgradeBoundMs));
    QCOMPARE(ended.first().first().toBool(), false);
    QCOMPARE(sim::framesReceived(0, f.target), 2);
    QCOMPARE(sim::framesReceived(0, systemFrame(FT_WRITE, IAP_END)), 0);
    const sim::UnitState s = sim::state(0);
    QVERIFY(s.mode == sim::Mode::BootLoader);
    QVERIFY(s.firmware != std::vector<uint8_t>(480, 'p'));
    QVERIFY(!gMac.var.isUpgrading);
    QVERIFY(!hasUpgradeFrameQueued());
}

// The user starts an upgrade while a frame of an earlier batch still waits
// for an answer that never comes. The upgrade is refused rather than dropping
// that batch; once its failure is over and the unit read again, it runs.
void TestLink::upgradeWaitsForAnUnansweredBatch()
{
    sim::Timing t = sim::Timing::ideal();
    t.bootLoaderMs = 300;
    t.rebootMs = 300;
    sim::setTiming(t);
    startConnected();
    sim::Faults f;
    f.target = systemFrame(FT_WRITE, USER_GROUP_NAME);
    f.dropReplies = 1000;
    sim::setFaults(0, f);
    {
        MutexLock lock(gMac.modelMutex);
        clearPreset(2);
    }
    QTRY_COMPARE_WITH_TIMEOUT(sim::framesReceived(0, f.target), 1, kLinkWaitMs);
    QSignalSpy ended(harness, &LinkHarness::upgradeEnded);
    QSignalSpy failed(harness, &LinkHarness::failed);
    const QByteArray image(200, 's');
    // The unanswered delete is another command's: the upgrade waits for it.
    QVERIFY(!queueUpgrade(image));
    QVERIFY(failed.wait(kLinkWaitMs));
    QCOMPARE(sim::framesReceived(0, f.target), 3);
    sim::setFaults(0, sim::Faults());
    QTRY_VERIFY_WITH_TIMEOUT(gMac.var.isConnected && gMac.var.isSyncDone && queueLength() == 0, kLinkWaitMs);
    QVERIFY(queueUpgrade(image));
    QVERIFY(ended.wait(kLinkWaitMs));
    QCOMPARE(ended.first().first().toBool(), true);
    QCOMPARE(harness->count(UPDATE_UPGRADE_FAILED), 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(sim::state(0).firmware.data()), image.size()), image);
}

// The version read is refused, slowly, and the user starts an upgrade before
// its last send: refused while the read is queued, taken once the refusals
// show the boot loader. No firmware mismatch stops the upgrade, which ends,
// ends the upgrading state and is reported.
void TestLink::upgradeWhileVersionIsRefusedRuns()
{
    sim::Timing t = sim::Timing::ideal();
    t.bootLoaderMs = 300;
    t.rebootMs = 300;
    sim::setTiming(t);
    sim::Faults f;
    f.target = systemFrame(FT_READ, SOFTWARE_VERSION);
    f.errorReplies = 1000;
    f.replyDelayMs = 300;
    sim::setFaults(0, f);
    harness->start();
    QTRY_COMPARE_WITH_TIMEOUT(sim::framesReceived(0, f.target), 1, kLinkWaitMs);
    QSignalSpy ended(harness, &LinkHarness::upgradeEnded);
    QSignalSpy needed(harness, &LinkHarness::firmwareNeeded);
    const QByteArray image(200, 'v');
    // Refused while the connect-time read is queued; taken once the refusals ended it.
    QVERIFY(!queueUpgrade(image));
    QVERIFY(needed.wait(kLinkWaitMs));
    QVERIFY(queueUpgrade(image));
    QVERIFY(ended.wait(kLinkWaitMs));
    QCOMPARE(ended.first().first().toBool(), true);
    QVERIFY(!gMac.var.isUpgrading);
    QCOMPARE(harness->count(UPDATE_FIRMWARE_MISMATCH), 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(sim::state(0).firmware.data()), image.size()), image);
}

// Unplugs the amplifier for a moment; the link must come back and read it again.
void TestLink::settingRefusedOnEverySendIsGivenBack()
{
    sim::editState(0, [](sim::UnitState &s) { s.master[0] = 60; });
    startConnected();
    const UnitKeptCheck kept;
    sim::Faults f;
    f.target = systemFrame(FT_WRITE, MASTER_DATA);
    f.refusedFrames = 1000;
    sim::setFaults(0, f);
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.masterData.masterVolume = 20;
    }
    QTRY_COMPARE_WITH_TIMEOUT(harness->count(UPDATE_WRITE_REFUSED), 1, kLinkWaitMs);
    QVERIFY(waitForLinkIdle());
    // Three sends, then the setting is the unit's again and the link goes on.
    QCOMPARE(sim::framesReceived(0, f.target), 3);
    QCOMPARE(harness->count(UPDATE_COMM_FAILED), 0);
    QVERIFY(gMac.var.isConnected);
    QCOMPARE(int(sim::state(0).master[0]), 60);
    {
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(int(gMac.data.masterData.masterVolume), 60);
    }
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);

    // Back in its boot loader, the unit is shown as it holds its settings.
    sim::setFaults(0, sim::Faults());
    QSignalSpy needed(harness, &LinkHarness::firmwareNeeded);
    sim::detach(0);
    sim::editState(0, [](sim::UnitState &s) { s.mode = sim::Mode::BootLoader; });
    sim::reattach(0);
    QVERIFY(needed.wait(kLinkWaitMs));
    {
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(int(gMac.data.masterData.masterVolume), 60);
    }
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// An edit whose write was still queued when the unit went, the unit back in
// its boot loader: the model shows what the unit holds.
void TestLink::editCutByAnUnplugIsGivenBack()
{
    sim::editState(0, [](sim::UnitState &s) { s.live.output[4][250] = 0x58; s.live.output[4][251] = 0x02; });
    startConnected();
    const UnitKeptCheck kept;
    // A read the unit is slow to answer holds the edit's write behind it.
    sim::Faults slow;
    slow.target = {FT_READ, 0, DT_OUTPUT, 0, -1};
    slow.replyDelayMs = 2000;
    const int reads = sim::framesReceived(0, slow.target);
    sim::setFaults(0, slow);
    {
        MutexLock lock(gMac.modelMutex);
        queueFrame(FT_READ, 0, DT_OUTPUT, 0, DATA_ID_ALL, 0);
        gMac.data.output[4].volume = 307;
        syncChangedParams();
    }
    QTRY_COMPARE_WITH_TIMEOUT(sim::framesReceived(0, slow.target), reads + 1, kLinkWaitMs);
    QSignalSpy needed(harness, &LinkHarness::firmwareNeeded);
    sim::detach(0);
    sim::setFaults(0, sim::Faults());
    sim::editState(0, [](sim::UnitState &s) { s.mode = sim::Mode::BootLoader; });
    QTest::qWait(300);
    sim::reattach(0);
    QVERIFY(needed.wait(kLinkWaitMs));
    QCOMPARE(writesTo(0, DT_OUTPUT, 4, 31), 0);
    {
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(int(gMac.data.output[4].volume), 600);
    }
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// The unit's limiter release moved from 10 to 266 while the installer typed
// 20: the release is one field, so 20 goes out whole.
void TestLink::readKeepsATypedLimiterTimeWhole()
{
    sim::editState(0, [](sim::UnitState &s) { s.live.output[6][284] = 10; s.live.output[6][285] = 0; });
    startConnected();
    UnitKeptCheck kept;
    kept.edited(UnitArea::Output, 6, 284, 2);
    {
        MutexLock lock(gMac.modelMutex);
        queueFrame(FT_READ, 0, DT_OUTPUT, 6, DATA_ID_ALL, 0);
        setLimiterRelease(gMac.data.output[6], 20);
        sim::editState(0, [](sim::UnitState &s) { s.live.output[6][285] = 1; });
    }
    QTRY_VERIFY_WITH_TIMEOUT(writesTo(0, DT_OUTPUT, 6, 35) >= 1, kLinkWaitMs);
    QVERIFY(waitForLinkIdle());
    const sim::UnitState s = sim::state(0);
    QCOMPARE(s.live.output[6][284] | s.live.output[6][285] << 8, 20);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// The noise gate and the auxiliary choice never travel: an edit of them sends
// nothing, and a read never makes them the unit's.
void TestLink::bytesNoWireCarriesStayTheProgramsOwn()
{
    startConnected();
    const UnitKeptCheck kept;
    uint8_t gate;
    {
        MutexLock lock(gMac.modelMutex);
        gate = gMac.dataSent.masterData.noiseGate;
        gMac.data.masterData.noiseGate = uint8_t(gate + 9);
        gMac.data.auxSourceData.auxSource = 2;
        queueFrame(FT_READ, 0, DT_SYSTEM, MASTER_DATA, 0, 8);
        queueFrame(FT_READ, 0, DT_SYSTEM, AUX_SOURCE_DATA, 0, 8);
    }
    QVERIFY(waitForLinkIdle());
    QCOMPARE(writesTo(0, DT_SYSTEM, MASTER_DATA, -1) + writesTo(0, DT_SYSTEM, AUX_SOURCE_DATA, -1), 0);
    {
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(gMac.dataSent.masterData.noiseGate, gate);
        QCOMPARE(int(gMac.data.masterData.noiseGate), gate + 9);
        QCOMPARE(int(gMac.data.auxSourceData.auxSource), 2);
    }
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// Commands queued just before an upgrade is asked for are not dropped: the
// upgrade is refused while they are queued, and they reach the unit.
void TestLink::upgradeWaitsForQueuedCommands()
{
    startConnected();
    UnitKeptCheck kept;
    kept.edited(UnitArea::Output, 2, 250, 2);
    kept.edited(UnitArea::Name, 3, 0, kGroupNameLen);
    bool started;
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[2].volume = 444;
        syncChangedParams();
        std::memcpy(gMac.data.groupNameBytes[3], "Club", 5);
        queueFrame(FT_WRITE, 3, DT_SYSTEM, USER_GROUP_NAME, 0, kGroupNameLen);
        gMac.var.firmwareData = QByteArray(96, 'u');
        started = syncProgramPackage(IAP_PACKAGE);
    }
    QVERIFY(!started);
    QVERIFY(waitForLinkIdle());
    QVERIFY(!gMac.var.isUpgrading);
    QCOMPARE(sim::framesReceived(0, systemFrame(FT_WRITE, IAP_ENTER)), 0);
    const sim::UnitState s = sim::state(0);
    QCOMPARE(s.live.output[2][250] | s.live.output[2][251] << 8, 444);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(s.name[3].data()), 4), QByteArray("Club"));
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// A whole-device file carries no lock: the live settings keep the unit's, and
// every preset gets what a saved file holds there, the factory's lock bytes,
// never the unit's live password.
void TestLink::wholeDeviceLoadGivesPresetsTheFactoryLock()
{
    sim::editState(0, [](sim::UnitState &s) {
        for (int c = 0; c < 3; ++c) {
            s.live.output[size_t(c)][284] = uint8_t('1' + 2 * c);
            s.live.output[size_t(c)][285] = uint8_t('2' + 2 * c);
        }
        std::copy_n("  123456", 8, s.live.output[0].begin() + 288);
    });
    startConnected();
    UnitKeptCheck kept;
    {
        MutexLock lock(gMac.modelMutex);
        SceneComplete &file = gMac.sceneComplete;
        file.fileGroupCount = 11;
        QByteArray image;
        encodeRecord(DT_SYSTEM, 0, image);
        std::memcpy(file.sysImage, image.constData(), kSystemImageLen);
        for (int g = 0; g < 11; ++g) {
            for (int c = 0; c < kChannelSlots; ++c) {
                inputToWire(gMac.data.input[c], reinterpret_cast<uint8_t *>(&file.presets[g].input[c]));
                file.presets[g].output[c] = gMac.data.output[c];
                file.presets[g].output[c].volume = uint16_t(300 + g);
                // An old file that carries a password.
                if (c == 0)
                    std::memcpy(file.presets[g].output[c].encryptBytes, "\0\0" "777777", 8);
            }
            file.presets[g].outputCount = gMac.outputCount;
            std::memcpy(file.presets[g].name, "Slot", 5);
        }
        applyCompleteScene();
    }
    for (int c = 0; c < 10; ++c)
        kept.edited(UnitArea::Output, c, 250, 2);
    for (int g = 1; g <= 10; ++g) {
        kept.editedWhole(UnitArea::Name, g);
        for (int c = 0; c < 10; ++c)
            kept.editedWhole(UnitArea::Output, c, g);
        for (int c = 0; c < kChannelSlots; ++c)
            kept.editedWhole(UnitArea::Input, c, g);
    }
    QVERIFY(waitForLinkIdle());
    const sim::UnitState s = sim::state(0);
    const OutputChannel factory = outputDefault(0);
    for (int g = 1; g <= 10; ++g) {
        QCOMPARE(bytes(s.preset[size_t(g)].output[0]).mid(288, 8), raw(factory.encryptBytes, 8));
        for (int c = 0; c < 3; ++c)
            QCOMPARE(bytes(s.preset[size_t(g)].output[size_t(c)]).mid(284, 2),
                     raw(outputItem(outputDefault(c), 35) + 4, 2));
    }
    QCOMPARE(bytes(s.live.output[0]).mid(288, 8), QByteArray("  123456"));
    QCOMPARE(bytes(s.live.output[1]).mid(284, 2), QByteArray("34"));
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestLink::unplugAndReplug()
{
    sim::detach(0);
    QTest::qWait(300);
    QSignalSpy sync(harness, &LinkHarness::syncDone);
    sim::reattach(0);
    QVERIFY(sync.wait(kLinkWaitMs));
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
}

void TestLink::unplugDuringConnectReadRecovers()
{
    sim::Timing t = sim::Timing::ideal();
    t.commandUs = 2000;
    sim::setTiming(t);
    editAmplifier(0);
    const UnitKeptCheck kept;
    harness->start();
    QTRY_VERIFY_WITH_TIMEOUT(harness->count(UPDATE_REPLY) >= 10, kLinkWaitMs);
    unplugAndReplug();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestLink::unplugDuringStoreRecovers()
{
    sim::Timing t = sim::Timing::ideal();
    t.commandUs = 2000;
    sim::setTiming(t);
    startConnected();
    UnitKeptCheck kept;
    // The unplug cuts the store: the records it wrote by then hold the live ones.
    kept.expectStore(5);
    for (int preset : {0, 5})
        kept.edited(UnitArea::Output, 1, offsetof(OutputChannel, volume), 2, preset);
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[1].volume = 432;
        storePreset(5);
    }
    QTRY_VERIFY_WITH_TIMEOUT(sim::framesReceived(0, {FT_WRITE, 5, -1, -1, -1}) >= 5, kLinkWaitMs);
    unplugAndReplug();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
    // The live write went out before the preset's records.
    QCOMPARE(int(sim::state(0).live.output[1][250] | sim::state(0).live.output[1][251] << 8), 432);
}

void TestLink::shutdownNeverHangs_data()
{
    QTest::addColumn<int>("stage");
    QTest::newRow("searching, nothing attached") << 0;
    QTest::newRow("during the connect-time read") << 1;
    QTest::newRow("idle, polling") << 2;
    QTest::newRow("waiting for a lost answer") << 3;
    QTest::newRow("pausing before the erase") << 4;
}

void TestLink::shutdownNeverHangs()
{
    QFETCH(int, stage);
    if (stage == 0)
        sim::detach(0);
    if (stage == 1) {
        sim::Timing t = sim::Timing::ideal();
        t.commandUs = 5000;
        sim::setTiming(t);
    }
    harness->start();
    if (stage >= 2) {
        QSignalSpy sync(harness, &LinkHarness::syncDone);
        QVERIFY(sync.wait(kLinkWaitMs));
    }
    if (stage == 3) {
        sim::Faults f;
        f.dropReplies = 1000;
        sim::setFaults(0, f);
        MutexLock lock(gMac.modelMutex);
        clearPreset(1);
    }
    if (stage == 4) {
        MutexLock lock(gMac.modelMutex);
        gMac.var.firmwareData = QByteArray(96, 'x');
        syncProgramPackage(IAP_PACKAGE);
    }
    QTest::qWait(stage == 4 ? 600 : 150);
    QVERIFY(harness->stop(kShutdownBoundMs));
}

TESSALY_SHARDED_GUILESS_MAIN(TestLink)
#include "tst_link.moc"
