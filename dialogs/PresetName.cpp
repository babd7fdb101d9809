#include "PresetName.h"

#include <QTextCodec>

#include <cstring>

#include "model/GbCodec.h"

namespace {

constexpr ushort kFirstIdeograph = 0x4E00;
constexpr ushort kLastIdeograph = 0x9FA5;
constexpr ushort kLatin1Last = 0xFF;

bool isIdeograph(QChar c) { return c.unicode() >= kFirstIdeograph && c.unicode() <= kLastIdeograph; }

// GB2312 bytes of `text`; false when a character cannot be encoded. Without the
// codec only Latin-1 passes, which is what the fallback encoding can carry.
bool encodeExactly(const QString &text, QByteArray &bytes)
{
    QTextCodec *codec = gb2312Codec();
    if (!codec) {
        for (QChar c : text) {
            if (c.unicode() > kLatin1Last)
                return false;
        }
        bytes = text.toLatin1();
        return true;
    }
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    bytes = codec->fromUnicode(text.constData(), text.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

} // namespace

PresetNameWidth presetNameWidth(const QString &name)
{
    PresetNameWidth w;
    for (QChar c : name) {
        const bool wide = isIdeograph(c);
        w.ideographs += wide ? 1 : 0;
        w.units += wide ? 2 : 1;
    }
    return w;
}

bool presetNameFits(const QString &name)
{
    if (name.size() > kPresetNameMaxChars || presetNameWidth(name).units > kPresetNameMaxWidth)
        return false;
    QByteArray bytes;
    return encodeExactly(name, bytes) && bytes.size() <= kGroupNameLen;
}

bool presetNameEncodable(const QString &name)
{
    QByteArray bytes;
    return encodeExactly(name, bytes);
}

void encodePresetName(const QString &name, uint8_t (&field)[kGroupNameLen])
{
    std::memset(field, 0, kGroupNameLen);
    QByteArray bytes;
    int chars = name.size();
    // Drop whole characters from the end until the rest encodes within the field.
    while (chars > 0 && !(encodeExactly(name.left(chars), bytes) && bytes.size() <= kGroupNameLen))
        chars -= name.at(chars - 1).isLowSurrogate() && chars > 1 ? 2 : 1;
    if (chars > 0)
        std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}
