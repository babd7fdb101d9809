#pragma once

#include <QWidget>

// Stands in for the output EQ page until it lands: the signal and the refresh
// that the page container uses, and nothing else.
class UIEQ : public QWidget {
    Q_OBJECT

public:
    explicit UIEQ(QWidget *parent = nullptr);

    void updateUI();
    int updateCount = 0;  // stand-in only: how often the container refreshed it

signals:
    void sendEQGraphHLPassDataChange();
};
