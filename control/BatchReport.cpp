#include "BatchReport.h"

#include "base/LangTable.h"

#include <QStringList>

namespace {

QString presetList(const QList<int> &presets)
{
    QStringList numbers;
    for (int preset : presets)
        numbers << QString::number(preset);
    return numbers.join(", ");
}

// The live settings were not all written: the unit plays a mix of old and new.
QString wholeLoadCutLive(const QList<int> &presets)
{
    if (presets.isEmpty())
        return langText("连接已断开，整机场景未加载完成，当前设置可能混合了新旧设置！");
    return langText("连接已断开，整机场景未加载完成，当前设置可能混合了新旧设置，预设 %1 可能仍保留部分旧设置！")
        .arg(presetList(presets));
}

} // namespace

BatchWatch::Kind BatchReport::noteReply(int frameType, int userId, int dataType, int channelId, int dataId)
{
    const BatchWatch::Kind running = watch.kind();
    return watch.noteReply(frameType, userId, dataType, channelId, dataId) ? running : BatchWatch::Kind::None;
}

// A recall cut by the link leaves the amplifier muted (it mutes first); a cut
// store or whole-device load leaves the presets not yet written whole part old.
BatchReport::Cut BatchReport::reportCut()
{
    const BatchWatch::Kind kind = watch.kind();
    const QList<int> presets = watch.unfinishedPresets();
    watch.end();
    Cut cut{kind, QString()};
    switch (kind) {
    case BatchWatch::Kind::None:
        return cut;
    case BatchWatch::Kind::Recall:
        cut.text = langText("连接已断开，预设调用未完成！");
        break;
    case BatchWatch::Kind::Store:
    case BatchWatch::Kind::WholeLoad:
        if (kind == BatchWatch::Kind::WholeLoad && presets.value(0, -1) == 0) {
            cut.text = wholeLoadCutLive(presets.mid(1));
            break;
        }
        if (!presets.isEmpty()) {
            cut.text = langText(kind == BatchWatch::Kind::Store
                                    ? "连接已断开，预设 %1 未保存完成，可能仍保留部分旧设置！"
                                    : "连接已断开，整机场景未加载完成，预设 %1 可能仍保留部分旧设置！")
                           .arg(presetList(presets));
            break;
        }
        if (kind == BatchWatch::Kind::Store)
            return cut;
        Q_FALLTHROUGH();
    case BatchWatch::Kind::SingleLoad:
        cut.text = langText("连接已断开，场景文件未加载完成！");
        break;
    }
    return cut;
}
