#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>

#include "link/Frame.h"
#include "model/MacState.h"

class USBThread;

enum UpdateType : ushort {
    UPDATE_COMM_FAILED = 0,
    UPDATE_CONNECTED = 1,
    UPDATE_SYNC_DONE = 2,
    UPDATE_REPLY = 3,
    UPDATE_PROGRESS = 4,
    UPDATE_SOURCE_CHANGED = 5,
    UPDATE_FIRMWARE_MISMATCH = 6,
    // A firmware upgrade frame went unanswered; the upgrade was abandoned.
    UPDATE_UPGRADE_FAILED = 7,
    // The unit answers as its boot loader: until an upgrade succeeds nothing but
    // an upgrade is sent.
    UPDATE_FIRMWARE_NEEDED = 8,
    // Meanwhile a batch was dropped unsent (the other values are the header of
    // its first frame) or edits were undone (all zero).
    UPDATE_COMMAND_REFUSED = 9,
    // The unit refused a write on every send (the other values are the
    // header of its answer); what it carried was given back and its record
    // is read again, the link goes on.
    UPDATE_WRITE_REFUSED = 10,
    // The unit refused a frame of a command (the other values are the header
    // of that frame): the rest of the command was dropped unsent, but for its
    // closing frame, and what the frame held is read again.
    UPDATE_BATCH_REFUSED = 11,
    // The answer to a read asked after a refusal: the model holds what the unit does.
    UPDATE_READ_BACK = 12,
    // The unit refused a read at connection (the other values are the header
    // of that frame): the record stays as last read, the rest of the read goes on.
    UPDATE_READ_REFUSED = 13,
    // The unit refused a read asked after a refusal (the other values are the
    // header of that read), one not yet unread: the record stays as last read
    // and is asked again at idle points.
    UPDATE_READ_BACK_REFUSED = 14,
    // The unit that needed its firmware without an upgrade answered its version
    // read with the expected version: it runs its program and is read again.
    UPDATE_PROGRAM_ANSWERED = 15,
    // A command ended (done, refused or cut): how is taken from the link with
    // takeCommandEndings() (link/BatchRefusal.h), once.
    UPDATE_COMMAND_ENDED = 16,
};

constexpr int kTickMs = 10;
constexpr int kReplyTicks = 180;
constexpr int kUpgradeReplyTicks = 680;
constexpr int kPollReplyTicks = 100;
constexpr int kSendsPerFrame = 3;
// Idle passes with a status poll between two asks of what the unit did not
// report: a unit that keeps refusing is asked about every two seconds.
constexpr int kUnreadAskPasses = 40;

// The link's worker: sends the queued frames and waits for their answers,
// resends and reports what stays unanswered, and while idle syncs the edits
// and polls the amplifier's status.
class COMThread : public QThread {
    Q_OBJECT

public:
    explicit COMThread(QObject *parent = nullptr);
    ~COMThread() override;

    void stop();
    void openUsb();
    void pauseReading();
    void resumeReading();
    void reportFailure();
    void sendData(const QByteArray &bytes);
    void logPacketHeader(const QByteArray &frame);
    void dumpFrame(const QString &prefix, const QByteArray &frame);
    USBThread *usb() const { return usbThread; }

signals:
    void update(ushort Type, ushort FrameType, ushort UserID, ushort DataType, ushort ChannelID, ushort DataID);
    void usb_connect(QString dev_str);
    void usb_disconnect();
    void usb_send_error();

protected:
    void run() override;

private slots:
    void rec_Usbconnect(QString dev_str);
    void rec_Usbdisconnect();
    void rec_Usbsenderror();

private:
    enum class Outcome { Answered, Abandoned, Failed };

    void sendHead(const QByteArray &head);
    Outcome awaitAnswer(const QByteArray &frame, int tickLimit);
    bool heldAnswerIsError();
    bool resendRefused(const QByteArray &frame);
    bool prepareErase();
    bool pause(int ms);
    void frameAnswered(const QByteArray &head, bool isWake);
    void frameRefused(const QByteArray &head);
    void upgradeRefused(const QByteArray &head);
    void versionMismatch();
    void enterFirmwareNeeded();
    void versionRefused(const QByteArray &head);
    void leaveFirmwareNeeded();
    bool askUnreadWhenDue();
    void refuseBatch(const QByteArray &head);
    bool dropBatch(const char *why) REQUIRES(gMac.modelMutex);
    void afterFrame();
    void frameFailed(const QByteArray &head);
    void dropLostBatch();
    void upgradeFailed();
    void idlePass();
    void pollStatus();
    void emitWithReplyHeader(ushort type);
    void emitWithFrameHeader(ushort type, const QByteArray &frame);
    void emitWithHead(ushort type, const FrameHead &h);

    std::atomic<bool> isQuit{false};
    int32_t tickCount = 0;
    int32_t retryCount = 0;
    int passesSinceUnreadAsk = 0;
    uint32_t commandsTold = 0;  // gMac.commandsEnded when UPDATE_COMMAND_ENDED was emitted last
    USBThread *usbThread = nullptr;
};
