#pragma once

#include <QFont>
#include <QString>

class QAbstractButton;
class QComboBox;
class QLabel;

constexpr char kAppFontFamily[] = "Microsoft YaHei";

// "Microsoft YaHei" at the given pixel size. Where it is not installed, an
// installed CJK font stands in for it, so Chinese texts still render.
QFont appFont(int pixelSize);

// The font shrunk until the text fits the room: every line across, and all
// its lines down when a height is given. For fixed-size cells whose German
// words are longer than the form was drawn for.
QFont fittingFont(QFont font, const QString &text, int width, int height = 0);

// The text set in a font that fits the widget's contents (for a combo box,
// its widest entry in the entry field).
void setFittingText(QLabel *label, const QString &text);
void setFittingText(QAbstractButton *button, const QString &text);
void fitEntries(QComboBox *combo);
// The same from entries at the given pixel size, for combos whose style
// sheet leaves the size to the code (a size in the sheet cannot shrink).
void fitEntries(QComboBox *combo, int pixelSize);

// The pixel size of the dark panels' combo entries.
constexpr int kComboPixelSize = 12;
