#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// Text forms of frames and bytes for the debug log. Password bytes never reach
// the log: frames that carry them are dumped with their payload masked.

// `prefix` followed by each of the `count` bytes as "%02x ".
QString hexText(const QString &prefix, const uint8_t *bytes, uint16_t count);
QString hexTextOfArray(const QString &prefix, const QByteArray &bytes);

// Whether a frame with this header carries password bytes: the two password
// commands, and whole records or the lock items (35, 36) of outputs 0 to 2.
bool payloadIsSecret(int dataType, int channelId, int dataId, int dataLen);

// The lines of a frame dump, each starting with `prefix`: the frame as hex
// (payload and checksum shown as "**" when secret), the FrameType, DeviceID, UserID,
// DataType, ChannelID, DataID and the payload length. Bytes that are not a
// frame are dumped as hex alone.
QStringList frameDumpLines(const QString &prefix, const QByteArray &frame);
