// The common message and question boxes.
#include "ShotRegistry.h"

#include "base/LangTable.h"
#include "dialogs/DialogACK.h"
#include "dialogs/DialogShowMsg.h"

namespace {

// Registers the message boxes and the question box as screens. Each build function creates a box
// without a parent, fills it through setMsg and hands it over. The texts are looked up inside the
// build functions, not when the list is registered at program start, so they follow the language
// set before each build.
const ShotRegistration dialogShots({
    {"DialogShowMsg",
     [] {
         auto box = std::make_unique<DialogShowMsg>(nullptr);
         box->setMsg(0, langText("提示"), langText("保存成功！"));
         return std::unique_ptr<QWidget>(std::move(box));
     }},
    // A preset recall cut by the link's loss.
    {"DialogShowMsg-recallCut",
     [] {
         auto box = std::make_unique<DialogShowMsg>(nullptr);
         box->setMsg(2, langText("提示"), langText("连接已断开，预设调用未完成！"));
         return std::unique_ptr<QWidget>(std::move(box));
     }},
    // The longest message, a refusal: it waits for OK.
    {"DialogShowMsg-longest",
     [] {
         auto box = std::make_unique<DialogShowMsg>(nullptr);
         // Which text is the longest is worked out in the current language, so the English and the
         // German picture may show different messages.
         box->setMsg(0, langText("提示"), longestTableText(), true);
         return std::unique_ptr<QWidget>(std::move(box));
     }},
    {"DialogShowMsg-dataLocked",
     [] {
         auto box = std::make_unique<DialogShowMsg>(nullptr);
         box->setMsg(0, langText("提示"), langText("数据已加密，请先解密再加载场景文件！"));
         return std::unique_ptr<QWidget>(std::move(box));
     }},
    {"DialogACK",
     [] {
         auto question = std::make_unique<DialogACK>(nullptr);
         question->setMsg(1, langText("提示"), langText("是否重置均衡？"));
         return std::unique_ptr<QWidget>(std::move(question));
     }},
});

} // namespace
