#pragma once

// Copies every 8-byte item of data that differs from dataSent into dataSent and,
// with `send`, queues one write per item: system blocks first, then inputs, then
// outputs, each channel's bands before its other items. Only the channels below
// inputCount and outputCount and the input bands that travel are compared.
// Caller holds gMac.modelMutex.
void syncChangedParams(bool send);

// The other way round, for edits that cannot be sent: every compared item of
// data that differs from dataSent gets dataSent's bytes back. Returns whether
// any did. Caller holds gMac.modelMutex.
bool revertUnsentEdits();

// Whether system block `cmd` of data holds an edit the amplifier has not yet
// acknowledged: it differs from dataSent, or a write of it is still queued.
// Caller holds gMac.modelMutex.
bool isSystemBlockPending(int cmd);
