#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <cstdint>

#include "MacData.h"
#include "Mutex.h"

using Flag = std::atomic<bool>;

constexpr int kRxBufferSize = 512;
constexpr int kNoteCount = 32;

// Live state of the program and the link.
struct MacVar {
    Flag isRecvReply{false};
    Flag isCmdQueued{false};
    Flag isSyncDone{false};
    Flag spareFlag{false};
    Flag isConnected{false};
    Flag isLinkPaused{false};
    Flag isRxInFrame{false};
    Flag isLinkLost{false};
    Flag isSyncNotify{false};
    uint8_t isAPTrigger[kChannelSlots][kBandSlots] = {};

    // Parser state, owned by the receiving thread; rxHead is written under modelMutex.
    uint16_t rxSync = 0;
    uint16_t rxCount = 0;
    int32_t rxHead[9] = {};
    uint8_t rxData[kRxBufferSize] = {};
    uint8_t rxBuf[kRxBufferSize] = {};
    int32_t rxChecksum = 0;
    int32_t rxTail = 0;

    uint16_t curMixSource = 0;
    uint16_t curMixCursor = 0;
    uint16_t outCh = 0;
    uint16_t curSurroundCh = 0;
    uint16_t curInCh = 0;
    int16_t curOutBand = 0;
    uint16_t curInBand = 0;
    uint16_t delayUnit = 0;
    uint16_t curPage = 0;
    bool isChannelLinked = false;
    bool isOutputLocked = false;
    int32_t linkDirection = 0;
    struct LinkPair {
        int32_t partner = 0;
        uint8_t active = 0;
    } linkPairs[kChannelSlots];
    uint8_t outVolumeFlag[kChannelSlots] = {};
    int32_t lastSource = 0;
    int32_t deviceSource = 0;
    int32_t curGroup = 0;
    Flag isEncrypted{false};
    uint16_t language = 0;
    uint16_t languageAuto = 1;
    QString noteArr[kNoteCount];
    QString noteCar;
    uint16_t delayGroup[32] = {};
    uint16_t mainVolMode = 0;
    Flag isUpgrading{false};
    bool isSourceChanged = false;
    int32_t cmdTotal = 0;
    int32_t upgradeTotal = 0;
    QByteArray firmwareData;
    Flag isVersionOk{true};
    // The unit answers as its boot loader: only a firmware upgrade can run
    // until one succeeds (or a new connection finds its program again).
    Flag isFirmwareNeeded{false};
    // A factory reset was queued, or the unit took an upgrade's end: it
    // restarts, and no command runs until a new connection has read it again
    // (or it refused the reset, or the restart's wait passed its bound).
    Flag isRestartPending{false};
};

// The header values a scene file carries.
struct SceneHeader {
    QString companyBrand, companyBriefingEn, companyBriefingZh, companyContacts, companyName,
        companyQq, companyTel, companyWeb, companyWeixin;
    QString clientBrand, clientBriefingEn, clientBriefingZh, clientContacts, clientName,
        clientQq, clientTel, clientWeb, clientWeixin;
    QString dataAndroidVersion, dataCarBrand, dataCarType, dataEffBriefing, dataEncryptionBool;
    int32_t dataEncryptionByte = 0;
    QString dataGroupName;
    int32_t dataGroupNum = 0;
    int32_t dataHeadData = 0;
    QString dataIosVersion, dataJsonVersion, dataMachineType, dataMcuVersion, dataPcVersion,
        dataUploadTime, dataUserInfo, dataUserMailbox, dataUserName, dataUserTel;
    QString notes[kNoteCount];
    QString noteCar;
};

// One preset as a scene file holds it.
struct SceneGroup {
    InputChannel input[kChannelSlots];
    int32_t copiedValue = 0;
    OutputChannel output[kChannelSlots];
    int32_t outputCount = 0;
    uint8_t name[kGroupNameLen] = {};
};

struct SceneSingle {
    SceneHeader header;
    QString fileText;
    SceneGroup preset;
    uint8_t sysImage[64] = {};
};

