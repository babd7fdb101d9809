/*
 * Keeps the data lock and the device lock code in the model's records. lockData writes a password
 * to the output pairs, the lock item's report and both plain copies in gMac together, while
 * unlockData lifts the mark and leaves those copies in place. copyLockBytes and
 * reportPasswordPairs work on whichever records they are handed instead of gMac.
 */
#include "DataLock.h"

#include <algorithm>
#include <cstring>

#include "MacData.h"
#include "MacState.h"
#include "RecordHelpers.h"

namespace {
constexpr int kPairAt = 4;
constexpr int kPairLen = 2;
}

bool isLockPassword(const QString &entry)
{
    return entry.size() == kLockPasswordLen
        && std::all_of(entry.begin(), entry.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

bool isDataLocked(const MacData &d)
{
    return d.output[0].encryptBytes[0] != kDataOpenMark;
}

bool pageEditsLocked()
{
    return gMac.var.isEncrypted;
}

bool lockData(const QString &password)
{
    if (!isLockPassword(password))
        return false;
    const QByteArray bytes = password.toLatin1();
    uint8_t *lock = gMac.data.output[0].encryptBytes;
    // Any value other than kDataOpenMark reads as locked in isDataLocked; 0 is the one written
    // here.
    lock[0] = 0;
    // The unit reports the new password in the lock item; so does the model,
    // or a scene saved now would carry the old one and lock with it.
    std::memcpy(lock + kLockReportAt, bytes.constData(), kLockPasswordLen);
    std::memcpy(gMac.data.encryptPassword, bytes.constData(), kLockPasswordLen);
    // The check above guarantees six bytes, so 2 * r + 1 ends at 5. For "123456", output 0 gets 1
    // and 2, output 1 gets 3 and 4, and output 2 gets 5 and 6.
    for (int r = 0; r < kPasswordOutputs; ++r) {
        uint8_t *pair = outputItem(gMac.data.output[r], kPasswordPairItem) + kPairAt;
        pair[0] = uint8_t(bytes.at(2 * r));
        pair[1] = uint8_t(bytes.at(2 * r + 1));
    }
    gMac.encryptPasswordText = password;
    return true;
}

void unlockData()
{
    gMac.data.output[0].encryptBytes[0] = kDataOpenMark;
    gMac.var.isEncrypted = false;
}

bool setDeviceLockCode(const QString &code)
{
    if (!isLockPassword(code))
        return false;
    std::memcpy(gMac.data.deviceLockCode, code.toLatin1().constData(), kLockPasswordLen);
    return true;
}

bool deviceLockCodeMatches(const QString &entry)
{
    const QByteArray bytes = entry.toLocal8Bit();
    // The length test comes first, so memcmp does not read past the end of a short entry.
    return bytes.size() >= kLockPasswordLen && std::memcmp(bytes.constData(), gMac.data.deviceLockCode, kLockPasswordLen) == 0;
}

void copyLockBytes(OutputChannel &to, const OutputChannel &from, int ch)
{
    if (ch >= kPasswordOutputs)
        return;
    std::memcpy(outputItem(to, kPasswordPairItem) + kPairAt, outputItem(from, kPasswordPairItem) + kPairAt, kPairLen);
    if (ch == 0)
        std::memcpy(to.encryptBytes, from.encryptBytes, sizeof to.encryptBytes);
}

void reportPasswordPairs(MacData &d)
{
    uint8_t *report = d.output[0].encryptBytes + kLockReportAt;
    for (int r = 0; r < kPasswordOutputs; ++r)
        std::memcpy(report + kPairLen * r, outputItem(d.output[r], kPasswordPairItem) + kPairAt, kPairLen);
}
