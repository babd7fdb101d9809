#pragma once

#include "FittedComboBox.h"
#include "KeptPainting.h"

// A combo box that keeps its own painting (frame, arrow and current text):
// the band editors' type boxes have rounded style-sheet frames drawn from
// many antialiased pieces.
class KeptComboBox : public FittedComboBox
{
    Q_OBJECT

public:
    using FittedComboBox::FittedComboBox;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KeptPainting *kept = new KeptPainting(this);
};
