/*
 * Compares the program's model with the state a simulated unit holds and describes the first
 * difference in words; an empty string means they agree. Both sides are brought to the same byte
 * form first: the model's channels and system blocks are encoded as they travel, then matched
 * against the unit's bytes. unitDifference checks the working copy and mirrorDifference the copy
 * in dataSent, both through parametersDifference.
 */
#include "UnitCheck.h"

#include <QByteArray>

#include <array>
#include <mutex>

#include "model/MacState.h"
#include "model/RecordCodec.h"
#include "sim/SimControl.h"

namespace {

template <size_t N>
QByteArray bytes(const std::array<uint8_t, N> &a) { return QByteArray(reinterpret_cast<const char *>(a.data()), int(N)); }

QByteArray bytes(const uint8_t *p, int n) { return QByteArray(reinterpret_cast<const char *>(p), n); }

QByteArray recordOf(const MacData &d, int type, int ch)
{
    QByteArray out;
    return encodeRecordOf(d, type, ch, out);
}

// The wire form: the bytes a block never carries are left out.
QByteArray blockOf(const MacData &d, int cmd)
{
    uint8_t wire[kSystemBlockLen];
    systemBlockToWire(d, cmd, wire);
    return bytes(wire, kSystemBlockLen);
}

// The first differing byte of two records, for the message.
QString firstDifference(const QByteArray &model, const QByteArray &unit)
{
    // Only the common length is searched; when two unequal records agree that far, their lengths
    // must differ, which the last line reports.
    for (int i = 0; i < qMin(model.size(), unit.size()); ++i) {
        if (model[i] != unit[i])
            return QStringLiteral("byte %1: model %2, unit %3").arg(i).arg(uint8_t(model[i])).arg(uint8_t(unit[i]));
    }
    return QStringLiteral("length: model %1, unit %2").arg(model.size()).arg(unit.size());
}

} // namespace

// Reads the channel and preset counts from gMac besides `d`, so the caller holds the model lock,
// as both functions below do.
QString parametersDifference(const MacData &d, const sim::UnitState &s)
{
    QString found;
    const auto compare = [&](const QString &what, const QByteArray &model, const QByteArray &held) {
        // The first difference wins and later ones are dropped. If byte 12 of the third output
        // differs, the text reads "output 3, byte 12: model 5, unit 7".
        if (found.isEmpty() && model != held)
            found = what + ", " + firstDifference(model, held);
    };
    for (int ch = 0; ch < kChannelSlots; ++ch)
        compare(QStringLiteral("input %1").arg(ch + 1), recordOf(d, DT_INPUT, ch), bytes(s.live.input[ch]));
    // Inputs are compared over all slots, outputs only up to the count in use.
    for (int ch = 0; ch < gMac.outputCount; ++ch)
        compare(QStringLiteral("output %1").arg(ch + 1), recordOf(d, DT_OUTPUT, ch), bytes(s.live.output[ch]));
    const std::pair<int, sim::Block> blocks[] = {{INPUT_SOURCE_DATA, s.inputSource}, {MASTER_DATA, s.master},
                                                 {SPEAKER_TYPE_1_8, s.speakerType1to8},
                                                 {SPEAKER_TYPE_9_16, s.speakerType9to16}, {AUX_SOURCE_DATA, s.auxSource}};
    for (const auto &block : blocks)
        compare(QStringLiteral("system block %1").arg(block.first), blockOf(d, block.first), bytes(block.second));
    // Names are compared from index 1, bounded by both the model's preset count and the names the
    // unit holds.
    for (int g = 1; g <= gMac.groupCount && g < int(s.name.size()); ++g)
        compare(QStringLiteral("name of preset %1").arg(g), bytes(d.groupNameBytes[g], kGroupNameLen), bytes(s.name[g]));
    compare(QStringLiteral("software password"), bytes(d.softwarePassword, sim::kBlockLen), bytes(s.softwarePassword));
    compare(QStringLiteral("device lock code"), bytes(d.deviceLockCode, sim::kBlockLen), bytes(s.superPassword));
    return found;
}

QString unitDifference(int unit)
{
    const sim::UnitState s = sim::state(unit);
    MutexLock lock(gMac.modelMutex);
    QString found = parametersDifference(gMac.data, s);
    // The current preset is looked at only once all parameters agree, so a parameter difference is
    // reported first.
    if (found.isEmpty() && gMac.var.curGroup != s.currentPreset)
        found = QStringLiteral("current preset, model %1, unit %2").arg(gMac.var.curGroup).arg(s.currentPreset);
    return found;
}

// The current preset is not part of this comparison.
QString mirrorDifference(int unit)
{
    const sim::UnitState s = sim::state(unit);
    MutexLock lock(gMac.modelMutex);
    return parametersDifference(gMac.dataSent, s);
}
