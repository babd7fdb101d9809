#include "BatchReport.h"

#include "base/LangTable.h"

#include <QStringList>

namespace {

// What a store or a scene load left, in the words of one way of ending.
struct LeftTexts {
    const char *storePresets;
    const char *wholeLivePresets;
    const char *wholeLive;
    const char *wholePresets;
    const char *scene;
};

constexpr LeftTexts kCutTexts = {
    "连接已断开，预设 %1 未保存完成，可能仍保留部分旧设置！",
    "连接已断开，整机场景未加载完成，当前设置可能混合了新旧设置，预设 %1 可能仍保留部分旧设置！",
    "连接已断开，整机场景未加载完成，当前设置可能混合了新旧设置！",
    "连接已断开，整机场景未加载完成，预设 %1 可能仍保留部分旧设置！",
    "连接已断开，场景文件未加载完成！",
};

constexpr LeftTexts kRefusedTexts = {
    "功放拒绝了部分设置，预设 %1 未保存完成，可能仍保留部分旧设置！",
    "功放拒绝了部分设置，整机场景未加载完成，当前设置可能混合了新旧设置，预设 %1 可能仍保留部分旧设置！",
    "功放拒绝了部分设置，整机场景未加载完成，当前设置可能混合了新旧设置！",
    "功放拒绝了部分设置，整机场景未加载完成，预设 %1 可能仍保留部分旧设置！",
    "功放拒绝了部分设置，场景文件未加载完成！",
};

QString presetList(const QList<int> &presets)
{
    QStringList numbers;
    for (int preset : presets)
        numbers << QString::number(preset);
    return numbers.join(", ");
}

// A store leaves the presets not yet written whole part old (nothing to say
// when none is); a whole-device load also the live settings, written first.
QString leftText(BatchWatch::Kind kind, const QList<int> &presets, const LeftTexts &texts)
{
    if (kind == BatchWatch::Kind::Store)
        return presets.isEmpty() ? QString() : langText(texts.storePresets).arg(presetList(presets));
    if (kind == BatchWatch::Kind::WholeLoad && presets.value(0, -1) == 0) {
        const QList<int> stored = presets.mid(1);
        return stored.isEmpty() ? langText(texts.wholeLive) : langText(texts.wholeLivePresets).arg(presetList(stored));
    }
    if (kind == BatchWatch::Kind::WholeLoad && !presets.isEmpty())
        return langText(texts.wholePresets).arg(presetList(presets));
    return langText(texts.scene);
}

// A recall mutes, reads the preset's records (each read makes the unit play
// that record) and unmutes, its last frame; a refused read still unmutes.
QString recallRefusedText(bool readRefused, bool unmuteRefused)
{
    if (readRefused)
        return langText("功放拒绝了部分预设调用，当前设置可能混合了该预设和原来的设置！");
    return langText(unmuteRefused ? "预设已调用，但功放拒绝了取消静音，功放仍处于静音状态！"
                                  : "功放拒绝了预设调用，预设未调用！");
}

// The pairs and the lock item come first, then the read of what the unit reports.
QString lockRefusedText(bool readRefused, bool locking)
{
    if (readRefused)
        return langText("数据锁已更改，但功放没有回报其状态！");
    return langText(locking ? "功放拒绝了数据锁，数据未加密！" : "功放拒绝了解除数据锁，数据仍被加密！");
}

} // namespace

BatchWatch::Kind BatchReport::noteReply(int frameType, int userId, int dataType, int channelId, int dataId)
{
    const BatchWatch::Kind running = watch.kind();
    return watch.noteReply(frameType, userId, dataType, channelId, dataId) ? running : BatchWatch::Kind::None;
}

// A recall cut by the link leaves the amplifier muted (it mutes first).
BatchReport::Ending BatchReport::reportCut()
{
    const BatchWatch::Kind kind = watch.kind();
    const QList<int> presets = watch.unfinishedPresets();
    watch.end();
    switch (kind) {
    case BatchWatch::Kind::None:
        return {};
    case BatchWatch::Kind::Recall:
        return {kind, langText("连接已断开，预设调用未完成！")};
    case BatchWatch::Kind::DataLock:
        return {kind, langText("连接已断开，数据锁可能未更改！")};
    default:
        return {kind, leftText(kind, presets, kCutTexts)};
    }
}

BatchReport::Ending BatchReport::reportRefusal(bool read)
{
    const BatchWatch::Kind kind = watch.kind();
    const QList<int> presets = watch.unfinishedPresets();
    const bool lastRefused = watch.lastFrameAnswered();
    watch.end();
    switch (kind) {
    case BatchWatch::Kind::None:
        return {};
    case BatchWatch::Kind::Recall:
        return {kind, recallRefusedText(read, lastRefused)};
    case BatchWatch::Kind::DataLock:
        return {kind, lockRefusedText(read, isLocking)};
    default:
        return {kind, leftText(kind, presets, kRefusedTexts)};
    }
}
