#pragma once

#include <QLineF>
#include <QPolygonF>
#include <QWidget>

#include <array>
#include <vector>

#include "EQCurveCalc.h"
#include "common/PaintedLayer.h"

class QLabel;

// What a graph shows of its current channel, read in one hold of the model mutex.
struct GraphView {
    int ch = 0;
    int band = 0;
    EqBand bands[kBandSlots] = {};
    uint16_t hpFreq = 20;
    uint16_t lpFreq = 20000;
    bool graphic = false;
    uint16_t defaultFreq[kBandSlots] = {};
    int gainRange = 240;
    int gainMin = 480;
    int gainSpan = 180;
};

// The response plot with draggable handles that the output and the input EQ
// graph share: geometry, grid, curves, hit testing, pressing and dragging.
// The two differ in the records they read and write, the order they draw
// curves in, and a few rules given by the hooks below.
class EQGraphBase : public QWidget {
    Q_OBJECT

public:
    // Handle numbering: bands 0..30, then the crossover and bandwidth handles.
    static constexpr int kPassH = 31;
    static constexpr int kPassL = 32;
    static constexpr int kQL = 33;
    static constexpr int kQR = 34;
    static constexpr int kHandleCount = 35;

    ~EQGraphBase() override;

    // Recomputes the current channel's curve and lays out the handles again.
    void updateCurve();
    void setChannelVisible(int ch, bool visible);

signals:
    void sendEQGraphChChangeFun();
    void sendEQGraphDataChangeFun();
    void sendHLPassDataChange();

protected:
    explicit EQGraphBase(QWidget *parent);
    // Finds the 37 labels of the form and gives them their styles.
    void bindLabels();

    virtual GraphView readView() const = 0;
    // Writes band `band` of the current channel (and whatever follows an edit).
    virtual void storeBand(int band, int freq, int gain) = 0;
    virtual void storeQIndex(int band, int qIndex) = 0;
    virtual void storeCrossover(bool highPass, int freq);
    virtual void storeCurrentBand(int band) = 0;
    // Brings curveCache up to date for the given channels from the model.
    virtual void refreshCurves(const std::vector<int> &channels) = 0;
    // Channels to draw, in drawing order; `cur` is the current channel.
    virtual std::vector<int> paintOrder(int cur) const = 0;
    virtual int markerLimit() const = 0;
    virtual bool marksCurrentBand() const = 0;
    virtual int liveBands() const = 0;
    virtual bool isAllPass(const EqBand &band) const = 0;
    virtual QString bandInfoText(const EqBand &band) const = 0;
    virtual Qt::CursorShape bandCursor(const GraphView &view, int band) const = 0;

    // Whether the key bytes of channel ch's curve are those of the cached curve;
    // remembers them either way.
    bool cacheHolds(int ch, const void *key, int len);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    EQCurveCalc *calc;
    std::array<EqCurve, 16> curveCache{};
    bool channelVisible[16] = {};
    double curvePenWidth = 1.4;

private:
    void setGeometryFrom(int w, int h);
    double bottom() const { return plotTop + plotHeight; }
    double zeroLine() const { return plotTop + plotHeight / 2; }
    double gridX(int i) const { return plotLeft + i * plotWidth / kGridLast; }
    double dbToY(double db, int gainRange) const;
    int xToFreq(int x) const;
    int yToGainSteps(int y, const GraphView &view) const;
    QPoint bandHandlePos(const EqBand &band, const GraphView &view) const;

    void paintGrid(QPainter &p, int gainRange);
    QByteArray gridKey(const QFont &font, int gainRange) const;
    void drawCurve(QPainter &p, int ch, int gainRange);
    void drawFill(QPainter &p, int ch, int gainRange);
    void drawMarker(QPainter &p, int index);

    void placeBandHandle(int b, const GraphView &view);
    void placeCrossoverHandles(const GraphView &view);
    void layoutHandles();
    void selectBand(int b);
    void highlightCrossoverHandle(int w);
    void showBandInfo(int b, const GraphView &view);
    void showCrossoverFreq(int i, const GraphView &view);
    bool handleHolds(int i, QPoint pos) const;
    void hitTest(QPoint pos);
    void pressHandle(QPoint pos);
    void updateCursor(const GraphView &view);
    void dragStep(QPoint pos);
    void dragBand(int b, int x, int y);
    void dragCrossover(bool high, int x);
    void dragBandwidth(bool left, int x);
    void recomputeCurrent();

    double plotLeft = 40;
    double plotTop = 10;
    double plotWidth = 935;
    double plotHeight = 135;

    // The grid and its labels change with the size, the font and the gain
    // range alone; a drag repaints the curves over a copy of them.
    PaintedLayer gridLayer;

    QLabel *handles[kHandleCount] = {};
    QLabel *eqInfo = nullptr;
    QLabel *hlFreq = nullptr;

    QPoint pointer;
    int hoverIndex = 0;
    int pressedIndex = -1;
    bool isDragging = false;
    bool isHovering = false;
    bool showBandMarker = false;
    int bandCenterX = 0;
    int bandwidthHandleY = 0;
    // The band whose details and bandwidth handles are on show.
    int infoBand = 0;
    QPoint bandTarget;

    // Working storage of the drawing, sized to the plot.
    std::vector<QLineF> curveLines;
    QPolygonF fillPolygon;
    std::array<std::array<uint8_t, 256>, 16> cacheKeys{};
    std::array<bool, 16> cacheValid{};
};
