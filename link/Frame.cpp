/*
 * Builds the frames that go to the unit and takes apart the byte stream that comes back. Outgoing,
 * a header is put in gMac.txHead, the payload is taken from gMac.data or from the caller, and the
 * finished bytes join sendQueue, which wakes the sending thread. Incoming, bytes pass one at a
 * time through a small state machine in gMac.var that finds the start, reads the header, and
 * checks tail and checksum before handleReplyFrame sees the frame. Since txHead is shared, setting
 * it and building the frame belong under one hold of modelMutex.
 */
#include "Frame.h"


#include <condition_variable>
#include <mutex>

#include <cstring>

#include "ReplyDispatch.h"
#include "WholeDeviceRead.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "model/RecordCodec.h"
#include "model/LogCategories.h"

namespace {

constexpr uint8_t kEraseWords[] = {0x08, 0x00, 'P', 0x00};

struct TypeWord {
    uint8_t value;
    const char *word;
};

// Besides naming types in the log, this table decides which type bytes startRxReport accepts as
// the start of a new frame; a type left out here is not recognized there.
constexpr TypeWord kFrameTypeWords[] = {
    {FT_WRITE, "->写入"},
    {FT_READ, "->读取"},
    {FT_ACK, "->正确应答"},
    {FT_ERROR, "->错误应答"},
    {FT_DATA, "->数据应答"},
};

constexpr TypeWord kDataTypeWords[] = {
    {DT_MIC, "->麦克风数据"},
    {DT_EFFECT, "->效果数据"},
    {DT_INPUT, "->音乐数据"},
    {DT_OUTPUT, "->输出数据"},
    {DT_SYSTEM, "->系统数据"},
};

template <size_t N>
const char *wordOf(const TypeWord (&table)[N], int value)
{
    for (const TypeWord &t : table) {
        if (t.value == value)
            return t.word;
    }
    return nullptr;
}

void appendBytes(QByteArray &f, const void *p, int n)
{
    f.append(static_cast<const char *>(p), n);
}

void appendInputPayload(QByteArray &f, int ch, int dataId, int dataLen) REQUIRES(gMac.modelMutex)
{
    if (!isChannelIndex(ch))
        return;
    const InputChannel &in = gMac.data.input[ch];
    // The length chooses the form: a full record length sends the whole channel and ignores
    // dataId, any other length sends the single 8-byte item dataId.
    if (dataLen == DT_INPUT_LEN_Q7M2) {
        uint8_t wire[DT_INPUT_LEN_Q7M2];
        inputToWire(in, wire);
        appendBytes(f, wire, DT_INPUT_LEN_Q7M2);
    } else if (dataId >= 0 && dataId < kInputWireItems) {
        appendBytes(f, inputItem(in, dataId), kItemSize);
    }
}

void appendOutputPayload(QByteArray &f, int ch, int dataId, int dataLen) REQUIRES(gMac.modelMutex)
{
    if (!isChannelIndex(ch))
        return;
    const OutputChannel &out = gMac.data.output[ch];
    // Unlike an input, an output record is copied straight from memory, so the field order and
    // sizes of OutputChannel are the wire format; moving a field changes what the unit receives.
    if (dataLen == DT_OUTPUT_LEN)
        appendBytes(f, &out, DT_OUTPUT_LEN);
    else if (dataId >= 0 && dataId < kOutputItems)
        appendBytes(f, outputItem(out, dataId), kItemSize);
}

void appendSystemPayload(QByteArray &f, int cmd, int userId, int dataLen) REQUIRES(gMac.modelMutex)
{
    const SystemCommandInfo *info = systemCommandInfo(cmd);
    if (!info)
        return;
    if (info->buildLog)
        qCDebug(lcLink).noquote() << info->buildLog;
    const MacData &d = gMac.data;
    // The command's table entry, not the caller, decides where the bytes come from. They are
    // copied now, so an edit made after queuing does not change a frame already in the queue.
    switch (info->payload) {
    case SystemPayload::None:
        break;
    case SystemPayload::GroupName:
        if (userId >= 0 && userId < kGroupSlots)
            appendBytes(f, d.groupNameBytes[userId], kGroupNameLen);
        break;
    case SystemPayload::Block: {
        uint8_t wire[kSystemBlockLen];
        if (systemBlockToWire(d, cmd, wire))
            appendBytes(f, wire, kSystemBlockLen);
        break;
    }
    case SystemPayload::SoftwarePassword:
        appendBytes(f, d.softwarePassword, sizeof d.softwarePassword);
        break;
    case SystemPayload::DeviceLockCode:
        appendBytes(f, d.deviceLockCode, sizeof d.deviceLockCode);
        break;
    case SystemPayload::Zeros:
        f.append(QByteArray(qMax(dataLen, 0), '\0'));
        break;
    case SystemPayload::EraseWords:
        appendBytes(f, kEraseWords, sizeof kEraseWords);
        break;
    // The bytes of these commands come from the caller through queueWrite, which bypasses this
    // function; queueFrame would send them without a payload.
    case SystemPayload::Given:
        break;
    }
}

void appendPayload(QByteArray &f, const int32_t *h) REQUIRES(gMac.modelMutex)
{
    const int dataLen = h[HeadDataLen];
    // A read carries as many zeros as its header announces: the connect reads of system blocks
    // carry kSystemBlockLen of them, a read queued with length 0 none.
    if (h[HeadFrameType] == FT_READ) {
        f.append(QByteArray(qMax(dataLen, 0), '\0'));
        return;
    }
    if (h[HeadFrameType] != FT_WRITE)
        return;
    switch (h[HeadDataType]) {
    case DT_INPUT:
        appendInputPayload(f, h[HeadChannelId], h[HeadDataId], dataLen);
        break;
    case DT_OUTPUT:
        appendOutputPayload(f, h[HeadChannelId], h[HeadDataId], dataLen);
        break;
    case DT_SYSTEM:
        appendSystemPayload(f, h[HeadChannelId], h[HeadUserId], dataLen);
        break;
    default:
        break;
    }
}

// Outside a frame: count sync bytes and look for the start byte.
void huntForStart(uint8_t b)
{
    // Resetting the count on every byte outside a frame makes the first byte after the start byte
    // land in rxBuf[0]. Sync and start bytes are never stored.
    MacVar &v = gMac.var;
    v.rxCount = 0;
    if (b == kSyncByte)
        v.rxSync = v.rxSync >= kSyncCount ? 0 : v.rxSync + 1;
    else if (b == kStartByte && v.rxSync == kSyncCount)
        v.isRxInFrame = true;
    else
        v.rxSync = 0;
}

// Publishes the header just completed; false when its length cannot be a frame.
bool takeHeader()
{
    MacVar &v = gMac.var;
    MutexLock lock(gMac.modelMutex);
    for (int i = HeadFrameType; i < HeadDataLen; ++i)
        v.rxHead[i] = v.rxBuf[i];
    // The length travels low byte first: 0x2C, 0x01 is 44 + 256 = 300.
    v.rxHead[HeadDataLen] = v.rxBuf[HeadDataLen] + 256 * v.rxBuf[HeadDataLen + 1];
    return v.rxHead[HeadDataLen] <= kMaxDataLen;
}

void finishFrame(int dataLen, const std::function<bool()> &isAwaited)
{
    MacVar &v = gMac.var;
    // Leaving the frame state first means every early return below has the parser hunting for the
    // next frame already.
    v.isRxInFrame = false;
    v.rxChecksum = v.rxBuf[kHeaderLen + dataLen];
    v.rxTail = v.rxBuf[kHeaderLen + dataLen + 1];
    if (v.rxTail != kTailByte) {
        qCDebug(lcLink).noquote() << "判断包尾出错:" << v.rxTail;
        return;
    }
    uint8_t sum = 0;
    // The sum covers header and payload but not the sync and start bytes, the same span
    // assembleFrame sums when sending.
    for (int i = 0; i < kHeaderLen + dataLen; ++i)
        sum ^= v.rxBuf[i];
    std::memcpy(v.rxData, v.rxBuf + kHeaderLen, dataLen);
    if (sum != v.rxChecksum) {
        qCDebug(lcLink).noquote() << "判断校验出错 G:" << v.rxChecksum << ",C:" << sum;
        return;
    }
    // A frame no request waits for (a late copy, an answer to a send given up)
    // must not overwrite what the user edited since.
    if (isAwaited && !isAwaited())
        return;
    WholeDeviceSnapshot snapshot;
    {
        MutexLock lock(gMac.modelMutex);
        snapshot = handleReplyFrame();
    }
    // Set only after the reply has been handled and the lock released, so the model already holds
    // the answer when the flag goes up.
    v.isRecvReply = true;
    // The file is built and saved from the copy, with the model free for the other threads.
    writeWholeDeviceSnapshot(snapshot);
}

} // namespace

