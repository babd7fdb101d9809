#pragma once

#include "model/MacState.h"

// Queues a whole firmware upgrade from firmwareData, replacing whatever was
// queued: the wake packet, the boot-loader requests, the image in 48-byte
// packages (the last padded with zeros) and the end package with the image's
// XOR checksum. `packageCmd` IAP_PACKAGE selects the MCU boot loader, any other
// value the DSP one. Does nothing without an image; consumes the image.
// Caller holds gMac.modelMutex.
void syncProgramPackage(int packageCmd) REQUIRES(gMac.modelMutex);
