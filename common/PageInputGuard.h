#pragma once

#include <QObject>

#include <QVector>

#include <functional>

class QWidget;

// Keeps mouse, wheel, key and drag-and-drop input away from an area of the window while
// `isBlocked` says so: in the main window's page area while a batch of frames
// runs (nothing typed then is overwritten by the replies or left unsent) and
// while the data are locked.
class PageInputGuard : public QObject {
    Q_OBJECT

public:
    PageInputGuard(QWidget *area, std::function<bool()> isBlocked, QObject *parent);

    // Every screen that edits takes this in its constructor: while the data
    // are locked it takes no click, key, wheel, typed or dropped text,
    // wherever it is opened. The guard lives as long as the screen.
    static PageInputGuard *whileLocked(QWidget *screen);

    // A control of the area that still takes input, such as the one that opens the lock.
    void letThrough(QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *area;
    std::function<bool()> isBlocked;
    QVector<QWidget *> passed;
};
