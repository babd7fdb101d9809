/*
 * Turns a frameless window's mouse events into moves and resizes. While no button is held, move
 * records which edge or corner lies under the cursor. A left press keeps that region, and the
 * moves that follow act on it until release: inside the frame they shift the window by the offset
 * taken at the press, on an edge or corner they go through resizedFrame.
 */
#include "FrameGrip.h"

#include "ScreenFit.h"

#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

namespace {

constexpr int kBandWidth = 3;     // pixels of each edge that resize
constexpr int kCursorInset = 20;  // the cursor is reset this deep inside the window

} // namespace

void FrameGrip::updateCursor()
{
    // The comparisons below are strict, so with a left edge at 100 the arrow comes back from x =
    // 121 on.
    const QRect deep = window->geometry().adjusted(kCursorInset, kCursorInset, -kCursorInset, -kCursorInset);
    const QPoint at = QCursor::pos();
    if (at.x() > deep.left() && at.x() < deep.right() && at.y() > deep.top() && at.y() < deep.bottom())
        window->setCursor(Qt::ArrowCursor);
}

FrameGrip::Region FrameGrip::regionAt(const QRect &frame, const QPoint &global)
{
    const int x = global.x();
    const int y = global.y();
    // QRect::right() and bottom() are the last pixel inside, so both ends count: a frame from x =
    // 100, 400 wide, has its bands at 100 to 102 and 497 to 499.
    const bool left = x >= frame.left() && x <= frame.left() + kBandWidth - 1;
    const bool right = x >= frame.right() - (kBandWidth - 1) && x <= frame.right();
    const bool top = y >= frame.top() && y <= frame.top() + kBandWidth - 1;
    const bool bottom = y >= frame.bottom() - (kBandWidth - 1) && y <= frame.bottom();
    if (left && top)
        return kTopLeft;
    if (left && !right && bottom)
        return kBottomLeft;
    if (left && !right)
        return kLeft;
    if (right && bottom)
        return kBottomRight;
    if (right && top)
        return kTopRight;
    if (right)
        return left ? kLeft : kRight;
    if (top)
        return kTop;
    if (bottom)
        return kBottom;
    return kInside;
}

QRect FrameGrip::resizedFrame(const QRect &frame, Region region, const QPoint &global, const QSize &minimum)
{
    QRect out = frame;
    const int x = global.x();
    const int y = global.y();
    if (region == kTop || region == kTopLeft || region == kTopRight) {
        // A widget's minimum size is applied from its top left corner, so a top edge dragged too
        // far would push the window down; such a position is ignored. With the bottom at 399 and a
        // minimum of 200, y = 198 is taken and 199 is not.
        if (frame.bottom() - y > minimum.height())
            out.setTop(y);
    }
    if (region == kBottom || region == kBottomLeft || region == kBottomRight)
        out.setBottom(y - 1);
    if (region == kLeft || region == kTopLeft || region == kBottomLeft) {
        if (frame.right() - x > minimum.width())
            out.setLeft(x);
    }
    if (region == kRight || region == kBottomRight || region == kTopRight)
        out.setRight(x - 1);
    return out;
}

Qt::CursorShape FrameGrip::cursorFor(Region region)
{
    switch (region) {
    case kTopLeft:
    case kBottomRight:
        return Qt::SizeFDiagCursor;
    case kBottomLeft:
    case kTopRight:
        return Qt::SizeBDiagCursor;
    case kLeft:
    case kRight:
        return Qt::SizeHorCursor;
    case kTop:
    case kBottom:
        return Qt::SizeVerCursor;
    case kInside:
        break;
    }
    return Qt::ArrowCursor;
}

void FrameGrip::press(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    isMousePressed = true;
    // Kept for the whole drag, so the point that was grabbed stays under the cursor.
    if (resizeRegion == kInside)
        dragOffset = event->screenPos().toPoint() - window->frameGeometry().topLeft();
}

void FrameGrip::release(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    isMousePressed = false;
    window->releaseMouse();
    window->setCursor(Qt::ArrowCursor);
}

void FrameGrip::move(QMouseEvent *event)
{
    const QPoint global = event->globalPos();
    if (!isMousePressed) {
        const Region region = regionAt(window->geometry(), global);
        resizeRegion = region;
        window->setCursor(cursorFor(region));
        return;
    }
    const QRect available = availableAreaAt(window, global);
    if (resizeRegion == kInside) {
        window->move(keptOnScreen(global - dragOffset, titleBand(titleBar), available));
        event->accept();
        return;
    }
    window->setGeometry(
        resizedFrame(window->geometry(), resizeRegion, boundedToArea(global, available), window->minimumSize()));
}
