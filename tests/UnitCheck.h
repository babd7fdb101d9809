#pragma once

#include <QString>

// The model against a simulated unit's bytes, for every record the connect-time
// read covers: input and output records, the system blocks, the preset names,
// both passwords and the current preset. Takes gMac.modelMutex.

struct MacData;
namespace sim { struct UnitState; }

// Empty when `d` holds the unit's parameters over every byte the wire carries;
// else names the first record that differs. No lock taken.
QString parametersDifference(const MacData &d, const sim::UnitState &unit);

// Empty when the model holds what the unit holds; else names the first record that differs.
QString unitDifference(int unit = 0);

// Ends a flow test: the model equals the unit, or the test fails naming the record.
#define QVERIFY_MODEL_MATCHES_UNIT(...)                                                   \
    do {                                                                                  \
        const QString difference_ = unitDifference(__VA_ARGS__);                          \
        QVERIFY2(difference_.isEmpty(), qPrintable("model differs from the unit: " + difference_)); \
    } while (false)

// Empty when the acknowledged mirror holds what the unit holds, over every byte
// the wire carries; else names the first record that differs. Only at an idle
// point of the link: nothing queued, nothing out.
QString mirrorDifference(int unit = 0);

// At an idle point of a flow test: the mirror is what the unit acknowledged,
// which the model check cannot see.
#define QVERIFY_MIRROR_MATCHES_UNIT(...)                                                  \
    do {                                                                                  \
        const QString difference_ = mirrorDifference(__VA_ARGS__);                        \
        QVERIFY2(difference_.isEmpty(), qPrintable("mirror differs from the unit: " + difference_)); \
    } while (false)
