#include "COMThread.h"


#include <mutex>

#include "link/BatchRefusal.h"
#include "link/ChangeSync.h"
#include "link/CommandSequences.h"
#include "link/Frame.h"
#include "link/FrameDump.h"
#include "link/WholeDeviceRead.h"
#include "link/USBThread.h"
#include "link/UnitView.h"
#include "link/UnreadRecords.h"
#include "model/MacState.h"
#include "model/LogCategories.h"

namespace {

constexpr int kIdleSleepMs = 50;
constexpr int kEraseDelayMs = 2000;
constexpr int kQuietOpenAttempts = 5;
constexpr int kQuietOpenRetryMs = 200;

bool isEraseFrame(const QByteArray &f)
{
    return frameHeadOf(f).is(DT_SYSTEM, IAP_ERASE);
}

bool isStatusPoll(const QByteArray &f)
{
    return frameHeadOf(f).is(DT_SYSTEM, LED_DATA);
}

// The boot loader appends every package it receives and the packages carry no
// address, so a package sent twice would corrupt the image unseen.
bool isUpgradePackage(const QByteArray &f)
{
    const FrameHead h = frameHeadOf(f);
    return h.is(DT_SYSTEM, IAP_PACKAGE) || h.is(DT_SYSTEM, DSP_PACKAGE);
}

// Reads and writes of records, names and system blocks, and the system reads:
// an error answer to them is taken as lost and the frame sent again. The
// upgrade, the factory reset and the passwords keep their own meaning of it.
bool isResentOnError(const QByteArray &f)
{
    const FrameHead h = frameHeadOf(f);
    if (!h.valid)
        return false;
    if (h.dataType == DT_INPUT || h.dataType == DT_OUTPUT)
        return true;
    if (h.dataType != DT_SYSTEM)
        return false;
    if (h.frameType == FT_READ)
        return true;
    const SystemCommandInfo *info = systemCommandInfo(uint8_t(h.channelId));
    return info && (info->payload == SystemPayload::Block || info->payload == SystemPayload::GroupName);
}

bool isUpgradeEnd(const QByteArray &f)
{
    const FrameHead h = frameHeadOf(f);
    return h.is(DT_SYSTEM, IAP_END) || h.is(DT_SYSTEM, DSP_END);
}

// Past the request to enter it, the unit is in its boot loader, without a whole image until the end is taken.
bool isInBootLoaderStep(const QByteArray &f)
{
    const FrameHead h = frameHeadOf(f);
    return h.is(DT_SYSTEM, IAP_ERASE) || h.is(DT_SYSTEM, IAP_PACKAGE) || h.is(DT_SYSTEM, IAP_END);
}

bool isVersionRead(const QByteArray &f)
{
    const FrameHead h = frameHeadOf(f);
    return h.frameType == FT_READ && h.is(DT_SYSTEM, SOFTWARE_VERSION);
}

int queueLength()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.sendQueue.size();
}

// The queue may have been emptied and refilled while the frame was out; only
// the very frame that was sent counts as the head. Queued byte arrays are never
// modified, so a shared copy identifies its frame.
bool headIs(const QByteArray &sent) REQUIRES(gMac.modelMutex)
{
    return !gMac.sendQueue.isEmpty() && gMac.sendQueue.first().constData() == sent.constData();
}

bool isHead(const QByteArray &sent)
{
    MutexLock lock(gMac.modelMutex);
    return headIs(sent);
}

// The head answered: the mirror takes what a write did.
bool takeAnsweredHead(const QByteArray &sent) REQUIRES(gMac.modelMutex)
{
    if (!headIs(sent))
        return false;
    acknowledgeWrite(sent);
    gMac.sendQueue.removeFirst();
    headLeftQueue(sent);
    return true;
}

} // namespace

