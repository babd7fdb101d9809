// Every entry that turns typed decimal text into a stored value: the typed
// tenth is the stored tenth, never one below it through binary rounding, and
// an entry of whole steps (the channel settings rows, the master volume, the
// noise thresholds) stores the nearest one, the point kept in its place. A
// delay in milliseconds stores the largest sample count (1/48 ms) whose shown
// value does not exceed the typed one.
#include "ModelFixture.h"
#include "PageTestUtil.h"
#include "dialogs/DialogNoiseT.h"
#include "eq/UIEQItem.h"
#include "eq/UIEQItemIN.h"
#include "inputs/DialogInputEQ.h"
#include "model/EffectFields.h"
#include "outputs/UIMainVol.h"
#include "outputs/UIOutChItem.h"
#include "speakers/UIDelayItemI.h"
#include "speakers/UIOSCH.h"
#include "system/UIInputMixerItem.h"
#include "system/UIMSKYVEXIL.h"
#include "system/UIMSYS.h"

#include <QLineEdit>
#include <QLoggingCategory>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Zero-based indexes, both nonzero so that an entry writing to the first channel or band instead
// would leave the slot read here at its reset value.
constexpr int kCh = 2;
constexpr int kBand = 4;

// One entry: the widget that holds it, the field's name and the value it stores.
struct Entry {
    // Called inside the test, after init() has reset the model, so the widget fills itself from
    // known values. The caller owns the result, so each data row gets a fresh widget.
    std::function<std::unique_ptr<QWidget>()> build;
    const char *field;
    // Reads the model, not the widget, and is called only after the text has been typed.
    std::function<int()> stored;
};

// W has to be named at each call, since it cannot be deduced from a lambda passed as a
// std::function. The callback runs while the concrete type is still known, because setters such as
// setChannel() are out of reach through the returned QWidget pointer.
template <class W>
std::unique_ptr<QWidget> shownWidget(const std::function<void(W &)> &show)
{
    auto w = std::make_unique<W>(nullptr);
    show(*w);
    return w;
}

int outputGain(int ch, int band)
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.output[ch].band[band].gain;
}

// UIEQItemIN is given no channel in this test, so its entry reads channel 0 here.
int inputGain(int ch, int band)
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.input[ch].band[band].gain;
}

int noiseGate()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.masterData.noiseGate;
}

// Returned by value, so the caller picks its field from the result after the lock is released.
SurroundSettings subwoofer()
{
    MutexLock lock(gMac.modelMutex);
    return surroundSettings(gMac.data);
}

