#pragma once

#include <QByteArray>
#include <QFont>
#include <QObject>

#include <functional>

#include "PaintedLayer.h"

class PaintKey;
class QPainter;
class QStyleOption;
class QWidget;

// A widget's own painting (not its children's) kept with the background it
// was drawn over, for a widget whose picture follows from its style option,
// its font and its style's rules. The rules a style sheet gives a widget
// change only when it is polished again, which comes with a style change; the
// rest is in the key. A look is kept once it is painted a second time, so a
// widget that changes on every paint (a slider being dragged) costs no copies.
class KeptPainting : public QObject
{
public:
    explicit KeptPainting(QWidget *widget);

    // Draws with `draw`, or copies what it drew over the same background for
    // the same `option`, font and `detail` (which writes the option's own fields).
    void paint(QPainter &painter, const QStyleOption &option, const std::function<void(PaintKey &)> &detail,
               const std::function<void()> &draw);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *widget;
    PaintedLayer layer;
    QByteArray lastKey;
    quint64 styleChanges = 0;
    // The font last painted with, and how often it changed.
    QFont lastFont;
    quint64 fontChanges = 0;
};
