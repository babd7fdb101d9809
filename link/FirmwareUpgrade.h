#pragma once

#include "model/MacState.h"

// Queues a whole firmware upgrade from firmwareData: the wake packet, the
// boot-loader requests, the image in 48-byte packages (the last padded with
// zeros) and the end package with the image's XOR checksum. `packageCmd`
// IAP_PACKAGE selects the MCU boot loader, any other value the DSP one.
// Consumes the image. Does nothing (false) without an image, or while another
// command's frames are queued: they would reach the boot loader, and dropping
// them would lose them.
bool syncProgramPackage(int packageCmd) REQUIRES(gMac.modelMutex);
