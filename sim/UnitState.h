#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Everything one simulated amplifier holds, in wire form: records, system
// blocks and names are the bytes that travel, so tests compare them directly.

namespace sim {

constexpr int kChannels = 16;
constexpr int kPresets = 10;
constexpr int kInputRecordLen = 72;
constexpr int kOutputRecordLen = 296;
constexpr int kInputItems = 9;
constexpr int kOutputItems = 37;
constexpr int kItemLen = 8;
constexpr int kBlockLen = 8;
constexpr int kNameLen = 16;
constexpr int kVersionLen = 16;
constexpr int kStatusLen = 20;

// The data lock lives in output 0: item 36 byte 0 is the lock flag (a blank
// when unlocked), bytes 2-7 the password. Each of outputs 0-2 carries two
// password characters in bytes 284-285 of item 35 when the program locks.
constexpr int kLockItem = 36;
constexpr int kLockFlagAt = kLockItem * kItemLen;
constexpr int kPasswordAt = kLockFlagAt + 2;
constexpr int kPasswordLen = 6;
constexpr int kPasswordPairItem = 35;
constexpr int kPasswordPairAt = 284;
constexpr uint8_t kUnlocked = 0x20;

using InputRecord = std::array<uint8_t, kInputRecordLen>;
using OutputRecord = std::array<uint8_t, kOutputRecordLen>;
using Block = std::array<uint8_t, kBlockLen>;
using Name = std::array<uint8_t, kNameLen>;

struct Settings {
    std::array<InputRecord, kChannels> input{};
    std::array<OutputRecord, kChannels> output{};
};

enum class Mode { Application, BootLoader };

struct UnitState {
    Settings live;
    std::array<Settings, kPresets + 1> preset{};  // index = preset number; 0 unused
    std::array<Name, kPresets + 1> name{};        // GB2312 bytes, zero padded
    // System blocks as they travel (master and aux blocks in their wire order).
    Block inputSource{};
    Block master{};
    Block speakerType1to8{};
    Block speakerType9to16{};
    Block auxSource{};
    Block softwarePassword{};
    Block superPassword{};
    uint8_t currentPreset = 0;
    std::array<uint8_t, kVersionLen> version{};
    std::array<uint8_t, 2> statusBytes{};  // bytes 18-19 of the status reply

    Mode mode = Mode::Application;
    bool erased = false;                 // boot loader: flash erased since IAP_ENTER
    std::vector<uint8_t> upload;         // packages received since the erase
    std::vector<uint8_t> firmware;       // the last image accepted by IAP_END
    std::vector<uint8_t> dspUpload;      // DSP packages since DSP_UPGRADE
    std::vector<uint8_t> dspFirmware;    // the last image accepted by DSP_END
};

// What a factory-new (or factory-reset) unit holds.
UnitState factoryState();

} // namespace sim
