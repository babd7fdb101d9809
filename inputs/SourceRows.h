#pragma once

#include <array>

class QComboBox;

// How the input-source mode picks the inputs the input and mix dialogs show:
// high-level and low-level show six rows, Bluetooth and the digital input two.
// The k-th row stands for input (and mix source) firstInput + k.
struct SourceRows {
    int count;
    int firstInput;
    std::array<const char *, 6> labels;  // language keys of the row buttons
};

// Rows of `inputSource`; optical, coaxial and any unknown value show the digital rows.
const SourceRows &sourceRowsOf(int inputSource);

// Input of `row` in that mode, or -1 for a row the mode does not show.
int inputOfRow(int inputSource, int row);

constexpr int kMaxSourceRows = 6;

// The source combos offer optical, high-level, Bluetooth, low-level and coaxial,
// the index being the source code.
constexpr int kSourceComboItems = 5;
extern const std::array<const char *, kSourceComboItems> kSourceComboKeys;

// Index that shows `inputSource`: 0 to 3 the same, coaxial and the USB drive 4;
// -1 for any other value, which leaves the combo as it is.
int sourceComboIndex(int inputSource);

// Relabels the five items in the current language.
void setSourceComboTexts(QComboBox *combo);

// Shows `inputSource` without running the combo's handler: showing the source
// never writes it back (a stored USB drive shows as coaxial and stays 5).
void showSourceInCombo(QComboBox *combo, int inputSource);

// A source chosen in a combo: indices 0 to 4 are stored, anything else is not.
void storeSourceChoice(int index);
// Tells the main window's timer to show the changed source on the top panel.
void raiseSourceChanged();
