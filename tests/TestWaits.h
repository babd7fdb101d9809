#pragma once

// One bound for every test that waits on the link, the simulator or the
// window's timers. It is generous on purpose: a wait ends as soon as its
// outcome comes, and on two busy cores a round trip plus the window's timers
// can take seconds.
constexpr int kLinkWaitMs = 30000;
