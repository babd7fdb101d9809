#include "FactoryResetBound.h"

#include "CommandSequences.h"
#include "model/MacState.h"

FactoryResetBound::FactoryResetBound(QObject *parent) : QObject(parent)
{
    setObjectName("factoryResetBound");
    timer.setSingleShot(true);
    timer.setInterval(kBoundMs);
    connect(&timer, &QTimer::timeout, this, &FactoryResetBound::timedOut);
}

void FactoryResetBound::acknowledged()
{
    timer.start();
}

void FactoryResetBound::setBoundMs(int ms)
{
    timer.setInterval(ms);
}

// A unit that came back has been read, which ended the wait: nothing to say.
void FactoryResetBound::timedOut()
{
    if (gMac.var.isFactoryResetPending)
        emit notRestarted();
}

bool FactoryResetBound::endWait()
{
    if (!gMac.var.isFactoryResetPending)
        return false;
    if (gMac.var.isConnected) {
        // The read is the batch now that the commands wait for.
        queueConnectSync();
        return true;
    }
    gMac.var.isFactoryResetPending = false;
    return false;
}
