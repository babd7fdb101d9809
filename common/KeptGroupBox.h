#pragma once

#include <QGroupBox>

#include "KeptPainting.h"

// A group box that keeps its frame's painting: the band editors' rounded
// frames are drawn from many antialiased pieces, the same each time.
class KeptGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KeptPainting *kept = new KeptPainting(this);
};
