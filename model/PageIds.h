#pragma once

#include <cstdint>

// Values of gMac.var.curPage: the page whose arrow keys are active.
constexpr uint16_t kPageOutput = 4;    // the output pages
constexpr uint16_t kPageSurround = 6;  // the surround page's channel items
constexpr uint16_t kPageSystem = 8;    // the system page
