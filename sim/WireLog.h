#pragma once

#include <chrono>

#include "Frame.h"

namespace sim {

// Appends one report to the file named by TESSALY_SIM_WIRELOG, if set:
// direction ('>' program to amplifier, '<' back), milliseconds, 64 bytes in hex.
void logReport(char direction, std::chrono::milliseconds sinceAttach, const Report &report);

} // namespace sim
