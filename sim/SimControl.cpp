/*
 * Changes and reads the simulated units on the shared bus, holding the bus mutex so that calls may
 * come from any thread while the program talks to a unit. Getters hand out copies, a snapshot that
 * later traffic does not alter. For an id without a unit, setters do nothing and getters return
 * defaults. Helpers built on another function here, such as setVersionText on editState, leave the
 * locking to it, because the mutex cannot be taken twice by one thread.
 */
#include "SimControl.h"

#include <algorithm>

#include "Bus.h"

namespace sim {
namespace {

using Lock = std::lock_guard<std::mutex>;

} // namespace

void reset(int units)
{
    Bus &b = bus();
    Lock lock(b.mutex);
    for (Unit &u : b.units) {
        unplug(b, u);
        u.present = false;
    }
    // A read hands out queued reports before it reports a disconnect, so old ones would otherwise
    // still reach open handles.
    for (const auto &h : b.handles)
        h->reports.clear();
    b.timing = Timing{};
    // More than kMaxUnits is cut to that number; zero or less plugs in none.
    for (int i = 0; i < std::min(units, kMaxUnits); ++i)
        plugIn(b);
}

void setTiming(const Timing &timing)
{
    Bus &b = bus();
    Lock lock(b.mutex);
    b.timing = timing;
}

Timing timing()
{
    Bus &b = bus();
    Lock lock(b.mutex);
    return b.timing;
}

int attach()
{
    Bus &b = bus();
    Lock lock(b.mutex);
    return plugIn(b);
}

bool detach(int unit)
{
    Bus &b = bus();
    Lock lock(b.mutex);
    Unit *u = unitAt(b, unit);
    if (!u)
        return false;
    unplug(b, *u);
    return true;
}

bool reattach(int unit)
{
    Bus &b = bus();
    Lock lock(b.mutex);
    Unit *u = unitAt(b, unit);
    if (!u)
        return false;
    // An attached unit is unplugged first, so the call always amounts to a full re-plug.
    if (u->attached)
        unplug(b, *u);
    plugBack(*u);
    return true;
}

// Advances the bus before looking, so the answer holds for this moment even if nothing else has
// used the bus lately.
bool isEnumerated(int unit)
{
    Bus &b = bus();
    Lock lock(b.mutex);
    advance(b, Clock::now());
    const Unit *u = unitAt(b, unit);
    return u && u->attached;
}

std::string path(int unit)
{
    Bus &b = bus();
    Lock lock(b.mutex);
    const Unit *u = unitAt(b, unit);
    return u ? u->path : std::string();
}

void setPathOnReattach(int unit, const std::string &path)
{
    Bus &b = bus();
    Lock lock(b.mutex);
    if (Unit *u = unitAt(b, unit))
        u->nextPath = path;
}

void setFaults(int unit, const Faults &faults)
{
    Bus &b = bus();
    Lock lock(b.mutex);
    if (Unit *u = unitAt(b, unit))
        u->faults = faults;
}

Faults faults(int unit)
{
    Bus &b = bus();
    Lock lock(b.mutex);
    const Unit *u = unitAt(b, unit);
    return u ? u->faults : Faults{};
}

void setVersionText(int unit, const std::string &text)
{
    editState(unit, [&text](UnitState &s) {
        // Clears the old text first, so "V1" leaves 14 zero bytes behind it; text beyond 16 bytes
        // is cut.
        s.version.fill(0);
        std::copy_n(text.begin(), std::min(text.size(), s.version.size()), s.version.begin());
    });
}

void setFrontPanelSource(int unit, uint8_t source)
{
    editState(unit, [source](UnitState &s) { s.inputSource[0] = source; });
}

UnitState state(int unit)
{
    Bus &b = bus();
    Lock lock(b.mutex);
    const Unit *u = unitAt(b, unit);
    return u ? u->state : UnitState{};
}

// The callback runs with the bus mutex held, so it must not call this interface or the hidapi
// functions, which would deadlock.
void editState(int unit, const std::function<void(UnitState &)> &edit)
{
    Bus &b = bus();
    Lock lock(b.mutex);
    if (Unit *u = unitAt(b, unit))
        edit(u->state);
}

LinkStats stats(int unit)
{
    Bus &b = bus();
    Lock lock(b.mutex);
    const Unit *u = unitAt(b, unit);
    return u ? u->stats : LinkStats{};
}

int framesReceived(int unit, const FrameFilter &f)
{
    return static_cast<int>(framesReceivedAtMs(unit, f).size());
}

std::vector<int64_t> framesReceivedAtMs(int unit, const FrameFilter &f)
{
    Bus &b = bus();
    Lock lock(b.mutex);
    std::vector<int64_t> at;
    const Unit *u = unitAt(b, unit);
    if (!u)
        return at;
    // The two lists run in parallel: entry i of frameAtMs is the arrival of frame i.
    for (size_t i = 0; i < u->stats.frames.size(); ++i) {
        if (matches(f, u->stats.frames[i]))
            at.push_back(u->stats.frameAtMs[i]);
    }
    return at;
}

} // namespace sim
