#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QTest>

#include <chrono>
#include <thread>

#include "model/WireIds.h"
#include "sim/SimControl.h"

// One bound for every test that waits on the link, the simulator or the
// window's timers. It is generous on purpose: a wait ends as soon as its
// outcome comes, and on two busy cores a round trip plus the window's timers
// can take seconds.
constexpr int kLinkWaitMs = 30000;

// Looks until `done` holds, for at most kLinkWaitMs, running `pause` between
// looks; false when it never did.
template <class Done, class Pause>
bool lookUntil(Done done, Pause pause)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kLinkWaitMs)
            return false;
        pause();
    }
    return true;
}

// Waits until `done` holds, handling this thread's events meanwhile.
template <class Done>
bool waitFor(Done done)
{
    return lookUntil(done, [] { QTest::qWait(5); });
}

// Holds this thread until `done` holds, without handling a single event of it:
// what the link posts meanwhile waits, as it does when the window is busy.
template <class Done>
bool holdUntil(Done done)
{
    return lookUntil(done, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
}

inline int statusPolls(int unit = 0)
{
    sim::FrameFilter poll;
    poll.dataType = DT_SYSTEM;
    poll.channelId = LED_DATA;
    return sim::framesReceived(unit, poll);
}

// The link polls the status only when nothing is queued and the change sync
// found nothing to send, and one poll may already be out: two more polls mark
// that everything an edit made before this call caused has gone out.
inline bool waitForLinkIdle(int unit = 0)
{
    const int target = statusPolls(unit) + 2;
    return waitFor([unit, target] { return statusPolls(unit) >= target; });
}

// Every event posted to this thread before the call, the link's queued signals
// among them, has been handled.
inline bool deliverPostedEvents()
{
    bool delivered = false;
    QObject marker;
    QMetaObject::invokeMethod(&marker, [&delivered] { delivered = true; }, Qt::QueuedConnection);
    return waitFor([&delivered] { return delivered; });
}
