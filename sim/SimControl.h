#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Amplifier.h"
#include "Frame.h"
#include "UnitState.h"

// Control of the simulated amplifiers behind the hidapi functions, for tests
// and the demo. Every call is thread-safe; unit ids are 0 to kMaxUnits - 1.

namespace sim {

constexpr int kMaxUnits = 11;
constexpr uint16_t kVendorId = 0x0483;
constexpr uint16_t kProductId = 0x5750;

struct Timing {
    int reportOutUs = 1000;  // one output report; USB full speed moves one per 1 ms frame
    int reportInUs = 1000;   // one input report
    int commandUs = 0;       // processing of an ordinary command
    int eraseMs = 600;       // IAP_ERASE
    int bootLoaderMs = 800;  // from the IAP_ENTER reply until the boot loader enumerates
    int rebootMs = 1500;     // from the reply of a factory reset or IAP_END until the unit enumerates

    static Timing ideal() { return {0, 0, 0, 0, 0, 0}; }
};

// A field of -1 matches any value.
struct FrameFilter {
    int frameType = -1;
    int userId = -1;
    int dataType = -1;
    int channelId = -1;
    int dataId = -1;
};

// What happens to one reply. A late copy is queued like any reply: replies
// to frames sent after it come after it.
enum class ReplyFault {
    None,
    Drop,
    LateCopy,     // the reply, and a copy of it lateCopyMs later
    LateCutCopy,  // the reply, and lateCopyMs later a copy cut after its first report
};

// Misbehaviour on purpose; counts are used up one reply or write at a time.
struct Faults {
    int dropReplies = 0;
    int errorReplies = 0;         // answer FT_ERROR with no payload instead
    int refusedFrames = 0;        // answer FT_ERROR and leave the frame undone
    int badChecksumReplies = 0;
    int badTailReplies = 0;
    int replyDelayMs = 0;         // added to every reply to a target frame while set
    int failWrites = 0;           // hid_write returns -1, whatever the frame
    // Only frames matching it are refused, and only replies to them suffer the reply faults and use them up.
    FrameFilter target;
    // Faults of the next replies to target frames, one entry each and in order;
    // while entries are left they decide instead of the counts above, the refusals among them.
    std::vector<ReplyFault> sequence;
    int lateCopyMs = 100;         // how long after the reply its late copy arrives
    int failOpens = 0;            // hid_open_path of this unit returns NULL
};

struct LinkStats {
    int reportsOut = 0;   // output reports received from the program
    int reportsIn = 0;    // input reports sent, lost replies not counted
    int wakePackets = 0;
    int badFrames = 0;    // checksum, tail or length wrong: not answered
    // The unit's own clock: each report's transfer time and each command's
    // processing time, never idle time, so it does not depend on the host.
    int64_t clockUs = 0;
    std::vector<FrameHeader> frames;  // every good frame received, in order
    std::vector<int64_t> frameAtMs;   // when each of them arrived, ms since the unit was plugged in
};

// Back to the start: `units` fresh units with the factory image, default
// timing, no faults; handles still open read -1 until they are closed.
void reset(int units = 1);
void setTiming(const Timing &timing);
Timing timing();

// Plugs in a new unit with the factory image; returns its id, or -1 when kMaxUnits are present.
int attach();
// Unplugs or plugs back a unit; it keeps its state. False for an unknown id.
bool detach(int unit);
bool reattach(int unit);
// Listed by hid_enumerate now (not unplugged, not rebooting).
bool isEnumerated(int unit);

std::string path(int unit);
// The path the unit shows from its next re-attach (unplug, reboot, boot loader).
void setPathOnReattach(int unit, const std::string &path);

void setFaults(int unit, const Faults &faults);
Faults faults(int unit);

// The version text the unit reports, at most 16 bytes.
void setVersionText(int unit, const std::string &text);
// The input source chosen on the amplifier's front panel.
void setFrontPanelSource(int unit, uint8_t source);

UnitState state(int unit);
void editState(int unit, const std::function<void(UnitState &)> &edit);

LinkStats stats(int unit);
int framesReceived(int unit, const FrameFilter &filter);
// When each matching frame arrived, ms since the unit was plugged in, in order.
std::vector<int64_t> framesReceivedAtMs(int unit, const FrameFilter &filter);

} // namespace sim
