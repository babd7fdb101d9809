#pragma once

#include <QByteArray>

#include "link/Frame.h"
#include "model/MacState.h"

// The records and blocks the unit refused to report, at connection or when
// read back after a refusal: the model shows them as last read, so nothing
// copies them as the unit's, and they are asked again at idle points until
// the unit answers. A new read of the whole unit starts the list afresh.

// The record or block a read of the live settings asks for.
RecordKey recordOfRead(const FrameHead &read);
// Queues the read of `record` the connection asks.
void queueRecordRead(const RecordKey &record) REQUIRES(gMac.modelMutex);

// The unit refused the read `read`: true when its record was not unread yet.
bool noteUnread(const QByteArray &read) REQUIRES(gMac.modelMutex);
// The unit's answer to a read of the live settings was stored.
void noteReported(const FrameHead &answer) REQUIRES(gMac.modelMutex);
void forgetUnread() REQUIRES(gMac.modelMutex);
bool isUnread(const RecordKey &record) REQUIRES(gMac.modelMutex);

// Queues a read of every unread record (`versionOnly`: of the version alone, all
// a unit in its boot loader is asked); true when it queued one.
bool askUnreadAgain(bool versionOnly) REQUIRES(gMac.modelMutex);

// Whether a copy of the live settings would carry a record the unit did not
// report: a preset store its input and output records, a scene file also the
// system image.
enum class LiveCopy { PresetRecords, SceneFile };
bool liveCopyUnread(LiveCopy copy) REQUIRES(gMac.modelMutex);
// Whether such a record is being read now (a read-back after a refusal): until
// its answer is in, the model may not hold what the unit does.
bool liveCopyBeingRead(LiveCopy copy) REQUIRES(gMac.modelMutex);
