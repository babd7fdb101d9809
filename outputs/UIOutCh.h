#pragma once

#include <QWidget>

// Stands in for the output strip panel until it lands: the signals and the
// refreshes that the page container uses, and nothing else.
class UIOutCh : public QWidget {
    Q_OBJECT

public:
    explicit UIOutCh(QWidget *parent = nullptr);

    void updateUI();
    void updateDelayTexts();
    int updateCount = 0;       // stand-in only: how often the container refreshed it
    int delayTextCount = 0;    // stand-in only: how often it re-showed the delay texts

signals:
    void sendUIOutCh_Signals_Fun_UpdateChannelUI();
    void sendUIOutCh_Signals_Fun_UpdateChannelData();
};
