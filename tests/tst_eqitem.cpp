/*
 * Drives single-band equaliser editors with simulated typing, key presses, clicks and wheel turns,
 * then checks the band stored in the global model, the text shown and the signals sent. A test
 * first puts its starting values into the model and then builds an Editor, which loads them when
 * it is constructed. Input goes to the editor's child widgets, and results are read back through
 * outBand() or gMac. All tests share that one global model, so it is reset before each run. Gains
 * are stored in tenths of a dB around 600, so 660 is +6 dB and 480 is -12 dB.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include <cstring>

#include "EqTestUtil.h"
#include "ModelFixture.h"
#include "eq/BandEditing.h"
#include "eq/EqLook.h"
#include "eq/UIEQItem.h"
#include "model/RecordHelpers.h"

namespace {

// Several tests use this band as resetModel() leaves it and expect results counted from 63 Hz and
// gain 600, for example 64 Hz after one wheel notch. Another band number would need other expected
// values.
constexpr int kBand = 5;

// One visible band editor plus short ways to reach its child widgets. The constructor refreshes
// only once, so the model has to be prepared before an Editor is built, or updateValues() called
// afterwards.
struct Editor {
    explicit Editor(int band = kBand, int ch = 0)
    {
        // The id and channel choose which stored band is read, so both are set before the refresh.
        item.setId(band);
        item.setChannel(ch);
        item.updateValues();
        item.show();
        // Qt gives keyboard focus only to widgets in the active window; without this the tests
        // that move focus between fields would see no focus change.
        QApplication::setActiveWindow(&item);
    }
    // The lookup goes by object name and returns null when no child has it. The extra line edits
    // that tests add have no object name, so they are not found here by mistake.
    QLineEdit *field(const char *name) { return item.findChild<QLineEdit *>(name); }
    QSlider *slider() { return item.findChild<QSlider *>("sbG"); }
    QComboBox *type() { return item.findChild<QComboBox *>("cbType"); }
    QPushButton *bypass() { return item.findChild<QPushButton *>("btnRG"); }
    void type(const char *name, const QString &text) { typeInto(field(name), text); }
    // Has no parent, so it is a top-level window and can be made active. It owns the line edits
    // that tests add as its children and deletes them with itself.
    UIEQItem item{nullptr};
};

// Replaces the whole band, so callers give every value. The braces in the tests fill frequency,
// gain, Q index, a fourth value left at 0, and type, in that order.
void setBand(int ch, int b, EqBand band)
{
    withModel([&] { gMac.data.output[ch].band[b] = band; });
}

} // namespace

// Tests come in pairs: a function ending in _data fills a table, and the function of the same name
// runs once for each row. QFETCH finds a column by its name and type, so both must match what the
// _data function declared.
class TestEqItem : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again before every data row, so an edit
    // made by one row can't reach the next.
    void init() { resetModel(); }

    // A negative output counts from the end and is resolved by outputAt() in the test, so rows
    // don't depend on how many outputs there are. The expected frequency, Q index and gain are all
    // listed in each row, which also catches an edit that changes a neighbouring value.
    void typedValueIsCommitted_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("freq");
        QTest::addColumn<int>("qIndex");
        QTest::addColumn<int>("gain");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("output");
        QTest::addColumn<int>("band");
        // Committed by the focus leaving the field instead of by Return.
        QTest::addColumn<bool>("leave");
        // Band 5 starts at 63 Hz, Q index 7, 0 dB.
        QTest::newRow("gain above range") << "leG" << 0 << "7.5" << 63 << 7 << 660 << "6.0" << 0 << kBand << false;
        // -20 dB is limited to -12 dB, stored as 600 - 120 = 480.
        QTest::newRow("gain below range") << "leG" << 0 << "-20" << 63 << 7 << 480 << "-12.0" << 0 << kBand << false;
        // 1.25 dB is 12.5 steps, rounded away from zero to 13, so 613 is stored and the field
        // shows 1.3. The next row mirrors it: -12.5 becomes -13, giving 587.
        QTest::newRow("gain half away from zero") << "leG" << 0 << "1.25" << 63 << 7 << 613 << "1.3" << 0 << kBand << false;
        QTest::newRow("gain negative half") << "leG" << 0 << "-1.25" << 63 << 7 << 587 << "-1.3" << 0 << kBand << false;
        QTest::newRow("gain lone minus") << "leG" << 0 << "-" << 63 << 7 << 600 << "0.0" << 0 << kBand << false;
        QTest::newRow("frequency above range") << "leF" << 0 << "25000" << 20000 << 7 << 600 << "20000" << 0 << kBand << false;
        QTest::newRow("frequency below range") << "leF" << 0 << "5" << 20 << 7 << 600 << "20" << 0 << kBand << false;
        QTest::newRow("frequency unsnapped") << "leF" << 0 << "1234" << 1234 << 7 << 600 << "1234" << 0 << kBand << false;
        // For type 0 the Q falls as the index rises: index 0 is shown as 28.9 and index 295 as
        // 0.4. A Q that is too small therefore ends at the highest index.
        QTest::newRow("Q below range") << "leQ" << 0 << "0.1" << 63 << 295 << 600 << "0.4" << 0 << kBand << false;
        QTest::newRow("Q above range") << "leQ" << 0 << "40" << 63 << 0 << 600 << "28.9" << 0 << kBand << false;
        QTest::newRow("Q next larger entry") << "leQ" << 0 << "1.5" << 63 << 89 << 600 << "1.5" << 0 << kBand << false;
        // Text that is not a number leaves index 7 in place, and the field goes back to the text
        // of that index.
        QTest::newRow("Q unreadable") << "leQ" << 0 << "1.2.3" << 63 << 7 << 600 << qText(0, 7) << 0 << kBand << false;
        // Type 3 counts the same table from the other end, so here a larger Q has a larger index.
        // The next row shows it: 40 ends at index 295, where type 0 ends at 0.
        QTest::newRow("all-pass Q") << "leQ" << 3 << "1.414" << 63 << 200 << 600 << "1.4" << 0 << kBand << false;
        QTest::newRow("all-pass Q above range") << "leQ" << 3 << "40" << 63 << 295 << 600 << "28.9" << 0 << kBand << false;
        QTest::newRow("gain, last output, last band, focus leaves")
            << "leG" << 0 << "2.5" << 63 << 7 << 625 << "2.5" << -1 << 30 << true;
        QTest::newRow("frequency, first band of CH3, focus leaves")
            << "leF" << 0 << "1234" << 1234 << 7 << 600 << "1234" << 2 << 0 << true;
        QTest::newRow("Q, last output, focus leaves") << "leQ" << 0 << "1.5" << 63 << 89 << 600 << "1.5" << -1 << 30 << true;
        QTest::newRow("gain, last output, Return") << "leG" << 0 << "-3" << 63 << 7 << 570 << "-3.0" << -1 << 30 << false;
    }
    void typedValueIsCommitted()
    {
        QFETCH(QString, field);
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(int, freq);
        QFETCH(int, qIndex);
        QFETCH(int, gain);
        QFETCH(QString, shown);
        QFETCH(int, output);
        QFETCH(int, band);
        QFETCH(bool, leave);
        output = outputAt(output);
        setBand(output, band, EqBand{63, 600, 7, 0, uint8_t(type)});
        // Taken after the band is prepared and before any input, so that a difference later can
        // only come from the edit.
        const OutputChannel first = gMac.data.output[0];
        Editor e(band, output);
        QLineEdit *other = new QLineEdit(&e.item);
        // A child created after its parent is already on screen stays hidden until it is shown,
        // and a hidden widget can't take the focus.
        other->show();
        QSignalSpy spy(&e.item, &UIEQItem::sendEQItem_singals_Update);
        e.type(qPrintable(field), text);
        if (leave)
            other->setFocus();
        else
            QTest::keyClick(e.field(qPrintable(field)), Qt::Key_Return);
        const EqBand b = outBand(output, band);
        QCOMPARE(int(b.freq), freq);
        QCOMPARE(int(b.gain), gain);
        QCOMPARE(int(b.qIndex), qIndex);
        // The field must show the stored value in its own format, not the typed text: 7.5 turns
        // into 6.0.
        QCOMPARE(e.field(qPrintable(field))->text(), shown);
        const int code = field == "leF" ? 1 : field == "leQ" ? 2 : 3;
        // Only the last signal is checked, because the click into the field can first send a
        // selection report with code 0.
        QCOMPARE(spy.last().at(0).toInt(), code);
        QCOMPARE(spy.last().at(1).toInt(), band);
        // An edit in another output must leave every byte of the first output as it was. With
        // output 0 the edit itself changes that record, so the comparison is skipped.
        if (output != 0)
            QCOMPARE(std::memcmp(&gMac.data.output[0], &first, sizeof first), 0);
    }

    // Most one-decimal Q texts stand for two or more table entries.
    void unchangedQTextKeepsTheQ_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("qIndex");
        QTest::newRow("index 8") << 0 << 8;
        QTest::newRow("index 150") << 0 << 150;
        QTest::newRow("all-pass index 290") << 3 << 290;
    }
    // Since several indexes share one text, turning the text back into an index could land on a
    // neighbour and change the sound without the user having changed anything. The stored index
    // must survive both Return on untouched text and the same text typed again.
    void unchangedQTextKeepsTheQ()
    {
        QFETCH(int, type);
        QFETCH(int, qIndex);
        setBand(0, kBand, EqBand{63, 600, uint16_t(qIndex), 0, uint8_t(type)});
        Editor e;
        QLineEdit *q = e.field("leQ");
        QTest::mouseClick(q, Qt::LeftButton);
        QTest::keyClick(q, Qt::Key_Return);
        QCOMPARE(int(outBand(0, kBand).qIndex), qIndex);
        // Typing the same text again counts as unchanged too.
        e.type("leQ", qText(type, qIndex));
        QTest::keyClick(q, Qt::Key_Return);
        QCOMPARE(int(outBand(0, kBand).qIndex), qIndex);
    }

    // Both ways of leaving a field are tried while it is empty: setting the focus elsewhere in
    // code, then clicking another field. Neither may write a zero or a range limit over 3.0 dB or
    // 63 Hz.
    void emptyFieldKeepsTheValue()
    {
        setBand(0, kBand, EqBand{63, 630, 7, 0, 0});
        Editor e;
        e.type("leG", "");
        e.field("leF")->setFocus();
        e.type("leF", "");
        QTest::mouseClick(e.field("leQ"), Qt::LeftButton);
        const EqBand b = outBand(0, kBand);
        QCOMPARE(int(b.gain), 630);
        QCOMPARE(int(b.freq), 63);
        // The field shows the stored value again only at the next refresh; nothing was written.
        e.item.updateValues();
        QCOMPARE(e.field("leG")->text(), QString("3.0"));
    }

    // With eqMode 1 the frequency and Q fields are disabled, while the gain still takes input: 2
    // dB is stored as 620 and reported with code 3.
    void graphicChannelReShowsOnly()
    {
        withModel([] { gMac.data.output[0].eqMode = 1; });
        Editor e;
        e.item.setSelected(false);
        QVERIFY(!e.field("leF")->isEnabled());
        QVERIFY(!e.field("leQ")->isEnabled());
        QCOMPARE(e.field("leF")->styleSheet(), QString(kStyleDim));
        QSignalSpy spy(&e.item, &UIEQItem::sendEQItem_singals_Update);
        // The gain is edited also in a graphic channel.
        e.type("leG", "2");
        QTest::keyClick(e.field("leG"), Qt::Key_Return);
        QCOMPARE(int(outBand(0, kBand).gain), 620);
        QCOMPARE(int(outBand(0, kBand).freq), 63);
        QCOMPARE(spy.last().at(0).toInt(), 3);
    }

    void focusLossCommitsOnlyForTheBandEditors_data()
    {
        QTest::addColumn<int>("owner");
        QTest::addColumn<int>("gain");
        QTest::newRow("band editor owns the keys") << 1 << 640;
        QTest::newRow("an output strip took them") << 4 << 600;
    }
    // Leaving the field stores the typed 4 dB as 640 while the key owner is 1. With owner 4 the
    // typed text is dropped and the gain stays at 600.
    void focusLossCommitsOnlyForTheBandEditors()
    {
        QFETCH(int, owner);
        QFETCH(int, gain);
        Editor e;
        QLineEdit *other = new QLineEdit(&e.item);
        other->show();
        e.type("leG", "4");
        // Set after the typing, so that nothing done by the click into the field can replace the
        // owner under test.
        withModel([&] { gMac.keyOwner = owner; });
        other->setFocus();
        QCOMPARE(int(outBand(0, kBand).gain), gain);
    }

    // A second commit would report the band again and make it current once
    // more, after the user may have picked another band.
    void focusLossAfterReturnDoesNotCommitAgain()
    {
        Editor e;
        QLineEdit *other = new QLineEdit(&e.item);
        other->show();
        QSignalSpy spy(&e.item, &UIEQItem::sendEQItem_singals_Update);
        e.type("leG", "4");
        QTest::keyClick(e.field("leG"), Qt::Key_Return);
        other->setFocus();
        QCOMPARE(int(outBand(0, kBand).gain), 640);
        QCOMPARE(spy.count(), 2);   // the press's selection and one gain report
        QCOMPARE(spy.last().at(0).toInt(), 3);
    }

    // One key press moves a field by one stored unit: 1 Hz, one table entry or 0.1 dB. Up lowers
    // the Q for both types, which means index 50 to 51 for a peak but 50 to 49 for an all-pass,
    // whose indexes run the other way.
    void arrowKeysStepTheirField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("freq");
        QTest::addColumn<int>("qIndex");
        QTest::addColumn<int>("gain");
        QTest::newRow("frequency up") << "leF" << 0 << int(Qt::Key_Up) << 64 << 50 << 600;
        QTest::newRow("frequency down") << "leF" << 0 << int(Qt::Key_Down) << 62 << 50 << 600;
        QTest::newRow("Q up widens a peak") << "leQ" << 0 << int(Qt::Key_Up) << 63 << 51 << 600;
        QTest::newRow("Q down") << "leQ" << 0 << int(Qt::Key_Down) << 63 << 49 << 600;
        QTest::newRow("all-pass Q up") << "leQ" << 3 << int(Qt::Key_Up) << 63 << 49 << 600;
        QTest::newRow("gain up") << "leG" << 0 << int(Qt::Key_Up) << 63 << 50 << 601;
        QTest::newRow("gain down") << "leG" << 0 << int(Qt::Key_Down) << 63 << 50 << 599;
    }
    void arrowKeysStepTheirField()
    {
        QFETCH(QString, field);
        QFETCH(int, type);
        QFETCH(int, key);
        QFETCH(int, freq);
        QFETCH(int, qIndex);
        QFETCH(int, gain);
        setBand(0, kBand, EqBand{63, 600, 50, 0, uint8_t(type)});
        Editor e;
        QTest::mouseClick(e.field(qPrintable(field)), Qt::LeftButton);
        QTest::keyClick(e.field(qPrintable(field)), Qt::Key(key));
        const EqBand b = outBand(0, kBand);
        QCOMPARE(int(b.freq), freq);
        QCOMPARE(int(b.qIndex), qIndex);
        QCOMPARE(int(b.gain), gain);
    }

    // Each field stops at both ends of its range, by arrow key and by wheel alike.
    void stepsStopAtTheRangeEnds_data()
    {
        QTest::addColumn<bool>("wheel");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("value");
        // Runs the same eight cases once by key and once by wheel, with the input method in the
        // row name so that a failure tells which one it was.
        for (bool wheel : {false, true}) {
            const char *by = wheel ? "wheel" : "key";
            QTest::addRow("%s: gain up to +6 dB", by) << wheel << 3 << 659 << true << 660;
            QTest::addRow("%s: gain up at +6 dB", by) << wheel << 3 << 660 << true << 660;
            QTest::addRow("%s: gain down to -12 dB", by) << wheel << 3 << 481 << false << 480;
            QTest::addRow("%s: gain down at -12 dB", by) << wheel << 3 << 480 << false << 480;
            QTest::addRow("%s: frequency up at 20 kHz", by) << wheel << 1 << 20000 << true << 20000;
            QTest::addRow("%s: frequency down at 20 Hz", by) << wheel << 1 << 20 << false << 20;
            QTest::addRow("%s: Q at the table's top", by) << wheel << 2 << 295 << true << 295;
            QTest::addRow("%s: Q at the table's bottom", by) << wheel << 2 << 0 << false << 0;
        }
    }
    void stepsStopAtTheRangeEnds()
    {
        QFETCH(bool, wheel);
        QFETCH(int, field);
        QFETCH(int, start);
        QFETCH(bool, up);
        QFETCH(int, value);
        EqBand band{63, 600, 7, 0, 0};
        // Picks the stored value under test by field number: 1 is frequency, 2 is Q and 3 is gain,
        // the same numbers the signal uses as codes. One member pointer then serves both for the
        // start value and for the final check.
        uint16_t EqBand::*member = field == 1 ? &EqBand::freq : field == 2 ? &EqBand::qIndex : &EqBand::gain;
        band.*member = uint16_t(start);
        setBand(0, kBand, band);
        // The wheel acts on the current band and its chosen field, so both are set up here. The
        // key path picks its field by clicking it instead.
        withModel([&] {
            gMac.var.curOutBand = kBand;
            gMac.outBandField = field;
        });
        Editor e;
        const char *names[4] = {"", "leF", "leQ", "leG"};
        if (wheel) {
            QVERIFY(sendWheel(&e.item, QPoint(5, 60), up ? 120 : -120));
        } else {
            QTest::mouseClick(e.field(names[field]), Qt::LeftButton);
            QTest::keyClick(e.field(names[field]), up ? Qt::Key_Up : Qt::Key_Down);
        }
        QCOMPARE(int(outBand(0, kBand).*member), value);
    }

    // The click comes first and the owner changes afterwards, so the field still has the focus
    // when Up arrives and only the owner can stop the step.
    void keysAreIgnoredWhileAStripOwnsThem()
    {
        Editor e;
        QTest::mouseClick(e.field("leG"), Qt::LeftButton);
        withModel([] { gMac.keyOwner = 4; });
        QTest::keyClick(e.field("leG"), Qt::Key_Up);
        QCOMPARE(int(outBand(0, kBand).gain), 600);
    }

    // Bands run from 0 to 30 and the walk wraps round. Wrapping to the right also moves one field
    // on, in the order frequency, Q, gain and back to frequency; wrapping to the left moves one
    // field back. Inside the row the field stays the same.
    void leftAndRightWalkTheRow_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("fieldBefore");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("fieldAfter");
        QTest::newRow("right within the row") << 5 << int(Qt::Key_Right) << 3 << 6 << 3;
        QTest::newRow("left within the row") << 5 << int(Qt::Key_Left) << 1 << 4 << 1;
        QTest::newRow("right from the last, gain to frequency") << 30 << int(Qt::Key_Right) << 3 << 0 << 1;
        QTest::newRow("right from the last, frequency to Q") << 30 << int(Qt::Key_Right) << 1 << 0 << 2;
        QTest::newRow("left from the first, frequency to gain") << 0 << int(Qt::Key_Left) << 1 << 30 << 3;
        QTest::newRow("left from the first, gain to Q") << 0 << int(Qt::Key_Left) << 3 << 30 << 2;
    }
    void leftAndRightWalkTheRow()
    {
        QFETCH(int, band);
        QFETCH(int, key);
        QFETCH(int, fieldBefore);
        QFETCH(int, target);
        QFETCH(int, fieldAfter);
        Editor e(band);
        const char *names[4] = {"", "leF", "leQ", "leG"};
        QTest::mouseClick(e.field(names[fieldBefore]), Qt::LeftButton);
        // Created after the click, so the selection report of that click is not counted and the
        // key press must account for the single signal.
        QSignalSpy spy(&e.item, &UIEQItem::sendEQItem_singals_Update);
        QTest::keyClick(e.field(names[fieldBefore]), Qt::Key(key));
        QCOMPARE(spy.count(), 1);
        // Code 0 with the target band asks for that band to become current; the editor reports the
        // move by signal, and the new field is found in outBandField.
        QCOMPARE(spy.at(0).at(0).toInt(), 0);
        QCOMPARE(spy.at(0).at(1).toInt(), target);
        QCOMPARE(gMac.outBandField, fieldAfter);
        QVERIFY(!e.field(names[fieldBefore])->hasSelectedText());
    }

    void wheelStepsOnlyTheCurrentBand_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("freq");
        QTest::addColumn<int>("gain");
        QTest::newRow("current band, frequency") << kBand << 0 << 1 << 120 << 64 << 600;
        QTest::newRow("current band, gain down") << kBand << 0 << 3 << -120 << 63 << 599;
        QTest::newRow("another band is current") << 2 << 0 << 1 << 120 << 63 << 600;
        QTest::newRow("with Ctrl") << kBand << int(Qt::ControlModifier) << 3 << 120 << 63 << 600;
        QTest::newRow("no field yet") << kBand << 0 << 0 << 120 << 63 << 600;
    }
    void wheelStepsOnlyTheCurrentBand()
    {
        QFETCH(int, current);
        QFETCH(int, modifiers);
        QFETCH(int, field);
        QFETCH(int, delta);
        QFETCH(int, freq);
        QFETCH(int, gain);
        withModel([&] {
            gMac.var.curOutBand = int16_t(current);
            gMac.outBandField = field;
        });
        Editor e;
        // sendWheel() must return true in every row, including those where the value has to stay
        // as it is.
        QVERIFY(sendWheel(&e.item, QPoint(5, 60), delta, Qt::KeyboardModifiers(modifiers)));
        QCOMPARE(int(outBand(0, kBand).freq), freq);
        QCOMPARE(int(outBand(0, kBand).gain), gain);
    }

    // A QSlider steps by itself on a wheel turn, and the model is set up so that the editor would
    // step the gain as well. Neither may happen, so both the position and the gain are compared.
    void wheelOverTheSliderIsSwallowed()
    {
        withModel([] {
            gMac.var.curOutBand = kBand;
            gMac.outBandField = 3;
        });
        Editor e;
        const int pos = e.slider()->value();
        sendWheel(e.slider(), QPoint(5, 5), 120);
        QCOMPARE(e.slider()->value(), pos);
        QCOMPARE(int(outBand(0, kBand).gain), 600);
    }

    // The 180 gain steps spread over 240 slider positions, so position = (gain - 480) * 4 / 3. For
    // 0 dB that is 120 * 4 / 3 = 160.
    void sliderMapsToTheGain_data()
    {
        QTest::addColumn<int>("gain");
        QTest::addColumn<int>("position");
        QTest::newRow("+6 dB at the top") << 660 << 240;
        QTest::newRow("-12 dB at the bottom") << 480 << 0;
        QTest::newRow("0 dB") << 600 << 160;
    }
    void sliderMapsToTheGain()
    {
        QFETCH(int, gain);
        QFETCH(int, position);
        setBand(0, kBand, EqBand{63, uint16_t(gain), 7, 0, 0});
        Editor e;
        QCOMPARE(e.slider()->value(), position);
        QSignalSpy spy(&e.item, &UIEQItem::sendEQItem_singals_Update);
        // The way back is gain = 480 + position * 3 / 4, here 480 + 90 = 570, which is -3.0 dB.
        e.slider()->setValue(120);
        QCOMPARE(int(outBand(0, kBand).gain), 570);
        QCOMPARE(e.field("leG")->text(), QString("-3.0"));
        QCOMPARE(gMac.keyOwner, 1);
        // Another band was current: the editor asks to become current first.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toInt(), 0);
        QCOMPARE(spy.at(1).at(0).toInt(), 3);
    }

    // The knob shows whole wherever it stands, also at the top of the slider.
    void sliderKnobStaysInView()
    {
        // Draws the slider at the given gain and counts the pixels that have a clear colour. Greys
        // have equal red and blue, so the difference between the two separates the knob from them.
        const auto knobPixels = [](int gain) {
            setBand(0, kBand, EqBand{63, uint16_t(gain), 7, 0, 0});
            Editor e;
            const QImage image = e.slider()->grab().toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Neither the groove's grey nor the background.
                    count += c.alpha() > 128 && std::abs(c.red() - c.blue()) > 20 ? 1 : 0;
                }
            }
            return count;
        };
        // The knob at the lowest position is the yardstick for the others. At least 21 pixels are
        // required first, since with a count of zero the later comparisons would pass without any
        // knob being drawn.
        const int bottom = knobPixels(480);
        QVERIFY(bottom > 20);
        // A tenth of the pixels may be missing, which leaves room for small drawing differences
        // but not for a knob cut off at the edge.
        QVERIFY2(knobPixels(660) >= bottom * 9 / 10, qPrintable(QString::number(knobPixels(660))));
        QVERIFY(knobPixels(650) >= bottom * 9 / 10);
    }

    // Each output keeps its own bypassed gain: two outputs' editors of one band, bypassed one after
    // the other, each restore their own.
    void bypassAndRestore_data()
    {
        QTest::addColumn<int>("output");
        QTest::addColumn<int>("neighbour");
        QTest::addColumn<int>("band");
        QTest::newRow("first output") << 0 << 1 << kBand;
        QTest::newRow("last output, last band") << -1 << -2 << 30;
    }
    void bypassAndRestore()
    {
        QFETCH(int, output);
        QFETCH(int, neighbour);
        QFETCH(int, band);
        output = outputAt(output);
        neighbour = outputAt(neighbour);
        // Fills both saved gains with 0 dB, so the 630 and 545 restored later can only have been
        // saved by the bypass clicks.
        withModel([&] { gMac.savedOutGains[output][band] = gMac.savedOutGains[neighbour][band] = 600; });
        setBand(output, band, EqBand{63, 630, 7, 0, 0});
        setBand(neighbour, band, EqBand{63, 545, 7, 0, 0});
        Editor e(band, output);
        Editor n(band, neighbour);
        QTest::mouseClick(e.bypass(), Qt::LeftButton);
        // Both editors are bypassed before either is restored. If they shared one saved value, the
        // first would come back with 545 instead of 630.
        QTest::mouseClick(n.bypass(), Qt::LeftButton);
        QCOMPARE(int(outBand(output, band).gain), 600);
        QCOMPARE(int(outBand(neighbour, band).gain), 600);
        QCOMPARE(e.field("leG")->text(), QString("0.0"));
        QTest::mouseClick(e.bypass(), Qt::LeftButton);
        QCOMPARE(int(outBand(output, band).gain), 630);
        QCOMPARE(e.field("leG")->text(), QString("3.0"));
        QTest::mouseClick(n.bypass(), Qt::LeftButton);
        QCOMPARE(int(outBand(neighbour, band).gain), 545);
    }

    void typeChanges_data()
    {
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("qIndex");
        QTest::addColumn<QString>("q");
        // Both changes turn index 52 into 295 - 52 = 243. An all-pass reads the table from the
        // other end, so its shown Q stays the same, while HS reads it like PK and shows the Q of
        // entry 243.
        QTest::newRow("PK to AP keeps the Q shown") << 3 << 243 << qText(0, 52);
        QTest::newRow("PK to HS mirrors the index") << 1 << 243 << qText(0, 243);
    }
    void typeChanges()
    {
        QFETCH(int, to);
        QFETCH(int, qIndex);
        QFETCH(QString, q);
        setBand(0, kBand, EqBand{63, 630, 52, 0, 0});
        Editor e;
        QSignalSpy spy(&e.item, &UIEQItem::sendEQItem_singals_Update);
        // The position in the list is the stored type number, and setting it from code also sends
        // the combo box's change signal, as a user's choice would.
        e.type()->setCurrentIndex(to);
        const EqBand b = outBand(0, kBand);
        QCOMPARE(int(b.type), to);
        QCOMPARE(int(b.qIndex), qIndex);
        QCOMPARE(e.field("leQ")->text(), q);
        QCOMPARE(spy.last().at(0).toInt(), 0);
        const bool allPass = to == 3;
        QCOMPARE(int(gMac.var.isAPTrigger[0][kBand]), allPass ? 1 : 0);
        // An all-pass band holds 0 dB and its gain cannot be edited.
        QCOMPARE(int(b.gain), allPass ? 600 : 630);
        QCOMPARE(e.field("leG")->isEnabled(), !allPass);
        QCOMPARE(e.slider()->isEnabled(), !allPass);
        // Icons have no comparison of their own, so both are drawn at the same size and compared
        // as images.
        QCOMPARE(e.bypass()->icon().pixmap(14).toImage(),
                 QIcon(allPass ? ":/images/eq_reset_APnormal.png" : ":/images/eq_reset_press.png").pixmap(14).toImage());
    }

    // Refreshing an all-pass band deals with a gain field that can't be edited; that must not pull
    // the keyboard focus away from where the user is typing.
    void allPassRefreshKeepsFocusElsewhere()
    {
        setBand(0, kBand, EqBand{63, 600, 52, 0, 3});
        Editor e;
        QLineEdit *other = new QLineEdit(&e.item);
        other->show();
        other->setFocus();
        // Confirms that the focus really was there before the refresh, so that a failure of the
        // last check can only be due to the refresh.
        QVERIFY(other->hasFocus());
        e.item.updateValues();
        QVERIFY(other->hasFocus());
    }

    // An index beyond the table is limited to 295 for display only. The stored 9999 stays, even
    // when the editor is selected, because showing or selecting a band must not write to the
    // model.
    void hostileStoredValuesAreShownBounded()
    {
        setBand(0, kBand, EqBand{63, 600, 9999, 0, 0});
        Editor e;
        QCOMPARE(e.field("leQ")->text(), qText(0, 295));
        e.item.setSelected(true);
        QCOMPARE(int(outBand(0, kBand).qIndex), 9999);
    }

    // Repeating a refresh and a selection that change nothing must leave the style text as it was
    // and send no signal, or listeners would react to an edit that didn't happen.
    void refreshSetsNoStyleTwice()
    {
        Editor e;
        e.item.setSelected(true);
        QLineEdit *g = e.field("leG");
        const QString style = g->styleSheet();
        QSignalSpy none(&e.item, &UIEQItem::sendEQItem_singals_Update);
        e.item.updateValues();
        e.item.setSelected(true);
        QCOMPARE(g->styleSheet(), style);
        QCOMPARE(none.count(), 0);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included below it
// because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_MAIN(TestEqItem)
#include "tst_eqitem.moc"
