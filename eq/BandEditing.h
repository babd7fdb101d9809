#pragma once

#include <QString>

#include "common/TypedNumber.h"
#include "model/MacData.h"

class QLineEdit;
class QWidget;

// The value rules that the output and the input band editors share: reading
// typed texts, the texts they show, the slider scale and the wheel/key steps.

constexpr int kZeroGain = 600;
constexpr int kMinFreq = 20;
constexpr int kMaxFreq = 20000;
constexpr int kMaxQIndex = 295;
constexpr int kAllPassType = 3;
constexpr double kMinTypedQ = 0.404;
constexpr double kMaxTypedQ = 28.852;

// The factory (third-octave) frequency of output band b.
int standardBandFreq(int b);

QString freqText(int freq);
// "%.1f" of the band's Q, looked up within the table whatever qIndex holds.
QString qText(int type, int qIndex);
QString gainText(int gain);

// A committed frequency text: a text that holds no number keeps `freq`.
int typedFreq(const QString &text, int freq);
// A committed Q text. A text that holds no number keeps `qIndex`, and so does the
// text the field shows for it: most table entries share their one-decimal
// text with a neighbour, so reading it back would move the Q.
int typedQIndex(const QString &text, int type, int qIndex);
// A committed gain text read as `entry` (output or input band gain), bounded
// to gainMin .. gainMax; a text that holds no number keeps `gain`.
int typedGain(const QString &text, int gain, int gainMin, int gainMax, TypedEntry entry);

int sliderPosition(int gain, int gainMin, int gainSpan, int gainRange);
int gainAtSlider(int position, int gainMin, int gainSpan, int gainRange);

int steppedFreq(int freq, bool up);
// One table step, to the higher index when `higher`.
int steppedQIndex(int qIndex, bool higher);
int steppedGain(int gain, bool up, int gainMin, int gainSpan);

// Shows a value in a field as the model holds it: the field's signals are
// blocked, and an unchanged text is left alone (cursor and selection too).
void showText(QLineEdit *field, const QString &text);
// Gives the field the keyboard focus and selects its whole text once the
// event loop is idle (after the press that asked for it has been handled).
void focusAndSelectAll(QLineEdit *field);
void selectAllWhenIdle(QLineEdit *field);
// Clears the text selection of every line edit in `editor`.
void clearSelections(QWidget *editor);
