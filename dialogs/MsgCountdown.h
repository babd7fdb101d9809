#pragma once

#include <QString>

#include <cstdint>

class DialogShowMsg;
class QTimer;
class QWidget;

// The message box of one owner and the countdown that hides it. The owner
// calls tick() from its 100 ms timer's timeoutSlot; the box hides 20 ticks
// after the last showMsg.
class MsgCountdown {
public:
    static constexpr uint8_t kTicks = 20;

    explicit MsgCountdown(QWidget *owner);

    // The owner's timer then runs only while the box counts down, so an idle window sleeps.
    void runWhileCounting(QTimer *ownerTimer) { timer = ownerTimer; }
    void showMsg(int type, const QString &title, const QString &msg);
    void tick();
    bool isCounting() const { return msgCountdown != 0; }
    DialogShowMsg *box() const { return msgBox; }

private:
    DialogShowMsg *msgBox;
    QTimer *timer = nullptr;
    uint8_t msgCountdown = 0;
};
