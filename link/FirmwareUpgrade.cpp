#include "FirmwareUpgrade.h"


#include <cstring>

#include "Frame.h"
#include "WholeDeviceRead.h"
#include "model/MacState.h"
#include "model/LogCategories.h"

namespace {

constexpr int kPackageLen = 48;
constexpr uint8_t kChecksumSeed = 0x12;
constexpr int kWakePairs = kReportSize / 2;
constexpr int kEnterLen = 16;
constexpr int kEraseLen = 4;

static_assert(sizeof(MacData::packageBuf) == kPackageLen, "one package fills the package buffer");

QByteArray wakePacket()
{
    QByteArray wake;
    for (int i = 0; i < kWakePairs; ++i)
        wake.append("C\x11", 2);
    return wake;
}

void queueSystemWrite(int cmd, int dataLen) REQUIRES(gMac.modelMutex) { queueFrame(FT_WRITE, 0, DT_SYSTEM, cmd, 0, dataLen); }

uint8_t queuePackage(int packageCmd, const char *bytes, int n, uint8_t checksum) REQUIRES(gMac.modelMutex)
{
    uint8_t *buf = gMac.dataSent.packageBuf;
    std::memset(buf, 0, kPackageLen);
    std::memcpy(buf, bytes, n);
    for (int i = 0; i < n; ++i)
        checksum ^= buf[i];
    queueSystemWrite(packageCmd, kPackageLen);
    return checksum;
}

} // namespace

void syncProgramPackage(int packageCmd)
{
    const QByteArray image = gMac.var.firmwareData;
    if (image.isEmpty())
        return;
    const bool mcu = packageCmd == IAP_PACKAGE;
    gMac.var.isUpgrading = true;
    // The upgrade replaces the version read: a refusal of it no longer counts.
    gMac.var.isVersionOk = true;
    failWholeDeviceRead("upgrade replaces the queue");
    gMac.sendQueue.clear();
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
    for (int at = 0; at < len; at += kPackageLen)
        checksum = queuePackage(packageCmd, image.constData() + at, qMin(kPackageLen, len - at), checksum);

    qCDebug(lcLink).noquote() << "计算结束包核验和:" << checksum;
    gMac.dataSent.packageBuf[0] = checksum;
    queueSystemWrite(mcu ? IAP_END : DSP_END, 1);

    gMac.var.upgradeTotal = gMac.sendQueue.size();
    gMac.var.cmdTotal = gMac.sendQueue.size();
    gMac.var.firmwareData.clear();
}
