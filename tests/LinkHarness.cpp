/*
 * Answers the signals of a COMThread by moving the flags in gMac between connected, paused and
 * disconnected, and records each update it receives. An announced device sets the connected flags;
 * outside an upgrade the connect-time commands are then queued and counted as the progress total,
 * in that order. Updates can end the progress or the connection, and some are passed on as signals
 * a test can wait for.
 */
#include "LinkHarness.h"

#include <mutex>

#include "link/CommandSequences.h"
#include "link/USBThread.h"
#include "model/MacState.h"

bool sendQueueDrained()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.sendQueue.isEmpty();
}

namespace {
// In ticks of the 100 ms timer, so about 3.1 s.
constexpr int kReopenTicks = 31;
}

LinkHarness::LinkHarness(QObject *parent) : QObject(parent), comThread(new COMThread(this))
{
    connect(comThread, &COMThread::usb_connect, this, &LinkHarness::usbconnect);
    connect(comThread, &COMThread::usb_send_error, this, &LinkHarness::usbsenderror);
    connect(comThread, &COMThread::update, this, &LinkHarness::updateUI);
    connect(&timer, &QTimer::timeout, this, &LinkHarness::tick);
    timer.start(100);
}

LinkHarness::~LinkHarness()
{
    // Waits for the threads before QObject deletes comThread, a child of this object.
    stop();
}

void LinkHarness::start() { comThread->start(); }

bool LinkHarness::stop(int boundMs)
{
    // Stopped first, so no tick reopens the device during shutdown. Each wait below has its own
    // bound, so the call can take twice boundMs; if the first fails, the second is skipped.
    timer.stop();
    comThread->stop();
    return comThread->wait(boundMs) && comThread->usb()->wait(boundMs);
}

int LinkHarness::count(ushort type) const
{
    return int(std::count_if(events.begin(), events.end(), [type](const Event &e) { return e.type == type; }));
}

void LinkHarness::setConnectedState()
{
    gMac.var.isConnected = true;
    gMac.var.isLinkLost = false;
}

void LinkHarness::setDisconnectedState()
{
    comThread->pauseReading();
    gMac.isProgressShown = false;
    gMac.var.isConnected = false;
    gMac.var.isSyncDone = false;
}

void LinkHarness::showProgress()
{
    if (gMac.var.isConnected)
        gMac.isProgressShown = true;
    MutexLock lock(gMac.modelMutex);
    // Counts what is queued now, so callers queue the sync first.
    gMac.var.cmdTotal = gMac.sendQueue.size();
}

void LinkHarness::usbconnect(QString)
{
    ++connectCount;
    setConnectedState();
    if (gMac.var.isUpgrading)
        return;
    {
        MutexLock lock(gMac.modelMutex);
        queueConnectSync();
    }
    showProgress();
}

void LinkHarness::usbsenderror()
{
    ++sendErrorCount;
    setDisconnectedState();
    // Cleared so that the next pressConnect opens the device instead of resuming a paused link.
    gMac.var.isLinkPaused = false;
}

void LinkHarness::pressConnect()
{
    if (gMac.var.isConnected) {
        gMac.var.isLinkPaused = true;
        setDisconnectedState();
    } else if (gMac.var.isLinkPaused) {
        comThread->resumeReading();
        gMac.var.isLinkPaused = false;
        setConnectedState();
        {
            MutexLock lock(gMac.modelMutex);
            queueConnectSync();
        }
        showProgress();
    } else {
        comThread->openUsb();
    }
}

void LinkHarness::updateUI(ushort Type, ushort FrameType, ushort UserID, ushort DataType, ushort ChannelID, ushort DataID)
{
    // Recorded before it is handled, so a slot called directly by the signals below already finds
    // it in events.
    events.append({Type, FrameType, UserID, DataType, ChannelID, DataID});
    switch (Type) {
    case UPDATE_COMM_FAILED:
        if (!gMac.var.isUpgrading) {
            gMac.var.isLinkPaused = true;
            setDisconnectedState();
        }
        emit failed();
        break;
    case UPDATE_SYNC_DONE:
        gMac.isProgressShown = false;
        {
            MutexLock lock(gMac.modelMutex);
            gMac.var.isEncrypted = gMac.data.output[0].encryptBytes[0] != 0x20;
        }
        emit syncDone();
        break;
    case UPDATE_REPLY:
        if (ChannelID == IAP_END || ChannelID == DSP_END)
            emit upgradeEnded(FrameType == FT_ACK);
        break;
    case UPDATE_PROGRESS:
        if (FrameType == 0) {
            gMac.isProgressShown = false;
            emit progressDone();
        }
        break;
    case UPDATE_FIRMWARE_MISMATCH:
        if (!gMac.var.isUpgrading) {
            gMac.var.isLinkPaused = true;
            setDisconnectedState();
        }
        break;
    case UPDATE_FIRMWARE_NEEDED:
        // Connected still: the unit takes an upgrade.
        gMac.isProgressShown = false;
        emit firmwareNeeded();
        break;
    case UPDATE_UPGRADE_FAILED:
        emit upgradeEnded(false);
        break;
    default:
        break;
    }
}

void LinkHarness::tick()
{
    // The increment stands first, so ticks advances in any state. Attempts fall on multiples of
    // 31, not 31 ticks after the loss: a link lost after tick 40 is retried at tick 62.
    if (++ticks % kReopenTicks == 0 && !gMac.var.isConnected && gMac.var.isLinkLost && gMac.var.isSyncNotify)
        comThread->openUsb();
}
