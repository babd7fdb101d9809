#pragma once

#include <QGroupBox>

#include "KeptPainting.h"

// A group box that keeps its frame's painting: the band editors' rounded
// frames are drawn from many antialiased pieces, the same each time.
class KeptGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit KeptGroupBox(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    KeptPainting kept;
};
