/*
 * Turns a firmware image into the run of frames an upgrade needs and appends them to sendQueue in
 * sending order: wake packet, opening requests, packages, end package. A running XOR is handed
 * from package to package and goes out in the last frame, so the packages have to be built in
 * image order. Nothing is sent here; the whole run is marked as one batch under modelMutex.
 */
#include "FirmwareUpgrade.h"


#include <algorithm>
#include <cstring>

#include "BatchRefusal.h"
#include "Frame.h"
#include "model/MacState.h"
#include "model/LogCategories.h"

namespace {

constexpr int kPackageLen = 48;
constexpr uint8_t kChecksumSeed = 0x12;
constexpr int kWakePairs = kReportSize / 2;
constexpr int kEnterLen = 16;
constexpr int kEraseLen = 4;

QByteArray wakePacket()
{
    QByteArray wake;
    for (int i = 0; i < kWakePairs; ++i)
        wake.append("C\x11", 2);
    return wake;
}

void queueSystemWrite(int cmd, int dataLen) REQUIRES(gMac.modelMutex) { queueFrame(FT_WRITE, 0, DT_SYSTEM, cmd, 0, dataLen); }

// The last package is padded with zeros to the full length.
uint8_t queuePackage(int packageCmd, const char *bytes, int n, uint8_t checksum) REQUIRES(gMac.modelMutex)
{
    const QByteArray package = QByteArray(bytes, n).leftJustified(kPackageLen, '\0');
    for (char b : package)
        checksum ^= uint8_t(b);
    queueWrite(0, DT_SYSTEM, packageCmd, 0, package);
    return checksum;
}

} // namespace

bool syncProgramPackage(int packageCmd)
{
    const QByteArray image = gMac.var.firmwareData;
    // Upgrade frames already waiting do not block the call, and an empty queue passes too, as
    // all_of is true for an empty range.
    if (image.isEmpty() || !std::all_of(gMac.sendQueue.cbegin(), gMac.sendQueue.cend(), isUpgradeFrame))
        return false;
    const bool mcu = packageCmd == IAP_PACKAGE;
    const int from = gMac.sendQueue.size();
    gMac.var.isUpgrading = true;
    // The upgrade replaces the version read: a refusal of it no longer counts.
    gMac.var.isVersionOk = true;
    enqueueFrame(wakePacket());

    if (mcu) {
        queueSystemWrite(IAP_ENTER, kEnterLen);
        qCDebug(lcLink).noquote() << "请求申请进入IAP程序回复正确!";
        qCDebug(lcLink).noquote() << "发送请求擦除FLASH命令！";
        queueSystemWrite(IAP_ERASE, kEraseLen);
        qCDebug(lcLink).noquote() << "syncProgramPackage:" << gMac.sendQueue.size();
    } else {
        queueSystemWrite(DSP_UPGRADE, 0);
    }

    const int len = image.size();
    qCDebug(lcLink).noquote() << "程序大小：" << len << ",包数N:" << len / kPackageLen << ",余数L:" << len % kPackageLen;
    uint8_t checksum = kChecksumSeed;
    // An image of 100 bytes gives packages at 0, 48 and 96; the last holds 4 image bytes and 44
    // zeros, which leave the XOR unchanged.
    for (int at = 0; at < len; at += kPackageLen)
        checksum = queuePackage(packageCmd, image.constData() + at, qMin(kPackageLen, len - at), checksum);

    qCDebug(lcLink).noquote() << "计算结束包核验和:" << checksum;
    queueWrite(0, DT_SYSTEM, mcu ? IAP_END : DSP_END, 0, QByteArray(1, char(checksum)));

    // A refused step ends the upgrade: the steps after it are not sent.
    markQueuedCommand(QueuedBatch::Upgrade, from);
    gMac.var.upgradeTotal = gMac.sendQueue.size();
    gMac.var.cmdTotal = gMac.sendQueue.size();
    // With the image gone, a repeated call returns false until firmwareData is filled again.
    gMac.var.firmwareData.clear();
    return true;
}
