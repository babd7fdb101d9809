#include "BatchRefusal.h"

#include "Frame.h"
#include "UnitView.h"
#include "UnreadRecords.h"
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
    if (holdsLiveFields(h, refused))
        queueRecordRead(recordOfRead(h));
}

// The refused head and the rest of its command go back unsent, all at once;
// frames queued behind the command stay. Its closing frame stays where the
// frame it undoes was taken.
void dropCommand(const QByteArray &refused) REQUIRES(gMac.modelMutex)
{
    const QueuedBatchPlace &b = gMac.queuedBatch;
    const bool keepsClosing = b.opening >= 0 && b.taken > b.opening && b.left > 0;
    QList<QByteArray> dropped{refused};
    dropped += gMac.sendQueue.mid(0, b.left);
    QList<QByteArray> kept = gMac.sendQueue.mid(b.left);
    if (keepsClosing)
        kept.prepend(dropped.takeLast());
    gMac.sendQueue = kept;
    giveBack(dropped);
}

void markBatch(QueuedBatch kind, int from, int opening) REQUIRES(gMac.modelMutex)
{
    // Nothing queued (no unit to send to): no batch, and the one running stays.
    const int count = gMac.sendQueue.size() - from;
    if (count > 0)
        gMac.queuedBatch = {kind, from, count, 0, opening};
}

} // namespace

void markQueuedCommand(int from, int opening)
{
    markBatch(QueuedBatch::Command, from, opening);
}

void markConnectRead(int from)
{
    markBatch(QueuedBatch::ConnectRead, from, -1);
}

QueuedBatch batchOfHead()
{
    const QueuedBatchPlace &b = gMac.queuedBatch;
    return b.ahead == 0 && b.left > 0 ? b.kind : QueuedBatch::None;
}

void headLeftQueue()
{
    QueuedBatchPlace &b = gMac.queuedBatch;
    if (b.ahead > 0) {
        --b.ahead;
        return;
    }
    if (b.left == 0)
        return;
    --b.left;
    ++b.taken;
    if (b.left == 0)
        endQueuedBatch();
}

void endQueuedBatch()
{
    gMac.queuedBatch = QueuedBatchPlace();
}

Refusal takeRefusal(const QByteArray &head)
{
    const FrameHead h = frameHeadOf(head);
    const QueuedBatch batch = batchOfHead();
    gMac.sendQueue.removeFirst();
    if (batch == QueuedBatch::Command) {
        --gMac.queuedBatch.left;
        failWholeDeviceRead("设备拒绝读取");
        dropCommand(head);
        endQueuedBatch();
        queueReadBack(head);
        return Refusal::Batch;
    }
    headLeftQueue();
    giveBack({head});
    if (h.isWrite()) {
        queueReadBack(head);
        return Refusal::Setting;
    }
    return batch == QueuedBatch::ConnectRead ? Refusal::ConnectRead : Refusal::ReadBack;
}
