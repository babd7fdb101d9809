#pragma once

#include <QComboBox>

// A combo box whose list opens at least as wide as its widest entry needs,
// whatever the width of the closed box: a list as narrow as a band editor's
// column, drawn as menu entries with margins of their own, has no room left
// for the text. Its list marks the current entry with the one mark every list
// of the program has (CurrentMark).
class FittedComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    void showPopup() override;

private:
    int listWidth() const;
    void markCurrentEntry();
};
