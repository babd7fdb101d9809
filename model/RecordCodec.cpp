/*
 * Converts between the payload bytes of the link and the parameter records in memory. decodeRecord
 * checks index and length before it stores into gMac.data, and encodeRecordOf builds the payload
 * from any MacData. Output records are copied whole, inputs are gathered from three separate
 * pieces, and system blocks pass through a byte order table. For a DT_SYSTEM reply the channel
 * argument carries the command, and a preset name also needs its index already in gMac.var.rxHead.
 * Nothing here takes gMac.modelMutex, so the caller holds it around each call that touches gMac.
 */
#include "RecordCodec.h"


#include <cstring>

#include "model/GbCodec.h"
#include "DataLock.h"
#include "FirmwareVersion.h"
#include "MacState.h"
#include "model/LogCategories.h"

namespace {

// Seven bands of 8 bytes make 56; items 7 and 8 follow them on the wire, so an input takes 72
// bytes there.
constexpr int kInputBandBytes = kInputWireBands * kItemSize;
constexpr int kStatusReplyLen = 20;
constexpr int kStatusSourceByte = 14;
constexpr int kStatusByte = 18;
constexpr int kVersionLen = 16;
constexpr int kPasswordLen = 8;
constexpr int kPasswordChars = 6;

// The pointer is used past the first block, up to the end of auxSourceData. That works only while
// the five blocks stay adjacent in MacData.
uint8_t *systemBytes(MacData &d) { return bytesOf(&d.inputSourceData); }
const uint8_t *systemBytes(const MacData &d) { return bytesOf(&d.inputSourceData); }

// Block of `cmd` within the 40 contiguous system bytes, and its wire order (null: block order).
bool systemBlockLayout(int cmd, int &offset, const uint8_t *&order)
{
    // Cleared first, so that blocks without a table are copied byte for byte.
    order = nullptr;
    switch (cmd) {
    case INPUT_SOURCE_DATA: offset = 0; return true;
    case MASTER_DATA: offset = 8; order = kMasterWireOrder; return true;
    case SPEAKER_TYPE_1_8: offset = 16; return true;
    case SPEAKER_TYPE_9_16: offset = 24; return true;
    case AUX_SOURCE_DATA: offset = 32; order = kAuxWireOrder; return true;
    default: return false;
    }
}

bool validChannel(int ch, const char *what)
{
    if (isChannelIndex(ch))
        return true;
    qCDebug(lcModel).noquote() << "通道号超出范围:" << what << ch;
    return false;
}

bool longEnough(int len, int need, const char *what)
{
    if (len >= need)
        return true;
    qCDebug(lcModel).noquote() << "数据长度出错:" << what << len;
    return false;
}

// Copies up to `len` bytes of a fixed field, zeroing what a short reply leaves.
void copyField(uint8_t *dst, int size, const uint8_t *src, int len)
{
    std::memset(dst, 0, size);
    // A negative len counts as 0, because memcpy would take it as a huge size; a long reply is cut
    // to the field.
    std::memcpy(dst, src, qMin(size, qMax(len, 0)));
}

// Both checks come before any write, so a refused reply leaves the record as it was. Every type
// other than DT_INPUT is handled as an output.
bool decodeChannel(MacData &d, int dataType, int ch, const uint8_t *bytes, int len)
{
    if (dataType == DT_INPUT) {
        if (!validChannel(ch, "DT_INPUT") || !longEnough(len, DT_INPUT_LEN_Q7M2, "DT_INPUT"))
            return false;
        inputFromWire(d.input[ch], bytes);
        return true;
    }
    if (!validChannel(ch, "DT_OUTPUT") || !longEnough(len, DT_OUTPUT_LEN, "DT_OUTPUT"))
        return false;
    std::memcpy(&d.output[ch], bytes, DT_OUTPUT_LEN);
    return true;
}

bool decodeBlock(MacData &d, int cmd, const uint8_t *bytes, int len)
{
    // The length is tested first because systemBlockFromWire reads a full block without knowing
    // how many bytes there are.
    return longEnough(len, kSystemBlockLen, "system block") && systemBlockFromWire(d, cmd, bytes);
}

bool decodeGroupName(const uint8_t *bytes, int len) REQUIRES(gMac.modelMutex)
{
    // The preset number comes from the header of the frame being parsed, not from an argument, so
    // this must run before the next header replaces it.
    const int g = gMac.var.rxHead[2];
    if (g < 0 || g >= kGroupSlots) {
        qCDebug(lcModel).noquote() << "用户数据组号超出范围:" << g;
        return false;
    }
    if (len > kGroupNameLen) {
        qCDebug(lcModel).noquote() << g << "用户数据组名称 长度有误！" << len;
        // An overlong name is cut and still accepted, unlike a bad preset number, which rejects
        // the reply.
        len = kGroupNameLen;
    }
    qCDebug(lcModel).noquote() << g << "用户数据组名称 长度:" << len;
    copyField(gMac.data.groupNameBytes[g], kGroupNameLen, bytes, len);
    gMac.data.groupName[g] = gbkText(gMac.data.groupNameBytes[g], kGroupNameLen);
    qCDebug(lcModel).noquote() << g << "-USER_GROUP_NAME" << gMac.data.groupName[g];
    // The whole-device scene keeps the raw bytes too; its presets array has kGroupSlots entries,
    // so the check on g covers both.
    std::memcpy(gMac.sceneComplete.presets[g].name, gMac.data.groupNameBytes[g], kGroupNameLen);
    return true;
}

void decodeVersion(const uint8_t *bytes, int len)
{
    // No minimum length is asked for: a short reply replaces the whole field, and the bytes it
    // lacks become zero.
    copyField(gMac.data.mcuVersion, kVersionLen, bytes, len);
    gMac.mcuVersionText = textOfBytes(gMac.data.mcuVersion, kMcuVersionLen);
    qCDebug(lcModel).noquote() << "读取->MCU版本号:" << gMac.mcuVersionText;
    qCDebug(lcModel).noquote() << "R MCU:" << QByteArray(reinterpret_cast<const char *>(gMac.data.mcuVersion), kMcuVersionLen).toHex(' ');
    qCDebug(lcModel).noquote() << "P MCU:" << kExpectedMcuVersion;
    // A character missing on either side compares as a zero byte.
    const bool match = std::memcmp(gMac.data.mcuVersion, kExpectedMcuVersion, kMcuVersionCompareLen) == 0;
    gMac.var.isVersionOk = match;
    qCDebug(lcModel).noquote() << (match ? "读取固件版本正确" : "读取固件版本不匹配");
}

// Reads as far as byte 19, so the caller must have checked for kStatusReplyLen (20) bytes.
void decodeStatus(const uint8_t *bytes)
{
    gMac.var.deviceSource = bytes[kStatusSourceByte];
    gMac.statusBytes[0] = bytes[kStatusByte];
    gMac.statusBytes[1] = bytes[kStatusByte + 1];
    // The lowest bit belongs to flag 0: a status byte of 0x05 sets flags 0 and 2 and clears the
    // other six.
    for (int i = 0; i < 8; ++i)
        gMac.statusFlags[i] = (bytes[kStatusByte] >> i) & 1;
}

bool decodeSystem(int cmd, const uint8_t *bytes, int len) REQUIRES(gMac.modelMutex)
{
    switch (cmd) {
    case USER_GROUP_NAME:
        return decodeGroupName(bytes, len);
    case INPUT_SOURCE_DATA:
    case MASTER_DATA:
    case SPEAKER_TYPE_1_8:
    case SPEAKER_TYPE_9_16:
    case AUX_SOURCE_DATA:
        return decodeBlock(gMac.data, cmd, bytes, len);
    case LED_DATA:
        if (!longEnough(len, kStatusReplyLen, "LED_DATA"))
            return false;
        decodeStatus(bytes);
        return true;
    case SOFTWARE_VERSION:
        decodeVersion(bytes, len);
        return true;
    case SOFTWARE_PASSWORD:
        if (!longEnough(len, kPasswordLen, "SOFTWARE_PASSWORD"))
            return false;
        std::memcpy(gMac.data.softwarePassword, bytes, kPasswordLen);
        // All 8 bytes are stored, but the text takes at most the first 6 and ends earlier at a
        // zero byte.
        gMac.softwarePasswordText = textOfBytes(bytes, kPasswordChars);
        return true;
    case SYSTEM_SUPER_PASSWORD:
        if (!longEnough(len, kPasswordLen, "SYSTEM_SUPER_PASSWORD"))
            return false;
        std::memcpy(gMac.data.deviceLockCode, bytes, kPasswordLen);
        gMac.superPasswordText = textOfBytes(bytes, kPasswordChars);
        return true;
    case CUR_PROGRAM_INFO:
        if (!longEnough(len, 1, "CUR_PROGRAM_INFO"))
            return false;
        gMac.var.curGroup = bytes[0];
        qCDebug(lcModel).noquote() << "当前音效组:" << gMac.var.curGroup;
        return true;
    case EFF_GROUP_NAME:
        qCDebug(lcModel).noquote() << "请增加代码！EFF_GROUP_NAME";
        return true;
    case RESTORE_FACTORY_DEVICE:
        qCDebug(lcModel).noquote() << "请增加代码！RESTORE_FACTORY_DEVICE";
        return true;
    default:
        // A command without a case counts as handled though nothing is stored, so true does not
        // prove that the model changed.
        return true;
    }
}

} // namespace

