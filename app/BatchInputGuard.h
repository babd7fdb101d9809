#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Keeps mouse, wheel and key input away from an area of the window while a
// batch of frames runs, so nothing typed then is overwritten by the replies or
// left unsent; the area keeps its look.
class BatchInputGuard : public QObject {
    Q_OBJECT

public:
    BatchInputGuard(QWidget *area, std::function<bool()> isBatchRunning, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *area;
    std::function<bool()> isBatchRunning;
};
