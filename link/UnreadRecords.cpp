/*
 * Keeps gMac.unreadRecords as a list of keys without duplicates: a refused read adds its key and a
 * stored answer removes it, while asking again only queues reads and leaves the keys in place.
 * recordOfRead reduces a read and its answer to the same key, which is what lets them match. The
 * live-copy checks apply one shared rule to this list and to the send queue.
 */
#include "UnreadRecords.h"

#include <algorithm>

namespace {

bool inImage(int command)
{
    return std::find(std::begin(kSystemImageBlocks), std::end(kSystemImageBlocks), command)
        != std::end(kSystemImageBlocks);
}

bool carriedBy(LiveCopy copy, const RecordKey &r)
{
    if (r.dataType == DT_INPUT || r.dataType == DT_OUTPUT)
        return true;
    return copy == LiveCopy::SceneFile && r.dataType == DT_SYSTEM && inImage(r.channelId);
}

} // namespace

RecordKey recordOfRead(const FrameHead &read)
{
    // For a name the UserID selects the preset, so it stays in the key; elsewhere UserID and
    // DataID are dropped, and a one-item read shares its key with a whole-channel read.
    if (read.dataType == DT_SYSTEM && read.channelId == USER_GROUP_NAME)
        return {DT_SYSTEM, USER_GROUP_NAME, read.userId};
    return {read.dataType, read.channelId, 0};
}

void queueRecordRead(const RecordKey &record)
{
    if (record.dataType == DT_INPUT || record.dataType == DT_OUTPUT)
        queueFrame(FT_READ, 0, record.dataType, record.channelId, DATA_ID_ALL, 0);
    else if (record.channelId == USER_GROUP_NAME)
        queueFrame(FT_READ, record.userId, DT_SYSTEM, USER_GROUP_NAME, 0, 0);
    else
        queueFrame(FT_READ, 0, DT_SYSTEM, record.channelId, 0, kSystemBlockLen);
}

bool noteUnread(const QByteArray &read)
{
    const RecordKey record = recordOfRead(frameHeadOf(read));
    if (isUnread(record))
        return false;
    gMac.unreadRecords.append(record);
    return true;
}

void noteReported(const FrameHead &answer)
{
    gMac.unreadRecords.removeAll(recordOfRead(answer));
}

void forgetUnread()
{
    gMac.unreadRecords.clear();
}

bool isUnread(const RecordKey &record)
{
    return gMac.unreadRecords.contains(record);
}

bool askUnreadAgain(bool versionOnly)
{
    bool asked = false;
    for (const RecordKey &record : gMac.unreadRecords) {
        if (versionOnly && !(record == RecordKey{DT_SYSTEM, SOFTWARE_VERSION, 0}))
            continue;
        queueRecordRead(record);
        asked = true;
    }
    return asked;
}

bool liveCopyUnread(LiveCopy copy)
{
    return std::any_of(gMac.unreadRecords.begin(), gMac.unreadRecords.end(),
                       [copy](const RecordKey &r) { return carriedBy(copy, r); });
}

bool liveCopyBeingRead(LiveCopy copy)
{
    return std::any_of(gMac.sendQueue.begin(), gMac.sendQueue.end(), [copy](const QByteArray &frame) {
        const FrameHead h = frameHeadOf(frame);
        // The key has lost the UserID, so it is tested here: a queued read of preset 3's input
        // record would otherwise pass for the live one.
        return h.valid && h.frameType == FT_READ && h.userId == 0 && carriedBy(copy, recordOfRead(h));
    });
}