// The text ends at the first zero byte or after max bytes, so a completely filled field needs no
// terminator.
QString gbkText(const uint8_t *bytes, int max)
{
    const char *chars = reinterpret_cast<const char *>(bytes);
    return decodeGbk(QByteArray(chars, int(qstrnlen(chars, max))));
}

QString textOfBytes(const uint8_t *bytes, int max)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(bytes), int(qstrnlen(reinterpret_cast<const char *>(bytes), max)));
}

// Packs the three travelling pieces together: record bytes 0-55, 248-255 and 280-287 become wire
// bytes 0-55, 56-63 and 64-71. The caller provides room for all 72.
void inputToWire(const InputChannel &in, uint8_t *wire)
{
    std::memcpy(wire, &in, kInputBandBytes);
    std::memcpy(wire + kInputBandBytes, inputItem(in, 7), kItemSize);
    std::memcpy(wire + kInputBandBytes + kItemSize, inputItem(in, 8), kItemSize);
}

// The reverse of inputToWire. Bands 7 to 30 and the local bytes 256-279 are left alone, so the
// graph's handle frequencies survive a read.
void inputFromWire(InputChannel &in, const uint8_t *wire)
{
    std::memcpy(&in, wire, kInputBandBytes);
    std::memcpy(inputItem(in, 7), wire + kInputBandBytes, kItemSize);
    std::memcpy(inputItem(in, 8), wire + kInputBandBytes + kItemSize, kItemSize);
}