COMThread::COMThread(QObject *parent) : QThread(parent), usbThread(new USBThread(this))
{
    connect(usbThread, SIGNAL(usb_connect(QString)), this, SLOT(rec_Usbconnect(QString)));
    connect(usbThread, SIGNAL(usb_disconnect()), this, SLOT(rec_Usbdisconnect()));
    connect(usbThread, SIGNAL(usb_send_error()), this, SLOT(rec_Usbsenderror()));
    usbThread->start(QThread::InheritPriority);
}

COMThread::~COMThread()
{
    stop();
    wait();
    usbThread->wait();
}

void COMThread::stop()
{
    isQuit = true;
    usbThread->stop();
}

void COMThread::openUsb() { usbThread->requestOpen(); }
void COMThread::pauseReading() { usbThread->pauseReading(); }
void COMThread::resumeReading() { usbThread->resumeReading(); }
void COMThread::reportFailure() { emit update(UPDATE_COMM_FAILED, 0, 0, 0, 0, 0); }

void COMThread::rec_Usbconnect(QString dev_str) { emit usb_connect(dev_str); }
void COMThread::rec_Usbdisconnect() { emit usb_disconnect(); }
void COMThread::rec_Usbsenderror() { emit usb_send_error(); }

void COMThread::sendData(const QByteArray &bytes)
{
    if (bytes.isEmpty()) {
        qCDebug(lcLink).noquote() << "sendData bytes.isEmpty()!";
        return;
    }
    logPacketHeader(bytes);
    for (int at = 0; at < bytes.size(); at += kReportBytes)
        usbThread->sendDataWithSignals(bytes.mid(at, kReportBytes).leftJustified(kReportBytes, '\0'));
}

void COMThread::logPacketHeader(const QByteArray &frame)
{
    const FrameHead h = frameHeadOf(frame);
    if (!h.valid || isStatusPoll(frame))
        return;
    qCDebug(lcLink).noquote() << "#SED GP:" << h.userId << ",dt:" << h.dataType << ",ch:" << h.channelId
                              << ",id:" << h.dataId << ",len:" << h.dataLen;
}

void COMThread::dumpFrame(const QString &prefix, const QByteArray &frame)
{
    for (const QString &line : frameDumpLines(prefix, frame))
        qCDebug(lcLink).noquote() << line;
}

void COMThread::run()
{
    for (;;) {
        if (isQuit) {
            qCDebug(lcLink).noquote() << "COMThread quit-------------------------------------------------------------------------------------》";
            return;
        }
        if (!gMac.var.isConnected) {
            msleep(kTickMs);
            continue;
        }
        if (usbThread->isResumePending()) {
            msleep(1);
            continue;
        }
        QByteArray head;
        bool queued = false;
        {
            MutexLock lock(gMac.modelMutex);
            queued = !gMac.sendQueue.isEmpty();
            if (queued)
                head = gMac.sendQueue.first();
        }
        if (queued)
            sendHead(head);
        // An upgrade keeps its steps queued from the first to the end, and ends
        // before the queue is seen empty: the idle pass never runs in one.
        else if (gMac.var.isSyncDone)
            idlePass();
        else
            msleep(1);
    }
}

void COMThread::sendHead(const QByteArray &head)
{
    // The version read asks whether the unit runs its program again.
    if (gMac.var.isFirmwareNeeded && !isUpgradeFrame(head) && !isVersionRead(head)) {
        refuseBatch(head);
        return;
    }
    usbThread->expectReply(head);
    tickCount = 0;
    retryCount = 0;
    if (isEraseFrame(head) && !prepareErase())
        return;
    sendData(head);
    const bool isWake = isWakePacket(head);
    if (isWake)
        gMac.var.isRecvReply = true;

    const Outcome outcome = isWake ? Outcome::Answered
                                   : awaitAnswer(head, gMac.var.isUpgrading ? kUpgradeReplyTicks : kReplyTicks);
    switch (outcome) {
    case Outcome::Answered:
        frameAnswered(head, isWake);
        break;
    case Outcome::Abandoned:
        afterFrame();
        break;
    case Outcome::Failed:
        frameFailed(head);
        break;
    }
}

