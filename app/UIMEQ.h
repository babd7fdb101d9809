#pragma once

#include <QWidget>

#include <cstdint>

namespace Ui {
class UIMEQ;
}

// The page of the main window: the crossover editor of the current output on
// the left, its EQ page on the right and the output strips along the bottom,
// each refreshing the others after an edit.
class UIMEQ : public QWidget {
    Q_OBJECT

public:
    explicit UIMEQ(QWidget *parent);
    ~UIMEQ() override;

    void updateUI();

private slots:
    void recDataChange_OutHLFilterQW();
    void recEQGraphHLPassDataChange();
    void recUIOutHLFilter_singals_Update(int type, int ch);
    void recUIOutCh_Signals_Fun_UpdateChannelUI();
    void recUIOutCh_Signals_Fun_UpdateChannelData();

private:
    Ui::UIMEQ *ui;
    int32_t lastOutCh = 255;
};
