/*
 * Finds the amplifier over HID, opens it, feeds its input reports to the frame parser and hands
 * matching answers to the sending thread. Each turn of run serves the requests other threads have
 * raised as flags, then makes one reading or searching pass as state says. A sender calls
 * expectReply before sendDataWithSignals, then waitForReply and lastReplyHead; in the other order
 * a quick answer would be dropped or wiped. deviceMutex guards the handle against writes and
 * closes, replyMutex the awaited and kept headers, and gMac.modelMutex the device table.
 */
#include "USBThread.h"

#include <QDateTime>

#include <hidapi.h>

#include <chrono>
#include <functional>
#include <cstring>

#include "link/CommandSequences.h"
#include "link/Frame.h"
#include "link/FrameDump.h"
#include "link/UsbDevTable.h"
#include "model/LogCategories.h"

namespace {

constexpr int kIdleSleepMs = 50;
constexpr int kDrainReportsMax = 64;
constexpr int kNoHandleLogIntervalMs = 1000;
constexpr int kQuitCheckMs = 10;

void copyText(char *dst, const char *src)
{
    // strncpy adds no terminator when the source fills the space, so the last element is set by
    // hand. HID strings may be null and then become empty text.
    std::strncpy(dst, src ? src : "", kUsbTextLen - 1);
    dst[kUsbTextLen - 1] = '\0';
}

void copyText(wchar_t *dst, const wchar_t *src)
{
    std::wcsncpy(dst, src ? src : L"", kUsbTextLen - 1);
    dst[kUsbTextLen - 1] = L'\0';
}

UsbDevInfo entryOf(const hid_device_info &d)
{
    UsbDevInfo e{};
    copyText(e.path, d.path);
    e.vendorId = d.vendor_id;
    e.productId = d.product_id;
    copyText(e.serialNumber, d.serial_number);
    e.releaseNumber = d.release_number;
    copyText(e.manufacturer, d.manufacturer_string);
    copyText(e.product, d.product_string);
    e.usagePage = d.usage_page;
    e.usage = d.usage;
    e.interfaceNumber = d.interface_number;
    return e;
}

void logEntry(int i, const UsbDevInfo &e)
{
    qCDebug(lcLink).noquote() << i << "==========================:->";
    qCDebug(lcLink).noquote() << "path path:" << e.path;
    qCDebug(lcLink).noquote() << "path VID:" << e.vendorId;
    qCDebug(lcLink).noquote() << "path PID:" << e.productId;
    qCDebug(lcLink).noquote() << "path serial_number:" << QString::fromWCharArray(e.serialNumber);
    qCDebug(lcLink).noquote() << "path release_number:" << e.releaseNumber;
    qCDebug(lcLink).noquote() << "path manufacturer_string:" << QString::fromWCharArray(e.manufacturer);
    qCDebug(lcLink).noquote() << "path product_string:" << QString::fromWCharArray(e.product);
    qCDebug(lcLink).noquote() << "path usage_page:" << e.usagePage;
    qCDebug(lcLink).noquote() << "path usage:" << e.usage;
    qCDebug(lcLink).noquote() << "path interface_number:" << e.interfaceNumber;
    qCDebug(lcLink).noquote() << i << "==========================:<-";
}

} // namespace

// The first scan runs on the constructing thread and only fills the table; nothing is opened.
// Setting lastScanMs makes the first searching pass wait a full interval before it scans again.
USBThread::USBThread(QObject *parent) : QThread(parent)
{
    const bool initialised = hid_init() == 0;
    qCDebug(lcLink).noquote() << (initialised ? "USBThread hid_init success!" : "USBThread hid_init fail!");
    {
        MutexLock lock(gMac.modelMutex);
        usbDevCount = 0;
        usbDevIndex = 0;
    }
    check_usb();
    lastScanMs = nowMs();
}

// The thread must have left run before the handle is closed here, or a read could still be using
// it.
USBThread::~USBThread()
{
    stop();
    wait();
    closeDevice();
}

qint64 USBThread::nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void USBThread::run()
{
    for (;;) {
        if (isQuit) {
            closeDevice();
            qCDebug(lcLink).noquote() << "USB quit";
            // Releases a caller still waiting in requestQuietOpen.
            finishQuietOpen(false);
            return;
        }
        serveRequests();
        switch (state.load()) {
        case State::Reading: readPass(); break;
        case State::Searching: searchPass(); break;
        }
    }
}

