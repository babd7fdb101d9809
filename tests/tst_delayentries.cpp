#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include <functional>
#include <memory>
#include <mutex>

#include "ModelFixture.h"
#include "PageTestUtil.h"
#include "inputs/DialogInputEQ.h"
#include "speakers/DialogOutSettings.h"
#include "model/EffectFields.h"
#include "model/MacState.h"
#include "outputs/UIOutChItem.h"
#include "system/UIInputMixerItem.h"

namespace {

enum Kind { OutputStrip, InputRow, SurroundStrip, SettingsDialog };

// A delay entry on its own widget, with the stored delay it shows.
struct Entry {
    std::unique_ptr<QWidget> top;
    QLineEdit *field = nullptr;
    std::function<int()> stored;
};

template <class F>
auto locked(F f)
{
    MutexLock lock(gMac.modelMutex);
    return f();
}

// Stores `samples` as channel ch's delay (row ch + 1 of the input dialog; a
// negative ch counts from the end) and builds the widget that shows it.
Entry entryFor(Kind kind, int ch, int samples)
{
    Entry e;
    if (kind == OutputStrip) {
        ch = outputAt(ch);
        locked([&] { gMac.data.output[ch].delay = uint16_t(samples); });
        auto *strip = new UIOutChItem(nullptr);
        strip->setChannel(ch);
        strip->updateUI();
        e.top.reset(strip);
        e.stored = [ch] { return locked([ch] { return int(gMac.data.output[ch].delay); }); };
    } else if (kind == InputRow) {
        // Every input holds the delay, so whichever input the row shows keeps it.
        locked([&] {
            for (InputChannel &in : gMac.data.input)
                in.delay = uint16_t(samples);
        });
        auto *dialog = new DialogInputEQ(nullptr);
        dialog->updateUI();
        const int row = ch < 0 ? DialogInputEQ::kRows + ch + 1 : ch + 1;
        e.top.reset(dialog);
        e.field = dialog->findChild<QLineEdit *>(QString("leDelay_%1").arg(row));
        e.stored = [] {
            return locked([] {
                for (const InputChannel &in : gMac.data.input)
                    if (in.delay != gMac.data.input[0].delay)
                        return -1;
                return int(gMac.data.input[0].delay);
            });
        };
    } else if (kind == SettingsDialog) {
        // The dialog's edits stand for speaker types: the channel carries type 1.
        ch = outputAt(ch);
        locked([&] {
            std::fill(std::begin(gMac.data.speakerType), std::end(gMac.data.speakerType), uint8_t(0));
            gMac.data.speakerType[ch] = 1;
            gMac.data.output[ch].delay = uint16_t(samples);
        });
        auto *dialog = new DialogOutSettings(nullptr);
        dialog->findChild<QComboBox *>("cbDelayUnit")->setCurrentIndex(gMac.var.delayUnit);
        e.top.reset(dialog);
        e.field = dialog->findChild<QLineEdit *>("leSpeakDelay1");
        e.stored = [ch] { return locked([ch] { return int(gMac.data.output[ch].delay); }); };
    } else {
        ch = ch < 0 ? kSurroundChannels + ch : ch;
        locked([&] {
            SurroundSpeaker s = surroundSpeaker(gMac.data, ch);
            s.delay = uint16_t(samples);
            setSurroundSpeaker(gMac.data, ch, s);
        });
        auto *strip = new UIInputMixerItem(nullptr);
        strip->setChannel(ch);
        strip->updateUI();
        e.top.reset(strip);
        e.stored = [ch] { return locked([ch] { return int(surroundSpeaker(gMac.data, ch).delay); }); };
    }
    if (!e.field)
        e.field = e.top->findChild<QLineEdit *>("leDelayVal");
    return e;
}

} // namespace

class TestDelayEntries : public QObject {
    Q_OBJECT

private slots:
    void init() { resetModel(); }

    // Whole centimetres and inches cover several samples: the shown text read
    // back would stand for another count than the one stored.
    void committingTheShownTextKeepsTheDelay_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("samples");
        QTest::addColumn<bool>("leave");
        // 5 samples show 4 cm, which 6 samples show too; 2 and 11 samples
        // show 1 and 3 inches, which reach up to 5 and 12 samples.
        QTest::newRow("output strip, first, cm") << int(OutputStrip) << 0 << 1 << 5 << false;
        QTest::newRow("output strip, last, inch, focus leaves") << int(OutputStrip) << -1 << 2 << 11 << true;
        QTest::newRow("input row, first, inch") << int(InputRow) << 0 << 2 << 2 << false;
        QTest::newRow("input row, last, cm, focus leaves") << int(InputRow) << -1 << 1 << 5 << true;
        QTest::newRow("surround strip, first, cm, focus leaves") << int(SurroundStrip) << 0 << 1 << 5 << true;
        QTest::newRow("surround strip, last, inch") << int(SurroundStrip) << -1 << 2 << 11 << false;
        // The channel settings dialog takes a delay on Return only.
        QTest::newRow("channel settings dialog, first, cm") << int(SettingsDialog) << 0 << 1 << 5 << false;
        QTest::newRow("channel settings dialog, last, inch") << int(SettingsDialog) << -1 << 2 << 11 << false;
    }
    void committingTheShownTextKeepsTheDelay()
    {
        QFETCH(int, kind);
        QFETCH(int, channel);
        QFETCH(int, unit);
        QFETCH(int, samples);
        QFETCH(bool, leave);
        gMac.var.delayUnit = uint16_t(unit);
        Entry e = entryFor(Kind(kind), channel, samples);
        auto *other = new QLineEdit(e.top.get());
        QVERIFY(showActive(e.top.get()));
        QVERIFY(e.field && e.field->isVisible());
        const QString shown = e.field->text();
        QTest::mouseClick(e.field, Qt::LeftButton);
        if (leave) {
            // Typing the shown text again counts as unchanged too.
            QTest::keyClick(e.field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e.field, shown);
            other->setFocus();
        } else {
            QTest::keyClick(e.field, Qt::Key_Return);
        }
        QCOMPARE(e.stored(), samples);
        QCOMPARE(e.field->text(), shown);
    }
};

QTEST_MAIN(TestDelayEntries)
#include "tst_delayentries.moc"