const SystemCommandInfo *systemCommandInfo(int cmd)
{
    for (const SystemCommandInfo &info : kSystemCommands) {
        if (info.id == cmd)
            return &info;
    }
    return nullptr;
}

FrameHead frameHeadOfFields(const int32_t fields[kHeadFields])
{
    FrameHead h;
    h.valid = true;
    h.frameType = fields[HeadFrameType];
    h.deviceId = fields[HeadDeviceId];
    h.userId = fields[HeadUserId];
    h.dataType = fields[HeadDataType];
    h.channelId = fields[HeadChannelId];
    h.dataId = fields[HeadDataId];
    h.dataLen = fields[HeadDataLen];
    return h;
}

FrameHead frameHeadOf(const QByteArray &frame)
{
    // Only the size and the start byte's position are tested here; the sync bytes, checksum and
    // tail are not.
    if (frame.size() < kFrameOverhead || uint8_t(frame[kSyncCount]) != kStartByte)
        return {};
    int32_t fields[kHeadFields];
    for (int i = HeadFrameType; i < HeadDataLen; ++i)
        fields[i] = uint8_t(frame[kSyncCount + 1 + i]);
    const auto lenByte = [&frame](int k) { return int(uint8_t(frame[kSyncCount + 1 + HeadDataLen + k])); };
    fields[HeadDataLen] = lenByte(0) | lenByte(1) << 8;
    FrameHead h = frameHeadOfFields(fields);
    // Bytes beyond the announced payload are allowed, missing ones make the head invalid.
    h.valid = frame.size() >= kFrameOverhead + h.dataLen;
    return h;
}

