#pragma once

#include "MacData.h"
#include "MacState.h"

// Factory images, as the amplifier holds them after a reset.
OutputChannel outputDefault(int n);
InputChannel inputDefault();

// Fills the model with the factory state and makes dataSent and dataDefault equal to data.
void initGlobalData() REQUIRES(gMac.modelMutex);
void loadSystemDefaults() REQUIRES(gMac.modelMutex);
void loadChannelDefaults() REQUIRES(gMac.modelMutex);
