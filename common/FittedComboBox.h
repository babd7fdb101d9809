#pragma once

#include <QColor>
#include <QComboBox>

// A combo box whose list opens at least as wide as its widest entry needs,
// whatever the width of the closed box: a list as narrow as a band editor's
// column, drawn as menu entries with margins of their own, has no room left
// for the text. Its list marks the current entry, in the one look every list
// of the program has: a bar at the entry's left edge.
class FittedComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    // The mark of the current entry: a gold bar edged in black on its right,
    // seen on the dark lists, the light ones and the gold or orange entry
    // under the pointer alike.
    static constexpr int kCurrentMarkWidth = 3;
    static QColor currentMarkColour();
    static QColor currentMarkEdgeColour();

    void showPopup() override;

private:
    int listWidth() const;
    void markCurrentEntry();
};
