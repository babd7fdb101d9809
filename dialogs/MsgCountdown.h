#pragma once

#include <QString>

#include <cstdint>

class DialogShowMsg;
class QTimer;
class QWidget;

// How long a message stays. An outcome that says what did not happen (a
// refusal, a failure, a cut) stays until the installer dismisses it; any other
// for the time its words take to read.
enum class MsgStay { Reading, UntilDismissed };

// The message box of one owner and the countdown that hides it. The owner
// calls tick() from its 100 ms timer's timeoutSlot; a message read in time
// hides readingTicks() ticks after it was shown, one that waits to be
// dismissed when its OK or close button is pressed (or Escape).
class MsgCountdown {
public:
    // The least time of a message, however short: two seconds.
    static constexpr int kMinTicks = 20;

    explicit MsgCountdown(QWidget *owner);

    // The owner's timer then runs only while the box counts down, so an idle window sleeps.
    void runWhileCounting(QTimer *ownerTimer) { timer = ownerTimer; }
    // A later message takes the box's place and its stay.
    void showMsg(int type, const QString &title, const QString &msg, MsgStay stay = MsgStay::Reading);
    void tick();
    // Hides a message shown for its reading time; one waiting to be dismissed stays.
    void endReading();
    // The box is up for its time, or waits to be dismissed.
    bool isCounting() const;
    DialogShowMsg *box() const { return msgBox; }

    // Ticks a text stays: about a second for every three and a half words.
    static int readingTicks(const QString &text);

private:
    DialogShowMsg *msgBox;
    QTimer *timer = nullptr;
    int msgCountdown = 0;
    bool untilDismissed = false;
};
