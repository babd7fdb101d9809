/*
 * Checks that a flow changed nothing on the unit beyond what it should, by comparing two snapshots
 * byte by byte. The constructor takes the first, the expect methods rewrite it to what the flow's
 * commands should leave, and difference() takes the second. Both pass through spans(), so entry i
 * of either list is the same place on the unit. Call the expect methods in the order of the flow's
 * commands: a recall copies from the kept snapshot, where an earlier store may have changed the
 * preset.
 */
#include "UnitKeptCheck.h"

#include <QStringList>

#include <algorithm>

#include "model/MacState.h"
#include "model/WireIds.h"

namespace {

// One stretch of the unit's bytes, as the check walks them.
struct Span {
    UnitArea area;
    int index;
    int preset;
    // Points into the UnitState that was walked, which must outlive the span.
    const uint8_t *start;
    int len;
};

template <size_t N>
Span span(UnitArea area, int index, int preset, const std::array<uint8_t, N> &bytes)
{
    return {area, index, preset, bytes.data(), int(N)};
}

// Every byte a flow can change, in a fixed order, so two states walk alike.
std::vector<Span> spans(const sim::UnitState &s)
{
    std::vector<Span> out;
    // Round 0 takes the live settings; preset[0] is never walked.
    for (int preset = 0; preset <= sim::kPresets; ++preset) {
        const sim::Settings &set = preset == 0 ? s.live : s.preset[preset];
        for (int ch = 0; ch < sim::kChannels; ++ch)
            out.push_back(span(UnitArea::Input, ch, preset, set.input[ch]));
        for (int ch = 0; ch < sim::kChannels; ++ch)
            out.push_back(span(UnitArea::Output, ch, preset, set.output[ch]));
    }
    // Blocks carry their command id as index, not their position here, so that edited() finds them
    // by the same id.
    const std::pair<int, const sim::Block *> blocks[] = {{INPUT_SOURCE_DATA, &s.inputSource}, {MASTER_DATA, &s.master},
                                                         {SPEAKER_TYPE_1_8, &s.speakerType1to8},
                                                         {SPEAKER_TYPE_9_16, &s.speakerType9to16},
                                                         {AUX_SOURCE_DATA, &s.auxSource}};
    for (const auto &block : blocks)
        out.push_back(span(UnitArea::Block, block.first, 0, *block.second));
    // Slot 0 is the live settings' name, which a single scene load writes.
    for (int preset = 0; preset <= sim::kPresets; ++preset)
        out.push_back(span(UnitArea::Name, preset, 0, s.name[preset]));
    out.push_back(span(UnitArea::SoftwarePassword, 0, 0, s.softwarePassword));
    out.push_back(span(UnitArea::DeviceLockCode, 0, 0, s.superPassword));
    out.push_back({UnitArea::CurrentPreset, 0, 0, &s.currentPreset, 1});
    return out;
}

QString where(const Span &s, int offset)
{
    // Indexed by UnitArea, so the order must follow the enumerators.
    static const char *const names[] = {"input", "output", "system block", "name of preset", "software password",
                                        "device lock code", "current preset"};
    QString text = names[int(s.area)];
    // Channels count from 1 in the text, bytes from 0: input index 2 of preset 3 at offset 5 reads
    // "input 3 of preset 3, byte 5". A block shows its command id.
    if (s.area == UnitArea::Input || s.area == UnitArea::Output || s.area == UnitArea::Block)
        text += QStringLiteral(" %1").arg(s.area == UnitArea::Block ? s.index : s.index + 1);
    if (s.area == UnitArea::Name)
        text += QStringLiteral(" %1").arg(s.index);
    if (s.preset != 0)
        text += QStringLiteral(" of preset %1").arg(s.preset);
    return text + QStringLiteral(", byte %1").arg(offset);
}

} // namespace

UnitKeptCheck::UnitKeptCheck(int unitId) : unit(unitId), before(sim::state(unitId)) {}

void UnitKeptCheck::edited(UnitArea area, int index, int offset, int len, int preset)
{
    fields.push_back({area, index, offset, len, preset});
}

void UnitKeptCheck::editedWhole(UnitArea area, int index, int preset)
{
    // One length serves all areas; isEdited() only compares offsets, so reaching past the end of a
    // shorter record is harmless.
    edited(area, index, 0, sim::kOutputRecordLen, preset);
}

void UnitKeptCheck::expect(const std::function<void(sim::UnitState &)> &change)
{
    // Alters the kept snapshot only; the simulated unit is untouched.
    change(before);
}

void UnitKeptCheck::expectRecall(int preset)
{
    const sim::Settings &from = before.preset[size_t(preset)];
    // Channels beyond the model's count keep their old bytes, so a change there is still reported.
    for (int c = 0; c < gMac.inputCount; ++c)
        before.live.input[size_t(c)] = from.input[size_t(c)];
    for (int c = 0; c < gMac.outputCount; ++c) {
        sim::OutputRecord &live = before.live.output[size_t(c)];
        // Copied before the whole record is overwritten; output 0 then gets its bytes from
        // kLockFlagAt to the end back.
        const sim::OutputRecord held = live;
        live = from.output[size_t(c)];
        if (c == 0)
            std::copy(held.begin() + sim::kLockFlagAt, held.end(), live.begin() + sim::kLockFlagAt);
    }
    before.currentPreset = uint8_t(preset);
}

void UnitKeptCheck::expectStore(int preset)
{
    sim::Settings &to = before.preset[size_t(preset)];
    for (int c = 0; c < gMac.inputCount; ++c)
        to.input[size_t(c)] = before.live.input[size_t(c)];
    // Whole records are copied, output 0's lock bytes included. The preset's name stays as it was;
    // a flow that changes it needs expect() or edited().
    for (int c = 0; c < gMac.outputCount; ++c)
        to.output[size_t(c)] = before.live.output[size_t(c)];
}

bool UnitKeptCheck::isEdited(UnitArea area, int index, int offset, int preset) const
{
    for (const Field &f : fields) {
        // The range is half open: offset 4 with length 2 covers bytes 4 and 5, not 6. The preset
        // must match too, so an edit to a live record does not excuse the same field in a stored
        // one.
        if (f.area == area && f.index == index && f.preset == preset && offset >= f.offset && offset < f.offset + f.len)
            return true;
    }
    return false;
}

QString UnitKeptCheck::difference() const
{
    {
        // Frames still on their way would change the unit after the check.
        MutexLock lock(gMac.modelMutex);
        if (!gMac.sendQueue.isEmpty())
            return QStringLiteral("%1 frames still queued").arg(gMac.sendQueue.size());
    }
    // Named locals, because the spans below point into this copy.
    const sim::UnitState now = sim::state(unit);
    const std::vector<Span> was = spans(before);
    const std::vector<Span> is = spans(now);
    // The list's length depends on constants alone, so one index serves both.
    for (size_t i = 0; i < was.size(); ++i) {
        for (int b = 0; b < was[i].len; ++b) {
            if (was[i].start[b] == is[i].start[b] || isEdited(was[i].area, was[i].index, b, was[i].preset))
                continue;
            return where(was[i], b) + QStringLiteral(": held %1, now %2").arg(was[i].start[b]).arg(is[i].start[b]);
        }
    }
    return QString();
}
