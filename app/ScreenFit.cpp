/*
 * Works out where the frameless window may stand and how large it opens, as rectangle arithmetic
 * that moves no window itself. The caller takes the available area for a point and hands it to the
 * functions that size, drag or bound within it.
 */
#include "ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// The start of a run of `length` that lies inside [first, first + room), or
// covers it where the run is longer, nearest `wanted`.
int keptStart(int wanted, int length, int first, int room)
{
    const int last = first + room - length;
    // std::clamp needs its lower bound first, and last drops below first when the run is longer
    // than the room: length 1200 in room 1000 from 0 gives last = -200, so the start may lie from
    // -200 to 0.
    return std::clamp(wanted, std::min(first, last), std::max(first, last));
}

} // namespace

QRect availableAreaAt(const QWidget *window, const QPoint &global)
{
    const QScreen *screen = QGuiApplication::screenAt(global);
    // screenAt gives null for a point on no screen, such as a gap between two monitors.
    if (!screen)
        screen = window->screen();
    return screen->availableGeometry();
}

QSize titleBand(const QWidget *bar)
{
    const QWidget *top = bar->window();
    return QSize(top->width(), bar->mapTo(top, QPoint(0, bar->height())).y());
}

QRect openingFrame(const QSize &whole, int scrollBar, const QRect &available)
{
    // Both tests below use whole, not the widened size. With a 12 pixel bar, 1000 x 900 in an area
    // of 1280 x 800 grows to 1012 x 900 and is then cut to 1012 x 800.
    QSize size = whole;
    if (whole.height() > available.height())
        size.rwidth() += scrollBar;
    if (whole.width() > available.width())
        size.rheight() += scrollBar;
    size = size.boundedTo(available.size());
    QRect frame(QPoint(), size);
    frame.moveCenter(available.center());
    return frame;
}

QPoint keptOnScreen(const QPoint &wanted, const QSize &band, const QRect &available)
{
    return QPoint(keptStart(wanted.x(), band.width(), available.left(), available.width()),
                  keptStart(wanted.y(), band.height(), available.top(), available.height()));
}

QPoint boundedToArea(const QPoint &global, const QRect &available)
{
    // QRect::right() is left + width - 1, so the added 1 gives the true edge.
    return QPoint(std::clamp(global.x(), available.left(), available.right() + 1),
                  std::clamp(global.y(), available.top(), available.bottom() + 1));
}
