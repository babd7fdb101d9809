#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Keeps mouse, wheel and key input away from an area of the window while
// `isBlocked` says so: while a batch of frames runs (nothing typed then is
// overwritten by the replies or left unsent) and while the data are locked.
class PageInputGuard : public QObject {
    Q_OBJECT

public:
    PageInputGuard(QWidget *area, std::function<bool()> isBlocked, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *area;
    std::function<bool()> isBlocked;
};