bool isWakePacket(const QByteArray &frame)
{
    return !frame.isEmpty() && uint8_t(frame[0]) == kWakeByte;
}

bool isUpgradeFrame(const QByteArray &frame)
{
    // Tested first because a wake packet is bare byte pairs without a header to read.
    if (isWakePacket(frame))
        return true;
    const FrameHead h = frameHeadOf(frame);
    return h.isWrite() && isUpgradeStep(h.dataType, h.channelId);
}

bool isUpgradeStep(int dataType, int channelId)
{
    // Relies on the numeric order of the command ids: every system command from IAP_ENTER to
    // DSP_END counts as an upgrade step, so a new id placed in that range would too.
    return dataType == DT_SYSTEM && channelId >= IAP_ENTER && channelId <= DSP_END;
}

const char *frameTypeWord(int frameType) { return wordOf(kFrameTypeWords, frameType); }

const char *dataTypeWord(int dataType) { return wordOf(kDataTypeWords, dataType); }

void setTxHead(int frameType, int userId, int dataType, int channelId, int dataId, int dataLen)
{
    int32_t *h = gMac.txHead;
    h[HeadFrameType] = frameType;
    h[HeadDeviceId] = gMac.deviceId;
    h[HeadUserId] = userId;
    h[HeadDataType] = dataType;
    h[HeadChannelId] = channelId;
    h[HeadDataId] = dataId;
    h[HeadByte6] = 0;
    h[HeadByte7] = 0;
    h[HeadDataLen] = dataLen;
}

namespace {

// The sync, start and header bytes of txHead, then `appendPayload`'s bytes, checksum and tail.
template <class Payload>
QByteArray assembleFrame(const Payload &appendPayload) REQUIRES(gMac.modelMutex)
{
    const int32_t *h = gMac.txHead;
    QByteArray f;
    f.reserve(kFrameOverhead + qMax(h[HeadDataLen], 0));
    f.append(kSyncCount, char(kSyncByte));
    f.append(char(kStartByte));
    // Each field is cut to its low byte; only the length gets two.
    for (int i = HeadFrameType; i <= HeadByte6; ++i)
        f.append(char(h[i] & 0xFF));
    f.append('\0');
    f.append(char(h[HeadDataLen] & 0xFF));
    f.append(char((h[HeadDataLen] >> 8) & 0xFF));
    appendPayload(f);
    uint8_t sum = 0;
    for (int i = kSyncCount + 1; i < f.size(); ++i)
        sum ^= uint8_t(f[i]);
    f.append(char(sum));
    f.append(char(kTailByte));
    return f;
}

} // namespace

