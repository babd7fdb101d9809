#pragma once

#include <QObject>
#include <QTimer>
#include <QVector>

#include "link/COMThread.h"

// Whether every queued frame has been answered: after an edit reached the
// amplifier, the marker that no further write of the same pass is on its way.
bool sendQueueDrained();

// Plays the main window's part towards the link: enters the connected state
// and queues the connect-time read when a device is announced, drops to the
// disconnected state on failures (a firmware mismatch only outside an
// upgrade; a unit that needs its firmware stays connected), and retries the
// open after a link loss.
class LinkHarness : public QObject {
    Q_OBJECT

public:
    struct Event {
        ushort type;
        ushort frameType, userId, dataType, channelId, dataId;
    };

    explicit LinkHarness(QObject *parent = nullptr);
    ~LinkHarness() override;

    void start();
    // Stops both link threads; false when they did not end within `boundMs`.
    bool stop(int boundMs = 5000);
    void pressConnect();
    int count(ushort type) const;
    int connects() const { return connectCount; }
    int sendErrors() const { return sendErrorCount; }
    COMThread *link() const { return comThread; }
    QVector<Event> events;

signals:
    void syncDone();
    void progressDone();
    void failed();
    void upgradeEnded(bool ok);
    void firmwareNeeded();

private slots:
    void usbconnect(QString dev_str);
    void usbsenderror();
    void updateUI(ushort Type, ushort FrameType, ushort UserID, ushort DataType, ushort ChannelID, ushort DataID);
    void tick();

private:
    void setConnectedState();
    void setDisconnectedState();
    void showProgress();

    COMThread *comThread = nullptr;
    QTimer timer;
    int ticks = 0;
    int connectCount = 0;
    int sendErrorCount = 0;
};
