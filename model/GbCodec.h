#pragma once

#include <QByteArray>
#include <QString>

class QTextCodec;

// Looks a codec up by name; logs once per call when the Qt build lacks it.
QTextCodec *findCodec(const char *name);

// The preset-name codecs, looked up once per run; null when missing.
QTextCodec *gb2312Codec();
QTextCodec *gbkCodec();

// Preset names travel as GB2312 to the amplifier and come back as GBK. Without
// the codec they fall back to Latin-1, which keeps plain ASCII names intact.
QByteArray encodeGb2312(const QString &text);
QString decodeGbk(const QByteArray &bytes);