// Maps the name in a data row to its widget, field and reader. A name that matches no branch ends
// up at the input EQ gain, so a new entry needs its own branch before the last return.
Entry entryNamed(const QString &name)
{
    if (name == "surround volume")
        return {[] { return shownWidget<UIInputMixerItem>([](UIInputMixerItem &w) { w.setChannel(kCh); w.updateUI(); }); },
                "leOutVol",
                [] {
                    MutexLock lock(gMac.modelMutex);
                    return int(surroundSpeaker(gMac.data, kCh).volume);
                }};
    // Both fields sit on one page. The reader captures the name by value because it outlives this
    // call inside the Entry.
    if (name == "subwoofer depth" || name == "subwoofer strength")
        return {[] { return shownWidget<UIMSKYVEXIL>([](UIMSKYVEXIL &w) { w.updateUI(); }); },
                name == "subwoofer depth" ? "leSubDepth" : "leSubStr",
                [name] { return int(name == "subwoofer depth" ? subwoofer().subDepth : subwoofer().subStrength); }};
    if (name == "surround delay")
        return {[] { return shownWidget<UIInputMixerItem>([](UIInputMixerItem &w) { w.setChannel(kCh); w.updateUI(); }); },
                "leDelayVal",
                [] {
                    MutexLock lock(gMac.modelMutex);
                    return int(surroundSpeaker(gMac.data, kCh).delay);
                }};
    if (name == "output delay")
        return {[] { return shownWidget<UIOutChItem>([](UIOutChItem &w) { w.setChannel(kCh); w.updateUI(); }); },
                "leDelayVal", [] { return int(output(kCh).delay); }};
    if (name == "delay item")
        return {[] { return shownWidget<UIDelayItemI>([](UIDelayItemI &w) { w.setChannel(kCh); w.updateUI(); }); },
                "leMS", [] { return int(output(kCh).delay); }};
    if (name == "input settings delay")
        // High level: the first row stands for input 0.
        return {[] { return shownWidget<DialogInputEQ>([](DialogInputEQ &w) { w.updateUI(); }); }, "leDelay_1",
                [] {
                    MutexLock lock(gMac.modelMutex);
                    return int(gMac.data.input[0].delay);
                }};
    // Reads the same stored volume as "output volume" but through an entry of whole decibels:
    // typing -0.7 stores 590 here and 593 there.
    if (name == "channel settings volume")
        return {[] { return shownWidget<UIOSCH>([](UIOSCH &w) { w.setChannel(kCh); }); }, "leVol",
                [] { return int(output(kCh).volume); }};
    if (name == "output volume")
        return {[] { return shownWidget<UIOutChItem>([](UIOutChItem &w) { w.setChannel(kCh); w.updateUI(); }); },
                "leOutVol", [] { return int(output(kCh).volume); }};
    if (name == "master volume")
        return {[] { return shownWidget<UIMainVol>([](UIMainVol &w) { w.updateUI(); }); }, "leVol",
                [] {
                    MutexLock lock(gMac.modelMutex);
                    return int(gMac.data.masterData.masterVolume);
                }};
    // This page and the noise gate dialog edit one model field, so they share a reader.
    if (name == "system page noise threshold")
        return {[] { return shownWidget<UIMSYS>([](UIMSYS &w) { w.updateLanguage(); }); }, "leNoise", noiseGate};
    if (name == "noise gate dialog")
        return {[] { return shownWidget<DialogNoiseT>([](DialogNoiseT &w) { w.updateUI(); }); }, "leNoise", noiseGate};
    // The band and the channel are set before updateValues(), so the refresh runs with both
    // already chosen.
    if (name == "output EQ gain")
        return {[] {
                    return shownWidget<UIEQItem>([](UIEQItem &w) { w.setId(kBand); w.setChannel(kCh); w.updateValues(); });
                },
                "leG", [] { return outputGain(kCh, kBand); }};
    return {[] { return shownWidget<UIEQItemIN>([](UIEQItemIN &w) { w.setId(kBand); w.updateValues(); }); }, "leG",
            [] { return inputGain(0, kBand); }};
}

} // namespace

