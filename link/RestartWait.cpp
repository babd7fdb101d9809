#include "RestartWait.h"

#include "CommandSequences.h"
#include "model/MacState.h"

RestartWait::RestartWait(QObject *parent) : QObject(parent)
{
    setObjectName("restartWait");
    timer.setSingleShot(true);
    timer.setInterval(kBoundMs);
    connect(&timer, &QTimer::timeout, this, &RestartWait::timedOut);
}

void RestartWait::acknowledged(Cause restartCause)
{
    cause = restartCause;
    step = Step::Acknowledged;
    timer.start();
}

void RestartWait::setBoundMs(int ms)
{
    timer.setInterval(ms);
}

bool RestartWait::unitWent()
{
    const bool awaited = step == Step::Acknowledged;
    step = awaited ? Step::Gone : Step::Idle;
    return awaited;
}

void RestartWait::unitFound()
{
    if (step == Step::Acknowledged || step == Step::Gone)
        step = Step::Found;
}

RestartWait::Cause RestartWait::unitRead()
{
    if (step != Step::Found)
        return Cause::None;
    step = Step::Idle;
    timer.stop();
    return cause;
}

// A unit found again is being read, or was lost again (or found with other
// firmware) before its read ended: that was said, and nothing more is.
void RestartWait::timedOut()
{
    const Step was = step;
    step = Step::Idle;
    if (was == Step::Acknowledged || was == Step::Gone)
        emit notRestarted(cause);
}

bool RestartWait::endWait()
{
    if (!gMac.var.isRestartPending)
        return false;
    if (gMac.var.isConnected) {
        // The read is the batch now that the commands wait for.
        queueConnectSync();
        return true;
    }
    gMac.var.isRestartPending = false;
    return false;
}
