#include "BatchRefusal.h"

#include <algorithm>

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

bool isCommand(QueuedBatch kind)
{
    return kind != QueuedBatch::None && kind != QueuedBatch::ConnectRead;
}

// The read whose answer holds every field the refused frame was to set, as
// the connection reads it; the frame queued, or none.
QByteArray queueReadBack(const QByteArray &refused) REQUIRES(gMac.modelMutex)
{
    const FrameHead h = frameHeadOf(refused);
    if (!holdsLiveFields(h, refused))
        return {};
    const int before = gMac.sendQueue.size();
    queueRecordRead(recordOfRead(h));
    return gMac.sendQueue.size() > before ? gMac.sendQueue.last() : QByteArray();
}

// A command that refused a frame ends once the unit reported what it holds.
void awaitReadBack(const QByteArray &refused) REQUIRES(gMac.modelMutex)
{
    const QByteArray readBack = queueReadBack(refused);
    if (!readBack.isNull() && isCommand(gMac.queuedBatch.kind))
        gMac.queuedBatch.awaited << readBack;
}

// Queued byte arrays are never modified, so a shared copy identifies its frame.
bool takeAwaited(const QByteArray &head) REQUIRES(gMac.modelMutex)
{
    QList<QByteArray> &awaited = gMac.queuedBatch.awaited;
    for (int i = 0; i < awaited.size(); ++i) {
        if (awaited.at(i).constData() == head.constData()) {
            awaited.removeAt(i);
            return true;
        }
    }
    return false;
}

QList<int> unfinishedPresets(const QueuedBatchPlace &b)
{
    QList<int> presets;
    for (const QPair<int, int> &write : b.lastWrites) {
        if (write.second >= b.taken)
            presets << write.first;
    }
    std::sort(presets.begin(), presets.end());
    return presets;
}

// The command's ending is kept for the controller, once; the place is free.
void endCommand(CommandOutcome outcome) REQUIRES(gMac.modelMutex)
{
    QueuedBatchPlace &b = gMac.queuedBatch;
    if (isCommand(b.kind)) {
        CommandEnding ending = b.ending;
        ending.kind = b.kind;
        if (outcome == CommandOutcome::Cut && ending.outcome != CommandOutcome::Refused)
            ending.unfinished = unfinishedPresets(b);
        ending.outcome = outcome;
        gMac.commandEndings << ending;
        ++gMac.commandsEnded;
    }
    b = QueuedBatchPlace();
}

void endIfComplete() REQUIRES(gMac.modelMutex)
{
    const QueuedBatchPlace &b = gMac.queuedBatch;
    if (b.kind != QueuedBatch::None && b.left == 0 && b.awaited.isEmpty())
        endCommand(b.ending.outcome);
}

// The refused head and the rest of its command go back unsent, all at once;
// frames queued behind the command stay. Its closing frame stays where the
// frame it undoes was sent, and the command waits for it.
void dropCommand(const QByteArray &refused) REQUIRES(gMac.modelMutex)
{
    QueuedBatchPlace &b = gMac.queuedBatch;
    const bool keepsClosing = b.opening >= 0 && b.taken >= b.opening && b.left > 0;
    QList<QByteArray> dropped{refused};
    dropped += gMac.sendQueue.mid(0, b.left);
    QList<QByteArray> kept = gMac.sendQueue.mid(b.left);
    if (keepsClosing) {
        kept.prepend(dropped.takeLast());
        b.awaited << kept.first();
    }
    b.left = 0;
    gMac.sendQueue = kept;
    giveBack(dropped);
}

// The command's own frame at the head was refused: what it did not do is kept for its ending.
RefusalScope refuseCommandFrame(const QByteArray &head) REQUIRES(gMac.modelMutex)
{
    QueuedBatchPlace &b = gMac.queuedBatch;
    --b.left;
    b.ending.outcome = CommandOutcome::Refused;
    b.ending.refused = b.taken == b.opening ? RefusedFrame::Opening
                       : b.left == 0        ? RefusedFrame::Closing
                                            : RefusedFrame::Middle;
    b.ending.refusedRead = frameHeadOf(head).frameType == FT_READ;
    b.ending.unfinished = unfinishedPresets(b);
    failWholeDeviceRead("设备拒绝读取");
    dropCommand(head);
    awaitReadBack(head);
    endIfComplete();
    return RefusalScope::Batch;
}

