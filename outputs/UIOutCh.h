#pragma once

#include <QWidget>

#include <array>

#include "model/MacData.h"

class DialogOutLink;
class UIOutChItem;

namespace Ui {
class UIOutCh;
}

// The row of output strips with the master volume at its left. Every strip
// event makes its channel the current one (outCh); the panel then brings the
// other strips up to date and tells the page container whether only the
// selection or the channel data changed.
class UIOutCh : public QWidget {
    Q_OBJECT

public:
    explicit UIOutCh(QWidget *parent);
    ~UIOutCh() override;

    void updateUI();
    void updateSelection();
    void updateDelayTexts();
    void updateVolumeTexts();
    void selectStrip(int ch);
    void markLinkPartner(int ch);

signals:
    void sendUIOutCh_Signals_Fun_UpdateChannelUI();
    void sendUIOutCh_Signals_Fun_UpdateChannelData();

public slots:
    void RecOutItem_singals_Update(int signalsType, int ch);
    void recLinkRes();

private:
    Ui::UIOutCh *ui;
    DialogOutLink *dialogOutLink;
    std::array<UIOutChItem *, kChannelSlots> strips{};
};
