/*
 * Compares the simulated unit's factory state, as raw bytes, with the program's defaults encoded
 * for the wire. initGlobalData() fills the model once, which is enough because both tests only
 * read it.
 */
#include <QTest>

#include <mutex>

#include "model/Defaults.h"
#include "model/MacState.h"
#include "model/RecordCodec.h"
#include "sim/SimControl.h"

// The simulated amplifier keeps its own factory image; a reset unit must read
// back exactly what a freshly started program holds.

namespace {

template <typename Bytes>
QByteArray raw(const Bytes &b) { return QByteArray(reinterpret_cast<const char *>(b.data()), int(b.size())); }

// Encodes one record from the model as it would be sent. modelMutex is held until the result has
// been built.
QByteArray programWire(int dataType, int ch)
{
    QByteArray out;
    MutexLock lock(gMac.modelMutex);
    return encodeRecord(dataType, ch, out);
}

} // namespace

class TestFactoryImage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initGlobalData(); }
    void recordsEqualProgramDefaults();
    void systemBlocksEqualProgramDefaults();
};

void TestFactoryImage::recordsEqualProgramDefaults()
{
    const sim::UnitState unit = sim::factoryState();
    for (int ch = 0; ch < kChannelSlots; ++ch) {
        QCOMPARE(raw(unit.live.input[size_t(ch)]), programWire(DT_INPUT, ch));
        QCOMPARE(raw(unit.live.output[size_t(ch)]), programWire(DT_OUTPUT, ch));
    }
}

void TestFactoryImage::systemBlocksEqualProgramDefaults()
{
    const sim::UnitState unit = sim::factoryState();
    // The system record has no channel, so 0 is passed. The blocks are joined in the order in
    // which the encoder writes them.
    QCOMPARE(raw(unit.inputSource) + raw(unit.master) + raw(unit.speakerType1to8) + raw(unit.speakerType9to16)
                 + raw(unit.auxSource),
             programWire(DT_SYSTEM, 0));
}

QTEST_GUILESS_MAIN(TestFactoryImage)
#include "tst_factory_image.moc"
