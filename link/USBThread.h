#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "link/Frame.h"
#include "link/UsbDevTable.h"
#include "model/MacState.h"

struct hid_device_;

constexpr int kReportBytes = 64;
constexpr int kReadTimeoutMs = 5;
// While connected with every answer in, nothing is due but the next status poll's
// answer, which ends the read at once: a longer timeout spares wake-ups.
constexpr int kIdleReadTimeoutMs = 100;
constexpr int kScanIntervalMs = 200;
constexpr int kQuietOpenTimeoutMs = 3000;

// Owns the USB HID device: searches, opens and closes it, reads input reports
// into the frame parser and writes the sending thread's output reports.
class USBThread : public QThread {
    Q_OBJECT

public:
    enum class State : int { Searching = 0, Reading = 1 };

    explicit USBThread(QObject *parent = nullptr);
    ~USBThread() override;

    int check_usb();
    int open_usb();
    bool openUsbWithSignals();
    void close_usb();
    void sendDataWithSignals(const QByteArray &piece);
    void sendStatusPoll();
    QString readBufferHex() const;
    QString writeBufferHex() const;

    void pauseReading();
    void resumeReading();
    void stop();

    // Requests served by the receiving thread at the start of its next pass.
    void requestOpen();
    // A resume is waiting for the receiving thread to drop stale input; no frame may go out before.
    bool isResumePending() const { return isResumeRequested; }
    // Reopens entry usbDevIndex without announcing it; waits at most
    // kQuietOpenTimeoutMs, and less when `quit` is raised or the thread ends.
    bool requestQuietOpen(const std::atomic<bool> &quit);

    // Clears isRecvReply before a send of `frame`; the header of the next good
    // frame that answers it (echoing its UserID, DataType, ChannelID and DataID) is kept.
    void expectReply(const QByteArray &frame);
    // An answer arrived since expectReply and its header is kept.
    bool hasReply() const { return gMac.var.isRecvReply && isReplyHeld; }
    // Waits up to `ms` for hasReply.
    bool waitForReply(int ms);
    // Header of the answer that hasReply reports.
    FrameHead lastReplyHead();

signals:
    void usb_connect(QString dev_str);
    void usb_disconnect();
    void usb_send_error();

protected:
    void run() override;

private:
    void serveRequests();
    void readPass();
    void searchPass();
    void feedReport(int length);
    bool answersAwaitedFrame();
    // Whether header `h` echoes the awaited frame's. Caller holds replyMutex.
    bool echoesAwaited(const int32_t *h) const;
    void holdReply();
    // Opens entry usbDevIndex; `path` receives the path tried (empty when the index is out of range).
    bool openEntry(const char *logPrefix, char (&path)[kUsbTextLen]);
    void closeDevice();
    void startReading();
    void drainInput();
    void finishQuietOpen(bool ok);
    void idleWait(int ms);
    static qint64 nowMs();

    uint8_t readBuf[kReportBytes] = {};
    uint8_t writeBuf[kReportBytes + 1] = {};
    const uint8_t reportId = 0;
    qint64 lastScanMs = 0;
    qint64 lastNoHandleLogMs = 0;
    hid_device_ *handle = nullptr;
    std::atomic<State> state{State::Searching};
    std::atomic<bool> isQuit{false};
    std::atomic<bool> isOpenRequested{false};
    std::atomic<bool> isQuietOpenRequested{false};
    std::atomic<bool> isCloseRequested{false};
    std::atomic<bool> isResumeRequested{false};
    bool isAnnounced = false;

    // Guards handle, writeBuf and isWriteClosed; taken by the sending thread for
    // each report and by the receiving thread to close or replace the handle.
    // Never taken while holding gMac.modelMutex, nor the other way round.
    std::mutex deviceMutex;
    bool isWriteClosed = false;

    // Guards replyHead, expectedHead, isReplyHeld, quietOpenDone and quietOpenOk; wakes the
    // sending thread when a good frame arrives or a quiet reopen ends. Held only briefly.
    std::mutex replyMutex;
    std::condition_variable replyCond;
    int32_t replyHead[kHeadFields] = {};
    // UserID, DataType, ChannelID and DataID of the frame awaiting its answer.
    int32_t expectedHead[4] = {};
    std::atomic<bool> isReplyHeld{false};
    bool quietOpenDone = false;
    bool quietOpenOk = false;
};
