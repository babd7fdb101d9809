#pragma once

// Helpers shared by the link tests. Reply frames are put together here from
// the wire layout, independently of the program's builder.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "link/Frame.h"
#include "model/Defaults.h"
#include "model/MacState.h"

inline QByteArray hex(const char *h) { return QByteArray::fromHex(h); }
inline QByteArray raw(const void *p, int n) { return QByteArray(static_cast<const char *>(p), n); }

// Header bytes 4 to 13 of a frame.
inline QByteArray head(int frameType, int userId, int dataType, int ch, int dataId, int dataLen)
{
    const char h[kHeaderLen] = {char(frameType), 1, char(userId), char(dataType), char(ch), char(dataId), 0, 0,
                                char(dataLen & 0xFF), char(dataLen >> 8)};
    return QByteArray(h, kHeaderLen);
}

inline QByteArray headOf(const QByteArray &frame) { return frame.mid(4, kHeaderLen); }
inline QByteArray payloadOf(const QByteArray &frame) { return frame.mid(14, frame.size() - 16); }

inline QList<QByteArray> queuedHeads()
{
    QList<QByteArray> heads;
    for (const QByteArray &f : gMac.sendQueue)
        heads << headOf(f);
    return heads;
}

inline QByteArray frameOf(const QByteArray &header, const QByteArray &payload)
{
    QByteArray f = hex("808080ee") + header + payload;
    uint8_t sum = 0;
    for (int i = 4; i < f.size(); ++i)
        sum ^= uint8_t(f[i]);
    return f + char(sum) + char(kTailByte);
}

inline QByteArray replyFrame(int frameType, int userId, int dataType, int ch, int dataId, const QByteArray &payload)
{
    return frameOf(head(frameType, userId, dataType, ch, dataId, payload.size()), payload);
}

inline void feed(const QByteArray &bytes)
{
    for (char b : bytes)
        parseRxByte(uint8_t(b));
}

// The frame cut into 64-byte reports, the last padded with zeros, as the amplifier sends it.
inline QByteArray asReports(const QByteArray &frame)
{
    QByteArray r = frame;
    r.append(QByteArray((kReportSize - r.size() % kReportSize) % kReportSize, '\0'));
    return r;
}

// Fresh model, empty queue, parser hunting, link flags at rest.
inline void resetLink()
{
    initGlobalData();
    gMac.sendQueue.clear();
    MacVar &v = gMac.var;
    v.isRxInFrame = false;
    v.rxSync = 0;
    v.rxCount = 0;
    v.isRecvReply = false;
    v.isCmdQueued = false;
    v.isConnected = true;
    v.isUpgrading = false;
    v.firmwareData.clear();
    v.curGroup = 0;
    gMac.isReadAllGroups = false;
    gMac.wholeDeviceSave = WholeDeviceSave::None;
}

// Collects every debug line while alive.
class LogCapture {
public:
    LogCapture() { previous = qInstallMessageHandler(&LogCapture::handler); lines().clear(); }
    ~LogCapture() { qInstallMessageHandler(previous); }
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    int count(const QString &start) const
    {
        int n = 0;
        for (const QString &l : lines())
            n += l.startsWith(start) ? 1 : 0;
        return n;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg) { lines() << msg; }
    QtMessageHandler previous;
};
