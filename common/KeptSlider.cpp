/*
 * Watches events for presses and hovers and picks the way to paint from them: while either flag is
 * set QSlider paints itself, otherwise the picture goes through the kept layer. event() sets the
 * flags before it passes the same event on to QSlider, so a repaint that follows already sees the
 * new state.
 */
#include "KeptSlider.h"

#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include "PaintKey.h"

bool KeptSlider::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        held = true;
        break;
    case QEvent::MouseButtonRelease:
        // On a release, buttons() holds those still down: with left and right pressed, letting go
        // of right keeps held true until left is up too.
        held = static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton;
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        hovered = true;
        break;
    case QEvent::HoverLeave:
        // QSlider takes the part at the leave's position as the hovered one.
        hovered = coversPart(static_cast<QHoverEvent *>(event)->pos());
        break;
    default:
        break;
    }
    return QSlider::event(event);
}

bool KeptSlider::coversPart(const QPoint &pos) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    for (QStyle::SubControl part : {QStyle::SC_SliderHandle, QStyle::SC_SliderGroove, QStyle::SC_SliderTickmarks}) {
        if (style()->subControlRect(QStyle::CC_Slider, &option, part, this).contains(pos))
            return true;
    }
    return false;
}

// What QSlider draws with nothing pressed or hovered, through the kept layer.
void KeptSlider::paintEvent(QPaintEvent *event)
{
    // Cleared flags are what allow the fixed activeSubControls below, since no part then needs a
    // pressed or hovered look.
    if (held || hovered) {
        QSlider::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    if (tickPosition() != NoTicks)
        option.subControls |= QStyle::SC_SliderTickmarks;
    option.activeSubControls = QStyle::SC_None;
    // A value the picture depends on has to be in this key, or a change of it alone would not show
    // up in the comparison.
    const auto detail = [&](PaintKey &out) {
        out << int(option.orientation) << option.minimum << option.maximum << int(option.tickPosition)
            << option.tickInterval << option.upsideDown << option.sliderPosition << option.sliderValue
            << option.singleStep << option.pageStep << option.notchTarget << option.dialWrapping
            << int(option.subControls);
    };
    kept->paint(painter, option, detail,
                [&] { style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this); });
}
