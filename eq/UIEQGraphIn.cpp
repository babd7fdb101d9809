/*
 * Feeds an equaliser plot from the input records of the shared model. The base gets a
 * self-contained GraphView from readView, hands each edit to a store method, and has refreshCurves
 * bring the cached curves up to date. Everything here that touches gMac does so under modelMutex,
 * and the copies let drawing and curve calculation run after its release.
 */
#include "UIEQGraphIn.h"

#include <QLabel>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "model/MacState.h"
#include "model/RecordHelpers.h"
#include "ui_UIEQGraphIn.h"

namespace {

// An input's curve depends on its seven bands alone.
constexpr int kCurveKeyBytes = int(sizeof(EqBand)) * kInputWireBands;

// Takes no lock itself, so the caller must hold modelMutex. A stored index outside the channel
// range falls back to input 0.
int currentInput()
{
    return isChannelIndex(gMac.var.curInCh) ? gMac.var.curInCh : 0;
}

} // namespace

UIEQGraphIn::UIEQGraphIn(QWidget *parent) : EQGraphBase(parent), ui(new Ui::UIEQGraphIn)
{
    ui->setupUi(this);
    bindLabels();
    // Labels count from 1 and bands from 0: with seven input bands the first label hidden is F_8.
    for (int i = kInputWireBands; i < kBandSlots; ++i)
        findChild<QLabel *>(QString("F_%1").arg(i + 1))->hide();
    ui->PassH->hide();
    ui->PassL->hide();
}

UIEQGraphIn::~UIEQGraphIn()
{
    delete ui;
}

GraphView UIEQGraphIn::readView() const
{
    GraphView v;
    MutexLock lock(gMac.modelMutex);
    v.ch = currentInput();
    // A stored band past the input's last one is drawn as the last: with seven bands, 9 becomes 6.
    v.band = std::min<int>(gMac.var.curInBand, kInputWireBands - 1);
    const InputChannel &in = gMac.data.input[v.ch];
    std::copy(std::begin(in.band), std::end(in.band), v.bands);
    v.hpFreq = in.hpHandleFreq;
    v.lpFreq = in.lpHandleFreq;
    v.graphic = in.eqMode != 0;
    for (int b = 0; b < kBandSlots; ++b)
        v.defaultFreq[b] = gMac.dataDefault.input[v.ch].band[b].freq;
    v.gainRange = gMac.inGainRange;
    v.gainMin = gMac.inGainMin;
    v.gainSpan = gMac.inGainSpan;
    return v;
}

// An input edit never touches an output record, so no output link here.
void UIEQGraphIn::storeBand(int band, int freq, int gain)
{
    MutexLock lock(gMac.modelMutex);
    EqBand &b = gMac.data.input[currentInput()].band[band];
    b.freq = uint16_t(freq);
    b.gain = uint16_t(gain);
}

void UIEQGraphIn::storeQIndex(int band, int qIndex)
{
    MutexLock lock(gMac.modelMutex);
    gMac.data.input[currentInput()].band[band].qIndex = uint16_t(qIndex);
}

void UIEQGraphIn::storeCurrentBand(int band)
{
    MutexLock lock(gMac.modelMutex);
    gMac.var.curInBand = uint16_t(band);
}

void UIEQGraphIn::refreshCurves(const std::vector<int> &channels)
{
    InputChannel records[kChannelSlots];
    {
        // The records are copied in one go, so the slower curve calculation below does not hold up
        // other users of the model.
        MutexLock lock(gMac.modelMutex);
        for (int ch : channels)
            records[ch] = gMac.data.input[ch];
    }
    for (int ch : channels) {
        if (!cacheHolds(ch, records[ch].band, kCurveKeyBytes))
            curveCache[ch] = calc->inputCurve(records[ch]);
    }
}

std::vector<int> UIEQGraphIn::paintOrder(int cur) const
{
    // In channel order, the current one in its place.
    std::vector<int> order;
    for (int ch = 0; ch < kChannelSlots; ++ch) {
        if (channelVisible[ch] || ch == cur)
            order.push_back(ch);
    }
    return order;
}

QString UIEQGraphIn::bandInfoText(const EqBand &band) const
{
    // Gain is stored in tenths of a dB with 600 as 0 dB: 630 reads 3.0dB and 570 reads -3.0dB.
    return QString::asprintf("%dHz %.3fQ %.1fdB", band.freq, qOfBand(0, band.qIndex), (band.gain - 600) / 10.0);
}

Qt::CursorShape UIEQGraphIn::bandCursor(const GraphView &view, int) const
{
    return view.graphic ? Qt::SizeVerCursor : Qt::SizeAllCursor;
}
