#pragma once

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <functional>

#include "model/WireIds.h"
#include "model/MacState.h"

// Frames between the program and the amplifier:
//   80 80 80 EE | FrameType DeviceID UserID DataType ChannelID DataID 0 0 DataLen(le16) | payload | XOR | AA
// The checksum covers the ten header bytes and the payload.

constexpr int kReportSize = 64;
constexpr int kMaxDataLen = 500;
constexpr uint8_t kSyncByte = 0x80;
constexpr int kSyncCount = 3;
constexpr uint8_t kStartByte = 0xEE;
constexpr uint8_t kTailByte = 0xAA;
// The first byte of the wake packet that opens an upgrade: no frame.
constexpr uint8_t kWakeByte = 0x43;
constexpr int kHeaderLen = 10;
constexpr int kPayloadOffset = kSyncCount + 1 + kHeaderLen;
constexpr int kFrameOverhead = kPayloadOffset + 2;
// What the parser stores after the start byte: header, payload, checksum, tail.
constexpr int kRxFrameMax = kHeaderLen + kMaxDataLen + 2;
static_assert(kRxFrameMax <= 512, "the receive buffers hold the largest frame");

// Fields of txHead and rxHead, in wire order; byte 7 never goes on the wire.
enum HeadField : int {
    HeadFrameType,
    HeadDeviceId,
    HeadUserId,
    HeadDataType,
    HeadChannelId,
    HeadDataId,
    HeadByte6,
    HeadByte7,
    HeadDataLen,
    kHeadFields,
};

// What buildFrame appends to a write of a system command, from data: what the
// installer set goes out, and the mirror takes it once the unit has answered.
enum class SystemPayload {
    None,
    GroupName,      // the 16 name bytes of the group in UserID
    Block,          // the 8 bytes of the system block, in its wire order
    SoftwarePassword,
    DeviceLockCode,
    Zeros,          // DataLen zero bytes
    EraseWords,     // the fixed erase request
    Given,          // the caller's bytes (queueWrite): firmware packages, the recall's mute
};

struct SystemCommandInfo {
    uint8_t id;
    const char *name;
    SystemPayload payload;
    const char *buildLog;   // written when a write of it is built; null for none
};

inline constexpr SystemCommandInfo kSystemCommands[] = {
    {USER_GROUP_NAME, "USER_GROUP_NAME", SystemPayload::GroupName, nullptr},
    {EFF_GROUP_NAME, "EFF_GROUP_NAME", SystemPayload::None, "请增加代码！EFF_GROUP_NAME"},
    {INPUT_SOURCE_DATA, "INPUT_SOURCE_DATA", SystemPayload::Block, nullptr},
    {LED_DATA, "LED_DATA", SystemPayload::None, "请增加代码！LED_DATA"},
    {SOFTWARE_VERSION, "SOFTWARE_VERSION", SystemPayload::None, "请增加代码！SOFTWARE_VERSION"},
    {MASTER_DATA, "MASTER_DATA", SystemPayload::Block, nullptr},
    {SPEAKER_TYPE_1_8, "SPEAKER_TYPE_1_8", SystemPayload::Block, nullptr},
    {SPEAKER_TYPE_9_16, "SPEAKER_TYPE_9_16", SystemPayload::Block, nullptr},
    {AUX_SOURCE_DATA, "AUX_SOURCE_DATA", SystemPayload::Block, nullptr},
    {LOGO_INFO, "LOGO_INFO", SystemPayload::None, "请增加代码！LOGO_INFO"},
    {SYSTEM_MCU_INFO, "SYSTEM_MCU_INFO", SystemPayload::None, "请增加代码！SYSTEM_MCU_INFO"},
    {SOFTWARE_PASSWORD, "SOFTWARE_PASSWORD", SystemPayload::SoftwarePassword, nullptr},
    {SYSTEM_SUPER_PASSWORD, "SYSTEM_SUPER_PASSWORD", SystemPayload::DeviceLockCode, nullptr},
    {BACKLIGHT_INFO, "BACKLIGHT_INFO", SystemPayload::None, "请增加代码！BACKLIGHT_INFO"},
    {DEVICE_ID_INFO, "DEVICE_ID_INFO", SystemPayload::None, "请增加代码！DEVICE_ID_INFO"},
    {TEMPERATURE_INFO, "TEMPERATURE_INFO", SystemPayload::None, "请增加代码！TEMPERATURE_INFO"},
    {SYSTEM_DATA_ALL, "SYSTEM_DATA_ALL", SystemPayload::None, "请增加代码！SYSTEM_DATA_ALL"},
    {READ_PROGRAM_GROUP, "READ_PROGRAM_GROUP", SystemPayload::None, "请增加代码！READ_PROGRAM_GROUP"},
    {CUR_PROGRAM_INFO, "CUR_PROGRAM_INFO", SystemPayload::None, "请增加代码！CUR_PROGRAM_INFO"},
    {STARTUP_DATA_INFO, "STARTUP_DATA_INFO", SystemPayload::None, "请增加代码！STARTUP_DATA_INFO"},
    {IAP_ENTER, "IAP_ENTER", SystemPayload::Zeros, nullptr},
    {IAP_ERASE, "IAP_ERASE", SystemPayload::EraseWords, "-----升级开始(擦除FLASH)"},
    {IAP_PACKAGE, "IAP_PACKAGE", SystemPayload::Given, nullptr},
    {IAP_END, "IAP_END", SystemPayload::Given, nullptr},
    {DSP_UPGRADE, "DSP_UPGRADE", SystemPayload::None, nullptr},
    {DSP_PACKAGE, "DSP_PACKAGE", SystemPayload::Given, nullptr},
    {DSP_END, "DSP_END", SystemPayload::Given, nullptr},
    {DSP_VERSION, "DSP_VERSION", SystemPayload::None, "请增加代码！DSP_VERSION"},
    {RESTORE_FACTORY_DEVICE, "RESTORE_FACTORY_DEVICE", SystemPayload::None, "//恢复出厂设置成功！"},
    {PHONE, "PHONE", SystemPayload::None, "请增加代码！PHONE"},
    {UNLOCK_DEVICE, "UNLOCK_DEVICE", SystemPayload::None, "请增加代码！UNLOCK_DEVICE"},
};

