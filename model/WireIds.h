/*
 * Defines the numbers and lengths that frames, records and system blocks share on the wire. The
 * enumerators have explicit values because both ends of the link must agree on them, so reordering
 * is harmless but renumbering is not.
 */
#pragma once

#include <cstdint>

// Identifiers that name records and system blocks on the wire.

enum FrameType : uint8_t {
    FT_WRITE = 0xA1,
    FT_READ = 0xA2,
    FT_ACK = 0x51,
    FT_ERROR = 0x52,
    FT_DATA = 0x53,
};

enum DataType : uint8_t {
    DT_MIC = 1,
    DT_EFFECT = 2,
    DT_INPUT = 3,
    DT_OUTPUT = 4,
    DT_SYSTEM = 9,
};

// System commands, carried in ChannelID of DT_SYSTEM frames.
enum SystemCommand : uint8_t {
    // These share the ChannelID field with real channel numbers, so a value has this meaning only
    // together with DT_SYSTEM.
    USER_GROUP_NAME = 0,
    EFF_GROUP_NAME = 1,
    INPUT_SOURCE_DATA = 2,
    LED_DATA = 3,
    SOFTWARE_VERSION = 4,
    MASTER_DATA = 5,
    SPEAKER_TYPE_1_8 = 6,
    SPEAKER_TYPE_9_16 = 7,
    AUX_SOURCE_DATA = 8,
    LOGO_INFO = 16,
    SYSTEM_MCU_INFO = 17,
    SOFTWARE_PASSWORD = 18,
    SYSTEM_SUPER_PASSWORD = 19,
    BACKLIGHT_INFO = 20,
    DEVICE_ID_INFO = 21,
    TEMPERATURE_INFO = 22,
    SYSTEM_DATA_ALL = 24,
    READ_PROGRAM_GROUP = 25,
    CUR_PROGRAM_INFO = 52,
    STARTUP_DATA_INFO = 53,
    IAP_ENTER = 54,
    IAP_ERASE = 55,
    IAP_PACKAGE = 56,
    IAP_END = 57,
    DSP_UPGRADE = 58,
    DSP_PACKAGE = 59,
    DSP_END = 60,
    DSP_VERSION = 82,
    RESTORE_FACTORY_DEVICE = 96,
    PHONE = 150,
    UNLOCK_DEVICE = 151,
};

constexpr int DATA_ID_ALL = 0x77;
// Both record lengths are multiples of kItemSize: 72 is 9 times 8 and 296 is 37 times 8.
constexpr int DT_INPUT_LEN_Q7M2 = 72;
constexpr int DT_OUTPUT_LEN = 296;
constexpr int kItemSize = 8;
constexpr int kSystemBlockLen = 8;
// Five blocks of kSystemBlockLen bytes; it must grow with kSystemImageBlocks.
constexpr int kSystemImageLen = 40;
// The system blocks of the system image, in its order.
constexpr int kSystemImageBlocks[] = {INPUT_SOURCE_DATA, MASTER_DATA, SPEAKER_TYPE_1_8, SPEAKER_TYPE_9_16, AUX_SOURCE_DATA};
constexpr int kGroupNameLen = 16;
