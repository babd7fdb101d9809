#include "MacState.h"

// Constructed before main and destroyed after it, when both link threads have ended.
MacState gMac;

MacState::MacState() = default;
