#include "BatchReport.h"

#include "base/LangTable.h"
#include "model/WireIds.h"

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

// A refusal may come of a link that garbles frames: the texts say to check it and try again.
constexpr LeftTexts kRefusedTexts = {
    "功放拒绝了部分设置，预设 %1 未保存完成，可能仍保留部分旧设置！请检查功放的连接后重新保存。",
    "功放拒绝了部分设置，整机场景未加载完成，当前设置可能混合了新旧设置，预设 %1 可能仍保留部分旧设置！请检查功放的连接后重新加载。",
    "功放拒绝了部分设置，整机场景未加载完成，当前设置可能混合了新旧设置！请检查功放的连接后重新加载。",
    "功放拒绝了部分设置，整机场景未加载完成，预设 %1 可能仍保留部分旧设置！请检查功放的连接后重新加载。",
    "功放拒绝了部分设置，场景文件未加载完成！请检查功放的连接后重新加载。",
};

// What a unit answers to a command of its own: the reset it takes or
// refuses, a code it does not take (the link gave the field back).
struct OneFrameReply {
    int channelId;
    bool taken;
    const char *text;
};
constexpr OneFrameReply kOneFrameReplies[] = {
    {RESTORE_FACTORY_DEVICE, true, "恢复出厂设置成功！功放正在重启，程序会自动重新连接！"},
    {RESTORE_FACTORY_DEVICE, false, "放大器拒绝了恢复出厂设置！"},
    {SYSTEM_SUPER_PASSWORD, false, "放大器没有接受该密码！"},
};

// What the window says once a unit restarted by a command it took has been read again.
constexpr OneFrameReply kRestartedTexts[] = {
    {RESTORE_FACTORY_DEVICE, true, "恢复出厂设置成功，功放已重启并重新连接！"},
    {IAP_END, true, "升级成功，功放已重启并重新连接！"},
};

struct WholeSaveText {
    WholeDeviceSave outcome;
    const char *text;
};
constexpr WholeSaveText kWholeSaveFailedTexts[] = {
    {WholeDeviceSave::ReadFailed, "读取功放数据失败，未生成文件！"},
    {WholeDeviceSave::LinkLost, "连接已断开，未生成文件！"},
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
QString leftText(QueuedBatch kind, const QList<int> &presets, const LeftTexts &texts)
{
    if (kind == QueuedBatch::Store)
        return presets.isEmpty() ? QString() : langText(texts.storePresets).arg(presetList(presets));
    if (kind == QueuedBatch::WholeLoad && presets.value(0, -1) == 0) {
        const QList<int> stored = presets.mid(1);
        return stored.isEmpty() ? langText(texts.wholeLive) : langText(texts.wholeLivePresets).arg(presetList(stored));
    }
    if (kind == QueuedBatch::WholeLoad && !presets.isEmpty())
        return langText(texts.wholePresets).arg(presetList(presets));
    return langText(texts.scene);
}

// A recall mutes, reads the preset's records (each read makes the unit play
// that record) and unmutes, its last frame; once the mute was sent, the unmute
// goes out whatever the unit refused.
QString recallRefusedText(RefusedFrame refused)
{
    switch (refused) {
    case RefusedFrame::Middle:
        return langText("功放拒绝了部分预设调用，当前设置可能混合了该预设和原来的设置！请检查功放的连接后重新调用。");
    case RefusedFrame::Closing:
        return langText("预设已调用，但功放拒绝了取消静音，功放仍处于静音状态！");
    default:
        return langText("功放拒绝了预设调用，预设未调用！");
    }
}

// The pairs and the lock item come first, then the read of what the unit
// reports: the outcome is the lock the unit reports, whatever it answered to
// the lock item.
CommandEndText lockRefusedText(const CommandEnding &e, bool reportsLocked)
{
    if (e.refusedRead && e.refused == RefusedFrame::Closing)
        return {false, langText("数据锁已更改，但功放没有回报其状态！")};
    if (e.readBackRefused)
        return {false, langText("功放没有回报数据锁的状态，数据锁可能未更改！")};
    if (reportsLocked == e.locking)
        return {true, QString()};
    return {false, langText(e.locking ? "功放拒绝了数据锁，数据未加密！" : "功放拒绝了解除数据锁，数据仍被加密！")};
}

CommandEndText refusedText(const CommandEnding &e, bool reportsLocked)
{
    switch (e.kind) {
    case QueuedBatch::Recall:
        return {false, recallRefusedText(e.refused)};
    case QueuedBatch::DataLock:
        return lockRefusedText(e, reportsLocked);
    default:
        return {false, leftText(e.kind, e.unfinished, kRefusedTexts)};
    }
}

// A recall cut by the link leaves the amplifier muted (it mutes first).
QString cutText(const CommandEnding &e)
{
    switch (e.kind) {
    case QueuedBatch::Recall:
        return langText("连接已断开，预设调用未完成！");
    case QueuedBatch::DataLock:
        return langText("连接已断开，数据锁可能未更改！");
    default:
        return leftText(e.kind, e.unfinished, kCutTexts);
    }
}

} // namespace

CommandEndText commandEndText(const CommandEnding &ending, bool reportsLocked)
{
    switch (ending.outcome) {
    case CommandOutcome::Done:
        return {true, ending.kind == QueuedBatch::SingleLoad ? langText(kLoadedText) : QString()};
    case CommandOutcome::Refused:
        return refusedText(ending, reportsLocked);
    case CommandOutcome::Cut:
        break;
    }
    return {false, cutText(ending)};
}

namespace {

template <size_t N>
const char *replyText(const OneFrameReply (&table)[N], int channelId, bool taken)
{
    for (const OneFrameReply &reply : table) {
        if (reply.channelId == channelId && reply.taken == taken)
            return reply.text;
    }
    return nullptr;
}

} // namespace

const char *oneFrameReplyText(int channelId, bool taken)
{
    return replyText(kOneFrameReplies, channelId, taken);
}

const char *restartedText(int channelId)
{
    return replyText(kRestartedTexts, channelId, true);
}

const char *wholeSaveFailedText(WholeDeviceSave outcome)
{
    for (const WholeSaveText &entry : kWholeSaveFailedTexts) {
        if (entry.outcome == outcome)
            return entry.text;
    }
    return nullptr;
}
