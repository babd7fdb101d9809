#pragma once

#include <QString>
#include <QTest>

// The rows of an output-lock button's text: what a click does next, by
// language and lock state.
inline void addLockButtonTexts()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("shown");
    QTest::newRow("English, unlocked") << 1 << false << "Lock";
    QTest::newRow("English, locked") << 1 << true << "Unlock";
    QTest::newRow("German, unlocked") << 2 << false << "Sperren";
    QTest::newRow("German, locked") << 2 << true << "Entsperren";
}
