#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include "TestWaits.h"

#include <functional>
#include <memory>

class COMThread;
class DeviceControl;
class DialogShowMsg;
class MainWindow;

// Builds the whole main window on the simulated amplifier for end-to-end
// tests: `units` amplifiers plugged in, the simulator at its ideal timing and
// the model as the program starts. The link starts on the window's 10th tick,
// as it does in the program; the harness gives those ticks at once.
class WindowHarness {
public:
    // `prepare` runs after the simulator is reset and before the window (and
    // its receiving thread) exists: the place to give a unit faults or state.
    explicit WindowHarness(int units = 1, const std::function<void()> &prepare = {});
    ~WindowHarness();

    MainWindow *window() const { return mainWindow.get(); }
    COMThread *link() const;
    DeviceControl *control() const;
    DialogShowMsg *messageBox() const;

    // One tick of the window's 100 ms housekeeping timer, without waiting for it.
    void tick(int count = 1);
    // Ticks until the sending thread runs.
    void startLink();
    // Starts the link and waits until the connect-time read has ended and the
    // progress overlay is gone; false when that did not happen within kLinkWaitMs.
    bool connectAndSync();
    // Waits until more than `seen` read batches have ended (UPDATE_SYNC_DONE);
    // take `seen` from syncs() before the command that starts the batch.
    bool waitForSync(int seen);
    int syncs() const;
    // Waits until the queue is empty, no progress overlay shows and the window
    // has handled every link event sent so far.
    bool waitForIdle();

    // The main window's own message box: shown, and its text.
    bool isMessageShown() const;
    QString messageText() const;
    // Lets the window's countdown run out at once, or presses OK where the
    // message waits for it, so the next click is not refused while a message
    // shows; false when no message was shown.
    bool dismissMessage();

    // Unplugs unit 0 and plugs it back, the lost link's message dismissed. The
    // first answer to the read `held` is lost, so the connect-time read is
    // still under way when this returns true; a unit back in `bootLoader`
    // mode returns once it needs its firmware. False when that did not come.
    bool replug(const sim::FrameFilter &held, bool bootLoader = false);

    int linkEvents(ushort type) const;
    // Calls a slot or invokable of the main window by name, e.g. call("recCallEff", Q_ARG(int, 3)).
    template <class... Args>
    void call(const char *member, Args... args) const
    {
        QMetaObject::invokeMethod(windowWidget(), member, args...);
    }

    // Calls a slot of the window's controller by name, e.g. callControl("linkEvent", ...).
    template <class... Args>
    void callControl(const char *member, Args... args) const
    {
        QMetaObject::invokeMethod(controlObject(), member, args...);
    }

    // The first widget of that object name in the window.
    template <class T>
    T *find(const char *name) const { return windowWidget()->findChild<T *>(QString::fromLatin1(name)); }

private:
    QWidget *windowWidget() const;
    QObject *controlObject() const;

    std::unique_ptr<MainWindow> mainWindow;
    // The Type of every link event, recorded in this thread as the window receives them:
    // a spy would append in the sending thread while this one reads.
    QObject recorder;
    QList<ushort> updateTypes;
};
