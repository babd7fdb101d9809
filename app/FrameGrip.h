#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

class QMouseEvent;
class QWidget;

// A frameless window's own frame: a drag inside it moves the window, a drag
// on an edge or corner resizes it, and its title band stays on the screen.
// The window hands it its mouse events and calls updateCursor on its timer.
class FrameGrip {
public:
    // Where a global mouse position lies on the frameless window.
    enum Region : int {
        kTop = 0, kBottom = 1, kLeft = 2, kRight = 3,
        kTopLeft = 4, kBottomLeft = 5, kBottomRight = 6, kTopRight = 7, kInside = 8,
    };

    // `titleBar` is the band a drag keeps on the screen.
    FrameGrip(QWidget *window, const QWidget *titleBar) : window(window), titleBar(titleBar) {}

    void press(QMouseEvent *event);
    void release(QMouseEvent *event);
    void move(QMouseEvent *event);
    // Sets the arrow again once the cursor is well inside the window.
    void updateCursor();

    // The region of `global` on a window whose frame is `frame`, and the frame
    // a drag of that region to `global` gives, never narrower or lower than `minimum`.
    static Region regionAt(const QRect &frame, const QPoint &global);
    static QRect resizedFrame(const QRect &frame, Region region, const QPoint &global, const QSize &minimum);
    static Qt::CursorShape cursorFor(Region region);

private:
    QWidget *window;
    const QWidget *titleBar;
    bool isMousePressed = false;
    QPoint dragOffset;
    Region resizeRegion = kInside;
};