bool systemBlockToWire(const MacData &d, int cmd, uint8_t *wire)
{
    int offset = 0;
    const uint8_t *order = nullptr;
    return systemBlockLayout(cmd, offset, order) && blockToWire(cmd, systemBytes(d) + offset, wire);
}

// Takes a single block from anywhere, not only from a MacData, so the layout's offset is ignored
// and only its order is used.
bool blockToWire(int cmd, const uint8_t *block, uint8_t *wire)
{
    int offset = 0;
    const uint8_t *order = nullptr;
    if (!systemBlockLayout(cmd, offset, order))
        return false;
    for (int i = 0; i < kSystemBlockLen; ++i)
        wire[i] = block[order ? order[i] : i];
    return true;
}

bool systemBlockFromWire(MacData &d, int cmd, const uint8_t *wire)
{
    int offset = 0;
    const uint8_t *order = nullptr;
    if (!systemBlockLayout(cmd, offset, order))
        return false;
    uint8_t *block = systemBytes(d) + offset;
    // In wire order, so a block byte that travels twice takes the later wire byte.
    for (int i = 0; i < kSystemBlockLen; ++i)
        block[order ? order[i] : i] = wire[i];
    return true;
}

// Returns a pointer into d itself, in block order rather than wire order, or null for a command
// that names no system block.
uint8_t *systemBlockBytes(MacData &d, int cmd)
{
    int offset = 0;
    const uint8_t *order = nullptr;
    return systemBlockLayout(cmd, offset, order) ? systemBytes(d) + offset : nullptr;
}