struct SceneComplete {
    SceneHeader header;
    QString fileText;
    SceneGroup presets[kGroupSlots];
    uint8_t sysImage[64] = {};
    int32_t fileGroupCount = 0;
};

// Outcome of the whole-device read that saves every preset to a scene file.
// LinkLost: the link went before the last reply, so no file was made.
// Failed: the file could not be written; ReadFailed: the amplifier did not give every record.
enum class WholeDeviceSave { None, Pending, Written, Failed, ReadFailed, LinkLost };

// Why a file could not be written, as the system gave it.
enum class FileWriteError { None, NoSpace, NoPermission, NotFound, Other };

// Which replies of presets 1..groupCount a whole-device read has stored so far.
struct WholeDeviceReceipt {
    bool name[kGroupSlots] = {};
    bool input[kGroupSlots][kChannelSlots] = {};
    bool output[kGroupSlots][kChannelSlots] = {};
    int groups = 0;     // counts fixed when the read started
    int inputs = 0;
    int outputs = 0;
    int received = 0;
};

// What the frames of the batch queued now are (link/BatchRefusal.h): a
// refusal of an edit or a read-back ends nothing, of a read at connection
// only that read, of a command's frame the command.
enum class QueuedBatch : uint8_t {
    None,         // edits and read-backs: a refused write goes back and its record is read again
    ConnectRead,  // the read at connection: a unit that will not be read is no link
    Recall,
    Store,
    SingleLoad,
    WholeLoad,
    DataLock,
    WholeRead,    // the read of every preset for a whole-device scene file
    Upgrade,
};

// How a command ended, said once by the link (UPDATE_COMMAND_ENDED).
enum class CommandOutcome : uint8_t { Done, Refused, Cut };

// Which of a command's own frames the unit refused.
enum class RefusedFrame : uint8_t { None, Opening, Middle, Closing };

struct CommandEnding {
    QueuedBatch kind = QueuedBatch::None;
    CommandOutcome outcome = CommandOutcome::Done;
    RefusedFrame refused = RefusedFrame::None;
    bool refusedRead = false;      // the refused frame was a read
    bool closingRefused = false;   // the closing frame sent after the refusal was refused too
    bool readBackRefused = false;  // the unit would not report what it holds after the refusal
    bool locking = false;          // a data lock change set the lock (else it removed it)
    QList<int> unfinished;         // presets whose last write was not acknowledged, ascending
};

// Where the command queued now stands in the queue, by counts (the frames are
// not touched): frames ahead of it, its own still queued, its own answered.
// After a refusal it waits for the frames it still needs by identity: its
// closing frame and the read-backs of what the unit refused.
struct QueuedBatchPlace {
    QueuedBatch kind = QueuedBatch::None;
    int ahead = 0;
    int left = 0;
    int taken = 0;
    // The batch's last frame goes out even after a refusal of one before it
    // once its frame at `opening`, which it undoes, was sent (a recall's
    // unmute and mute); -1: none.
    int opening = -1;
    // By preset, the index of its last write: not acknowledged while taken is at most that.
    QList<QPair<int, int>> lastWrites;
    QList<QByteArray> awaited;
    CommandEnding ending;
};

// A record or block of the live settings as a read asks the unit for it: an
// input or output record by its channel, a system block by its command, a
// preset's name by the preset (userId).
struct RecordKey {
    int dataType = 0;
    int channelId = 0;
    int userId = 0;
    bool operator==(const RecordKey &o) const
    {
        return dataType == o.dataType && channelId == o.channelId && userId == o.userId;
    }
};

// Declared first, so that the members name the one lock they are guarded by.
struct MacState;
extern MacState gMac;

struct MacState {
    MacState();

