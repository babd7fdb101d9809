/*
 * Runs the real main window on the simulator from the test's own thread. Ticks are invoked
 * directly, while link events arrive through a queued connection and are appended to a list. The
 * waits built on syncs() compare counts of that list, so take a count before the action that
 * should raise it.
 */
#include "WindowHarness.h"

#include "ModelFixture.h"
#include "app/MainWindow.h"
#include "DialogTestUtil.h"
#include "dialogs/DialogShowMsg.h"
#include "link/COMThread.h"
#include "sim/SimControl.h"

#include <QLabel>
#include <QMetaObject>
#include <QTest>

#include <mutex>

namespace {

constexpr int kLinkStartTicks = 10;

} // namespace

WindowHarness::WindowHarness(int units, const std::function<void()> &prepare)
{
    sim::reset(units);
    sim::setTiming(sim::Timing::ideal());
    if (prepare)
        prepare();
    // Carried over the model reset, so a language set by the test or by `prepare` survives; other
    // model values that resetModel() sets do not.
    const uint16_t language = gMac.var.language;
    resetModel();
    gMac.var.language = language;
    mainWindow = std::make_unique<MainWindow>();
    // Connected before any tick can start the link, so no event is missed. The recorder as context
    // makes the queued call run in its thread.
    QObject::connect(
        link(), &COMThread::update, &recorder, [this](ushort type) { updateTypes.append(type); },
        Qt::QueuedConnection);
    mainWindow->show();
}

WindowHarness::~WindowHarness()
{
    // Goes first, while the recorder and the list its events are written to still exist.
    mainWindow.reset();
}

QWidget *WindowHarness::windowWidget() const
{
    return mainWindow.get();
}

COMThread *WindowHarness::link() const
{
    return mainWindow->findChild<COMThread *>();
}

DeviceControl *WindowHarness::control() const
{
    return mainWindow->control();
}

QObject *WindowHarness::controlObject() const
{
    return mainWindow->control();
}

DialogShowMsg *WindowHarness::messageBox() const
{
    // The search also reaches boxes nested in child widgets, hence the check of the parent.
    for (DialogShowMsg *box : mainWindow->findChildren<DialogShowMsg *>()) {
        if (box->parent() == mainWindow.get())
            return box;
    }
    return nullptr;
}

void WindowHarness::tick(int count)
{
    for (int i = 0; i < count; ++i)
        QMetaObject::invokeMethod(mainWindow.get(), "timeoutSlot");
}

void WindowHarness::startLink()
{
    for (int i = 0; i < kLinkStartTicks && !link()->isRunning(); ++i)
        tick();
}

bool WindowHarness::connectAndSync()
{
    // Counted before the link starts, or a read that ended early would be waited for in vain.
    const int seen = syncs();
    startLink();
    return waitForSync(seen) && waitForIdle();
}

bool WindowHarness::waitForSync(int seen)
{
    return waitFor([this, seen] { return syncs() > seen; });
}

bool WindowHarness::waitForIdle()
{
    // The lock is taken anew for each poll, so the sending thread can get it in between.
    const bool idle = waitFor([] {
        MutexLock lock(gMac.modelMutex);
        return gMac.sendQueue.isEmpty() && !gMac.isProgressShown;
    });
    // An empty queue does not mean the window has handled the last events, so these are delivered
    // last.
    return idle && deliverPostedEvents();
}

bool WindowHarness::isMessageShown() const
{
    return messageBox()->isVisible();
}

QString WindowHarness::messageText() const
{
    return messageBox()->findChild<QLabel *>("lbMsg")->text();
}

bool WindowHarness::dismissMessage()
{
    if (!isMessageShown())
        return false;
    return letMessageGo(messageBox(), [this] { tick(); });
}

bool WindowHarness::replug(const sim::FrameFilter &held, bool bootLoader)
{
    sim::Faults faults;
    faults.dropReplies = 1;
    faults.target = held;
    sim::setFaults(0, faults);
    // Counted before the unplugging, so that only a read sent afterwards raises it.
    const int readsBefore = sim::framesReceived(0, held);
    sim::detach(0);
    // The loss must be noticed before the unit returns.
    if (!waitFor([] { return !gMac.var.isConnected; }))
        return false;
    dismissMessage();
    // The mode changes while the unit is away, so it is already in place at the reconnection.
    if (bootLoader)
        sim::editState(0, [](sim::UnitState &s) { s.mode = sim::Mode::BootLoader; });
    sim::reattach(0);
    const bool back = bootLoader ? waitFor([] { return bool(gMac.var.isFirmwareNeeded); })
                                 : waitFor([&] { return sim::framesReceived(0, held) > readsBefore; });
    dismissMessage();
    return back;
}

int WindowHarness::syncs() const
{
    return linkEvents(UPDATE_SYNC_DONE);
}

int WindowHarness::linkEvents(ushort type) const
{
    return updateTypes.count(type);
}