QByteArray &encodeRecord(int dataType, int ch, QByteArray &out) { return encodeRecordOf(gMac.data, dataType, ch, out); }

QByteArray &encodeRecordOf(const MacData &d, int dataType, int ch, QByteArray &out)
{
    // Emptied first, so an unknown type or a channel outside 0 to 15 gives an empty array instead
    // of the buffer's earlier content.
    out.clear();
    if (dataType == DT_SYSTEM) {
        out.resize(kSystemImageLen);
        uint8_t *image = reinterpret_cast<uint8_t *>(out.data());
        // The blocks go out in their memory order, 8 bytes apart, but each with its own bytes in
        // wire order, so this is not a plain copy of the 40 system bytes.
        systemBlockToWire(d, INPUT_SOURCE_DATA, image);
        systemBlockToWire(d, MASTER_DATA, image + 8);
        systemBlockToWire(d, SPEAKER_TYPE_1_8, image + 16);
        systemBlockToWire(d, SPEAKER_TYPE_9_16, image + 24);
        systemBlockToWire(d, AUX_SOURCE_DATA, image + 32);
    } else if (dataType == DT_INPUT && validChannel(ch, "DT_INPUT")) {
        out.resize(DT_INPUT_LEN_Q7M2);
        inputToWire(d.input[ch], reinterpret_cast<uint8_t *>(out.data()));
    } else if (dataType == DT_OUTPUT && validChannel(ch, "DT_OUTPUT")) {
        // This constructor copies the bytes, so later edits of the record do not change the
        // encoded payload.
        out = QByteArray(reinterpret_cast<const char *>(&d.output[ch]), DT_OUTPUT_LEN);
    }
    return out;
}

void noteEncryption()
{
    const OutputChannel &out0 = gMac.data.output[0];
    // Any first byte other than the open mark counts as encrypted.
    if (out0.encryptBytes[0] == kDataOpenMark) {
        gMac.var.isEncrypted = false;
    } else {
        gMac.var.isEncrypted = true;
        qCDebug(lcModel).noquote() << "加密字：标记加密 ！！！";
    }
    std::memset(gMac.data.encryptPassword, 0, sizeof gMac.data.encryptPassword);
    // The password characters are bytes 2 to 7 of the item; the last two bytes of the 8-byte field
    // stay zero from the memset.
    std::memcpy(gMac.data.encryptPassword, out0.encryptBytes + 2, kPasswordChars);
    gMac.encryptPasswordText = textOfBytes(gMac.data.encryptPassword, kPasswordChars);
}

bool decodeRecord(int dataType, int ch, const uint8_t *bytes, int len)
{
    switch (dataType) {
    case DT_INPUT:
        return decodeChannel(gMac.data, dataType, ch, bytes, len);
    case DT_OUTPUT:
        if (!decodeChannel(gMac.data, dataType, ch, bytes, len))
            return false;
        // Only output 0 carries the lock item, and noteEncryption reads it from the stored record,
        // so it must follow a successful decode.
        if (ch == 0)
            noteEncryption();
        return true;
    case DT_SYSTEM:
        return decodeSystem(ch, bytes, len);
    default:
        return false;
    }
}
