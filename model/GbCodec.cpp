/*
 * Converts preset names between QString and the Chinese byte encodings through Qt's codecs, with
 * Latin-1 as the fallback.
 */
#include "GbCodec.h"
#include "model/LogCategories.h"

#include <QTextCodec>

QTextCodec *findCodec(const char *name)
{
    QTextCodec *codec = QTextCodec::codecForName(name);
    if (!codec)
        qCDebug(lcModel).noquote() << "缺少文本编码" << name;
    return codec;
}

QTextCodec *gb2312Codec()
{
    // The static runs its initializer once, so a missing codec is looked up and logged just on the
    // first call.
    static QTextCodec *const codec = findCodec("GB2312");
    return codec;
}

QTextCodec *gbkCodec()
{
    static QTextCodec *const codec = findCodec("GBK");
    return codec;
}

QByteArray encodeGb2312(const QString &text)
{
    QTextCodec *codec = gb2312Codec();
    return codec ? codec->fromUnicode(text) : text.toLatin1();
}

QString decodeGbk(const QByteArray &bytes)
{
    QTextCodec *codec = gbkCodec();
    return codec ? codec->toUnicode(bytes) : QString::fromLatin1(bytes);
}