// A read asked after a refusal that the unit refused too: dropped (its
// record stays as the model holds it, unread); a command that waited for it
// says so in its ending.
RefusalScope refuseReadBack(const QByteArray &head, bool awaited) REQUIRES(gMac.modelMutex)
{
    const bool newlyUnread = noteUnread(head);
    if (awaited) {
        gMac.queuedBatch.ending.readBackRefused = true;
        endIfComplete();
        return RefusalScope::Batch;
    }
    return newlyUnread ? RefusalScope::ReadBack : RefusalScope::AskedAgain;
}

void placeBatch(QueuedBatch kind, int from, int opening) REQUIRES(gMac.modelMutex)
{
    // Nothing queued (no unit to send to): no batch, and the one running stays.
    const int count = gMac.sendQueue.size() - from;
    if (count <= 0)
        return;
    // The command rule lets one command run at a time.
    QueuedBatchPlace b;
    b.kind = kind;
    b.ahead = from;
    b.left = count;
    b.opening = opening;
    // A whole-device load writes the live settings too; a store's change sync is no part of it.
    for (int i = 0; i < count && isCommand(kind); ++i) {
        const FrameHead h = frameHeadOf(gMac.sendQueue.at(from + i));
        if (!h.valid || !h.isWrite() || (h.userId == 0 && kind != QueuedBatch::WholeLoad))
            continue;
        auto write = std::find_if(b.lastWrites.begin(), b.lastWrites.end(),
                                  [&h](const QPair<int, int> &w) { return w.first == h.userId; });
        if (write == b.lastWrites.end())
            b.lastWrites.append({h.userId, i});
        else
            write->second = i;
    }
    gMac.queuedBatch = b;
}

} // namespace

void markQueuedCommand(QueuedBatch kind, int from, int opening)
{
    placeBatch(kind, from, opening);
}

void markConnectRead(int from)
{
    placeBatch(QueuedBatch::ConnectRead, from, -1);
}

// A command whose frames all left the queue has ended.
QueuedBatch commandRunning()
{
    return isCommand(gMac.queuedBatch.kind) && !gMac.sendQueue.isEmpty() ? gMac.queuedBatch.kind : QueuedBatch::None;
}

bool headIsBatchFrame()
{
    const QueuedBatchPlace &b = gMac.queuedBatch;
    return b.ahead == 0 && b.left > 0;
}

void headLeftQueue(const QByteArray &head)
{
    QueuedBatchPlace &b = gMac.queuedBatch;
    if (b.ahead > 0) {
        --b.ahead;
        return;
    }
    if (b.left > 0) {
        --b.left;
        ++b.taken;
    } else if (!takeAwaited(head)) {
        return;
    }
    endIfComplete();
}

void endQueuedBatch()
{
    endCommand(CommandOutcome::Cut);
}

QList<CommandEnding> takeCommandEndings()
{
    QList<CommandEnding> endings;
    endings.swap(gMac.commandEndings);
    return endings;
}

RefusalScope takeRefusal(const QByteArray &head)
{
    const FrameHead h = frameHeadOf(head);
    const bool counted = headIsBatchFrame();
    const QueuedBatch kind = gMac.queuedBatch.kind;
    gMac.sendQueue.removeFirst();
    if (counted && isCommand(kind))
        return refuseCommandFrame(head);
    // A frame the command waits for after its refusal: its closing frame or a read-back.
    const bool awaited = takeAwaited(head);
    if (!awaited)
        headLeftQueue(head);
    giveBack({head});
    if (h.isWrite()) {
        if (awaited) {
            gMac.queuedBatch.ending.closingRefused = true;
            awaitReadBack(head);
        } else {
            queueReadBack(head);
        }
        endIfComplete();
        return awaited ? RefusalScope::Batch : RefusalScope::Setting;
    }
    if (counted && kind == QueuedBatch::ConnectRead) {
        noteUnread(head);
        return RefusalScope::ConnectRead;
    }
    return refuseReadBack(head, awaited);
}
