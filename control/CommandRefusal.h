#pragma once

#include <functional>

#include "base/LangTable.h"

// What the user is told while the unit answers as its boot loader.
inline constexpr char kFirmwareNeededText[] = "设备固件需要重新加载，请进行固件更新！";

// Why a command that sends to the unit cannot run now: the message type and
// its untranslated text, or no text when it can run.
struct CommandDenial {
    int msgType = 0;
    const char *text = nullptr;
    explicit operator bool() const { return text != nullptr; }
};

// The firmware upgrade is the one command a unit in its boot loader takes. A
// preset store and a scene save copy the live settings as the unit's.
enum class CommandKind { Ordinary, Upgrade, PresetStore, SceneSave };

// In the order a user meets them: an upgrade runs, no unit (when the command
// needs one), the unit needs its firmware, another batch runs (or the unit
// restarts as the program asked), and, for a command that copies the live
// settings, a record the unit did not report, and, for a command that would replace or give away the tuning the data lock hides,
// the data are locked (said with `lockedText`). One rule for every window
// and dialog: a batch's edits wait for it, its commands do not.
CommandDenial commandRefusal(bool needsConnection = true, CommandKind kind = CommandKind::Ordinary,
                       const char *lockedText = nullptr);

// Says the refusal through `show(type, title, text)` and returns true; false when the command can run.
template <class Show>
bool refuseCommandWith(const Show &show, bool needsConnection = true, CommandKind kind = CommandKind::Ordinary,
                       const char *lockedText = nullptr)
{
    const CommandDenial refusal = commandRefusal(needsConnection, kind, lockedText);
    if (refusal)
        show(refusal.msgType, langText("提示"), langText(refusal.text));
    return bool(refusal);
}

// Asked again as the user confirms a command's question: says the refusal and returns false.
using CommandConfirm = std::function<bool()>;

// A command that puts a question first (a confirmation, a password): the link
// may go or a batch begin while it is open, so the rule is asked before the
// question and again as the user confirms it. `ask(confirm)` puts the question
// and returns whether it was confirmed, calling `confirm()` at that moment,
// before anything changes. True when the command may run.
template <class Show, class Ask>
bool askCommandWith(const Show &show, const Ask &ask, bool needsConnection = true, const char *lockedText = nullptr)
{
    if (refuseCommandWith(show, needsConnection, CommandKind::Ordinary, lockedText))
        return false;
    const CommandConfirm confirm = [&show, needsConnection, lockedText] {
        return !refuseCommandWith(show, needsConnection, CommandKind::Ordinary, lockedText);
    };
    return ask(confirm);
}
