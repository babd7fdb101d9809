/*
 * Draws the EQ curves of the channels and lets the user edit bands, crossover and bandwidth by
 * dragging label handles. Painting refreshes the cached curves, then draws grid, curves, fill and
 * markers. A drag goes from mouseMoveEvent() through dragStep() to one of the drag functions,
 * which stores the value, recomputes the curve, reads the view again and places the handles from
 * what was stored before it signals the change. bindLabels() must run before anything that touches
 * the handles, and that includes resizeEvent().
 */
#include "EQGraphBase.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "EqLook.h"
#include "common/AppFont.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "model/RecordHelpers.h"
#include "model/LogCategories.h"

namespace {

constexpr int kDefaultWidth = 985;
constexpr int kDefaultHeight = 170;
constexpr int kHandleSize = 16;
constexpr int kHalfHandle = 8;
// Half of kMaxQIndex rounded up, as one pixel of handle travel is worth two steps of qIndex.
constexpr int kMaxBandwidthPx = 148;
constexpr int kMaxQIndex = 295;
constexpr int kZeroGain = 600;
constexpr int kDefaultFontPx = 12;
const QColor kGridColor("#666666");
const QColor kMarkerColor("#CBAF87");

// Cut toward zero, within int; NaN gives 0.
int truncated(double v)
{
    if (std::isnan(v))
        return 0;
    // Converting a double outside the range of int is undefined, so it is clamped first.
    return int(std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// Vertical grid lines of one decade (30 .. 200 Hz times 10^d), as fractions of a decade's width.
constexpr double kDecadeLines[9] = {0.18, 0.30, 0.40, 0.48, 0.48 + 0.4 / 6, 0.48 + 0.4 / 6 + 0.4 / 7,
                                    0.48 + 0.4 / 6 + 0.4 / 7 + 0.05, 0.48 + 0.4 / 6 + 0.4 / 7 + 0.05 + 0.4 / 9,
                                    0.48 + 0.4 / 6 + 0.4 / 7 + 0.05 + 0.4 / 9 + 0.3};
// Frequency labels per decade and line; empty where a line has none.
constexpr const char *kDecadeLabels[3][9] = {
    {"30", "40", "50", "", "70", "", "", "100", "200"},
    {"300", "", "500", "", "700", "", "", "1K", "2K"},
    {"3K", "4K", "5K", "", "7K", "", "", "10K", ""},
};
// Nine labels from top to bottom, one per eighth of the plot. A gainRange of 240 tenths is 24 dB,
// so they stand 3 dB apart; 400 makes it 5 dB.
constexpr const char *kGainLabels240[9] = {"+12", "+9", "+6", "+3", "  0", "-3", "-6", "-9", "-12"};
constexpr const char *kGainLabels400[9] = {"+20", "", "+10", "", "  0", "", "-10", "", "-20"};

// How far a joined line may pass from any point it stands for, in pixels.
constexpr double kJoinTolerance = 0.2;

QPen gridPen(double width)
{
    return QPen(kGridColor, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

EQGraphBase::EQGraphBase(QWidget *parent) : QWidget(parent), calc(new EQCurveCalc)
{
    setGeometryFrom(kDefaultWidth, kDefaultHeight);
}

EQGraphBase::~EQGraphBase()
{
    delete calc;
}

// Finds the child labels by object name and uses the pointers at once, so the children must
// already exist under these names.
void EQGraphBase::bindLabels()
{
    for (int i = 0; i < kBandSlots; ++i)
        handles[i] = findChild<QLabel *>(QString("F_%1").arg(i + 1));
    handles[kPassH] = findChild<QLabel *>("PassH");
    handles[kPassL] = findChild<QLabel *>("PassL");
    handles[kQL] = findChild<QLabel *>("QL");
    handles[kQR] = findChild<QLabel *>("QR");
    eqInfo = findChild<QLabel *>("EQInfo");
    hlFreq = findChild<QLabel *>("HLFreq");

    handles[kQL]->setStyleSheet(kBandwidthHandleStyle);
    handles[kQR]->setStyleSheet(kBandwidthHandleStyle);
    eqInfo->setStyleSheet(kGraphTextStyle);
    hlFreq->setStyleSheet(kGraphTextStyle);
    handles[kQL]->hide();
    handles[kQR]->hide();
    hlFreq->hide();
    // Without tracking, move events arrive only while a button is held and hovering would go
    // unnoticed. The handles need it too, since they cover this widget where they stand.
    setMouseTracking(true);
    for (QLabel *h : handles)
        h->setMouseTracking(true);
    std::fill(std::begin(channelVisible), std::end(channelVisible), false);
    for (int i = 0; i < kBandSlots; ++i)
        setStyleIfChanged(handles[i], kHandleNormalStyle);
}

// With this empty body a crossover drag stores nothing, and dragCrossover() puts the handle back
// where the view has it.
void EQGraphBase::storeCrossover(bool, int) {}

// Tells whether the key equals the one from the previous call for this channel, and remembers the
// new one either way. After a false result the caller must recompute the curve at once, because
// the next call with the same key returns true. Only len bytes are compared, so a channel's keys
// should keep one length.
bool EQGraphBase::cacheHolds(int ch, const void *key, int len)
{
    const bool same = cacheValid[ch] && std::memcmp(cacheKeys[ch].data(), key, size_t(len)) == 0;
    std::memcpy(cacheKeys[ch].data(), key, size_t(len));
    cacheValid[ch] = true;
    return same;
}

// update() only schedules the repaint, so the marker flag and the handle positions set after it
// are still in time for it.
void EQGraphBase::updateCurve()
{
    refreshCurves({readView().ch});
    update();
    showBandMarker = true;
    layoutHandles();
}

void EQGraphBase::setChannelVisible(int ch, bool visible)
{
    if (!isChannelIndex(ch))
        return;
    channelVisible[ch] = visible;
    update();
    showBandMarker = true;
    layoutHandles();
}

void EQGraphBase::recomputeCurrent()
{
    refreshCurves({readView().ch});
}

// --- geometry and conversions

void EQGraphBase::setGeometryFrom(int w, int h)
{
    // The margins leave room for the gain labels on the left and the frequency labels below: a
    // widget of 985 x 170 has a plot of 935 x 135. A very small widget gives a size of 0 or less,
    // which paintEvent() refuses to draw.
    plotLeft = 40;
    plotTop = 10;
    plotWidth = w - 50;
    plotHeight = h - 35;
    // Both bounded by the plot, so a resize never lets a buffer overrun.
    const int columns = std::max(0, truncated(plotWidth));
    curveLines.reserve(kGridPoints);
    fillPolygon.reserve(2 * (columns + kGridPoints) + 2);
}

// gainRange is in tenths of a dB, hence the 10. With a plot 135 high starting at 10 and a range of
// 240, +6 dB lies at 77.5 - 33.75 = 43.75. Levels outside the range land exactly on an edge, which
// drawCurve() relies on.
double EQGraphBase::dbToY(double db, int gainRange) const
{
    const double y = plotTop + plotHeight / 2 - db * 10 * plotHeight / gainRange;
    if (std::isnan(y))
        return zeroLine();
    return std::clamp(y, plotTop, bottom());
}

int EQGraphBase::xToFreq(int x) const
{
    // The division is cut, not rounded, so x selects the grid point at or to the left of it.
    const double step = plotWidth / kGridLast;
    // The right edge of a narrow plot lies beyond the last point: it is 20 kHz.
    const int i = step > 0 ? std::clamp(truncated((x - plotLeft) / step), 0, kGridLast) : 0;
    return truncated(freqGrid[i]);
}

int EQGraphBase::yToGainSteps(int y, const GraphView &view) const
{
    // Counts tenths of a dB up from the bottom edge; dragBand() adds gainMin. With a plot 135 high
    // starting at 10 and a range of 240, y = 10 gives 240 and y = 145 gives 0. The result is then
    // held to gainSpan, which limits how far a band can be raised.
    const double step = plotHeight / view.gainRange;
    const int a = step > 0 ? truncated((y - plotTop) / step) : 0;
    int steps = 0;
    if (a < 0)
        steps = view.gainRange;
    else if (a <= view.gainRange)
        steps = view.gainRange - a;
    return std::min(steps, view.gainSpan);
}

QPoint EQGraphBase::bandHandlePos(const EqBand &band, const GraphView &view) const
{
    // The position is relative to the plot's top left corner, so callers add plotLeft and plotTop.
    // With gainMin 480, range 240 and height 135, a gain of 660 gives (720 - 660) * 135 / 240 =
    // 33.75, cut to 33.
    const int gx = truncated(EQCurveCalc::freqToIndex(band.freq) * plotWidth / kGridLast);
    // An all-pass band sits at 0 dB, whatever gain it still stores.
    const int gain = isAllPass(band) ? kZeroGain : band.gain;
    const int gy = truncated((view.gainMin + view.gainRange - gain) * plotHeight / view.gainRange);
    return {gx, gy};
}

// --- painting

void EQGraphBase::paintEvent(QPaintEvent *)
{
    if (plotWidth <= 0 || plotHeight <= 0)
        return;
    const GraphView view = readView();
    const std::vector<int> order = paintOrder(view.ch);
    refreshCurves(order);

    QPainter p(this);
    QFont font = appFont(gMac.fontPixelSize ? gMac.fontPixelSize : kDefaultFontPx);
    font.setStyle(QFont::StyleNormal);
    font.setWeight(QFont::Normal);
    p.setFont(font);
    p.setRenderHint(QPainter::Antialiasing, true);
    gridLayer.paint(p, rect(), gridKey(font, view.gainRange), [&] { paintGrid(p, view.gainRange); });
    for (int ch : order)
        drawCurve(p, ch, view.gainRange);
    drawFill(p, view.ch, view.gainRange);
    // The top and bottom edges are drawn again, over the curves and fill that may run along them.
    p.setPen(gridPen(2));
    p.drawLine(QPointF(plotLeft, plotTop), QPointF(plotLeft + plotWidth, plotTop));
    p.drawLine(QPointF(plotLeft, bottom()), QPointF(plotLeft + plotWidth, bottom()));

    if ((isDragging || isHovering) && hoverIndex >= 0 && hoverIndex <= markerLimit())
        drawMarker(p, hoverIndex);
    // Drawing the marker uses up the flag, so the line lasts until the next repaint.
    if (marksCurrentBand() && showBandMarker) {
        showBandMarker = false;
        if (view.band >= 0 && view.band < kBandSlots)
            drawMarker(p, view.band);
    }
}

// Holds everything paintGrid() depends on. Whatever else it comes to use must be added here, or a
// change of it would not change the key.
QByteArray EQGraphBase::gridKey(const QFont &font, int gainRange) const
{
    const double geometry[] = {plotLeft, plotTop, plotWidth, plotHeight, double(width()), double(height()),
                               double(gainRange)};
    return QByteArray(reinterpret_cast<const char *>(geometry), sizeof geometry) + font.key().toUtf8();
}

void EQGraphBase::paintGrid(QPainter &p, int gainRange)
{
    p.setPen(gridPen(1));
    for (int k = 1; k <= 7; ++k) {
        const double y = plotTop + k * plotHeight / 8;
        p.drawLine(QPointF(plotLeft, y), QPointF(plotLeft + plotWidth, y));
    }
    // Each decade takes a third of the width, and its lines stand at the same fractions in all
    // three.
    const double decade = plotWidth / 3;
    const int labelY = truncated(bottom() + 15);
    for (int d = 0; d < 3; ++d) {
        const double x0 = plotLeft + d * decade;
        p.setPen(gridPen(1));
        for (double f : kDecadeLines)
            p.drawLine(QPointF(x0 + decade * f, plotTop), QPointF(x0 + decade * f, bottom()));
        p.setPen(Qt::white);
        for (int l = 0; l < 9; ++l) {
            if (*kDecadeLabels[d][l])
                p.drawText(truncated(x0 + decade * kDecadeLines[l] - 10), labelY, kDecadeLabels[d][l]);
        }
    }
    // The last line is almost at the right edge, so its label is shifted left by 20 pixels instead
    // of 10.
    p.drawText(truncated(plotLeft + 2 * decade + decade * kDecadeLines[8] - 20), labelY, "20K");

    const char *const *gainLabels = gainRange == 240 ? kGainLabels240 : gainRange == 400 ? kGainLabels400 : nullptr;
    if (gainLabels) {
        for (int k = 0; k <= 8; ++k) {
            if (*gainLabels[k])
                p.drawText(5, truncated(plotTop + k * plotHeight / 8), gainLabels[k]);
        }
    }
    p.setPen(gridPen(2));
    p.drawRect(truncated(plotLeft), truncated(plotTop), truncated(plotWidth), truncated(plotHeight));
}

void EQGraphBase::drawCurve(QPainter &p, int ch, int gainRange)
{
    // One line per grid segment covers the same pixels as the one-pixel steps
    // along it; a segment lying on the bottom edge is left out. Segments are
    // joined into one line while that line passes within a fraction of a pixel
    // of every point it replaces, since each wide antialiased line costs about
    // the same however long it is. The slopes from the start that pass every
    // replaced point narrow to a window; a point outside it starts a new line.
    const EqCurve &c = curveCache[ch];
    const double edge = bottom();
    curveLines.clear();
    QPointF start(gridX(0), dbToY(c[0], gainRange));
    QPointF end = start;
    bool open = false;
    double lowSlope = -std::numeric_limits<double>::infinity();
    double highSlope = std::numeric_limits<double>::infinity();
    for (int i = 1; i < kGridPoints; ++i) {
        const QPointF next(gridX(i), dbToY(c[i], gainRange));
        // The exact comparison works because dbToY() clamps to bottom() itself.
        if (end.y() == edge && next.y() == edge) {
            if (open)
                curveLines.emplace_back(start, end);
            open = false;
            start = end = next;
            continue;
        }
        if (open) {
            // `end` becomes a point inside the line if the line goes on to `next`.
            const double dx = end.x() - start.x();
            const double dy = end.y() - start.y();
            // The line must pass within the tolerance above or below `end`. From start (0, 0) with
            // `end` at (4, 1) the slopes 0.2 to 0.3 do so: a next point at (8, 2.2) has slope
            // 0.275 and is joined, while (8, 3) has 0.375 and starts a new line at `end`.
            const double low = std::max(lowSlope, (dy - kJoinTolerance) / dx);
            const double high = std::min(highSlope, (dy + kJoinTolerance) / dx);
            const double slope = (next.y() - start.y()) / (next.x() - start.x());
            if (slope >= low && slope <= high) {
                lowSlope = low;
                highSlope = high;
            } else {
                curveLines.emplace_back(start, end);
                // The new line starts where the old one stopped, so the curve has no gap, and with
                // no point inside it yet its window is open again.
                start = end;
                lowSlope = -std::numeric_limits<double>::infinity();
                highSlope = std::numeric_limits<double>::infinity();
            }
        } else {
            lowSlope = -std::numeric_limits<double>::infinity();
            highSlope = std::numeric_limits<double>::infinity();
        }
        end = next;
        open = true;
    }
    if (open)
        curveLines.emplace_back(start, end);
    p.setPen(QPen(channelColors[ch], curvePenWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawLines(curveLines.data(), int(curveLines.size()));
}

void EQGraphBase::drawFill(QPainter &p, int ch, int gainRange)
{
    // The columns from the 0 dB line to the curve at every pixel column, as
    // one polygon through their tops: one fill instead of a line per column.
    const EqCurve &c = curveCache[ch];
    const double zero = zeroLine();
    fillPolygon.clear();
    int lastX = std::numeric_limits<int>::min();
    for (int i = 1; i < kGridPoints; ++i) {
        const double x0 = gridX(i - 1);
        const double y0 = dbToY(c[i - 1], gainRange);
        const double dx = gridX(i) - x0;
        const double dy = dbToY(c[i], gainRange) - y0;
        for (int t = 0; t <= dx; ++t) {
            const int x = truncated(x0 + t);
            // Neighbouring segments can meet in the same pixel column; the first one to reach it
            // sets its height.
            if (x == lastX)
                continue;
            if (fillPolygon.isEmpty())
                fillPolygon << QPointF(x, zero);
            lastX = x;
            // Two points per column make a flat top one pixel wide, so the outline is a staircase.
            fillPolygon << QPointF(x, truncated(y0 + t * dy / dx)) << QPointF(x + 1, truncated(y0 + t * dy / dx));
        }
    }
    if (fillPolygon.isEmpty())
        return;
    // Back to the 0 dB line; the polygon closes along it, which fills boosts downwards and cuts
    // upwards.
    fillPolygon << QPointF(lastX + 1, zero);
    QColor fill = channelColors[ch];
    fill.setAlpha(50);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPolygon(fillPolygon);
    p.restore();
}

void EQGraphBase::drawMarker(QPainter &p, int index)
{
    const double x = handles[index]->x() + kHalfHandle;
    p.setPen(QPen(kMarkerColor, 1, Qt::DashDotLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawLine(QPointF(x, plotTop), QPointF(x, bottom()));
}

// --- handles

void EQGraphBase::placeBandHandle(int b, const GraphView &view)
{
    const QPoint g = bandHandlePos(view.bands[b], view);
    // Keeps the whole handle inside the plot: for a plot from 10 to 145 its top stays between 10
    // and 129. The max() keeps the limits in order, as clamp requires, when the plot is lower than
    // a handle.
    const int y = std::clamp(truncated(plotTop - kHalfHandle + g.y()), truncated(plotTop),
                             std::max(truncated(plotTop), truncated(plotTop + plotHeight - kHandleSize)));
    int x = truncated(g.x() + plotLeft - kHalfHandle);
    if (view.graphic)
        x = truncated(EQCurveCalc::freqToIndex(view.defaultFreq[b]) * plotWidth / kGridLast + plotLeft) - kHalfHandle;
    handles[b]->move(x, y);
}

void EQGraphBase::placeCrossoverHandles(const GraphView &view)
{
    const auto x = [this](int freq) {
        // Cut twice, as bandHandlePos() and placeBandHandle() do, so that handles at the same
        // frequency line up.
        return truncated(truncated(EQCurveCalc::freqToIndex(freq) * plotWidth / kGridLast) + plotLeft - kHalfHandle);
    };
    // The two handles have different heights, so at the default size they do not overlap even at
    // equal frequencies.
    handles[kPassH]->move(x(view.hpFreq), truncated(plotTop + plotHeight - truncated(plotHeight / 3)));
    handles[kPassL]->move(x(view.lpFreq), truncated(plotTop + plotHeight - plotHeight / 6));
}

void EQGraphBase::layoutHandles()
{
    const GraphView view = readView();
    for (int b = 0; b < kBandSlots; ++b)
        placeBandHandle(b, view);
    placeCrossoverHandles(view);
    setStyleIfChanged(handles[kPassH], kHandleNormalStyle);
    setStyleIfChanged(handles[kPassL], kHandleNormalStyle);
    showBandInfo(view.band, view);
    selectBand(view.band);
}

// Makes b the current band in the stored state as well as restyling the handles.
void EQGraphBase::selectBand(int b)
{
    storeCurrentBand(b);
    for (int i = 0; i < liveBands(); ++i)
        setStyleIfChanged(handles[i], i == b ? kHandleSelectedStyle : kHandleNormalStyle);
}

void EQGraphBase::highlightCrossoverHandle(int w)
{
    setStyleIfChanged(handles[kPassH], w == 0 ? kHandleActiveStyle : kHandleNormalStyle);
    setStyleIfChanged(handles[kPassL], w == 1 ? kHandleActiveStyle : kHandleNormalStyle);
}

// Also sets infoBand, bandCenterX and bandwidthHandleY, which pressHandle() and dragBandwidth()
// use later. An index outside the bands changes nothing.
void EQGraphBase::showBandInfo(int b, const GraphView &view)
{
    if (b < 0 || b >= kBandSlots)
        return;
    infoBand = b;
    const EqBand &band = view.bands[b];
    eqInfo->setText(bandInfoText(band));
    const QPoint g = bandHandlePos(band, view);
    const int bandX = truncated(g.x() + plotLeft);
    const int bandY = truncated(g.y() + plotTop);
    bandCenterX = bandX;
    // Both are shown first because an earlier band may have hidden them; below, one that would
    // leave the plot is hidden again.
    handles[kQL]->show();
    handles[kQR]->show();

    // The text starts 100 pixels left of the band and is held inside the plot as if it were 200
    // wide. It goes above a band that is below 0 dB, and below one that is above.
    int infoX = bandX - 100;
    if (bandX < plotLeft + 100)
        infoX = truncated(plotLeft);
    else if (bandX > plotLeft + plotWidth - 100)
        infoX = truncated(plotLeft + plotWidth - 200);
    int infoY;
    if (bandY > zeroLine()) {
        infoY = bandY - 40;
        bandwidthHandleY = bandY - 50;
    } else {
        infoY = bandY + 20;
        bandwidthHandleY = bandY + 40;
    }
    eqInfo->move(infoX, infoY);

    // One pixel per two steps of qIndex: 120 puts each handle 60 pixels out. The offsets 17 and 5
    // must match those in dragBandwidth().
    const int half = std::min<int>(band.qIndex, kMaxQIndex + 1) / 2;
    const int leftX = bandX - 17 - half;
    if (leftX >= plotLeft)
        handles[kQL]->move(leftX, bandwidthHandleY);
    else
        handles[kQL]->hide();
    const int rightX = bandX + half + 5;
    if (rightX < plotLeft + plotWidth - 12)
        handles[kQR]->move(rightX, bandwidthHandleY);
    else
        handles[kQR]->hide();
}

void EQGraphBase::showCrossoverFreq(int i, const GraphView &view)
{
    // The text goes on the side facing the middle of the plot: right of the high-pass handle, left
    // of the low-pass one.
    QLabel *h = nullptr;
    if (i == kPassH) {
        h = handles[kPassH];
        hlFreq->setText(QString::asprintf("%dHz", view.hpFreq));
        hlFreq->move(h->x() + kHandleSize, h->y() - kHandleSize);
    } else if (i == kPassL) {
        h = handles[kPassL];
        hlFreq->setText(QString::asprintf("%dHz", view.lpFreq));
        hlFreq->move(h->x() - hlFreq->width() - kHandleSize, h->y() - kHandleSize);
    } else {
        return;
    }
    hlFreq->show();
}

// --- pointer

bool EQGraphBase::handleHolds(int i, QPoint pos) const
{
    const QLabel *h = handles[i];
    return !h->isHidden() && pos.x() >= h->x() && pos.x() <= h->x() + kHandleSize && pos.y() >= h->y()
        && pos.y() <= h->y() + kHandleSize;
}

// Where handles overlap, the last one in order becomes hoverIndex, while pressHandle() takes the
// first. During a drag hoverIndex stays on the dragged handle, and when nothing is hit it keeps
// its old value.
void EQGraphBase::hitTest(QPoint pos)
{
    isHovering = false;
    for (int i = 0; i < kHandleCount; ++i) {
        if (!handleHolds(i, pos))
            continue;
        isHovering = true;
        if (!isDragging)
            hoverIndex = i;
    }
}

// Starts a drag on the first handle under pos. Hovering changes infoBand without changing the
// current band, so the two can differ here.
void EQGraphBase::pressHandle(QPoint pos)
{
    for (int i = 0; i < kHandleCount; ++i) {
        if (!handleHolds(i, pos))
            continue;
        pressedIndex = hoverIndex = i;
        isDragging = true;
        // The bandwidth handles belong to the band whose details they stand
        // beside: grabbing them makes that band the one they edit.
        const int band = i < kBandSlots ? i : (i >= kQL && infoBand != readView().band ? infoBand : -1);
        if (band >= 0) {
            const GraphView view = readView();
            storeCurrentBand(band);
            showBandInfo(band, view);
            selectBand(band);
            showBandMarker = true;
            update();
            emit sendEQGraphChChangeFun();
        }
        return;
    }
}

void EQGraphBase::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // The margin of 8 is half a handle, so one that sticks out over the plot's edge can still be
    // grabbed.
    const QPoint pos = event->localPos().toPoint();
    if (pos.x() >= plotLeft - 8 && pos.x() <= plotLeft + plotWidth + 8 && pos.y() >= plotTop - 8
        && pos.y() <= plotTop + plotHeight + 8)
        pressHandle(pos);
    if (pressedIndex == kPassH)
        highlightCrossoverHandle(0);
    else if (pressedIndex == kPassL)
        highlightCrossoverHandle(1);
}

void EQGraphBase::updateCursor(const GraphView &view)
{
    if (isHovering) {
        if (hoverIndex < kBandSlots)
            setCursor(bandCursor(view, hoverIndex));
        else
            setCursor(Qt::SizeHorCursor);
    } else if (!isDragging) {
        setCursor(Qt::ArrowCursor);
    }
}

void EQGraphBase::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    pointer = event->localPos().toPoint();
    hitTest(pointer);
    const GraphView view = readView();
    updateCursor(view);
    update();
    if (hoverIndex < liveBands())
        showBandInfo(hoverIndex, view);
    else
        showCrossoverFreq(hoverIndex, view);
    if (!isDragging)
        return;
    // Keeps a drag within the plot when the pointer leaves it; max() keeps the limits in order for
    // a tiny plot.
    const int x = std::clamp(pointer.x(), truncated(plotLeft), std::max(truncated(plotLeft), truncated(plotLeft + plotWidth + 2)));
    const int y = std::clamp(pointer.y(), truncated(plotTop), std::max(truncated(plotTop), truncated(plotTop + plotHeight)));
    dragStep(QPoint(x, y));
}

void EQGraphBase::dragStep(QPoint pos)
{
    if (pageEditsLocked())
        return;
    const int p = pressedIndex;
    if (p >= 0 && p < kBandSlots) {
        // The band whose handle was pressed, whatever became current since.
        const GraphView view = readView();
        const int b = p;
        bandTarget = QPoint(pos.x() - kHalfHandle, pos.y() - kHalfHandle);
        // An all-pass band has no gain to drag, so its handle is placed at 0 dB and that y becomes
        // the target.
        if (isAllPass(view.bands[b])) {
            placeBandHandle(b, view);
            bandTarget.setY(handles[b]->y());
            qCDebug(lcEq).noquote() << "movePosY" << bandTarget.y();
            qCDebug(lcEq).noquote() << "mousePosY" << pos.y();
        }
        // The handle's centre stops a quarter of the way down, which is +6 dB for a range of 240
        // centred on 0 dB. The stored gain is taken from the pointer in dragBand(), where gainSpan
        // limits it.
        const int top = truncated(plotTop + plotHeight / 4 - kHalfHandle);
        bandTarget.setY(std::clamp(bandTarget.y(), top, std::max(top, truncated(plotTop + plotHeight - kHandleSize))));
        if (view.graphic)
            bandTarget.setX(truncated(EQCurveCalc::freqToIndex(view.defaultFreq[b]) * plotWidth / kGridLast + plotLeft)
                            - kHalfHandle);
        handles[b]->move(bandTarget);
        dragBand(b, pos.x(), pos.y());
    } else if (p == kPassH || p == kPassL) {
        handles[p]->move(pos.x() - kHalfHandle, handles[p]->y());
        dragCrossover(p == kPassH, pos.x());
    } else if (p == kQL || p == kQR) {
        dragBandwidth(p == kQL, pos.x());
    }
}

// The view is read again after storing, so the details and handle show what was stored rather than
// what was asked for. A graphic band keeps its fixed frequency, and an all-pass band stores 0 dB.
void EQGraphBase::dragBand(int b, int x, int y)
{
    GraphView view = readView();
    const int freq = view.graphic ? view.defaultFreq[b] : xToFreq(x);
    const int gain = isAllPass(view.bands[b]) ? kZeroGain : view.gainMin + yToGainSteps(y, view);
    storeBand(b, freq, gain);
    recomputeCurrent();
    view = readView();
    selectBand(b);
    showBandInfo(b, view);
    update();
    emit sendEQGraphDataChangeFun();
}

void EQGraphBase::dragCrossover(bool high, int x)
{
    storeCrossover(high, xToFreq(x));
    recomputeCurrent();
    // Replaces the position set in dragStep(), so the handle snaps to the stored frequency.
    placeCrossoverHandles(readView());
    update();
    emit sendHLPassDataChange();
}

// Moves both handles by the same distance c from the band. With bandCenterX at 500, dragging the
// left one to 423 gives c = 60, puts the right one at 565 and stores a qIndex of 120. The limit c
// = 148 would give 296, so the stored value is cut to 295.
void EQGraphBase::dragBandwidth(bool left, int x)
{
    const int e = left ? (bandCenterX - 17) - x : x - bandCenterX - 5;
    const int c = e >= kMaxBandwidthPx ? kMaxBandwidthPx : std::max(e, 0);
    const int leftX = bandCenterX - 17 - c;
    handles[kQL]->move(leftX, bandwidthHandleY);
    handles[kQL]->setVisible(leftX >= plotLeft);
    const int rightX = bandCenterX + c + 5;
    handles[kQR]->move(rightX, bandwidthHandleY);
    handles[kQR]->setVisible(rightX <= truncated(plotLeft + plotWidth - 12));
    const int b = readView().band;
    if (b < 0 || b >= kBandSlots)
        return;
    storeQIndex(b, std::min(2 * c, kMaxQIndex));
    recomputeCurrent();
    showBandInfo(b, readView());
    update();
    emit sendEQGraphDataChangeFun();
}

void EQGraphBase::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    isDragging = false;
    if (isHovering) {
        isHovering = false;
        setCursor(Qt::ArrowCursor);
    }
}

void EQGraphBase::leaveEvent(QEvent *)
{
    // A drag goes on outside the widget, so its state is left alone until the button is released.
    if (isHovering && !isDragging) {
        isHovering = false;
        setCursor(Qt::ArrowCursor);
    }
}

void EQGraphBase::wheelEvent(QWheelEvent *event)
{
    // Accepting the event keeps a scrollable parent from scrolling while the pointer is over the
    // graph.
    event->accept();
}

void EQGraphBase::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The geometry must come first, because layoutHandles() places everything from it.
    setGeometryFrom(width(), height());
    update();
    layoutHandles();
}
