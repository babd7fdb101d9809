#pragma once

#include <cstdint>

// The identifiers the amplifier understands, kept apart from the program's own
// so that a wrong value on one side shows up as a failed exchange.

namespace sim {

enum FrameType : uint8_t {
    FT_WRITE = 0xA1,
    FT_READ = 0xA2,
    FT_ACK = 0x51,
    FT_ERROR = 0x52,
    FT_DATA = 0x53,
};

enum DataType : uint8_t {
    DT_INPUT = 3,
    DT_OUTPUT = 4,
    DT_SYSTEM = 9,
};

// System commands travel in ChannelID of DT_SYSTEM frames.
enum SystemCommand : uint8_t {
    USER_GROUP_NAME = 0,
    INPUT_SOURCE_DATA = 2,
    LED_DATA = 3,
    SOFTWARE_VERSION = 4,
    MASTER_DATA = 5,
    SPEAKER_TYPE_1_8 = 6,
    SPEAKER_TYPE_9_16 = 7,
    AUX_SOURCE_DATA = 8,
    SOFTWARE_PASSWORD = 18,
    SYSTEM_SUPER_PASSWORD = 19,
    CUR_PROGRAM_INFO = 52,
    IAP_ENTER = 54,
    IAP_ERASE = 55,
    IAP_PACKAGE = 56,
    IAP_END = 57,
    DSP_UPGRADE = 58,
    DSP_PACKAGE = 59,
    DSP_END = 60,
    RESTORE_FACTORY_DEVICE = 96,
};

constexpr uint8_t DATA_ID_ALL = 0x77;
constexpr uint8_t kDeviceId = 1;

constexpr int kReportSize = 64;
constexpr int kHeaderLen = 10;
constexpr int kMaxDataLen = 500;
constexpr int kFrameOverhead = 16;  // sync, start, header, checksum, tail
constexpr uint8_t kSyncByte = 0x80;
constexpr int kSyncCount = 3;
constexpr uint8_t kStartByte = 0xEE;
constexpr uint8_t kTailByte = 0xAA;

constexpr int kPackageLen = 48;
constexpr uint8_t kUpgradeChecksumSeed = 0x12;
constexpr uint8_t kEraseRequest[] = {0x08, 0x00, 0x50, 0x00};

// The report that wakes the boot loader: not a frame, never answered.
constexpr uint8_t kWakePair[] = {0x43, 0x11};

} // namespace sim
