/*
 * Builds the factory state of the model, from single channel records up to the whole of gMac.
 * initGlobalData runs loadSystemDefaults, then loadChannelDefaults, since the second loops over
 * the channel counts the first sets, and last copies data to dataSent and dataDefault.
 * resetModelToStart first clears the live state and then runs the same path under modelMutex.
 * Channel records pass through decodeRecord instead of being assigned.
 */
#include "Defaults.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#include <new>

#include "MacState.h"
#include "RecordCodec.h"

namespace {

constexpr uint16_t kThirdOctaveFreqs[kBandSlots] = {
    20, 25, 32, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630,
    800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};
constexpr uint8_t kOutCodes[] = {1, 7, 2, 8, 3, 9, 13, 16, 14, 17};
constexpr uint16_t kInputBandFreqs[kInputWireBands] = {80, 158, 316, 632, 1261, 2517, 5023};
// Read by kInputDelayFields, eqMode is 1, delay is 0, and the other bytes fall in reserved fields.
constexpr uint8_t kInputItem7[kItemSize] = {0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x32, 0x00};
constexpr uint8_t kInputExtra[kItemSize] = {0x20, 0x20, 0x20, 0x20, 0x00, 0x3C, 0x20, 0x00};
constexpr uint8_t kEncryptBytes[8] = {0x20, 0x00, 0x20, 0x20, 0x20, 0x20, 0x20, 0x00};
constexpr uint8_t kStartSpeakerTypes[8] = {6, 12, 15, 18, 22, 23, 1, 3};
constexpr uint16_t kZeroGain = 600;
constexpr uint16_t kOutputQIndex = 7;
constexpr uint16_t kInputQIndex = 52;
constexpr uint8_t kFullLevel = 100;

// Texts not set here stay empty.
void fillSceneHeaderDefaults(SceneHeader &h)
{
    h = SceneHeader();
    h.companyBrand = "XX";
    h.companyWeixin = "Pellaro";
    h.clientBrand = "2";
    h.clientName = "AP";
    h.clientQq = "QQ";
    h.clientWeixin = "WEIXIN";
    h.dataAndroidVersion = "(Beta V1.02)";
    h.dataCarBrand = "2016-08-06";
    h.dataEffBriefing = QString::fromUtf8("木吉他");
    h.dataEncryptionBool = "0";
    h.dataEncryptionByte = 0;
    h.dataGroupName = "share";
    h.dataGroupNum = 0;
    h.dataHeadData = 94;
    h.dataIosVersion = "IOS-HL-";
    h.dataJsonVersion = "JsonV1.00";
    h.dataMcuVersion = "XV1.00";
    h.dataPcVersion = "XV1.03";
    h.dataUserInfo = "MC";
    // The notes come from the live var, so they follow whatever noteArr and noteCar hold at the
    // time of the call.
    for (int i = 0; i < kNoteCount; ++i)
        h.notes[i] = gMac.var.noteArr[i];
    h.noteCar = gMac.var.noteCar;
}

} // namespace

// Picks the full-level mix entries of an output by remainder. Output 7, for example, gets out code
// 16, full level in mixLevel entries 1, 7, 9 and 15, and link group 4; output 6 shares that group
// because n / 2 drops the remainder. Other mixLevel entries stay 0 from the empty initializer.
OutputChannel outputDefault(int n)
{
    OutputChannel o{};
    for (int i = 0; i < kBandSlots; ++i)
        o.band[i] = EqBand{kThirdOctaveFreqs[i], kZeroGain, kOutputQIndex, 0, 0};
    o.soundOn = 1;
    o.volume = kZeroGain;
    o.outCode = kOutCodes[n % int(sizeof kOutCodes)];
    o.crossover = Crossover{20, 2, 1, 20000, 2, 1};
    o.mixLevel[n % 6] = kFullLevel;
    o.mixLevel[6 + n % 2] = kFullLevel;
    o.mixLevel[8 + n % 6] = kFullLevel;
    o.mixLevel[14 + n % 2] = kFullLevel;
    o.mixLevelExt[n % 5] = kFullLevel;
    o.linkGroup = uint8_t(n / 2 + 1);
    std::memcpy(o.encryptBytes, kEncryptBytes, sizeof kEncryptBytes);
    return o;
}

InputChannel inputDefault()
{
    InputChannel in{};
    for (int i = 0; i < kInputWireBands; ++i)
        in.band[i] = EqBand{kInputBandFreqs[i], kZeroGain, kInputQIndex, 0, uint8_t(i == 0 ? 1 : 0)};
    std::memcpy(inputItem(in, 7), kInputItem7, kItemSize);
    std::memcpy(inputItem(in, 8), kInputExtra, kItemSize);
    return in;
}

