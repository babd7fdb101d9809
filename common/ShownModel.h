#pragma once

class QWidget;

// A dialog that shows model values while it stays open. The model can change
// under it (an edit the link gave back, the read of a unit linked again), and
// the window's refresh reaches its pages only: it has every open one of these
// show the model again.
class ShownModel {
public:
    // Shows what the model holds now, keeping the user's selection where it still exists.
    virtual void showModel() = 0;

protected:
    ~ShownModel() = default;
};

// Every open dialog under `window` that shows model values shows them again.
void showModelInOpenDialogs(QWidget *window);