// An answer to a frame whose batch was replaced while it was out counts for
// nothing: only the head of the queue is removed and reported.
void COMThread::frameAnswered(const QByteArray &head, bool isWake)
{
    if (!isWake && heldAnswerIsError()) {
        frameRefused(head);
        return;
    }
    bool removed;
    bool readBack;
    {
        MutexLock lock(gMac.modelMutex);
        // Reads outside a batch are asked only after a refusal.
        const FrameHead h = frameHeadOf(head);
        readBack = !headIsBatchFrame() && h.valid && h.frameType == FT_READ;
        removed = takeAnsweredHead(head);
    }
    // Whatever the unit answered to the end, the upgrade is over; before the
    // reply is reported, so that the window finds it over.
    if (removed && isUpgradeEnd(head))
        gMac.var.isUpgrading = false;
    if (removed && !isWake)
        emitWithReplyHeader(UPDATE_REPLY);
    if (removed && readBack)
        emitWithReplyHeader(UPDATE_READ_BACK);
    // A running upgrade does not depend on the version check.
    if (!gMac.var.isVersionOk && !gMac.var.isUpgrading) {
        versionMismatch();
        return;
    }
    if (removed && isVersionRead(head) && gMac.var.isFirmwareNeeded)
        leaveFirmwareNeeded();
    afterFrame();
}

// An error answer to the last send of a frame (to the only one of a code, a
// reset or an upgrade step). A unit that will not read its version is in its
// boot loader. Everything else leaves the link up: what the frame carried goes
// back, its command ends, and the unit is asked what it holds; a read at
// connection is left out and the rest of the read goes on.
void COMThread::frameRefused(const QByteArray &head)
{
    if (isVersionRead(head) && isHead(head)) {
        versionRefused(head);
        return;
    }
    bool replaced;
    RefusalScope refusal = RefusalScope::Setting;
    {
        MutexLock lock(gMac.modelMutex);
        // An answer to a frame of a batch replaced while it was out counts for nothing.
        replaced = !headIs(head);
        if (!replaced)
            refusal = takeRefusal(head);
    }
    // What the unit just refused to report is asked again a pace from now.
    if (!replaced && frameHeadOf(head).frameType == FT_READ)
        passesSinceUnreadAsk = 0;
    if (replaced) {
        afterFrame();
        return;
    }
    dumpFrame(refusal == RefusalScope::Batch ? "设备拒绝，命令中止 " : "设备拒绝，已恢复 ", head);
    switch (refusal) {
    case RefusalScope::ReadBack:
        // Asked again at idle points; said once while it stays unread.
        emitWithFrameHeader(UPDATE_READ_BACK_REFUSED, head);
        break;
    case RefusalScope::AskedAgain:
        break;
    case RefusalScope::ConnectRead:
        emitWithFrameHeader(UPDATE_READ_REFUSED, head);
        break;
    case RefusalScope::Setting:
        emitWithReplyHeader(UPDATE_REPLY);
        if (isResentOnError(head))
            emitWithReplyHeader(UPDATE_WRITE_REFUSED);
        break;
    case RefusalScope::Batch:
        // Before the reply is reported, so that the window finds the upgrade over.
        if (isUpgradeFrame(head))
            upgradeRefused(head);
        emitWithReplyHeader(UPDATE_REPLY);
        emitWithFrameHeader(UPDATE_BATCH_REFUSED, head);
        break;
    }
    afterFrame();
}

// A unit that will not read its version is in its boot loader. It is asked
// again while it needs its firmware: a refusal then changes nothing.
void COMThread::versionRefused(const QByteArray &head)
{
    bool entering = false;
    {
        MutexLock lock(gMac.modelMutex);
        if (headIs(head)) {
            noteUnread(head);
            entering = !gMac.var.isFirmwareNeeded;
            if (!entering) {
                gMac.sendQueue.removeFirst();
                headLeftQueue(head);
            }
        }
    }
    passesSinceUnreadAsk = 0;
    if (entering) {
        qCDebug(lcLink).noquote() << "读取固件版本失败";
        enterFirmwareNeeded();
    }
    afterFrame();
}

