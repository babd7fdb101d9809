#pragma once

#include <QString>

// The model against a simulated unit's bytes, for every record the connect-time
// read covers: input and output records, the system blocks, the preset names,
// both passwords and the current preset. Takes gMac.modelMutex.

// Empty when the model holds what the unit holds; else names the first record that differs.
QString unitDifference(int unit = 0);

// Ends a flow test: the model equals the unit, or the test fails naming the record.
#define QVERIFY_MODEL_MATCHES_UNIT(...)                                                   \
    do {                                                                                  \
        const QString difference_ = unitDifference(__VA_ARGS__);                          \
        QVERIFY2(difference_.isEmpty(), qPrintable("model differs from the unit: " + difference_)); \
    } while (false)
