#include "SceneApply.h"

#include "link/ChangeSync.h"
#include "link/CommandSequences.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "model/RecordCodec.h"

namespace {

// No file locks, opens or re-keys the unit, old files that carry a password
// included: the lock bytes stay as the unit holds them.
void keepUnitLock(SceneGroup &group) REQUIRES(gMac.modelMutex)
{
    for (int c = 0; c < kPasswordOutputs; ++c)
        copyLockBytes(group.output[c], gMac.dataSent.output[c], c);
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
    // The mirror takes the loaded values, so the change sync adds nothing to
    // the whole records that storePreset queues.
    syncChangedParams(false);
    storePreset(0);
}

void applyCompleteScene()
{
    for (SceneGroup &group : gMac.sceneComplete.presets)
        keepUnitLock(group);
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