// The unit's program answered its version read: the window reads it again.
void COMThread::leaveFirmwareNeeded()
{
    gMac.var.isFirmwareNeeded = false;
    qCDebug(lcLink).noquote() << "设备程序已回应固件版本，不再需要重新加载固件";
    emit update(UPDATE_PROGRAM_ANSWERED, 0, 0, 0, 0, 0);
}

// A refused step ends the upgrade; past the request to enter it the unit is
// left in its boot loader.
void COMThread::upgradeRefused(const QByteArray &head)
{
    gMac.var.isUpgrading = false;
    if (isInBootLoaderStep(head))
        enterFirmwareNeeded();
}

// A unit with other firmware is said once a connection: the rest of its read
// is dropped, so no later answer finds the mismatch again.
void COMThread::versionMismatch()
{
    dropLostBatch();
    emit update(UPDATE_FIRMWARE_MISMATCH, 0, 0, 0, 0, 0);
}

// From here on only an upgrade is sent. The batch that found the boot loader
// is dropped; edits it did not carry were never sent and go back.
void COMThread::enterFirmwareNeeded()
{
    bool editsRefused;
    {
        MutexLock lock(gMac.modelMutex);
        editsRefused = dropBatch("设备需要重新加载固件");
        gMac.var.isFirmwareNeeded = true;
    }
    qCDebug(lcLink).noquote() << "设备在引导程序中，需要重新加载固件";
    emit update(UPDATE_FIRMWARE_NEEDED, 0, 0, 0, 0, 0);
    if (editsRefused)
        emit update(UPDATE_COMMAND_REFUSED, 0, 0, 0, 0, 0);
}

// A batch queued while the unit needs its firmware is dropped unsent, all of
// it, with what its commands and the edits since changed in the model. The
// refusal is its only end: no progress, no sync done.
void COMThread::refuseBatch(const QByteArray &head)
{
    {
        MutexLock lock(gMac.modelMutex);
        if (!headIs(head))
            return;
        dropBatch("设备需要重新加载固件");
    }
    dumpFrame("设备需要重新加载固件，不发送 ", head);
    const FrameHead h = frameHeadOf(head);
    emit update(UPDATE_COMMAND_REFUSED, ushort(h.frameType), ushort(h.userId), ushort(h.dataType),
                ushort(h.channelId), ushort(h.dataId));
}

// Returns whether a command or an edit's change went back.
bool COMThread::dropBatch(const char *why)
{
    failWholeDeviceRead(why);
    const bool commandDropped = commandRunning() != QueuedBatch::None;
    const bool dropped = dropQueue() || commandDropped;
    const bool reverted = giveBackUnsent() || dropped;
    // The polls go on, so that an unplugged unit is noticed.
    gMac.var.isSyncDone = true;
    return reverted;
}

// Sleeps in ticks so that a stop is seen within one; false when stopped.
bool COMThread::pause(int ms)
{
    for (int waited = 0; waited < ms; waited += kTickMs) {
        if (isQuit)
            return false;
        msleep(kTickMs);
    }
    return !isQuit;
}

// The boot loader needs a moment after entering; the device comes back under
// it and is reopened quietly, a few times if it is late.
bool COMThread::prepareErase()
{
    qCDebug(lcLink).noquote() << "在进入iap包后，要等一会再发擦除包";
    if (!pause(kEraseDelayMs))
        return false;
    for (int attempt = 0; attempt < kQuietOpenAttempts; ++attempt) {
        if (usbThread->requestQuietOpen(isQuit))
            return true;
        if (!pause(kQuietOpenRetryMs))
            return false;
    }
    qCDebug(lcLink).noquote() << "openUsbWithSignals 重新打开失败";
    return true;
}

