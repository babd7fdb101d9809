#pragma once

#include "MacData.h"

// Factory images, as the amplifier holds them after a reset.
OutputChannel outputDefault(int n);
InputChannel inputDefault();

// Fills the model with the factory state and makes dataSent and dataDefault equal to data.
void initGlobalData();
void loadSystemDefaults();
void loadChannelDefaults();
