#pragma once

#include "EQGraphBase.h"

namespace Ui {
class UIEQGraph;
}

// The response plot of the output EQ page: the current output `outCh` and
// every output the page switched on, with handles for its 31 bands, its
// high- and low-pass and the bandwidth of the band on show. A drag writes
// the current output's record and copies it to its link group.
class UIEQGraph : public EQGraphBase {
    Q_OBJECT

public:
    explicit UIEQGraph(QWidget *parent);
    ~UIEQGraph() override;

protected:
    GraphView readView() const override;
    void storeBand(int band, int freq, int gain) override;
    void storeQIndex(int band, int qIndex) override;
    void storeCrossover(bool highPass, int freq) override;
    void storeCurrentBand(int band) override;
    void refreshCurves(const std::vector<int> &channels) override;
    std::vector<int> paintOrder(int cur) const override;
    int markerLimit() const override { return kPassL; }
    bool marksCurrentBand() const override { return true; }
    int liveBands() const override { return kBandSlots; }
    bool isAllPass(const EqBand &band) const override;
    QString bandInfoText(const EqBand &band) const override;
    Qt::CursorShape bandCursor(const GraphView &view, int band) const override;

private:
    Ui::UIEQGraph *ui;
};
