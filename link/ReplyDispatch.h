#pragma once

#include "WholeDeviceRead.h"
#include "model/MacState.h"

// Acts on the good frame whose header is in rxHead and whose payload is in
// rxData: decodes data replies into data (or, for the whole-device read, into
// sceneComplete), logs error answers and follows the firmware upgrade's
// acknowledgements. Indices and lengths from the amplifier are checked before
// anything is decoded. When the frame completed
// the whole-device read, the returned snapshot is to be written after the lock
// is released (writeWholeDeviceSnapshot).
WholeDeviceSnapshot handleReplyFrame() REQUIRES(gMac.modelMutex);
