#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

#include "PaintedLayer.h"

class QEvent;
class QPainter;
class QStyleOption;
class QWidget;

// A widget's own painting (not its children's) kept with the background it
// was drawn over, for a widget whose picture follows from its style option,
// its font and its style's rules. The rules a style sheet gives a widget
// change only when it is polished again, which comes with a style change; the
// rest is in the key.
class KeptPainting
{
public:
    // Called with each event the widget gets.
    void watch(const QEvent *event);
    // Draws with `draw`, or copies what it drew over the same background for
    // the same `option`, font and `detail` (the option's own fields).
    void paint(QWidget *widget, QPainter &painter, const QStyleOption &option, const QByteArray &detail,
               const std::function<void()> &draw);

private:
    PaintedLayer layer;
    quint64 styleChanges = 0;
};
