#pragma once

#include <QObject>
#include <QTimer>

#include "model/MacState.h"

// The wait for an amplifier to come back from a factory reset it acknowledged.
// The unit restarts, is found again and read; until it has been read every
// command is held back, so that none reaches a unit that is about to restart.
// A unit that never comes back would hold them back for good: past a bound
// the wait ends, the window says so, and commands are taken again once the
// link is lost or the unit has been read.
class FactoryResetBound : public QObject {
    Q_OBJECT

public:
    // The unit is listed again about one and a half seconds after its answer;
    // the search for it and its read take about as long again. The bound is
    // several times that.
    static constexpr int kBoundMs = 10000;

    explicit FactoryResetBound(QObject *parent);

    // The unit took the reset: the wait starts (again).
    void acknowledged();
    // A shorter bound, where a test waits for it.
    void setBoundMs(int ms);

    // Ends a wait that passed its bound. A unit still linked is read again, a
    // read that gives the commands back once it is done; with the link lost
    // they come back at once. True when that read was queued.
    static bool endWait() REQUIRES(gMac.modelMutex);

signals:
    // The bound passed and the reset still holds every command back.
    void notRestarted();

private:
    void timedOut();

    QTimer timer;
};
