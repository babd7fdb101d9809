#pragma once

#include <QPushButton>

#include "KeptPainting.h"

// A push button that keeps its painting: the EQ page's channel and reset
// buttons have rounded style-sheet borders, the same each time.
class KeptPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit KeptPushButton(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    KeptPainting kept;
};