    QString productName;
    uint16_t groupCount = 0;
    uint16_t deviceId = 0;
    uint16_t inputCount = 0;
    uint16_t inputBandCount = 0;
    uint16_t inGainRange = 0;
    uint16_t inGainSpan = 0;
    uint16_t inGainMax = 0;
    uint16_t inGainMin = 0;
    uint16_t inDelayMax = 0;
    uint16_t masterVolMax = 0;
    uint16_t outVolMax = 0;
    uint16_t mixGainMax = 0;
    uint16_t spareLimit = 0;
    uint16_t delayMax = 0;
    uint16_t outputCount = 0;
    uint16_t outputSlots = 0;
    uint16_t outputBandCount = 0;
    uint16_t outputBandSlots = 0;
    uint16_t gainRange = 0;
    uint16_t gainSpan = 0;
    uint16_t gainMax = 0;
    uint16_t gainMin = 0;
    QString version;

    MacData data GUARDED_BY(gMac.modelMutex){};
    // What the amplifier acknowledged, and nothing else (link/UnitView.h).
    MacData dataSent GUARDED_BY(gMac.modelMutex){};
    MacData dataDefault{};
    MacData dataSpare{};

    MacVar var;
    SceneHeader sceneHeaderDefaults;

    SceneSingle sceneSingle GUARDED_BY(gMac.modelMutex);
    SceneComplete sceneComplete GUARDED_BY(gMac.modelMutex);

    Flag isReadAllGroups{false};
    QString completeFilePath;
    int32_t outSettingsGroup = 0;
    Flag isProgressShown{false};
    uint16_t windowCentre[2] = {};
    double screenScale = 1.0;
    // The program's text size; widgets built before the start-up sets it must not get 0.
    uint16_t fontPixelSize = 12;
    uint16_t designSize[2] = {};
    QString mcuVersionText;
    QString superPasswordText;
    QString softwarePasswordText;
    QString encryptPasswordText;
    int32_t outBandField = 0;
    int32_t inBandField = 0;
    int32_t delayItemField = 0;
    int32_t keyOwner = 0;
    QString spareText;
    int32_t savedOutGains[kChannelSlots][kBandSlots] = {};
    int32_t savedInGains[kChannelSlots][kBandSlots] = {};
    int32_t statusBytes[2] = {};
    uint8_t statusFlags[8] = {};
    int32_t txHead[9] GUARDED_BY(gMac.modelMutex) = {};
    QList<QByteArray> sendQueue GUARDED_BY(gMac.modelMutex);
    // The one batch queued now (link/BatchRefusal.h), set in the hold that queued it.
    QueuedBatchPlace queuedBatch GUARDED_BY(gMac.modelMutex);
    // What the unit refused to report when it was last asked (link/UnreadRecords.h).
    QList<RecordKey> unreadRecords GUARDED_BY(gMac.modelMutex);
    // How commands ended, oldest first, until the controller takes them; and
    // how many ever did, so that the link tells of each one once.
    QList<CommandEnding> commandEndings GUARDED_BY(gMac.modelMutex);
    uint32_t commandsEnded GUARDED_BY(gMac.modelMutex) = 0;

    // Whole-device read: the replies stored so far (under modelMutex) and the
    // outcome, which the main window polls without the lock.
    WholeDeviceReceipt wholeDeviceReceipt GUARDED_BY(gMac.modelMutex);
    std::atomic<WholeDeviceSave> wholeDeviceSave{WholeDeviceSave::None};
    // Why the file was not written, set before wholeDeviceSave becomes Failed.
    std::atomic<FileWriteError> wholeDeviceSaveError{FileWriteError::None};

    // Guards every record copy, var's non-atomic members, the scene buffers,
    // txHead, sendQueue and the device table. Not recursive: the model helpers
    // and codec never lock it themselves; whoever calls them holds it, once.
    // Never held while sleeping, waiting for the amplifier or showing a dialog.
    // A std::mutex inside, so that ThreadSanitizer sees every hand-over; its
    // annotations let the compiler check each function that needs it. Take it
    // with MutexLock; a function whose caller holds it says REQUIRES(gMac.modelMutex).
    Mutex modelMutex;
};

extern MacState gMac;
