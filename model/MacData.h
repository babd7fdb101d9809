#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

#include "WireIds.h"

// One complete set of the amplifier's parameters. The channel records are laid
// out exactly as they travel (16-bit fields little-endian), so items are sent
// from and read into them unchanged.

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "records are kept in wire byte order");

constexpr int kChannelSlots = 16;
constexpr int kBandSlots = 31;
constexpr int kInputWireBands = 7;
constexpr int kGroupSlots = 21;
constexpr int kOutputItems = 37;

struct EqBand {
    uint16_t freq;      // Hz, 20..20000
    uint16_t gain;      // dB x 10 + 600
    uint16_t qIndex;    // into qTable (types 0-2) or qTableAsc (type 3)
    uint8_t shelfMode;  // shelving variant, 0 or 1
    uint8_t type;       // 0 peaking, 1 high shelf, 2 low shelf, 3 all-pass
};

struct Crossover {
    uint16_t hpFreq;
    uint8_t hpType;     // 0 Linkwitz-Riley, 1 Bessel, 2 Butterworth
    uint8_t hpSlope;    // k: (k + 1) x 6 dB/oct, 8 off
    uint16_t lpFreq;
    uint8_t lpType;
    uint8_t lpSlope;
};

struct OutputChannel {
    EqBand band[kBandSlots];      // items 0-30
    uint8_t soundOn;              // item 31
    uint8_t phase;
    uint16_t volume;              // 0..outVolMax, 600 = 0 dB
    uint16_t delay;               // samples at 48 kHz
    uint8_t eqMode;               // 1 graphic, 0 parametric
    uint8_t outCode;
    Crossover crossover;          // item 32
    uint8_t mixLevel[16];         // items 33-34
    uint8_t mixLevelExt[5];       // item 35
    uint8_t reserved285;
    uint8_t linkPaired;
    uint8_t linkGroup;            // 0 none, 1..5 groups A..E
    uint8_t encryptBytes[8];      // item 36, meaningful in output 0 only
};

// Memory slot of an input: shaped like the first 36 items of an output, of
// which bands 0-6, item 7 (bytes 248-255) and item 8 (bytes 280-287) travel.
struct InputChannel {
    EqBand band[kBandSlots];
    uint8_t reserved248;          // item 7
    uint8_t reserved249;
    uint8_t eqMode;
    uint8_t reserved251;
    uint16_t delay;               // samples, 0..inDelayMax
    uint16_t reserved254;
    uint16_t hpHandleFreq;        // local state of the input EQ graph, never sent
    uint16_t reserved258;
    uint16_t lpHandleFreq;
    uint8_t reserved262[18];
    uint8_t inExtra[8];           // item 8
};

struct InputSourceBlock {
    uint8_t inputSource;          // 0 optical, 1 high-level, 2 Bluetooth, 3 low-level, 4 coaxial
    uint8_t reserved[7];
};

struct MasterBlock {
    uint16_t masterVolume;        // 0..masterVolMax
    uint8_t reserved2;
    uint8_t noiseGate;            // threshold code, 0 off
    uint8_t btPriority;
    uint8_t reserved5;
    uint8_t masterOn;             // 1 sound on, 0 muted
    uint8_t shutdownDelay;        // seconds
};

struct AuxSourceBlock {
    uint16_t auxValue;
    uint8_t reserved2;
    uint8_t reserved3;
    uint8_t auxSource;
    uint8_t reserved5;
    uint8_t mainAttenuation;
    uint8_t reserved7;
};

struct MacData {
    uint8_t effectBlock[1920];
    InputChannel input[kChannelSlots];
    OutputChannel output[kChannelSlots];
    InputSourceBlock inputSourceData;
    MasterBlock masterData;
    uint8_t speakerType[16];
    AuxSourceBlock auxSourceData;
    uint8_t groupNameBytes[kGroupSlots][kGroupNameLen];
    QString groupName[kGroupSlots];
    uint8_t softwarePassword[8];
    uint8_t encryptPassword[8];
    uint8_t deviceLockCode[8];
    uint8_t mcuVersion[16];
    uint8_t reservedTail[512];
};

static_assert(sizeof(EqBand) == 8, "a band is one item");
static_assert(sizeof(Crossover) == 8, "the crossover is one item");
static_assert(sizeof(OutputChannel) == DT_OUTPUT_LEN, "output record = wire form");
static_assert(offsetof(OutputChannel, soundOn) == 248, "item 31");
static_assert(offsetof(OutputChannel, volume) == 250, "item 31 volume");
static_assert(offsetof(OutputChannel, delay) == 252, "item 31 delay");
static_assert(offsetof(OutputChannel, crossover) == 256, "item 32");
static_assert(offsetof(OutputChannel, mixLevel) == 264, "items 33-34");
static_assert(offsetof(OutputChannel, mixLevelExt) == 280, "item 35");
static_assert(offsetof(OutputChannel, linkGroup) == 287, "link group");
static_assert(offsetof(OutputChannel, encryptBytes) == 288, "item 36");
static_assert(sizeof(InputChannel) == 288, "input slot");
static_assert(offsetof(InputChannel, reserved248) == 248, "input item 7");
static_assert(offsetof(InputChannel, delay) == 252, "input delay");
static_assert(offsetof(InputChannel, hpHandleFreq) == 256, "input local state");
static_assert(offsetof(InputChannel, inExtra) == 280, "input item 8");
static_assert(sizeof(InputSourceBlock) == 8 && sizeof(MasterBlock) == 8 && sizeof(AuxSourceBlock) == 8,
              "system blocks are 8 bytes");
static_assert(offsetof(MacData, masterData) == offsetof(MacData, inputSourceData) + 8
                  && offsetof(MacData, speakerType) == offsetof(MacData, inputSourceData) + 16
                  && offsetof(MacData, auxSourceData) == offsetof(MacData, inputSourceData) + 32,
              "the 40 system bytes are contiguous");

// Whether `ch` names one of the 16 channel records.
constexpr bool isChannelIndex(int ch) { return ch >= 0 && ch < kChannelSlots; }

// The 8-byte item `id` of a record, as raw bytes.
inline uint8_t *outputItem(OutputChannel &ch, int id) { return reinterpret_cast<uint8_t *>(&ch) + id * kItemSize; }
inline const uint8_t *outputItem(const OutputChannel &ch, int id) { return reinterpret_cast<const uint8_t *>(&ch) + id * kItemSize; }

// Input DataIDs 0-6 are bands, 7 is record bytes 248-255 and 8 is bytes 280-287.
inline int inputItemOffset(int id) { return id <= 6 ? id * kItemSize : (id == 7 ? 248 : 280); }
inline uint8_t *inputItem(InputChannel &ch, int id) { return reinterpret_cast<uint8_t *>(&ch) + inputItemOffset(id); }
inline const uint8_t *inputItem(const InputChannel &ch, int id) { return reinterpret_cast<const uint8_t *>(&ch) + inputItemOffset(id); }
constexpr int kInputWireItems = 9;

inline uint8_t *bytesOf(void *p) { return static_cast<uint8_t *>(p); }
inline const uint8_t *bytesOf(const void *p) { return static_cast<const uint8_t *>(p); }