COMThread::Outcome COMThread::awaitAnswer(const QByteArray &frame, int tickLimit)
{
    for (;;) {
        if (usbThread->hasReply()) {
            if (!resendRefused(frame))
                return Outcome::Answered;
            continue;
        }
        usbThread->waitForReply(kTickMs);
        if (isQuit)
            return usbThread->hasReply() ? Outcome::Answered : Outcome::Abandoned;
        if (++tickCount <= tickLimit)
            continue;
        tickCount = 0;
        // Not sent again once its batch was replaced.
        if (!gMac.var.isConnected || !isHead(frame))
            return usbThread->hasReply() ? Outcome::Answered : Outcome::Abandoned;
        if (++retryCount >= kSendsPerFrame || (isUpgradePackage(frame) && !usbThread->hasReply()))
            return Outcome::Failed;
        if (usbThread->hasReply())
            continue;
        sendData(frame);
    }
}

bool COMThread::heldAnswerIsError()
{
    return usbThread->lastReplyHead().frameType == FT_ERROR;
}

// An error answer with sends left counts as a lost answer: the frame goes out again at once.
bool COMThread::resendRefused(const QByteArray &frame)
{
    if (retryCount + 1 >= kSendsPerFrame || !isResentOnError(frame) || !heldAnswerIsError() || !isHead(frame))
        return false;
    ++retryCount;
    tickCount = 0;
    dumpFrame("错误应答，重发 ", frame);
    usbThread->expectReply(frame);
    sendData(frame);
    return true;
}

void COMThread::afterFrame()
{
    bool commandEnded;
    {
        MutexLock lock(gMac.modelMutex);
        commandEnded = gMac.commandsEnded != commandsTold;
        commandsTold = gMac.commandsEnded;
    }
    if (commandEnded)
        emit update(UPDATE_COMMAND_ENDED, 0, 0, 0, 0, 0);
    if (gMac.isProgressShown)
        emit update(UPDATE_PROGRESS, ushort(queueLength()), 0, 0, 0, 0);
    bool drained = false;
    {
        MutexLock lock(gMac.modelMutex);
        // The replies have kept the mirror; what still differs was edited
        // meanwhile and goes out with the next change sync.
        drained = gMac.sendQueue.isEmpty() && !gMac.var.isSyncDone;
        if (drained) {
            gMac.var.isSyncDone = true;
            gMac.var.isSyncNotify = true;
        }
    }
    if (drained)
        emit update(UPDATE_SYNC_DONE, 0, 0, 0, 0, 0);
}

void COMThread::frameFailed(const QByteArray &head)
{
    // A frame of a batch already replaced ends nothing: least of all an upgrade queued since.
    if (!isHead(head)) {
        dumpFrame("批次已被替换，不报告失败 ", head);
        afterFrame();
        return;
    }
    // The flag first, so the main window sees it with the signal.
    gMac.var.isLinkLost = true;
    dumpFrame(isUpgradePackage(head) ? "升级包没有回应，不再重发 " : "RetryCnt 3 发送失败 数据", head);
    if (isUpgradeFrame(head)) {
        upgradeFailed();
        return;
    }
    dropLostBatch();
    emit update(UPDATE_COMM_FAILED, 0, 0, 0, 0, 0);
}

// The rest of a batch whose link is lost would go to whatever unit comes
// next, before its connect-time read: it is dropped, and what its writes
// carried given back. Nothing goes out until the window has acted on the loss.
void COMThread::dropLostBatch()
{
    MutexLock lock(gMac.modelMutex);
    failWholeDeviceRead("没有可用的回应");
    dropQueue();
    gMac.var.isSyncDone = false;
}

// An upgrade that lost its amplifier cannot go on: drop it and search again.
// It is reported as that failure alone, once the upgrade is over, so the window
// cannot take it for a lost link whenever it looks; and before the search can
// announce the unit again.
void COMThread::upgradeFailed()
{
    {
        MutexLock lock(gMac.modelMutex);
        dropQueue();
    }
    gMac.var.isUpgrading = false;
    emit update(UPDATE_UPGRADE_FAILED, 0, 0, 0, 0, 0);
    usbThread->pauseReading();
}

