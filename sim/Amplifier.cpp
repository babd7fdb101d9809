/*
 * Answers protocol frames the way the amplifier does, changing the given UnitState and returning
 * one reply per request. answerFrame looks at the unit's mode first: in the boot loader only
 * upgrade steps are taken, in the application the records and system data are read or written. The
 * outcome is built by data, ack or error from the request's own header. Nothing here waits or
 * restarts the unit: the Answer tells the caller what work to charge and what must follow the
 * reply, while a change of mode is stored at once.
 */
#include "Amplifier.h"

#include <algorithm>
#include <cstring>

namespace sim {
namespace {

struct BlockEntry {
    uint8_t command;
    Block UnitState::*block;
};

// A row here makes a command both readable and writable, because readSystem and writeSystem search
// this table before their own switches. A command that is also a case there would not reach it.
constexpr BlockEntry kBlocks[] = {
    {INPUT_SOURCE_DATA, &UnitState::inputSource},
    {MASTER_DATA, &UnitState::master},
    {SPEAKER_TYPE_1_8, &UnitState::speakerType1to8},
    {SPEAKER_TYPE_9_16, &UnitState::speakerType9to16},
    {AUX_SOURCE_DATA, &UnitState::auxSource},
    {SOFTWARE_PASSWORD, &UnitState::softwarePassword},
    {SYSTEM_SUPER_PASSWORD, &UnitState::superPassword},
};

constexpr int kStatusSourceAt = 14;
constexpr int kStatusBytesAt = 18;
constexpr int kPasswordOutputs = 3;

// The reply repeats the request's user, data type, channel and data ids, so it can be matched to
// its request. The length must be read before the payload is moved away.
Frame replyTo(const Frame &request, uint8_t type, std::vector<uint8_t> payload = {})
{
    Frame f;
    f.header = request.header;
    f.header.frameType = type;
    f.header.deviceId = kDeviceId;
    f.header.reserved6 = 0;
    f.header.reserved7 = 0;
    f.header.dataLen = static_cast<uint16_t>(payload.size());
    f.payload = std::move(payload);
    return f;
}

template <size_t N>
Answer data(const Frame &request, const std::array<uint8_t, N> &bytes)
{
    return {replyTo(request, FT_DATA, std::vector<uint8_t>(bytes.begin(), bytes.end()))};
}

// The parameters stand in the other order than the fields of Answer, where `work` comes before
// `after`.
Answer ack(const Frame &request, AfterReply after = AfterReply::Nothing, Work work = Work::Command)
{
    return {replyTo(request, FT_ACK), work, after};
}

Answer error(const Frame &request) { return {replyTo(request, FT_ERROR)}; }

// The package and end steps are the same for the MCU boot loader and the DSP.
Answer takePackage(std::vector<uint8_t> &upload, const Frame &request)
{
    // Packages are joined in order of arrival and no position is looked at, so each must be
    // exactly kPackageLen bytes long, the last one included.
    if (request.header.dataLen != kPackageLen)
        return error(request);
    upload.insert(upload.end(), request.payload.begin(), request.payload.end());
    return ack(request);
}

// XOR of the seed and every collected byte: an upload of 0x01, 0x02, 0x04 gives the seed XOR 0x07,
// an empty one the seed itself.
bool endChecksumMatches(const std::vector<uint8_t> &upload, const Frame &request)
{
    uint8_t sum = kUpgradeChecksumSeed;
    for (uint8_t b : upload)
        sum ^= b;
    // The length is tested first, so payload[0] is not read from an empty payload.
    return request.header.dataLen == 1 && request.payload[0] == sum;
}

// Item 35 of each live output 0-2 carries two characters of a data-lock
// password; the unit takes them into what its lock item reports when the
// lock flag is written, and at no other write.
void takePasswordPairs(UnitState &unit)
{
    // Output 0 fills password characters 0 and 1, output 1 fills 2 and 3, output 2 fills 4 and 5,
    // all stored in the record of output 0.
    OutputRecord &lockRecord = unit.live.output[0];
    for (int ch = 0; ch < kPasswordOutputs; ++ch) {
        const OutputRecord &r = unit.live.output[size_t(ch)];
        lockRecord[size_t(kPasswordAt + 2 * ch)] = r[kPasswordPairAt];
        lockRecord[size_t(kPasswordAt + 2 * ch + 1)] = r[kPasswordPairAt + 1];
    }
}

// A recall brings the preset's settings but not its lock: that is the unit's.
void recallRecord(UnitState &unit, bool output, int channel, int group)
{
    const Settings &from = unit.preset[size_t(group)];
    if (!output) {
        unit.live.input[size_t(channel)] = from.input[size_t(channel)];
        return;
    }
    OutputRecord &live = unit.live.output[size_t(channel)];
    // The copy has to be taken before the record is overwritten. For channel 0 everything from
    // kLockFlagAt to the end is then put back from it.
    const OutputRecord held = live;
    live = from.output[size_t(channel)];
    if (channel == 0)
        std::copy(held.begin() + kLockFlagAt, held.end(), live.begin() + kLockFlagAt);
}

// Data id 0 with a preset number is a recall: it loads one channel of that preset into the live
// settings and makes the preset current. User id 3 with DATA_ID_ALL only reads preset 3; with data
// id 0 it changes the unit.
Answer readRecord(UnitState &unit, const Frame &request, bool output)
{
    const FrameHeader &h = request.header;
    const bool recall = h.dataId == 0 && h.userId != 0;
    if (h.dataId != DATA_ID_ALL && h.dataId != 0)
        return error(request);
    if (recall) {
        recallRecord(unit, output, h.channelId, h.userId);
        unit.currentPreset = h.userId;
    }
    // After a recall the reply is the live record, so for output 0 it shows the unit's own lock
    // and not the preset's.
    const Settings &from = recall || h.userId == 0 ? unit.live : unit.preset[h.userId];
    return output ? data(request, from.output[h.channelId]) : data(request, from.input[h.channelId]);
}

// User id 0 addresses the live settings, any other a preset. Accepted are a whole record with data
// id 0, or one item of kItemLen bytes, stored at data id times kItemLen.
Answer writeRecord(UnitState &unit, const Frame &request, bool output)
{
    const FrameHeader &h = request.header;
    Settings &to = h.userId == 0 ? unit.live : unit.preset[h.userId];
    uint8_t *record = output ? to.output[h.channelId].data() : to.input[h.channelId].data();
    const size_t recordLen = output ? kOutputRecordLen : kInputRecordLen;
    const int items = output ? kOutputItems : kInputItems;

    if (h.dataLen == recordLen && h.dataId == 0) {
        std::copy(request.payload.begin(), request.payload.end(), record);
        return ack(request);
    }
    if (h.dataLen != kItemLen || h.dataId >= items)
        return error(request);

    uint8_t *item = record + h.dataId * kItemLen;
    // The same item in a preset or on another output is plain data and takes the ordinary copy
    // below.
    const bool lockItem = output && h.userId == 0 && h.channelId == 0 && h.dataId == kLockItem;
    if (lockItem) {
        // Only the flag is the sender's: the unit reports the password the pairs now hold.
        item[0] = request.payload[0];
        item[1] = request.payload[1];
        takePasswordPairs(unit);
    } else {
        std::copy(request.payload.begin(), request.payload.end(), item);
    }
    return ack(request);
}

Answer answerRecord(UnitState &unit, const Frame &request)
{
    const FrameHeader &h = request.header;
    const bool output = h.dataType == DT_OUTPUT;
    // Checked once for both directions, because readRecord and writeRecord index the record arrays
    // with the channel directly.
    if (h.channelId >= kChannels)
        return error(request);
    if (h.frameType == FT_READ)
        return readRecord(unit, request, output);
    return writeRecord(unit, request, output);
}

std::array<uint8_t, kStatusLen> statusReply(const UnitState &unit)
{
    // Positions not set below are sent as zero.
    std::array<uint8_t, kStatusLen> s{};
    s[kStatusSourceAt] = unit.inputSource[0];
    s[kStatusBytesAt] = unit.statusBytes[0];
    s[kStatusBytesAt + 1] = unit.statusBytes[1];
    return s;
}

Answer readSystem(UnitState &unit, const Frame &request)
{
    const FrameHeader &h = request.header;
    if (const Block *block = systemBlock(unit, h.channelId))
        return data(request, *block);
    switch (h.channelId) {
    case USER_GROUP_NAME:
        return data(request, unit.name[h.userId]);
    case LED_DATA:
        return data(request, statusReply(unit));
    case SOFTWARE_VERSION:
        return data(request, unit.version);
    case CUR_PROGRAM_INFO:
        // The preset number is the first byte and the rest of the block is zero.
        return data(request, Block{unit.currentPreset});
    default:
        return error(request);
    }
}

// Everything comes from factoryState() except the version and the two installed images. Those must
// be carried over before the last assignment replaces the unit.
void restoreFactory(UnitState &unit)
{
    UnitState fresh = factoryState();
    fresh.version = unit.version;
    fresh.firmware = std::move(unit.firmware);
    fresh.dspFirmware = std::move(unit.dspFirmware);
    unit = std::move(fresh);
}

Answer writeSystem(UnitState &unit, const Frame &request)
{
    const FrameHeader &h = request.header;
    if (Block *block = systemBlock(unit, h.channelId)) {
        // The block has a fixed size, so a longer payload would be copied past its end.
        if (h.dataLen != kBlockLen)
            return error(request);
        std::copy(request.payload.begin(), request.payload.end(), block->begin());
        return ack(request);
    }
    switch (h.channelId) {
    case USER_GROUP_NAME:
        if (h.dataLen != kNameLen)
            return error(request);
        std::copy(request.payload.begin(), request.payload.end(), unit.name[h.userId].begin());
        return ack(request);
    case RESTORE_FACTORY_DEVICE:
        restoreFactory(unit);
        return ack(request, AfterReply::Reboot);
    // With the erased flag cleared, the boot loader refuses packages until an erase has been done.
    case IAP_ENTER:
        unit.mode = Mode::BootLoader;
        unit.erased = false;
        unit.upload.clear();
        return ack(request, AfterReply::StartBootLoader);
    // This upgrade runs in application mode, with no erase and no restart: the start empties the
    // buffer, packages fill it and the end installs it.
    case DSP_UPGRADE:
        unit.dspUpload.clear();
        return ack(request);
    case DSP_PACKAGE:
        return takePackage(unit.dspUpload, request);
    case DSP_END:
        if (!endChecksumMatches(unit.dspUpload, request))
            return error(request);
        unit.dspFirmware = std::move(unit.dspUpload);
        unit.dspUpload.clear();
        return ack(request);
    default:
        return error(request);
    }
}

Answer answerSystem(UnitState &unit, const Frame &request)
{
    if (request.header.frameType == FT_READ)
        return readSystem(unit, request);
    return writeSystem(unit, request);
}

bool isEraseRequest(const Frame &request)
{
    // The sizes are compared first, since std::equal reads as many bytes of kEraseRequest as the
    // payload has.
    return request.payload.size() == sizeof(kEraseRequest)
           && std::equal(request.payload.begin(), request.payload.end(), std::begin(kEraseRequest));
}

// The boot loader takes the upgrade steps and nothing else.
Answer answerBootLoader(UnitState &unit, const Frame &request)
{
    const FrameHeader &h = request.header;
    if (h.frameType != FT_WRITE || h.dataType != DT_SYSTEM)
        return error(request);
    switch (h.channelId) {
    // Entering again needs no restart, but it drops a partial upload and calls for a new erase.
    case IAP_ENTER:
        unit.erased = false;
        unit.upload.clear();
        return ack(request);
    case IAP_ERASE:
        if (!isEraseRequest(request))
            return error(request);
        unit.erased = true;
        unit.upload.clear();
        return ack(request, AfterReply::Nothing, Work::Erase);
    case IAP_PACKAGE:
        if (!unit.erased)
            return error(request);
        return takePackage(unit.upload, request);
    case IAP_END:
        // A bad image is not started: the unit stays in its boot loader for another try.
        if (!unit.erased || !endChecksumMatches(unit.upload, request))
            return error(request);
        // Reached only with a matching checksum. A refused end keeps the upload, which IAP_ERASE
        // or IAP_ENTER empties before the next try.
        unit.firmware = std::move(unit.upload);
        unit.upload.clear();
        unit.erased = false;
        unit.mode = Mode::Application;
        return ack(request, AfterReply::Reboot);
    default:
        return error(request);
    }
}

} // namespace

// The pointer leads into `unit` itself, so writeSystem stores through it.
Block *systemBlock(UnitState &unit, uint8_t command)
{
    for (const BlockEntry &e : kBlocks) {
        if (e.command == command)
            return &(unit.*e.block);
    }
    return nullptr;
}

const Block *systemBlock(const UnitState &unit, uint8_t command)
{
    // The cast lets both versions share one table search. The search writes nothing, and the
    // caller gets a const pointer back.
    return systemBlock(const_cast<UnitState &>(unit), command);
}

bool isLocked(const UnitState &unit)
{
    // Any value other than kUnlocked counts as locked.
    return unit.live.output[0][kLockFlagAt] != kUnlocked;
}

std::array<uint8_t, kPasswordLen> lockPassword(const UnitState &unit)
{
    std::array<uint8_t, kPasswordLen> p{};
    std::copy_n(unit.live.output[0].begin() + kPasswordAt, kPasswordLen, p.begin());
    return p;
}

Answer refuseFrame(const Frame &request) { return error(request); }

Answer answerFrame(UnitState &unit, const Frame &request)
{
    const FrameHeader &h = request.header;
    if (unit.mode == Mode::BootLoader)
        return answerBootLoader(unit, request);
    // The user id later indexes the presets and names unchecked, so this bound protects both.
    // kPresets itself is a valid id.
    if ((h.frameType != FT_READ && h.frameType != FT_WRITE) || h.userId > kPresets)
        return error(request);
    switch (h.dataType) {
    case DT_INPUT:
    case DT_OUTPUT:
        return answerRecord(unit, request);
    case DT_SYSTEM:
        return answerSystem(unit, request);
    default:
        return error(request);
    }
}

} // namespace sim
