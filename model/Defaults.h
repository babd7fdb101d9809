#pragma once

#include "MacData.h"
#include "MacState.h"

// Factory images, as the amplifier holds them after a reset.
OutputChannel outputDefault(int n);
InputChannel inputDefault();

// Fills the model with the factory state and makes dataSent and dataDefault equal to data.
void initGlobalData() REQUIRES(gMac.modelMutex);
// The model as the program starts: every live field of var at its initial
// value, the send queue and the command state empty, every record copy and
// preset name cleared and the defaults loaded into them again. Takes the
// model's lock; call it with no link thread running.
void resetModelToStart() EXCLUDES(gMac.modelMutex);
void loadSystemDefaults() REQUIRES(gMac.modelMutex);
void loadChannelDefaults() REQUIRES(gMac.modelMutex);
