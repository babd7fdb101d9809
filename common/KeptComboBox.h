#pragma once

#include <QComboBox>

#include "KeptPainting.h"

// A combo box that keeps its own painting (frame, arrow and current text):
// the band editors' type boxes have rounded style-sheet frames drawn from
// many antialiased pieces.
class KeptComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KeptPainting *kept = new KeptPainting(this);
};
