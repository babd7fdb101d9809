#pragma once

#include <QWidget>

// Stands in for the crossover editor until it lands: the signals and the
// refresh that the page container uses, and nothing else.
class UIOutHLFilter : public QWidget {
    Q_OBJECT

public:
    explicit UIOutHLFilter(QWidget *parent = nullptr);

    void updateUI();
    int updateCount = 0;  // stand-in only: how often the container refreshed it

signals:
    void sendDataChange();
    void sendUIOutHLFilter_singals_Update(int type, int ch);
};