// The close comes first, so that one left over from a failed write cannot hit the handle a
// following open creates. Each flag is cleared before its work, so a request raised meanwhile is
// kept for the next turn.
void USBThread::serveRequests()
{
    if (isCloseRequested.exchange(false))
        closeDevice();
    if (isOpenRequested.exchange(false))
        open_usb();
    if (isQuietOpenRequested.exchange(false))
        finishQuietOpen(openUsbWithSignals());
    if (isResumeRequested.exchange(false) && handle)
        startReading();
}

void USBThread::readPass()
{
    if (!handle) {
        msleep(kReadTimeoutMs);
        const qint64 now = nowMs();
        if (now - lastNoHandleLogMs >= kNoHandleLogIntervalMs) {
            lastNoHandleLogMs = now;
            qCDebug(lcLink).noquote() << "USB hid_read_timeout usbthread_handle == nullptr";
        }
        return;
    }
    // Connected and with the last answer kept, no answer is being waited for, so the idle timeout
    // applies.
    const bool idle = gMac.var.isConnected && isReplyHeld;
    const int n = hid_read_timeout(handle, readBuf, kReportBytes, idle ? kIdleReadTimeoutMs : kReadTimeoutMs);
    if (n < kReportBytes) {
        // A timeout returns at once when the device is gone, so pace the retries.
        if (n < 0)
            msleep(kReadTimeoutMs);
        return;
    }
    feedReport(n);
    // After a quiet open the connection is announced only here, once the unit has delivered a
    // whole report, and just once per open.
    if (!gMac.var.isConnected && !gMac.var.isLinkPaused && !isAnnounced) {
        isAnnounced = true;
        state = State::Reading;
        emit usb_connect(QString());
    }
}

// The reply flag is checked after each byte, while rxHead still describes the frame just finished;
// a second frame in the same report would overwrite it.
void USBThread::feedReport(int length)
{
    startRxReport(readBuf, length);
    const std::function<bool()> isAwaited = [this] { return answersAwaitedFrame(); };
    for (int i = 0; i < length; ++i) {
        parseRxByte(readBuf[i], isAwaited);
        if (gMac.var.isRecvReply && !isReplyHeld)
            holdReply();
    }
}

// Whether the good frame in rxHead answers the frame awaiting its answer,
// echoing its UserID, DataType, ChannelID and DataID, with no answer kept yet.
// Anything else (a late duplicate, an answer to an earlier send) is dropped
// before it is decoded.
bool USBThread::answersAwaitedFrame()
{
    std::lock_guard<std::mutex> lock(replyMutex);
    // rxHead belongs to this thread; the sending thread reads the copy.
    const int32_t *h = gMac.var.rxHead;
    if (echoesAwaited(h) && !isReplyHeld)
        return true;
    qCDebug(lcLink).noquote() << "回应与请求不符，忽略: GP:" << h[HeadUserId] << ",dt:" << h[HeadDataType]
                       << ",ch:" << h[HeadChannelId] << ",id:" << h[HeadDataId];
    return false;
}

// Call with replyMutex held. The FrameType is not compared, so data, acknowledgement and error
// answers all match.
bool USBThread::echoesAwaited(const int32_t *h) const
{
    return h[HeadUserId] == expectedHead[0] && h[HeadDataType] == expectedHead[1]
           && h[HeadChannelId] == expectedHead[2] && h[HeadDataId] == expectedHead[3];
}

// The parser raises isRecvReply once it has dispatched an awaited frame; the
// sender takes the answer only once its header is kept here.
void USBThread::holdReply()
{
    std::lock_guard<std::mutex> lock(replyMutex);
    // expectReply may have cleared the flag, or awaited another frame, since it was seen.
    if (isReplyHeld || !gMac.var.isRecvReply)
        return;
    const int32_t *h = gMac.var.rxHead;
    if (!echoesAwaited(h)) {
        gMac.var.isRecvReply = false;
        return;
    }
    std::memcpy(replyHead, h, sizeof replyHead);
    isReplyHeld = true;
    replyCond.notify_all();
}

void USBThread::searchPass()
{
    // Scans once at least kScanIntervalMs has passed. The time is noted even while the link is
    // paused, so a pause that ends is followed by a scan at the next interval, not at once.
    const qint64 now = nowMs();
    if (now - lastScanMs <= kScanIntervalMs - 1) {
        idleWait(kIdleSleepMs);
        return;
    }
    lastScanMs = now;
    if (gMac.var.isLinkPaused)
        return;
    if (check_usb()) {
        {
            MutexLock lock(gMac.modelMutex);
            usbDevIndex = 0;
        }
        open_usb();
    } else {
        gMac.var.isLinkLost = false;
    }
}

