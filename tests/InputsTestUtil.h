#pragma once

// Helpers shared by the tests of the input and mix screens.

#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QLoggingCategory>
#include <QTest>
#include <QWheelEvent>

#include <cstring>
#include <mutex>

#include "ModelFixture.h"
#include "common/NoDefaultButtons.h"
#include "model/MacState.h"

// Once per test program: quiet debug lines, and the base font size the program sets at start-up.
inline void initScreenTests()
{
    QLoggingCategory::setFilterRules("*.debug=false");
    gMac.fontPixelSize = 12;
    // As the program has it: Return in an entry presses no button.
    NoDefaultButtons::install();
}

// Before each case: the start-up model, shown in English.
inline void resetScreenTest()
{
    resetModel();
    gMac.var.language = 1;
}

// Number (1 to 5) of the radio button radioButton_N that is on, 0 for none.
inline int checkedRow(QWidget &dialog)
{
    for (int i = 1; i <= 5; ++i) {
        if (dialog.findChild<QRadioButton *>(QString("radioButton_%1").arg(i))->isChecked())
            return i;
    }
    return 0;
}

inline void click(QWidget &dialog, const QString &name)
{
    QTest::mouseClick(dialog.findChild<QAbstractButton *>(name), Qt::LeftButton);
}

// One notch of the wheel over `target` (delta 0 for a wheel event without a turn).
inline void sendWheel(QWidget *target, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF local(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(local, QPointF(target->mapToGlobal(local.toPoint())), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// Moves a combo to `index` with the arrow keys, as a user would.
inline void chooseWithKeys(QComboBox *combo, int index)
{
    combo->setFocus();
    // Bounded: a combo that springs back to what the model holds ends the walk, and the caller's check fails.
    for (int k = 0; k < combo->count() && combo->currentIndex() < index; ++k)
        QTest::keyClick(combo, Qt::Key_Down);
    for (int k = 0; k < combo->count() && combo->currentIndex() > index; ++k)
        QTest::keyClick(combo, Qt::Key_Up);
}

// Types `text` into an emptied field and presses Return.
inline void typeAndReturn(QLineEdit *field, const QString &text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Byte `offset` of output record `ch` in data.
inline int outputByte(int ch, int offset)
{
    MutexLock lock(gMac.modelMutex);
    return reinterpret_cast<const uint8_t *>(&gMac.data.output[ch])[offset];
}

inline void setOutputByte(int ch, int offset, int value)
{
    MutexLock lock(gMac.modelMutex);
    reinterpret_cast<uint8_t *>(&gMac.data.output[ch])[offset] = uint8_t(value);
}

inline void setInputSource(int source)
{
    MutexLock lock(gMac.modelMutex);
    gMac.data.inputSourceData.inputSource = uint8_t(source);
}

inline int inputSource()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.inputSourceData.inputSource;
}

// Every output record of data, to show that an edit touched one byte only.
inline QByteArray outputRecords()
{
    MutexLock lock(gMac.modelMutex);
    return QByteArray(reinterpret_cast<const char *>(gMac.data.output), int(sizeof gMac.data.output));
}
