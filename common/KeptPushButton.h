#pragma once

#include <QPushButton>

#include "KeptPainting.h"

// A push button that keeps its painting: the EQ page's channel and reset
// buttons have rounded style-sheet borders, the same each time.
class KeptPushButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KeptPainting *kept = new KeptPainting(this);
};
