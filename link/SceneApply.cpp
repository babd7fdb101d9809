#include "SceneApply.h"

#include "link/BatchRefusal.h"
#include "link/CommandSequences.h"
#include "link/UnitView.h"
#include "model/DataLock.h"
#include "model/Defaults.h"
#include "model/MacState.h"
#include "model/RecordCodec.h"

namespace {

// No file locks, opens or re-keys the unit, old files that carry a password
// included: the live lock bytes stay as the unit holds them, and a stored
// preset gets the factory's, as a saved file holds them.
void setLockBytes(SceneGroup &group, const OutputChannel *from)
{
    for (int c = 0; c < kPasswordOutputs; ++c)
        copyLockBytes(group.output[c], from[c], c);
}

void keepUnitLock(SceneGroup &live) REQUIRES(gMac.modelMutex) { setLockBytes(live, unitView().output); }

void giveFactoryLock(SceneGroup &preset)
{
    OutputChannel factory[kPasswordOutputs];
    for (int c = 0; c < kPasswordOutputs; ++c)
        factory[c] = outputDefault(c);
    setLockBytes(preset, factory);
}

} // namespace

void applySingleScene()
{
    SceneGroup &preset = gMac.sceneSingle.preset;
    keepUnitLock(preset);
    for (int c = 0; c < kChannelSlots; ++c)
        decodeRecord(DT_INPUT, c, bytesOf(&preset.input[c]), DT_INPUT_LEN_Q7M2);
    for (int c = 0; c < kChannelSlots; ++c)
        decodeRecord(DT_OUTPUT, c, bytesOf(&preset.output[c]), DT_OUTPUT_LEN);
    // Whole records: the change sync then finds nothing of them left to send.
    const int from = gMac.sendQueue.size();
    writePresetRecords(0);
    markQueuedCommand(QueuedBatch::SingleLoad, from);
}

void applyCompleteScene()
{
    keepUnitLock(gMac.sceneComplete.presets[0]);
    for (int g = 1; g < kGroupSlots; ++g)
        giveFactoryLock(gMac.sceneComplete.presets[g]);
    applyCompleteFile();
}

SceneApplied applyParsedScene(const ParsedScene &scene)
{
    if (isDataLocked(gMac.data))
        return SceneApplied::DataLocked;
    if (!scene)
        return SceneApplied::NotAScene;
    commitScene(scene);
    if (scene.single)
        applySingleScene();
    else
        applyCompleteScene();
    return SceneApplied::Applied;
}
