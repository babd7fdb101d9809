#include "UIEQGraph.h"

#include <QLabel>

#include <cstring>
#include <mutex>

#include "model/MacState.h"
#include "model/RecordHelpers.h"
#include "ui_UIEQGraph.h"

namespace {

constexpr int kAllPass = 3;
constexpr int kShortDeviceId = 6;
constexpr int kShortDeviceBands = 15;
// The part of an output record its curve depends on: the bands and the crossover.
constexpr int kBandBytes = int(sizeof(EqBand)) * kBandSlots;
constexpr int kCurveKeyBytes = kBandBytes + int(sizeof(Crossover));

int currentOutput()
{
    return isChannelIndex(gMac.var.outCh) ? gMac.var.outCh : 0;
}

} // namespace

UIEQGraph::UIEQGraph(QWidget *parent) : EQGraphBase(parent), ui(new Ui::UIEQGraph)
{
    ui->setupUi(this);
    bindLabels();
    uint16_t deviceId;
    {
        MutexLock lock(gMac.modelMutex);
        deviceId = gMac.deviceId;
    }
    if (deviceId == kShortDeviceId) {
        for (int i = kShortDeviceBands; i < kBandSlots; ++i)
            findChild<QLabel *>(QString("F_%1").arg(i + 1))->hide();
    }
}

UIEQGraph::~UIEQGraph()
{
    delete ui;
}

GraphView UIEQGraph::readView() const
{
    GraphView v;
    MutexLock lock(gMac.modelMutex);
    v.ch = currentOutput();
    v.band = gMac.var.curOutBand;
    const OutputChannel &o = gMac.data.output[v.ch];
    std::copy(std::begin(o.band), std::end(o.band), v.bands);
    v.hpFreq = o.crossover.hpFreq;
    v.lpFreq = o.crossover.lpFreq;
    v.graphic = o.eqMode != 0;
    for (int b = 0; b < kBandSlots; ++b)
        v.defaultFreq[b] = gMac.dataDefault.output[v.ch].band[b].freq;
    v.gainRange = gMac.gainRange;
    v.gainMin = gMac.gainMin;
    v.gainSpan = gMac.gainSpan;
    return v;
}

void UIEQGraph::storeBand(int band, int freq, int gain)
{
    MutexLock lock(gMac.modelMutex);
    EqBand &b = gMac.data.output[currentOutput()].band[band];
    b.freq = uint16_t(freq);
    b.gain = uint16_t(gain);
    applyOutputLink(currentOutput());
}

void UIEQGraph::storeQIndex(int band, int qIndex)
{
    MutexLock lock(gMac.modelMutex);
    gMac.data.output[currentOutput()].band[band].qIndex = uint16_t(qIndex);
    applyOutputLink(currentOutput());
}

void UIEQGraph::storeCrossover(bool highPass, int freq)
{
    MutexLock lock(gMac.modelMutex);
    Crossover &x = gMac.data.output[currentOutput()].crossover;
    // The two never cross.
    if (highPass)
        x.hpFreq = uint16_t(std::min<int>(freq, x.lpFreq));
    else
        x.lpFreq = uint16_t(std::max<int>(freq, x.hpFreq));
    applyOutputLink(currentOutput());
}

void UIEQGraph::storeCurrentBand(int band)
{
    MutexLock lock(gMac.modelMutex);
    gMac.var.curOutBand = int16_t(band);
}

void UIEQGraph::refreshCurves(const std::vector<int> &channels)
{
    OutputChannel records[kChannelSlots];
    uint8_t triggers[kBandSlots];
    {
        MutexLock lock(gMac.modelMutex);
        for (int ch : channels)
            records[ch] = gMac.data.output[ch];
        uint8_t *row = gMac.var.isAPTrigger[currentOutput()];
        std::memcpy(triggers, row, sizeof triggers);
        std::memset(row, 0, sizeof triggers);
    }
    for (int ch : channels) {
        uint8_t key[kCurveKeyBytes];
        std::memcpy(key, records[ch].band, kBandBytes);
        std::memcpy(key + kBandBytes, &records[ch].crossover, sizeof(Crossover));
        if (!cacheHolds(ch, key, kCurveKeyBytes))
            curveCache[ch] = calc->outputCurve(records[ch], triggers);
    }
}

std::vector<int> UIEQGraph::paintOrder(int cur) const
{
    // The current channel last, on top, also when it is shown anyway.
    std::vector<int> order;
    for (int ch = 0; ch < kChannelSlots; ++ch) {
        if (channelVisible[ch])
            order.push_back(ch);
    }
    order.push_back(cur);
    return order;
}

bool UIEQGraph::isAllPass(const EqBand &band) const
{
    return band.type == kAllPass;
}

QString UIEQGraph::bandInfoText(const EqBand &band) const
{
    return QString::asprintf("%dHz   %.3fQ   %.1fdB", band.freq, qOfBand(band.type, band.qIndex),
                             (band.gain - 600) / 10.0);
}

Qt::CursorShape UIEQGraph::bandCursor(const GraphView &view, int band) const
{
    return view.bands[band].type == kAllPass ? Qt::SizeHorCursor : Qt::SizeAllCursor;
}