// With returnBytes the frame is handed back and the queue left alone, as the status poll needs;
// otherwise it is queued and `out` comes back empty.
QByteArray &buildFrame(QByteArray &out, bool returnBytes) REQUIRES(gMac.modelMutex)
{
    const QByteArray f = assembleFrame([](QByteArray &frame) REQUIRES(gMac.modelMutex) { appendPayload(frame, gMac.txHead); });
    if (returnBytes) {
        out = f;
    } else {
        enqueueFrame(f);
        out.clear();
    }
    return out;
}

namespace {
// Wakes the sending thread from its idle pause; held only to notify or wait.
std::mutex queuedMutex;
std::condition_variable queuedCond;
}

void enqueueFrame(const QByteArray &frame)
{
    gMac.sendQueue.append(frame);
    gMac.var.isCmdQueued = true;
    // The flag is raised before this lock is taken. A waiter therefore either sees it in its test
    // or is already waiting when the notification comes, and no wake-up is lost.
    std::lock_guard<std::mutex> lock(queuedMutex);
    queuedCond.notify_all();
}

// Returns when a frame is queued, on quit, or after ms at the latest, without saying which. The
// caller must not hold modelMutex, which the queuing threads need to add a frame.
void waitForQueuedFrame(int ms, const std::atomic<bool> &quit)
{
    std::unique_lock<std::mutex> lock(queuedMutex);
    queuedCond.wait_for(lock, std::chrono::milliseconds(ms), [&] { return gMac.var.isCmdQueued || quit; });
}

void queueFrame(int frameType, int userId, int dataType, int channelId, int dataId, int dataLen)
{
    setTxHead(frameType, userId, dataType, channelId, dataId, dataLen);
    QByteArray frame;
    buildFrame(frame, false);
}

// For payloads that differ from what gMac.data holds, such as the muted master block or a file's
// records. The header length is taken from the payload itself, so the two always agree.
void queueWrite(int userId, int dataType, int channelId, int dataId, const QByteArray &payload)
{
    setTxHead(FT_WRITE, userId, dataType, channelId, dataId, payload.size());
    enqueueFrame(assembleFrame([&payload](QByteArray &frame) { frame.append(payload); }));
}

void parseRxByte(uint8_t b, const std::function<bool()> &isAwaited)
{
    MacVar &v = gMac.var;
    if (!v.isRxInFrame) {
        huntForStart(b);
        return;
    }
    v.rxSync = 0;
    v.rxBuf[v.rxCount++] = b;
    if (v.rxCount == kHeaderLen) {
        // A longer frame could not be stored: drop it before any payload byte arrives.
        if (!takeHeader())
            v.isRxInFrame = false;
        return;
    }
    // Only this thread writes rxHead, so it reads it without the lock.
    const int dataLen = v.rxHead[HeadDataLen];
    // Two bytes follow the payload, checksum and tail: a dataLen of 8 ends the frame at kHeaderLen
    // + 10, an answer without payload at kHeaderLen + 2.
    if (v.rxCount > kHeaderLen && v.rxCount == dataLen + kHeaderLen + 2)
        finishFrame(dataLen, isAwaited);
}

// Recovers from a frame whose remaining bytes never came. To be called before the report's bytes
// go to parseRxByte, which would otherwise take the new frame as the rest of the old one.
void startRxReport(const uint8_t *report, int len)
{
    MacVar &v = gMac.var;
    if (!v.isRxInFrame || len < kSyncCount + 2)
        return;
    for (int i = 0; i < kSyncCount; ++i) {
        if (report[i] != kSyncByte)
            return;
    }
    // Sync bytes can also occur inside a payload, so the start byte and a known frame type must
    // follow before the frame in progress is given up.
    if (report[kSyncCount] != kStartByte || !frameTypeWord(report[kSyncCount + 1]))
        return;
    qCDebug(lcLink).noquote() << "数据包不完整，丢弃:" << v.rxCount;
    resetRxParser();
}

void resetRxParser()
{
    MacVar &v = gMac.var;
    v.isRxInFrame = false;
    v.rxSync = 0;
    v.rxCount = 0;
}
