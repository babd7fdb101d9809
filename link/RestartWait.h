#pragma once

#include <QObject>
#include <QTimer>

#include "model/MacState.h"

// The wait for an amplifier that restarts because the program asked it to:
// it acknowledged a factory reset, or the end of an upgrade. Its link drops
// and it is found again by itself, so that drop is no lost link; once the
// restarted unit has been read it is back. A drop at any other moment (before
// the acknowledgement, during or after that read) is a lost link.
// Until the restarted unit has been read every command is held back, so that
// none reaches a unit that is about to restart. A unit that never comes back would
// hold them back for good: past a bound the wait ends, the window says so, and
// commands are taken again once the link is lost or the unit has been read.
class RestartWait : public QObject {
    Q_OBJECT

public:
    enum class Cause { None, FactoryReset, Upgrade };

    // The unit is listed again about one and a half seconds after its answer;
    // the search for it and its read take about as long again. The bound is
    // several times that.
    static constexpr int kBoundMs = 10000;

    explicit RestartWait(QObject *parent);

    // The unit took what restarts it: the wait starts (again).
    void acknowledged(Cause cause);
    // A shorter bound, where a test waits for it.
    void setBoundMs(int ms);

    // The link dropped; true when that is the awaited restart.
    bool unitWent();
    // From the acknowledgement until the restarted unit has been read.
    bool isWaiting() const { return step != Step::Idle; }
    // The unit is being read at a new connection.
    void unitFound();
    // A read has ended: what the unit restarted for when it is the read of
    // the restarted unit (it is back), else None.
    Cause unitRead();

    // Ends a restart's wait that passed its bound. A unit still linked is read
    // again, a read that gives the commands back once it is done; with the
    // link lost they come back at once. True when that read was queued.
    static bool endWait() REQUIRES(gMac.modelMutex);

signals:
    // The bound passed before the restarted unit was found again.
    void notRestarted(RestartWait::Cause cause);

private:
    enum class Step { Idle, Acknowledged, Gone, Found };

    void timedOut();

    QTimer timer;
    Step step = Step::Idle;
    Cause cause = Cause::None;
};
