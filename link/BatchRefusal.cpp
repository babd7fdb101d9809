#include "BatchRefusal.h"

#include "Frame.h"
#include "UnitView.h"
#include "WholeDeviceRead.h"

namespace {

// A recall's read of a preset record makes the unit play it: its answer is live.
bool isRecallRead(const FrameHead &h)
{
    return h.frameType == FT_READ && h.userId != 0 && h.dataId != DATA_ID_ALL
        && (h.dataType == DT_INPUT || h.dataType == DT_OUTPUT);
}

bool holdsLiveFields(const FrameHead &h, const QByteArray &frame)
{
    if (h.isWrite())
        return !carriedFields(h, framePayload(frame), h.dataLen).isEmpty();
    return isRecallRead(h);
}

// The read whose answer holds every field the refused frame was to set, as the connection reads it.
void queueReadBack(const QByteArray &refused) REQUIRES(gMac.modelMutex)
{
    const FrameHead h = frameHeadOf(refused);
    if (!holdsLiveFields(h, refused))
        return;
    if (h.dataType == DT_INPUT || h.dataType == DT_OUTPUT)
        queueFrame(FT_READ, 0, h.dataType, h.channelId, DATA_ID_ALL, 0);
    else if (h.channelId == USER_GROUP_NAME)
        queueFrame(FT_READ, h.userId, DT_SYSTEM, USER_GROUP_NAME, 0, 0);
    else
        queueFrame(FT_READ, 0, DT_SYSTEM, h.channelId, 0, kSystemBlockLen);
}

// The rest of the command goes back unsent; its closing frame stays where it
// still changes what the unit holds (a recall's unmute after its mute).
void dropRestOfCommand() REQUIRES(gMac.modelMutex)
{
    const QByteArray closing = gMac.batchClosing;
    QList<QByteArray> rest;
    bool closingQueued = false;
    for (const QByteArray &frame : qAsConst(gMac.sendQueue)) {
        if (!closing.isNull() && frame.constData() == closing.constData())
            closingQueued = true;
        else
            rest.append(frame);
    }
    gMac.sendQueue.clear();
    if (closingQueued && changesUnit(closing))
        enqueueFrame(closing);
    giveBack(rest);
}

} // namespace

void markQueuedCommand(const QByteArray &closing)
{
    gMac.queuedBatch = QueuedBatch::Command;
    gMac.batchClosing = closing;
}

void markConnectRead()
{
    gMac.queuedBatch = QueuedBatch::ConnectRead;
    gMac.batchClosing = QByteArray();
}

void endQueuedBatch()
{
    gMac.queuedBatch = QueuedBatch::None;
    gMac.batchClosing = QByteArray();
}

Refusal takeRefusal(const QByteArray &head)
{
    const FrameHead h = frameHeadOf(head);
    const QueuedBatch batch = gMac.queuedBatch;
    if (batch == QueuedBatch::ConnectRead && !h.isWrite())
        return Refusal::ConnectRead;
    gMac.sendQueue.removeFirst();
    giveBack({head});
    if (batch != QueuedBatch::Command) {
        if (!h.isWrite())
            return Refusal::ReadBack;
        queueReadBack(head);
        return Refusal::Setting;
    }
    failWholeDeviceRead("设备拒绝读取");
    dropRestOfCommand();
    queueReadBack(head);
    // What is left (the closing frame, the read-back) is no part of the command.
    endQueuedBatch();
    return Refusal::Batch;
}
