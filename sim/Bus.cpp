/*
 * Models the USB bus: units come and go, output reports are turned into requests, and replies are
 * queued for the open handles with the time at which each becomes readable. receiveReport feeds
 * bytes to the unit's FrameReader, has answerFrame act on each good frame and passes the answer to
 * sendReply, which applies the planned faults. Time is computed, not slept: the functions return
 * time points and move the busy-until marks of the two pipes. Session numbers tie a handle to one
 * attachment of a unit.
 */
#include "Bus.h"

#include <algorithm>

#include "Amplifier.h"
#include "WireLog.h"

namespace sim {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

std::chrono::milliseconds sinceCreated(const Unit &u, Clock::time_point t)
{
    return std::chrono::duration_cast<milliseconds>(t - u.createdAt);
}

std::string defaultPath(int id) { return "sim:" + std::to_string(id); }

int processingUs(const Timing &t, Work work)
{
    return work == Work::Erase ? t.eraseMs * 1000 : t.commandUs;
}

// Queues wire bytes as input reports to every live handle of the unit, after
// what is queued already. Returns when the last report is readable.
Clock::time_point queueReports(Bus &b, int unitId, const std::vector<Report> &reports, Clock::time_point ready)
{
    Unit &u = b.units[size_t(unitId)];
    Clock::time_point at = ready;
    for (const Report &r : reports) {
        // A report starts when it is ready and the pipe is free. With reportInUs at 1000 and an
        // idle pipe, three reports ready at 5000 us become readable at 6000, 7000 and 8000 us.
        at = std::max(at, u.inFreeAt) + microseconds(b.timing.reportInUs);
        u.inFreeAt = at;
        ++u.stats.reportsIn;
        u.stats.clockUs += b.timing.reportInUs;
        logReport('<', sinceCreated(u, at), r);
        for (const auto &h : b.handles) {
            if (h->unit == unitId && isLive(b, *h))
                h->reports.push_back({r, at});
        }
    }
    b.changed.notify_all();
    return at;
}

// The next entry of the fault sequence, or None when it is used up.
ReplyFault takeSequenced(Faults &f)
{
    if (f.sequence.empty())
        return ReplyFault::None;
    const ReplyFault next = f.sequence.front();
    f.sequence.erase(f.sequence.begin());
    return next;
}

bool takeOne(int &count)
{
    if (count <= 0)
        return false;
    --count;
    return true;
}

// Applies the reply faults due for the reply to `request`, then sends the
// reply. Returns when its last report is readable.
Clock::time_point sendReply(Bus &b, int unitId, const FrameHeader &request, Frame reply, Clock::time_point ready)
{
    Unit &u = b.units[size_t(unitId)];
    Faults &f = u.faults;
    // A reply outside the target uses up no fault and is not delayed.
    if (!matches(f.target, request))
        return queueReports(b, unitId, splitIntoReports(encodeFrame(reply)), ready);
    // Must be noted before takeSequenced removes an entry, or the last entry would look like an
    // empty sequence and the counted faults would apply as well.
    const bool sequenced = !f.sequence.empty();
    const ReplyFault once = takeSequenced(f);
    // The request has been carried out by now; only its reply is lost. Returning here also leaves
    // the other fault counts for later replies.
    if (once == ReplyFault::Drop || (!sequenced && takeOne(f.dropReplies)))
        return ready;
    if (!sequenced && takeOne(f.errorReplies)) {
        reply.header.frameType = FT_ERROR;
        reply.payload.clear();
    }
    std::vector<uint8_t> bytes = encodeFrame(reply);
    // encodeFrame ends with checksum and tail, so the checksum is the last byte but one. Flipping
    // all its bits makes it wrong whatever it was.
    if (!sequenced && takeOne(f.badChecksumReplies))
        bytes[bytes.size() - 2] ^= 0xFF;
    if (!sequenced && takeOne(f.badTailReplies))
        bytes.back() = static_cast<uint8_t>(~kTailByte);
    const std::vector<Report> reports = splitIntoReports(bytes);
    const Clock::time_point at = queueReports(b, unitId, reports, ready + milliseconds(f.replyDelayMs));
    if (once == ReplyFault::LateCopy || once == ReplyFault::LateCutCopy) {
        // LateCutCopy repeats only the first report, so a longer reply arrives the second time
        // without its end.
        const size_t copied = once == ReplyFault::LateCopy ? reports.size() : 1;
        queueReports(b, unitId, std::vector<Report>(reports.begin(), reports.begin() + long(copied)),
                     at + milliseconds(f.lateCopyMs));
    }
    return at;
}

void startReboot(Bus &b, Unit &u, AfterReply after, Clock::time_point replied)
{
    const int ms = after == AfterReply::StartBootLoader ? b.timing.bootLoaderMs : b.timing.rebootMs;
    // unplug clears `rebooting`, so the flag has to be set after it.
    unplug(b, u);
    u.rebooting = true;
    u.reattachAt = replied + milliseconds(ms);
}

} // namespace

