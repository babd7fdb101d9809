#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FrameReader.h"
#include "SimControl.h"

namespace sim {
struct InReport;
}

// An open device of the hidapi functions.
struct hid_device_ {
    int unit = 0;
    int session = 0;
    std::deque<sim::InReport> reports;  // sent by the unit, not yet read
    std::wstring error;
};

// The simulated USB bus: the units, the open handles and the timing model
// shared by the hidapi functions and the control API.

namespace sim {

using Clock = std::chrono::steady_clock;

struct InReport {
    Report bytes;
    Clock::time_point availableAt;
};

using Handle = hid_device_;

struct Unit {
    bool present = false;        // plugged in by the control API
    bool attached = false;       // on the bus (not unplugged, not rebooting)
    bool rebooting = false;      // re-attaches by itself at reattachAt
    int session = 0;             // bumped on every detach; older handles are dead
    Clock::time_point createdAt;
    Clock::time_point reattachAt;
    Clock::time_point outFreeAt; // the OUT pipe is busy until then
    Clock::time_point inFreeAt;  // the IN pipe is busy until then
    std::string path;
    std::string nextPath;
    UnitState state;
    Faults faults;
    LinkStats stats;
    FrameReader reader;
};

struct Bus {
    // Guards every member; taken by each hidapi and control call. A writer
    // releases it before it waits out its report's transfer time.
    std::mutex mutex;
    // Signalled when reports are queued, a unit goes away or a handle closes.
    std::condition_variable changed;
    std::array<Unit, kMaxUnits> units;
    std::vector<std::unique_ptr<Handle>> handles;
    Timing timing;
    std::wstring lastError;
};

Bus &bus();

// Whether the frame passes the filter.
bool matches(const FrameFilter &f, const FrameHeader &h);

// The rest runs with bus().mutex held.
Unit *unitAt(Bus &b, int id);
int plugIn(Bus &b);
void unplug(Bus &b, Unit &u);
void plugBack(Unit &u);
// Re-attaches every unit whose reboot is over.
void advance(Bus &b, Clock::time_point now);
bool isLive(const Bus &b, const Handle &h);
// Takes one output report; returns when its transfer is over.
Clock::time_point receiveReport(Bus &b, int unitId, const Report &report);

} // namespace sim