// Enumerates into a local table without the model lock and takes the lock just to publish it. The
// whole table is copied, so zeroed entries replace those of units that have gone. A chosen index
// survives when several units are listed; openEntry checks its range.
int USBThread::check_usb()
{
    UsbDevInfo found[kUsbDevTableSize] = {};
    int count = 0;
    hid_device_info *list = hid_enumerate(kAmplifierVendorId, kAmplifierProductId);
    for (hid_device_info *d = list; d && count < kUsbDevTableSize; d = d->next) {
        found[count] = entryOf(*d);
        logEntry(count, found[count]);
        ++count;
    }
    // The list owns the strings, so it is freed only after entryOf has copied them.
    hid_free_enumeration(list);

    MutexLock lock(gMac.modelMutex);
    std::copy(std::begin(found), std::end(found), std::begin(usbDevTable));
    usbDevCount = count;
    if (count <= 1)
        usbDevIndex = 0;
    return count > 0 ? 1 : 0;
}

// Opens the table entry at usbDevIndex and starts reading. The path is emptied first so that
// callers can log it even when the index is out of range. closeDevice locks deviceMutex itself, so
// it must be called without that lock held.
bool USBThread::openEntry(const char *logPrefix, char (&path)[kUsbTextLen])
{
    path[0] = '\0';
    {
        MutexLock lock(gMac.modelMutex);
        if (usbDevIndex < 0 || usbDevIndex >= usbDevCount) {
            qCDebug(lcLink).noquote() << logPrefix << "设备序号超出范围:" << usbDevIndex << usbDevCount;
            return false;
        }
        copyText(path, usbDevTable[usbDevIndex].path);
    }
    closeDevice();
    qCDebug(lcLink).noquote() << QString("%1 curPath:").arg(logPrefix) << path;
    hid_device *opened = hid_open_path(path);
    if (!opened)
        return false;
    {
        // The new handle and the permission to write appear together, so a sender never meets one
        // without the other.
        std::lock_guard<std::mutex> lock(deviceMutex);
        handle = opened;
        isWriteClosed = false;
    }
    qCDebug(lcLink).noquote() << QString("%1 USB设备打开成功!").arg(logPrefix);
    startReading();
    return true;
}

// The parser starts clean and nothing the device buffered before counts as an answer.
void USBThread::startReading()
{
    resetRxParser();
    drainInput();
    state = State::Reading;
}

void USBThread::drainInput()
{
    // A timeout of 0 returns at once when nothing is buffered. The bound of 64 reports keeps a
    // unit that sends without pause from holding the thread here.
    for (int i = 0; i < kDrainReportsMax && hid_read_timeout(handle, readBuf, kReportBytes, 0) > 0; ++i) {
    }
}

int USBThread::open_usb()
{
    char path[kUsbTextLen];
    if (!openEntry("open_usb", path)) {
        qCDebug(lcLink).noquote() << "open_usb 打开USB失败:" << path;
        return 0;
    }
    isAnnounced = true;
    emit usb_connect(QString());
    return 1;
}

// Opens without emitting usb_connect; readPass emits it later if the unit is still not marked
// connected.
bool USBThread::openUsbWithSignals()
{
    char path[kUsbTextLen];
    // The boot loader may come up under another path: search once and try again.
    const bool ok = openEntry("openUsbWithSignals", path) || (check_usb() && openEntry("openUsbWithSignals", path));
    if (ok)
        isAnnounced = false;
    return ok;
}

// Leaves state alone, unlike close_usb; a reading pass without a handle just sleeps and logs.
void USBThread::closeDevice()
{
    std::lock_guard<std::mutex> lock(deviceMutex);
    if (handle)
        hid_close(handle);
    handle = nullptr;
}

void USBThread::close_usb()
{
    {
        std::lock_guard<std::mutex> lock(deviceMutex);
        if (handle) {
            hid_close(handle);
            handle = nullptr;
            qCDebug(lcLink).noquote() << "USBThread close_usb";
        } else {
            qCDebug(lcLink).noquote() << "close_usb 关闭句柄为空！";
        }
    }
    state = State::Searching;
}

void USBThread::sendDataWithSignals(const QByteArray &piece)
{
    int result = -1;
    {
        std::lock_guard<std::mutex> lock(deviceMutex);
        // hidapi expects the report id in front of the data. A shorter piece is padded with zeros,
        // so no bytes of the previous report go out with it; a longer one is cut.
        writeBuf[0] = reportId;
        std::memset(writeBuf + 1, 0, kReportBytes);
        std::memcpy(writeBuf + 1, piece.constData(), qMin(piece.size(), kReportBytes));
        if (handle && !isWriteClosed)
            result = hid_write(handle, writeBuf, sizeof writeBuf);
        else
            qCDebug(lcLink).noquote() << "USBThread sendDataWithSignals nullptr";
        // Later writes fail straight away until openEntry has a new handle.
        if (result < 0)
            isWriteClosed = true;
    }
    if (result >= 0)
        return;
    // The close is left to the receiving thread, which may be inside a read on this handle. During
    // an upgrade neither the search nor the error signal follows.
    isCloseRequested = true;
    qCDebug(lcLink).noquote() << "发送失败:" << result;
    if (!gMac.var.isUpgrading) {
        state = State::Searching;
        emit usb_send_error();
    }
}