Bus &bus()
{
    static Bus instance;
    // A program linked with the simulator finds one amplifier plugged in.
    static const bool firstUnitPlugged = plugIn(instance) >= 0;
    (void)firstUnitPlugged;
    return instance;
}

bool matches(const FrameFilter &f, const FrameHeader &h)
{
    // A negative value in the filter accepts anything, while 0 accepts only 0.
    const auto field = [](int want, uint8_t value) { return want < 0 || want == value; };
    return field(f.frameType, h.frameType) && field(f.userId, h.userId) && field(f.dataType, h.dataType)
           && field(f.channelId, h.channelId) && field(f.dataId, h.dataId);
}

// A unit that is unplugged or rebooting is still returned, as only `present` is tested.
Unit *unitAt(Bus &b, int id)
{
    if (id < 0 || id >= kMaxUnits || !b.units[size_t(id)].present)
        return nullptr;
    return &b.units[size_t(id)];
}

// Takes the first slot without a present unit and returns its id, or -1 when all are taken. Unit{}
// clears everything, so the session is saved first: a slot at 3 continues at 4.
int plugIn(Bus &b)
{
    for (int id = 0; id < kMaxUnits; ++id) {
        Unit &u = b.units[size_t(id)];
        if (u.present)
            continue;
        const int session = u.session + 1;  // handles of an earlier unit in this slot stay dead
        u = Unit{};
        u.session = session;
        u.present = true;
        u.attached = true;
        u.createdAt = Clock::now();
        u.path = defaultPath(id);
        u.state = factoryState();
        return id;
    }
    return -1;
}

// The unit keeps its slot, state and path. The new session number makes open handles dead for
// good, the reader forgets a half-received frame, and waiting threads are woken to notice.
void unplug(Bus &b, Unit &u)
{
    u.attached = false;
    u.rebooting = false;
    ++u.session;
    u.reader.reset();
    b.changed.notify_all();
}

void plugBack(Unit &u)
{
    u.attached = true;
    u.rebooting = false;
    // A path set in advance takes effect only now, when the unit appears on the bus again.
    if (!u.nextPath.empty()) {
        u.path = u.nextPath;
        u.nextPath.clear();
    }
}

void advance(Bus &b, Clock::time_point now)
{
    for (Unit &u : b.units) {
        // A unit taken off by unplug alone has `rebooting` false and stays away.
        if (u.present && u.rebooting && now >= u.reattachAt)
            plugBack(u);
    }
}

bool isLive(const Bus &b, const Handle &h)
{
    const Unit &u = b.units[size_t(h.unit)];
    return u.present && u.attached && h.session == u.session;
}

Clock::time_point receiveReport(Bus &b, int unitId, const Report &report)
{
    Unit &u = b.units[size_t(unitId)];
    const Clock::time_point end = std::max(Clock::now(), u.outFreeAt) + microseconds(b.timing.reportOutUs);
    u.outFreeAt = end;
    ++u.stats.reportsOut;
    u.stats.clockUs += b.timing.reportOutUs;
    logReport('>', sinceCreated(u, end), report);
    // Wake packets are counted but kept from the reader, so they cannot disturb a frame in
    // progress.
    if (isWakePacket(report)) {
        ++u.stats.wakePackets;
        return end;
    }

    for (uint8_t byte : report) {
        const FrameReader::Result r = u.reader.feed(byte);
        if (r == FrameReader::Result::Bad)
            ++u.stats.badFrames;
        if (r != FrameReader::Result::Good)
            continue;
        const FrameHeader request = u.reader.frame().header;
        u.stats.frames.push_back(request);
        // The order of these tests matters: takeOne counts down only for a frame that matches
        // while the sequence is empty.
        u.stats.frameAtMs.push_back(sinceCreated(u, end).count());
        // Like the reply counts, the refusals wait while sequence entries are left.
        const bool refused = matches(u.faults.target, request) && u.faults.sequence.empty()
                             && takeOne(u.faults.refusedFrames);
        Answer a = refused
                       ? refuseFrame(u.reader.frame())
                       : answerFrame(u.state, u.reader.frame());
        const int workUs = processingUs(b.timing, a.work);
        u.stats.clockUs += workUs;
        const Clock::time_point replied = sendReply(b, unitId, request, std::move(a.reply), end + microseconds(workUs));
        if (a.after != AfterReply::Nothing) {
            // The rest of the report is lost while the unit restarts.
            startReboot(b, u, a.after, replied);
            break;
        }
    }
    // Processing and reply time are not included: the writer waits only for its own transfer.
    return end;
}

} // namespace sim
