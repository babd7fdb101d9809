#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where the frameless main window may stand: it opens inside the screen's
// available area, and its title bar is never dragged out of that area.

// The available area of the screen under `global`, else of the window's own screen.
QRect availableAreaAt(const QWidget *window, const QPoint &global);

// The frame a window of `whole` size opens with in `available`: centred, no
// larger than the area. Where one side must scroll, the other takes room for
// that side's scroll bar (`scrollBar` pixels) as far as the area has it.
QRect openingFrame(const QSize &whole, int scrollBar, const QRect &available);

// The top of `bar`'s window, from its frame's top edge to the bar's bottom:
// the band a drag keeps on the screen.
QSize titleBand(const QWidget *bar);

// The window position nearest `wanted` at which a band of `band` size at the
// window's top-left lies inside `available`; a band wider or higher than the
// area covers it.
QPoint keptOnScreen(const QPoint &wanted, const QSize &band, const QRect &available);

// `global` moved into `available`, one past its right and bottom edges allowed:
// an edge dragged there lands on the area's last pixel.
QPoint boundedToArea(const QPoint &global, const QRect &available);
