#pragma once

#include <QSlider>

#include "KeptPainting.h"

// A slider that keeps its painting while no part of it is pressed or hovered:
// the band editors' gain sliders have rounded style-sheet grooves. Which part
// is pressed or hovered is QSlider's own; while one may be, it simply draws.
class KeptSlider : public QSlider
{
    Q_OBJECT

public:
    using QSlider::QSlider;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool coversPart(const QPoint &pos) const;

    KeptPainting *kept = new KeptPainting(this);
    // From a press until the release of the last button.
    bool held = false;
    // From a hover until one that leaves every part, as QSlider sees it.
    bool hovered = false;
};
