/*
 * Turns frames and raw bytes into text for the debug log. frameDumpLines first checks that the
 * bytes open like a frame; if not, they are written as hex alone. Otherwise it takes the header
 * through frameHeadOf, asks payloadIsSecret whether the payload must be hidden, and returns one
 * hex line followed by a line per decoded field. Nothing here keeps state between calls.
 */
#include "FrameDump.h"

#include "Frame.h"

namespace {

constexpr int kLockedOutputs = 3;
constexpr int kLockItem = 35;
constexpr int kEncryptItem = 36;

QString hexByte(uint8_t b) { return QString::asprintf("%02x ", b); }

QString typeText(const char *word, const char *unknown, int value)
{
    return word ? QString::fromUtf8(word) : QString::fromUtf8(unknown) + QString::asprintf("0x%.2x", value);
}

// Looks only at the length and the four opening bytes; the checksum, the tail and DataLen are not
// compared. The shortest frame, with no payload, has 16 bytes.
bool looksLikeFrame(const QByteArray &f)
{
    if (f.size() < kFrameOverhead)
        return false;
    for (int i = 0; i < kSyncCount; ++i) {
        if (uint8_t(f[i]) != kSyncByte)
            return false;
    }
    return uint8_t(f[kSyncCount]) == kStartByte;
}

} // namespace

QString hexText(const QString &prefix, const uint8_t *bytes, uint16_t count)
{
    QString text = prefix;
    text.reserve(prefix.size() + 3 * count);
    for (int i = 0; i < count; ++i)
        text += hexByte(bytes[i]);
    return text;
}

QString hexTextOfArray(const QString &prefix, const QByteArray &bytes)
{
    // Cut before the cast: 65536 bytes would otherwise wrap to a count of 0.
    const int count = qMin(bytes.size(), int(UINT16_MAX));
    return hexText(prefix, reinterpret_cast<const uint8_t *>(bytes.constData()), uint16_t(count));
}

bool payloadIsSecret(int dataType, int channelId, int dataId, int dataLen)
{
    if (dataType == DT_SYSTEM)
        return channelId == SOFTWARE_PASSWORD || channelId == SYSTEM_SUPER_PASSWORD;
    if (dataType != DT_OUTPUT || channelId < 0 || channelId >= kLockedOutputs)
        return false;
    // A whole record holds the lock items whatever its DataID, so its length alone decides.
    return dataLen == DT_OUTPUT_LEN || dataId == kLockItem || dataId == kEncryptItem;
}

QStringList frameDumpLines(const QString &prefix, const QByteArray &frame)
{
    if (!looksLikeFrame(frame))
        return {hexTextOfArray(prefix + QString::fromUtf8("："), frame)};
    const auto at = [&frame](int i) { return uint8_t(frame[i]); };
    const FrameHead h = frameHeadOf(frame);
    const int dataType = h.dataType;
    const int channelId = h.channelId;
    const int dataId = h.dataId;
    const int dataLen = h.dataLen;
    // The checksum is masked with the payload, since it is computed from it.
    const int checksumAt = kPayloadOffset + dataLen;
    const bool secret = payloadIsSecret(dataType, channelId, dataId, dataLen);

    QString hex = prefix + QString::fromUtf8("：");
    // With DataLen 8 the masked bytes are 14 to 22, the payload and the checksum; header and tail
    // stay readable.
    for (int i = 0; i < frame.size(); ++i)
        hex += (secret && i >= kPayloadOffset && i <= checksumAt) ? QStringLiteral("** ") : hexByte(at(i));

    return {
        hex,
        prefix + typeText(frameTypeWord(h.frameType), "->未知操作字：", h.frameType),
        prefix + QString::fromUtf8("->设备id:") + QString::number(h.deviceId),
        prefix + QString::fromUtf8("->用户组:") + QString::number(h.userId),
        prefix + typeText(dataTypeWord(dataType), "->未知数据类型：", dataType),
        prefix + QString::fromUtf8("->通道id:") + QString::number(channelId),
        prefix + QString::fromUtf8("->数据id") + QString::asprintf("0x%.2x", dataId),
        prefix + QString::fromUtf8("->数据长度:") + QString::number(dataLen),
    };
}
