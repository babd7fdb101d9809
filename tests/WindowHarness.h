#pragma once

#include <QList>
#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QWidget>

#include <memory>

class COMThread;
class DialogShowMsg;
class MainWindow;

// Builds the whole main window on the simulated amplifier for end-to-end
// tests: `units` amplifiers plugged in, the simulator at its ideal timing and
// the model as the program starts. The link starts on the window's 10th tick,
// as it does in the program; the harness gives those ticks at once.
class WindowHarness {
public:
    explicit WindowHarness(int units = 1);
    ~WindowHarness();

    MainWindow *window() const { return mainWindow.get(); }
    COMThread *link() const;
    DialogShowMsg *messageBox() const;

    // One tick of the window's 100 ms housekeeping timer, without waiting for it.
    void tick(int count = 1);
    // Ticks until the sending thread runs.
    void startLink();
    // Starts the link and waits until the connect-time read has ended and the
    // progress overlay is gone; false when that did not happen within `ms`.
    bool connectAndSync(int ms = 10000);
    // Waits for the next end of a read batch (UPDATE_SYNC_DONE).
    bool waitForSync(int ms = 10000);
    // Waits until the queue is empty and no progress overlay shows.
    bool waitForIdle(int ms = 10000);

    // The main window's own message box: shown, and its text.
    bool isMessageShown() const;
    QString messageText() const;
    // Lets the window's countdown run out at once, so the next click is not
    // refused while a message shows; false when no message was shown.
    bool dismissMessage();

    int linkEvents(ushort type) const;

    // The first widget of that object name in the window.
    template <class T>
    T *find(const char *name) const { return windowWidget()->findChild<T *>(QString::fromLatin1(name)); }

private:
    QWidget *windowWidget() const;

    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<QSignalSpy> updates;
};