// While the unit needs its firmware an edit cannot be sent: it is refused and undone.
void COMThread::idlePass()
{
    gMac.var.isCmdQueued = false;
    bool editsRefused = false;
    {
        MutexLock lock(gMac.modelMutex);
        // Queued since the queue was seen empty, an upgrade perhaps: it goes
        // first, and a change queued behind it would reach a restarting unit.
        if (!gMac.sendQueue.isEmpty())
            return;
        if (gMac.var.isFirmwareNeeded)
            editsRefused = giveBackUnsent();
        else
            syncChangedParams();
    }
    if (editsRefused)
        emit update(UPDATE_COMMAND_REFUSED, 0, 0, 0, 0, 0);
    if (gMac.var.isCmdQueued) {
        // Paces the change sync, so a drag on a control goes out as few writes.
        msleep(kIdleSleepMs);
        return;
    }
    // Its reads go out first; the poll comes with the next pass.
    if (askUnreadWhenDue())
        return;
    pollStatus();
    waitForQueuedFrame(kIdleSleepMs, isQuit);
}

// What the unit did not report is asked again every kUnreadAskPasses passes
// that found nothing to sync: a unit that keeps refusing costs a few frames
// now and then, and the polls and the change sync go on between. A unit that
// needs its firmware is asked its version only, if that is what it refused.
bool COMThread::askUnreadWhenDue()
{
    if (++passesSinceUnreadAsk < kUnreadAskPasses)
        return false;
    passesSinceUnreadAsk = 0;
    MutexLock lock(gMac.modelMutex);
    // Queued since the pass began, an upgrade perhaps: nothing goes in front of it.
    return gMac.sendQueue.isEmpty() && askUnreadAgain(gMac.var.isFirmwareNeeded);
}

void COMThread::pollStatus()
{
    QByteArray poll;
    {
        MutexLock lock(gMac.modelMutex);
        buildStatusPoll(poll);
    }
    usbThread->expectReply(poll);
    tickCount = 0;
    retryCount = 0;
    sendData(poll);
    if (usbThread->hasReply())
        return;
    for (;;) {
        usbThread->waitForReply(kTickMs);
        if (isQuit)
            return;
        if (++tickCount > kPollReplyTicks) {
            tickCount = 0;
            if (!gMac.var.isConnected)
                return;
            if (++retryCount >= kSendsPerFrame) {
                gMac.var.isLinkLost = true;
                dumpFrame("灯包 3 发送失败 ", poll);
                qCDebug(lcLink).noquote() << "已斷開連接1" << "true";
                emit update(UPDATE_COMM_FAILED, 0, 0, 0, 0, 0);
                return;
            }
            if (usbThread->hasReply())
                return;
            sendData(poll);
        } else if (usbThread->hasReply()) {
            bool changed = false;
            {
                MutexLock lock(gMac.modelMutex);
                changed = gMac.var.deviceSource != gMac.var.lastSource;
                if (changed)
                    gMac.var.lastSource = gMac.var.deviceSource;
            }
            if (changed)
                emitWithReplyHeader(UPDATE_SOURCE_CHANGED);
            return;
        }
    }
}

void COMThread::emitWithReplyHeader(ushort type)
{
    emitWithHead(type, usbThread->lastReplyHead());
}

void COMThread::emitWithFrameHeader(ushort type, const QByteArray &frame)
{
    emitWithHead(type, frameHeadOf(frame));
}

void COMThread::emitWithHead(ushort type, const FrameHead &h)
{
    emit update(type, ushort(h.frameType), ushort(h.userId), ushort(h.dataType), ushort(h.channelId), ushort(h.dataId));
}

// Keeps the meta-object code with the class, so programs that do not use the link need no HID library.
#include "moc_COMThread.cpp"