// The table entry of `cmd`, or null for a command the program does not know.
const SystemCommandInfo *systemCommandInfo(int cmd);

// The words the frame dump prints for a FrameType or DataType; null when unknown.
const char *frameTypeWord(int frameType);
const char *dataTypeWord(int dataType);

// The header of a built frame, read in one place; `valid` is false for bytes
// that are no frame (the wake packet, a short array).
struct FrameHead {
    bool valid = false;
    int frameType = 0;
    int deviceId = 0;
    int userId = 0;
    int dataType = 0;
    int channelId = 0;
    int dataId = 0;
    int dataLen = 0;
    bool isWrite() const { return valid && frameType == FT_WRITE; }
    bool is(int type, int channel) const { return valid && dataType == type && channelId == channel; }
};
FrameHead frameHeadOf(const QByteArray &frame);
// The same of a header the parser has taken apart (rxHead).
FrameHead frameHeadOfFields(const int32_t fields[kHeadFields]);
// The packet that wakes a unit's boot loader: no frame, one byte.
bool isWakePacket(const QByteArray &frame);
// The steps of a firmware upgrade, the wake packet among them: all a unit in its boot loader takes.
bool isUpgradeFrame(const QByteArray &frame);
// The ids of an upgrade's steps, from the request to enter the boot loader to the end; a frame or its answer.
bool isUpgradeStep(int dataType, int channelId);
// The payload bytes of a frame frameHeadOf found valid.
inline const uint8_t *framePayload(const QByteArray &frame)
{
    return reinterpret_cast<const uint8_t *>(frame.constData()) + kPayloadOffset;
}

// Fills all nine txHead fields: DeviceID from deviceId, the reserved bytes 0.
void setTxHead(int frameType, int userId, int dataType, int channelId, int dataId, int dataLen) REQUIRES(gMac.modelMutex);

// Builds one frame from txHead and data. With returnBytes the frame is left
// in `out`; otherwise it is appended to sendQueue and `out` is emptied.
// The lock is held from the first write to txHead until this returns.
QByteArray &buildFrame(QByteArray &out, bool returnBytes) REQUIRES(gMac.modelMutex);

// Appends a frame to sendQueue, sets isCmdQueued and wakes the sending thread.
void enqueueFrame(const QByteArray &frame) REQUIRES(gMac.modelMutex);

// The sending thread's idle pause: up to `ms`, ended early by a queued frame or `quit`.
void waitForQueuedFrame(int ms, const std::atomic<bool> &quit);

// setTxHead, then queues the frame and sets isCmdQueued.
void queueFrame(int frameType, int userId, int dataType, int channelId, int dataId, int dataLen) REQUIRES(gMac.modelMutex);

// Queues a write that carries `payload` as it is.
void queueWrite(int userId, int dataType, int channelId, int dataId, const QByteArray &payload) REQUIRES(gMac.modelMutex);

// Feeds one received byte to the frame parser. Runs on the receiving thread
// without gMac.modelMutex held: it takes the lock itself to publish a complete
// header and to dispatch a good frame, and saves a finished whole-device scene
// file after releasing it. A good frame is dispatched, and raises isRecvReply,
// only when `isAwaited` (asked with its header in rxHead) accepts it; without
// one every good frame is.
void parseRxByte(uint8_t b, const std::function<bool()> &isAwaited = {});

// Called with each input report before its bytes are fed: frames start at a
// report boundary, so a report that opens a frame while one is incomplete
// means the rest of that one was lost; it is dropped and the new one read.
void startRxReport(const uint8_t *report, int len);

// Back to hunting for a sync, forgetting a frame cut short. Receiving thread only.
void resetRxParser();
