/*
 * Converts between the stored numbers of a band and what its fields and slider show, in both
 * directions. The readers of typed text take the current value and return it when the text cannot
 * be read, so a caller can store the result unconditionally. Locking the model is left to the
 * caller.
 */
#include "BandEditing.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "model/Defaults.h"
#include "model/RecordHelpers.h"

int standardBandFreq(int b)
{
    static const OutputChannel factory = outputDefault(0);
    return b >= 0 && b < kBandSlots ? factory.band[b].freq : 0;
}

QString freqText(int freq)
{
    return QString::number(freq);
}

QString qText(int type, int qIndex)
{
    return QString::asprintf("%.1f", qOfBand(type, qIndex));
}

QString gainText(int gain)
{
    // The stored gain counts tenths from kZeroGain: 655 shows 5.5 and 480 shows -12.0.
    return QString::asprintf("%.1f", (gain - kZeroGain) / 10.0);
}

int typedFreq(const QString &text, int freq)
{
    long f = 0;
    return typedSteps(text, TypedEntry::Frequency, f) ? int(f) : freq;
}

int typedQIndex(const QString &text, int type, int qIndex)
{
    double q = 0;
    if (text == qText(type, qIndex) || !typedValue(text, TypedEntry::BandQ, q))
        return qIndex;
    // The all-pass index rises with Q while the other falls: a Q of 30 gives kMaxQIndex here but 0
    // below, and 0.3 the reverse.
    if (type == kAllPassType) {
        if (q > kMaxTypedQ)
            return kMaxQIndex;
        if (q < kMinTypedQ)
            return 0;
        return qToIndexAllPass(q);
    }
    if (q < kMinTypedQ)
        return kMaxQIndex;
    if (q > kMaxTypedQ)
        return 0;
    return qToIndex(q);
}

int typedGain(const QString &text, int gain, int gainMin, int gainMax, TypedEntry entry)
{
    long tenths = 0;
    if (!typedSteps(text, entry, tenths))
        return gain;
    return std::clamp(int(tenths) + kZeroGain, gainMin, gainMax);
}

int sliderPosition(int gain, int gainMin, int gainSpan, int gainRange)
{
    // Integer division drops the fraction: gain 601 with gainMin 480, gainSpan 240 and gainRange
    // 100 gives 121 * 100 / 240 = 50, which gainAtSlider turns back into 600.
    return gainSpan > 0 ? (gain - gainMin) * gainRange / gainSpan : 0;
}

int gainAtSlider(int position, int gainMin, int gainSpan, int gainRange)
{
    return gainMin + std::min(gainSpan, gainRange > 0 ? position * gainSpan / gainRange : 0);
}

int steppedFreq(int freq, bool up)
{
    return up ? std::min(freq + 1, kMaxFreq) : std::max(freq - 1, kMinFreq);
}

int steppedQIndex(int qIndex, bool higher)
{
    return higher ? std::min(qIndex + 1, kMaxQIndex) : std::max(qIndex - 1, 0);
}

int steppedGain(int gain, bool up, int gainMin, int gainSpan)
{
    const int d = gain - gainMin;
    return gainMin + (up ? std::min(d + 1, gainSpan) : std::max(d - 1, 0));
}

void showText(QLineEdit *field, const QString &text)
{
    if (field->text() == text)
        return;
    const QSignalBlocker block(field);
    field->setText(text);
}

void selectAllWhenIdle(QLineEdit *field)
{
    // The field is the timer's context, so nothing runs if it is destroyed before then.
    QTimer::singleShot(0, field, &QLineEdit::selectAll);
}

void focusAndSelectAll(QLineEdit *field)
{
    field->setFocus();
    selectAllWhenIdle(field);
}

void clearSelections(QWidget *editor)
{
    for (QLineEdit *field : editor->findChildren<QLineEdit *>())
        field->deselect();
}