void USBThread::sendStatusPoll()
{
    if (gMac.var.isConnected)
        return;
    // The model lock is released before the USB write, so a slow device does not hold up its other
    // users.
    QByteArray poll;
    {
        MutexLock lock(gMac.modelMutex);
        buildStatusPoll(poll);
    }
    sendDataWithSignals(poll.leftJustified(kReportBytes, '\0'));
}

QString USBThread::readBufferHex() const { return hexText(QString(), readBuf, kReportBytes); }
QString USBThread::writeBufferHex() const { return hexText(QString(), writeBuf, kReportBytes); }

// The handle stays open; a later resume has effect only if there still is one.
void USBThread::pauseReading() { state = State::Searching; }

// Reading resumes on the receiving thread, after it has dropped stale input.
void USBThread::resumeReading()
{
    // The flag is set before the lock is taken. Since idleWait checks it under that lock, the
    // notification cannot fall between its check and its sleep.
    isResumeRequested = true;
    std::lock_guard<std::mutex> lock(replyMutex);
    replyCond.notify_all();
}

// Sleeps, but wakes at once for a request of another thread.
void USBThread::idleWait(int ms)
{
    std::unique_lock<std::mutex> lock(replyMutex);
    replyCond.wait_for(lock, std::chrono::milliseconds(ms), [this] {
        return isQuit || isOpenRequested || isQuietOpenRequested || isCloseRequested || isResumeRequested;
    });
}

void USBThread::stop()
{
    isQuit = true;
    std::lock_guard<std::mutex> lock(replyMutex);
    replyCond.notify_all();
}

void USBThread::requestOpen()
{
    isOpenRequested = true;
    std::lock_guard<std::mutex> lock(replyMutex);
    replyCond.notify_all();
}

bool USBThread::requestQuietOpen(const std::atomic<bool> &quit)
{
    {
        // Old results are cleared before the request is raised, so an earlier open cannot be taken
        // for this one.
        std::lock_guard<std::mutex> lock(replyMutex);
        quietOpenDone = false;
        quietOpenOk = false;
    }
    std::unique_lock<std::mutex> lock(replyMutex);
    isQuietOpenRequested = true;
    replyCond.notify_all();
    // Waits in steps of 10 ms because the caller's quit flag may change without a notification
    // here.
    for (int waited = 0; waited < kQuietOpenTimeoutMs && !quietOpenDone && !quit && !isQuit; waited += kQuitCheckMs)
        replyCond.wait_for(lock, std::chrono::milliseconds(kQuitCheckMs));
    return quietOpenDone && quietOpenOk;
}

void USBThread::finishQuietOpen(bool ok)
{
    std::lock_guard<std::mutex> lock(replyMutex);
    quietOpenDone = true;
    quietOpenOk = ok;
    replyCond.notify_all();
}

// An invalid frame, such as the wake packet, sets the ids to -1, which no header byte equals, so
// nothing is accepted as its answer. Both flags are cleared under the lock, so holdReply cannot
// keep an answer to the previous frame afterwards.
void USBThread::expectReply(const QByteArray &frame)
{
    std::lock_guard<std::mutex> lock(replyMutex);
    const FrameHead h = frameHeadOf(frame);
    const int32_t ids[4] = {h.userId, h.dataType, h.channelId, h.dataId};
    for (int i = 0; i < 4; ++i)
        expectedHead[i] = h.valid ? ids[i] : -1;
    isReplyHeld = false;
    gMac.var.isRecvReply = false;
}

bool USBThread::waitForReply(int ms)
{
    std::unique_lock<std::mutex> lock(replyMutex);
    // stop also ends the wait, so hasReply is asked again: quitting alone is no answer.
    return replyCond.wait_for(lock, std::chrono::milliseconds(ms), [this] { return hasReply() || isQuit; })
        && hasReply();
}

// Meaningful after waitForReply has returned true; replyHead is not cleared by expectReply and
// otherwise still holds an earlier answer.
FrameHead USBThread::lastReplyHead()
{
    std::lock_guard<std::mutex> lock(replyMutex);
    return frameHeadOfFields(replyHead);
}

// Keeps the meta-object code with the class, so programs that do not use the link need no HID library.
#include "moc_USBThread.cpp"