class TestTypedTenths : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("*.debug=false"); }
    void init()
    {
        // init() runs before every data row, so a value stored by one row cannot make the next one
        // pass.
        resetModel();
        // Set after the reset so that it holds while the widgets are built; the expected texts,
        // such as "OFF", are those of this language.
        gMac.var.language = 1;
    }

    void typedTenthIsStored_data()
    {
        // Each row streams its values in this column order: the name for entryNamed(), the text
        // typed, the raw model value and the text the field shows afterwards.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        // The expected tenths are written as integers, so the expectation does not repeat the
        // decimal conversion under test.
        const struct {
            const char *typed;
            int tenths;
        } volumes[] = {{"0.7", 7}, {"1.9", 19}, {"2.3", 23}, {"-0.7", -7}, {"-2.3", -23}, {"-59.9", -599}};
        for (const auto &v : volumes) {
            // Raw 600 is 0 dB and one step is a tenth: 0.7 expects 607, and -59.9 expects 600 -
            // 599 = 1.
            QTest::addRow("surround volume %s", v.typed)
                << "surround volume" << v.typed << 600 + v.tenths << QString::asprintf("%.1fdB", v.tenths / 10.0);
            // Outputs reach 0 dB at most.
            if (v.tenths < 0)
                QTest::addRow("output volume %s", v.typed)
                    << "output volume" << v.typed << 600 + v.tenths << QString::asprintf("%.1fdB", v.tenths / 10.0);
            // EQ gains reach +-12 dB.
            if (v.tenths > -120) {
                // Both EQ entries use the same 600 offset, so -2.3 expects 577, but their fields
                // show no unit. Of the volumes above, only -59.9 is left out.
                for (const char *eq : {"output EQ gain", "input EQ gain"})
                    QTest::addRow("%s %s", eq, v.typed)
                        << eq << v.typed << 600 + v.tenths << QString::asprintf("%.1f", v.tenths / 10.0);
            }
        }
        // Worked at 48 samples per millisecond: 0.7 gives 33.6, so 33 is stored and 33 / 48 =
        // 0.6875 shows as 0.688; one more sample would show 0.708, above the typed value. 1.5 is
        // exactly 72 samples and must not drop to 71.
        const struct {
            const char *typed;
            int samples;
            const char *shown;
        } delays[] = {{"0.7", 33, "0.688"}, {"1.5", 72, "1.500"}, {"2.3", 110, "2.292"}, {"5", 240, "5.000"}};
        for (const auto &d : delays) {
            for (const char *entry : {"surround delay", "output delay", "delay item", "input settings delay"})
                QTest::addRow("%s %s", entry, d.typed) << entry << d.typed << d.samples << d.shown;
        }
        // The channel settings rows hold whole decibels: the nearest one.
        QTest::newRow("channel settings volume -3.5") << "channel settings volume" << "-3.5" << 560 << "-4dB";
        // The stored unit stays a tenth: -3.4 becomes -3 dB, 600 - 30 = 570. The tie at -3.5 goes
        // away from zero, to -4 dB and 560.
        QTest::newRow("channel settings volume -3.4") << "channel settings volume" << "-3.4" << 570 << "-3dB";
        QTest::newRow("channel settings volume -0.7") << "channel settings volume" << "-0.7" << 590 << "-1dB";
        // The master volume holds whole decibels, raw 60 at 0 dB.
        QTest::newRow("master volume -20.6") << "master volume" << "-20.6" << 39 << "-21db";
        // A tie goes away from zero here too: -1.5 becomes -2, stored as 60 - 2 = 58.
        QTest::newRow("master volume -1.5") << "master volume" << "-1.5" << 58 << "-2db";
        QTest::newRow("master volume -1.4") << "master volume" << "-1.4" << 59 << "-1db";
        // Rounds to zero from below, and the text must carry no minus sign.
        QTest::newRow("master volume -0.4") << "master volume" << "-0.4" << 60 << "0db";
        // -59.6 rounds to -60, which is raw 0, the lowest value an unsigned field can hold.
        QTest::newRow("master volume -59.6, the floor") << "master volume" << "-59.6" << 0 << "-60db";
        // The unit may be typed along with the number, as it stands in the text the field shows.
        QTest::newRow("master volume -10db") << "master volume" << "-10db" << 50 << "-10db";
        // The noise thresholds hold whole decibels, code 145 at 0 dB.
        QTest::newRow("system page noise threshold -40.6") << "system page noise threshold" << "-40.6" << 104 << "-41dB";
        // The tie at -119.5 goes to -120, stored as 145 - 120 = 25, and that code shows as "OFF"
        // instead of a number.
        QTest::newRow("system page noise threshold -119.5") << "system page noise threshold" << "-119.5" << 25 << "OFF";
        QTest::newRow("noise gate dialog -60.4") << "noise gate dialog" << "-60.4" << 85 << "-60dB";
        // Subwoofer values are stored as plain tenths with no 600 offset, so 2.3 is 23, and they
        // show exactly as typed.
        const struct {
            const char *typed;
            int tenths;
        } subs[] = {{"0.7", 7}, {"1.9", 19}, {"2.3", 23}};
        for (const char *sub : {"subwoofer depth", "subwoofer strength"}) {
            for (const auto &v : subs)
                QTest::addRow("%s %s", sub, v.typed) << sub << v.typed << v.tenths << QString(v.typed);
        }
    }
    void typedTenthIsStored()
    {
        QFETCH(QString, entry);
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(QString, shown);
        // Kept alive for the whole test, as it holds the field name and the reader used after
        // typing.
        const Entry e = entryNamed(entry);
        const std::unique_ptr<QWidget> widget = e.build();
        QVERIFY(showActive(widget.get()));
        // Found by object name; a renamed field gives null and stops the test before anything is
        // typed.
        auto *field = widget->findChild<QLineEdit *>(e.field);
        QVERIFY(field);
        // The model is compared first and the field's text second, so a wrong stored value is told
        // apart from a wrong display of a right one.
        typeAndReturn(field, typed);
        QCOMPARE(e.stored(), stored);
        QCOMPARE(field->text(), shown);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below for the test
// slots to be found.
QTEST_MAIN(TestTypedTenths)
#include "tst_typedtenths.moc"