void loadSystemDefaults()
{
    gMac.version = "1.0.260116.0";
    gMac.productName = "Tessaly";
    gMac.groupCount = 10;
    gMac.deviceId = 1;
    gMac.inputCount = 16;
    gMac.inputBandCount = 7;
    gMac.inGainRange = 240;
    gMac.inGainSpan = 180;
    gMac.inGainMax = 720;
    gMac.inGainMin = 480;
    gMac.inDelayMax = 480;
    gMac.masterVolMax = 60;
    gMac.outVolMax = 600;
    gMac.mixGainMax = 660;
    gMac.spareLimit = 660;
    gMac.delayMax = 960;
    gMac.outputCount = 10;
    gMac.outputSlots = 16;
    gMac.outputBandCount = 31;
    gMac.outputBandSlots = 31;
    gMac.gainRange = 240;
    gMac.gainSpan = 180;
    gMac.gainMax = 660;
    gMac.gainMin = 480;

    // Resets just the fields listed here; others, such as isEncrypted, keep their values unless
    // var was rebuilt beforehand, as resetModelToStart does.
    MacVar &v = gMac.var;
    v.curInCh = 0;
    v.outCh = 0;
    v.curOutBand = 0;
    v.curInBand = 0;
    v.curMixSource = 0;
    v.rxSync = 0;
    v.rxCount = 0;
    v.isRecvReply = false;
    v.isCmdQueued = false;
    v.isSyncDone = false;
    v.spareFlag = false;
    v.isConnected = false;
    v.isRxInFrame = false;
    v.isVersionOk = true;
    v.isFirmwareNeeded = false;

    // The template is filled first because both scenes take a copy of it.
    fillSceneHeaderDefaults(gMac.sceneHeaderDefaults);
    gMac.sceneSingle.header = gMac.sceneHeaderDefaults;
    gMac.sceneComplete.header = gMac.sceneHeaderDefaults;
}

// The inputs share one image, so it is encoded once and decoded for each channel; outputs differ
// by number and are built inside the loop. Speaker types end up 0 here, and initGlobalData fills
// in the first eight afterwards.
void loadChannelDefaults()
{
    uint8_t wire[DT_INPUT_LEN_Q7M2];
    inputToWire(inputDefault(), wire);
    for (int i = 0; i < gMac.inputCount; ++i)
        decodeRecord(DT_INPUT, i, wire, DT_INPUT_LEN_Q7M2);
    for (int n = 0; n < gMac.outputCount; ++n) {
        const OutputChannel o = outputDefault(n);
        decodeRecord(DT_OUTPUT, n, bytesOf(&o), DT_OUTPUT_LEN);
    }
    MacData &d = gMac.data;
    d.inputSourceData = InputSourceBlock{1, {46, 0, 0, 0, 0, 0, 0}};
    // 60 is also masterVolMax, so the master volume starts at its maximum.
    d.masterData = MasterBlock{60, 0, 0, 0, 50, 1, 0};
    std::memset(d.speakerType, 0, sizeof d.speakerType);
    d.auxSourceData = AuxSourceBlock{60, 0, 0, 0, 0, 0, 0};
}

void resetModelToStart()
{
    MutexLock lock(gMac.modelMutex);
    // The live flags are atomics: the whole of var is built anew.
    gMac.var.~MacVar();
    // Built in the same storage, so the address of gMac.var does not change. Between the
    // destructor call and this line var holds no live object, so nothing may read it.
    new (&gMac.var) MacVar();
    gMac.sendQueue.clear();
    gMac.queuedBatch = QueuedBatchPlace();
    gMac.commandEndings.clear();
    gMac.commandsEnded = 0;
    std::fill(std::begin(gMac.txHead), std::end(gMac.txHead), 0);
    gMac.isProgressShown = false;
    gMac.isReadAllGroups = false;
    gMac.wholeDeviceSave = WholeDeviceSave::None;
    gMac.keyOwner = gMac.outBandField = gMac.inBandField = gMac.delayItemField = 0;
    gMac.outSettingsGroup = 0;
    std::fill(&gMac.savedOutGains[0][0], &gMac.savedOutGains[0][0] + sizeof gMac.savedOutGains / sizeof(int32_t), 0);
    std::fill(&gMac.savedInGains[0][0], &gMac.savedInGains[0][0] + sizeof gMac.savedInGains / sizeof(int32_t), 0);
    std::fill(std::begin(gMac.statusBytes), std::end(gMac.statusBytes), 0);
    std::fill(std::begin(gMac.statusFlags), std::end(gMac.statusFlags), 0);
    // The defaults fill only the channels in use; records beyond them start empty.
    gMac.data = gMac.dataSent = gMac.dataDefault = gMac.dataSpare = MacData{};
    // Runs last: clearing data after it would wipe the defaults, and the scene headers copy their
    // notes from var, which by now holds initial values again. The lock taken above is the one it
    // requires.
    initGlobalData();
}

void initGlobalData()
{
    loadSystemDefaults();
    loadChannelDefaults();
    // Has to follow loadChannelDefaults, which zeroes the whole of speakerType.
    std::memcpy(gMac.data.speakerType, kStartSpeakerTypes, sizeof kStartSpeakerTypes);
    std::memset(gMac.data.speakerType + 8, 0, 8);
    gMac.dataSent = gMac.data;
    gMac.dataDefault = gMac.data;
}
