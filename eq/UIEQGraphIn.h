#pragma once

#include "EQGraphBase.h"

namespace Ui {
class UIEQGraphIn;
}

// The response plot of the input EQ page: the current input `curInCh` and
// the inputs the page switched on, with handles for the seven bands an input
// has. It has no working crossover handles.
class UIEQGraphIn : public EQGraphBase {
    Q_OBJECT

public:
    explicit UIEQGraphIn(QWidget *parent);
    ~UIEQGraphIn() override;

protected:
    GraphView readView() const override;
    void storeBand(int band, int freq, int gain) override;
    void storeQIndex(int band, int qIndex) override;
    void storeCurrentBand(int band) override;
    void refreshCurves(const std::vector<int> &channels) override;
    std::vector<int> paintOrder(int cur) const override;
    int markerLimit() const override { return kBandSlots - 1; }
    bool marksCurrentBand() const override { return false; }
    int liveBands() const override { return kInputWireBands; }
    bool isAllPass(const EqBand &) const override { return false; }
    QString bandInfoText(const EqBand &band) const override;
    Qt::CursorShape bandCursor(const GraphView &view, int band) const override;

private:
    Ui::UIEQGraphIn *ui;
};
