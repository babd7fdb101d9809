#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "sim/SimControl.h"

// The unit's bytes at the start of a flow and what the flow may change. At its
// end every byte of the unit holds what it held, what the flow's own commands
// made it hold, or lies in a field the installer edited. The model check cannot
// see a stale value the window sent, because it is then in both; this one can.

// Where a field lies: the wire form of a record, block, name or password.
enum class UnitArea { Input, Output, Block, Name, SoftwarePassword, DeviceLockCode, CurrentPreset };

class UnitKeptCheck {
public:
    // Remembers every byte the unit holds now.
    explicit UnitKeptCheck(int unit = 0);

    // A field the installer edited: its value is the model check's to judge.
    // Block's index is the system command id (MASTER_DATA, ...), Name's the
    // preset; `preset` 0 means the live records, 1-10 a stored preset's.
    void edited(UnitArea area, int index, int offset, int len, int preset = 0);
    void editedWhole(UnitArea area, int index = 0, int preset = 0);

    // What the flow's own commands make the unit hold besides (a recall, a store, a scene load).
    void expect(const std::function<void(sim::UnitState &)> &change);
    // A recall of `preset`: its records play live (output 0 keeps the unit's
    // lock) and the unit plays it. A store to `preset`: the live records become
    // the preset's. Both over the channels the model has.
    void expectRecall(int preset);
    void expectStore(int preset);

    // Empty when every byte nobody edited holds what it should; else names the
    // first that does not, or that frames are still queued.
    QString difference() const;

private:
    struct Field {
        UnitArea area;
        int index;
        int offset;
        int len;
        int preset;
    };
    bool isEdited(UnitArea area, int index, int offset, int preset) const;

    int unit;
    sim::UnitState before;
    std::vector<Field> fields;
};

// Ends a flow test: nothing the installer left alone changed on the unit.
#define QVERIFY_UNIT_KEPT_UNEDITED(check)                                                      \
    do {                                                                                       \
        const QString changed_ = (check).difference();                                        \
        QVERIFY2(changed_.isEmpty(), qPrintable("the unit changed a field nobody edited: " + changed_)); \
    } while (false)
