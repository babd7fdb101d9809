/*
 * Exercises the input EQ dialog through its child widgets and compares the outcome with the shared
 * gMac model. A test sets the source and delays in the model, builds a dialog, calls updateUI to
 * load them, then sends key, mouse or wheel events and reads the model back. The rows shown stand
 * for a run of consecutive inputs whose start depends on the source, so the expected values turn
 * on that mapping. The helpers that touch the input records lock modelMutex for the access alone,
 * so no lock is held while the dialog handles an event.
 */
#include "InputsTestUtil.h"
#include "eq/UIEQItemIN.h"
#include "inputs/DialogInputEQ.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Rows count from 1, as in the object names. The callers dereference the result unchecked, so the
// row must exist in the form.
QLineEdit *field(QWidget &dialog, int row) { return dialog.findChild<QLineEdit *>(QString("leDelay_%1").arg(row)); }
QPushButton *rowButton(QWidget &dialog, int row)
{
    return dialog.findChild<QPushButton *>(QString("btnCh_%1").arg(row));
}

// Selection and hover are read from the style sheet text, so the match depends on the exact
// spelling, with no space after the colon.
bool isGold(QPushButton *button) { return button->styleSheet().contains("color:#CBAF87"); }

int shownRowCount(QWidget &dialog)
{
    int n = 0;
    // isVisibleTo asks whether the row would be visible if the dialog were, so the count also
    // holds for a dialog that was never shown.
    for (int r = 1; r <= DialogInputEQ::kRows; ++r)
        n += dialog.findChild<QGroupBox *>(QString("gbLy_%1").arg(r))->isVisibleTo(&dialog) ? 1 : 0;
    return n;
}

// Writes the model behind the dialog's back, in samples. A field shows the new value after the
// next updateUI.
void setDelay(int input, int samples)
{
    MutexLock lock(gMac.modelMutex);
    gMac.data.input[input].delay = uint16_t(samples);
}

int delayOf(int input)
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.input[input].delay;
}

// Copies the bytes of the whole input array, so a later change to the model does not alter a
// snapshot. Comparing two snapshots finds a write to any field of any input.
QByteArray inputRecords()
{
    MutexLock lock(gMac.modelMutex);
    return QByteArray(reinterpret_cast<const char *>(gMac.data.input), int(sizeof gMac.data.input));
}


// sendEvent delivers at once and does not take ownership, which is why the event can live on the
// stack.
void sendEvent(QWidget *target, QEvent::Type type)
{
    QEvent event(type);
    QApplication::sendEvent(target, &event);
}

} // namespace

// Qt Test runs the private slots as tests, except initTestCase, init and the _data slots, which
// supply the rows for the test of the same name.
class TestDialogInputEQ : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initScreenTests(); }
    void init()
    {
        resetScreenTest();
        // Runs before each data row. Every input gets a different delay, such as 70 for input 7,
        // so a row that shows or edits the wrong input gives a wrong number.
        for (int i = 0; i < kChannelSlots; ++i)
            setDelay(i, i * 10);
    }

    void rowsBySource_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("firstInput");
        // Source 1 starts at input 0, source 3 at 6, source 2 at 14, while 0, 4 and 5 share inputs
        // 12 and 13 and their labels.
        QTest::newRow("high-level")
            << 1 << QStringList{"Hi.Level 1", "Hi.Level 2", "Hi.Level 3", "Hi.Level 4", "Hi.Level 5", "Hi.Level 6"}
            << 0;
        QTest::newRow("low-level") << 3 << QStringList{"AUX1", "AUX2", "AUX3", "AUX4", "AUX5", "AUX6"} << 6;
        QTest::newRow("Bluetooth") << 2 << QStringList{"Bt-L", "Bt-R"} << 14;
        QTest::newRow("optical") << 0 << QStringList{"SPDIF L\nSPDIF Coax L", "SPDIF R\nSPDIF Coax R"} << 12;
        QTest::newRow("coaxial") << 4 << QStringList{"SPDIF L\nSPDIF Coax L", "SPDIF R\nSPDIF Coax R"} << 12;
        QTest::newRow("USB drive") << 5 << QStringList{"SPDIF L\nSPDIF Coax L", "SPDIF R\nSPDIF Coax R"} << 12;
    }
    void rowsBySource()
    {
        QFETCH(int, source);
        QFETCH(QStringList, labels);
        QFETCH(int, firstInput);
        setInputSource(source);
        DialogInputEQ dialog(nullptr);
        dialog.updateUI();
        QCOMPARE(shownRowCount(dialog), labels.size());
        for (int r = 0; r < labels.size(); ++r) {
            QCOMPARE(rowButton(dialog, r + 1)->text(), labels[r]);
            // The text is in milliseconds at 48 samples each: the first Bluetooth row is input 14
            // with 140 samples, shown as 2.917.
            QCOMPARE(field(dialog, r + 1)->text(), QString::asprintf("%.3f", (firstInput + r) * 10 / 48.0));
            // After a refresh the first row is the selected one, which curInCh below must agree
            // with.
            QCOMPARE(isGold(rowButton(dialog, r + 1)), r == 0);
        }
        QCOMPARE(int(gMac.var.curInCh), firstInput);
        // Showing the source never rewrites it.
        QCOMPARE(inputSource(), source);
        QVERIFY(!gMac.var.isSourceChanged);
        // Source 5 has no entry of its own in the box and appears as index 4, while the model
        // keeps 5.
        QCOMPARE(dialog.findChild<QComboBox *>("cbInputSource")->currentIndex(), std::min(source, 4));
    }

    // Units are 0 for milliseconds, 1 for centimetres and 2 for inches. Whatever the unit, the
    // model holds whole samples from 0 to 480, and the field is rewritten from the stored value.
    void typedDelayPerUnit_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("samples");
        QTest::addColumn<QString>("shown");
        // The source shown, the row typed into (from 1), the input it stands for and the
        // input of the selected first row.
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("selected");
        QTest::newRow("10 ms") << 0 << "10" << 480 << "10.000" << 3 << 2 << 7 << 6;
        QTest::newRow("11 ms is the limit") << 0 << "11" << 480 << "10.000" << 3 << 2 << 7 << 6;
        // 9.99 * 48 is 479.52 and is cut to 479, which reads back as 479 / 48 = 9.979 rather than
        // the text typed.
        QTest::newRow("9.99 ms") << 0 << "9.99" << 479 << "9.979" << 3 << 2 << 7 << 6;
        QTest::newRow("0 ms") << 0 << "0" << 0 << "0.000" << 3 << 2 << 7 << 6;
        QTest::newRow("1 ms") << 0 << "1" << 48 << "1.000" << 3 << 2 << 7 << 6;
        // Text that does not parse leaves the 70 samples from init on input 7, and the field
        // returns to 70 / 48 = 1.458.
        QTest::newRow("not a number") << 0 << "1.2.3" << 70 << "1.458" << 3 << 2 << 7 << 6;
        QTest::newRow("346 cm is the limit") << 1 << "346" << 480 << "346" << 3 << 2 << 7 << 6;
        QTest::newRow("35 cm") << 1 << "35" << 49 << "35" << 3 << 2 << 7 << 6;
        // The entry is capped at 480 samples, and the field then shows that limit in inches, 136.
        QTest::newRow("500 in is the limit") << 2 << "500" << 480 << "136" << 3 << 2 << 7 << 6;
        QTest::newRow("first row of the first input") << 0 << "1" << 48 << "1.000" << 1 << 1 << 0 << 0;
        QTest::newRow("last low-level row") << 0 << "1" << 48 << "1.000" << 3 << 6 << 11 << 6;
        QTest::newRow("Bluetooth right, the last input") << 1 << "35" << 49 << "35" << 2 << 2 << 15 << 14;
    }
    void typedDelayPerUnit()
    {
        QFETCH(int, unit);
        QFETCH(QString, text);
        QFETCH(int, samples);
        QFETCH(QString, shown);
        QFETCH(int, source);
        QFETCH(int, row);
        QFETCH(int, input);
        QFETCH(int, selected);
        gMac.var.delayUnit = uint16_t(unit);
        setInputSource(source);
        DialogInputEQ dialog(nullptr);
        dialog.updateUI();
        // Taken after updateUI, because a refresh can itself change the records: it switches the
        // eqMode of the selected input.
        const QByteArray before = inputRecords();
        typeAndReturn(field(dialog, row), text);
        QCOMPARE(delayOf(input), samples);
        QCOMPARE(field(dialog, row)->text(), shown);
        // Only that input's delay changed.
        setDelay(input, input * 10);
        QCOMPARE(inputRecords(), before);
        // The EQ stays on the selected first row.
        QCOMPARE(int(gMac.var.curInCh), selected);
    }

    void leavingAnEditedFieldCommits()
    {
        setInputSource(1);
        DialogInputEQ dialog(nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.updateUI();
        QTest::mouseClick(field(dialog, 4), Qt::LeftButton);
        // The click selects the whole text, possibly a little later, so the test waits for that.
        // Otherwise the typed 2 would be inserted into the old text instead of replacing it.
        QTRY_COMPARE(field(dialog, 4)->selectedText(), field(dialog, 4)->text());
        QTest::keyClicks(field(dialog, 4), "2");
        // Pressing another field moves the focus away without Return, and that alone must commit 2
        // ms as 2 * 48 = 96 samples. The field entered keeps its 40.
        QTest::mouseClick(field(dialog, 5), Qt::LeftButton);
        QCOMPARE(delayOf(3), 96);
        QCOMPARE(field(dialog, 4)->text(), QString("2.000"));
        QCOMPARE(delayOf(4), 40);
    }

    void stepsStayWithinTheLimit_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("samples");
        QTest::newRow("Up") << 100 << int(Qt::Key_Up) << 101;
        QTest::newRow("Up at the limit") << 480 << int(Qt::Key_Up) << 480;
        QTest::newRow("Down at 0") << 0 << int(Qt::Key_Down) << 0;
        // A stored delay above 480 is not corrected by being shown. Up brings it down to the
        // limit, while Down takes a single sample off, from 500 to 499.
        QTest::newRow("Up above the limit") << 500 << int(Qt::Key_Up) << 480;
        QTest::newRow("Down above the limit") << 500 << int(Qt::Key_Down) << 499;
    }
    void stepsStayWithinTheLimit()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, samples);
        setInputSource(2);
        setDelay(15, start);
        DialogInputEQ dialog(nullptr);
        dialog.updateUI();
        QCOMPARE(field(dialog, 2)->text(), QString::asprintf("%.3f", start / 48.0));
        QTest::keyClick(field(dialog, 2), Qt::Key(key));
        QCOMPARE(delayOf(15), samples);
        // Stepping row 2, input 15, leaves the selection on row 1, input 14.
        QCOMPARE(int(gMac.var.curInCh), 14);
    }

    void wheelStepsTheFieldPressedLast_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("first row") << 1;
        QTest::newRow("middle row") << 3;
        QTest::newRow("last row") << 6;
    }
    void wheelStepsTheFieldPressedLast()
    {
        QFETCH(int, row);
        const int input = row - 1;
        setInputSource(1);
        setDelay(input, 20);
        DialogInputEQ dialog(nullptr);
        dialog.show();
        dialog.updateUI();
        const QByteArray before = inputRecords();
        // No field has been pressed yet, so the wheel has nothing to step and the records must
        // stay as they were.
        sendWheel(&dialog, 120);
        QCOMPARE(inputRecords(), before);
        QTest::mouseClick(field(dialog, row), Qt::LeftButton);
        // A wheel the children do not take reaches the dialog wherever it turns.
        sendWheel(&dialog, 120);
        QCOMPARE(delayOf(input), 21);
        sendWheel(&dialog, -120);
        // The two turns together take 21 to 19: one sample for the turn of -120 and one for the
        // zero turn, which counts as a step down.
        sendWheel(&dialog, 0);
        QCOMPARE(delayOf(input), 19);
        // With Ctrl held the wheel leaves the delay alone.
        sendWheel(&dialog, 120, Qt::ControlModifier);
        QCOMPARE(delayOf(input), 19);
    }

    // A field pressed in the six-row mode may be hidden after a switch to Bluetooth:
    // its row would stand for an input beyond the sixteen records. A field still
    // shown keeps the wheel, as its row's input of the new mode.
    void wheelAfterSourceSwitch_data()
    {
        // A stepped value of -1 means that no input may change. Row 3 under Bluetooth would be 14
        // + 2 = 16, one past the last index, 15.
        QTest::addColumn<int>("pressed");
        QTest::addColumn<int>("stepped");
        QTest::newRow("first row, still shown") << 1 << 14;
        QTest::newRow("last row shown") << 2 << 15;
        QTest::newRow("first row hidden") << 3 << -1;
        QTest::newRow("last row hidden") << 6 << -1;
    }
    void wheelAfterSourceSwitch()
    {
        QFETCH(int, pressed);
        QFETCH(int, stepped);
        setInputSource(1);
        DialogInputEQ dialog(nullptr);
        dialog.show();
        dialog.updateUI();
        QTest::mouseClick(field(dialog, pressed), Qt::LeftButton);
        chooseWithKeys(dialog.findChild<QComboBox *>("cbInputSource"), 2);
        QCOMPARE(inputSource(), 2);
        dialog.updateUI();
        if (stepped >= 0)
            setDelay(stepped, 30);
        // Taken after the delay is set to 30, so the step to 31 is the one difference to undo
        // before the comparison.
        QByteArray expected = inputRecords();
        // The outputs are compared as well, since a write for an input past 15 would fall outside
        // the bytes inputRecords copies.
        const QByteArray outputsBefore = outputRecords();
        sendWheel(&dialog, 120);
        if (stepped >= 0) {
            QCOMPARE(delayOf(stepped), 31);
            setDelay(stepped, 30);
        }
        QCOMPARE(inputRecords(), expected);
        QCOMPARE(outputRecords(), outputsBefore);
    }

    // The index doubles as the source number, because the test expects inputSource() to equal the
    // entry chosen.
    void choosingASourceShowsItsRows_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("firstInput");
        QTest::newRow("Bluetooth") << 2 << 2 << 14;
        QTest::newRow("optical, the first entry") << 0 << 2 << 12;
        QTest::newRow("low-level") << 3 << 6 << 6;
        QTest::newRow("coaxial, the last entry") << 4 << 2 << 12;
    }
    void choosingASourceShowsItsRows()
    {
        QFETCH(int, index);
        QFETCH(int, rows);
        QFETCH(int, firstInput);
        setInputSource(1);
        DialogInputEQ dialog(nullptr);
        dialog.show();
        dialog.updateUI();
        // Created after updateUI, so signals from the first refresh do not count.
        QSignalSpy changed(&dialog, &DialogInputEQ::send_Signals_InputSourceChange);
        chooseWithKeys(dialog.findChild<QComboBox *>("cbInputSource"), index);
        QCOMPARE(inputSource(), index);
        QVERIFY(gMac.var.isSourceChanged);
        QVERIFY(changed.count() >= 1);
        // No updateUI is called after the choice: the dialog must rearrange its rows and reset the
        // selection by itself.
        QCOMPARE(shownRowCount(dialog), rows);
        QCOMPARE(int(gMac.var.curInCh), firstInput);
        QVERIFY(isGold(rowButton(dialog, 1)));
    }

    // Row 1 must not appear here as the selected row, since the test expects it to lose its gold
    // after the pointer leaves.
    void rowButtonsSelectAndHover_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("input");
        QTest::newRow("a middle low-level row") << 3 << 4 << 9;
        QTest::newRow("the last low-level row") << 3 << 6 << 11;
        QTest::newRow("Bluetooth right, the last input") << 2 << 2 << 15;
    }
    void rowButtonsSelectAndHover()
    {
        QFETCH(int, source);
        QFETCH(int, row);
        QFETCH(int, input);
        setInputSource(source);
        DialogInputEQ dialog(nullptr);
        dialog.show();
        dialog.updateUI();
        QTest::mouseClick(rowButton(dialog, row), Qt::LeftButton);
        QCOMPARE(int(gMac.var.curInCh), input);
        for (int r = 1; r <= shownRowCount(dialog); ++r)
            QCOMPARE(isGold(rowButton(dialog, r)), r == row);
        // Entering lights a row that is not selected and leaving puts it back, while the selected
        // row stays gold when the pointer leaves it.
        sendEvent(rowButton(dialog, 1), QEvent::Enter);
        QVERIFY(isGold(rowButton(dialog, 1)));
        sendEvent(rowButton(dialog, 1), QEvent::Leave);
        QVERIFY(!isGold(rowButton(dialog, 1)));
        sendEvent(rowButton(dialog, row), QEvent::Leave);
        QVERIFY(isGold(rowButton(dialog, row)));
    }

    // The EQ page beside the rows shows the selected input, which it edits in
    // parametric mode.
    void selectedRowIsShownOnTheEqPage()
    {
        setInputSource(3);
        DialogInputEQ dialog(nullptr);
        const auto eqMode = [](int input) {
            MutexLock lock(gMac.modelMutex);
            return int(gMac.data.input[input].eqMode);
        };
        // Building the dialog leaves eqMode at 1. It is updateUI that sets the selected input 6 to
        // 0, and input 8 follows once row 3 is clicked.
        QCOMPARE(eqMode(6), 1);
        dialog.updateUI();
        QCOMPARE(eqMode(6), 0);
        QCOMPARE(eqMode(8), 1);
        QTest::mouseClick(rowButton(dialog, 3), Qt::LeftButton);
        QCOMPARE(int(gMac.var.curInCh), 8);
        QCOMPARE(eqMode(8), 0);
    }

    // Row 1 is selected and its EQ shown; a delay stepped or typed on row 3
    // leaves the EQ on input 0, so the gain typed next lands there.
    void delayOfAnotherRowLeavesTheEqOnTheSelectedInput_data()
    {
        QTest::addColumn<bool>("wheel");
        QTest::newRow("typed delay") << false;
        QTest::newRow("wheel step") << true;
    }
    void delayOfAnotherRowLeavesTheEqOnTheSelectedInput()
    {
        QFETCH(bool, wheel);
        setInputSource(1);
        DialogInputEQ dialog(nullptr);
        dialog.show();
        // Qt sends focus events to widgets of the active window, and this test depends on the
        // focus moving between a delay field and the gain field.
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.updateUI();
        QTest::mouseClick(field(dialog, 3), Qt::LeftButton);
        // The gain field is looked up inside eqItem_3, the item for band index 2 in the checks
        // below.
        QLineEdit *gain = dialog.findChild<UIEQItemIN *>("eqItem_3")->findChild<QLineEdit *>("leG");
        if (wheel) {
            // The gain field takes the focus first, yet the wheel still steps row 3, the delay
            // field pressed last, from 20 to 21.
            QTest::mouseClick(gain, Qt::LeftButton);
            sendWheel(&dialog, 120);
            QCOMPARE(delayOf(2), 21);
        } else {
            typeAndReturn(field(dialog, 3), "1");
            QCOMPARE(delayOf(2), 48);
            QTest::mouseClick(gain, Qt::LeftButton);
        }
        typeAndReturn(gain, "-2.5");
        // Locked after the last event has been handled. Being declared after the dialog, the lock
        // is also released before the dialog is destroyed.
        MutexLock lock(gMac.modelMutex);
        // Gain is stored in tenths with 600 standing for zero, so -2.5 becomes 600 - 25 = 575.
        // Input 2 keeps 600.
        QCOMPARE(int(gMac.data.input[0].band[2].gain), 575);
        QCOMPARE(int(gMac.data.input[2].band[2].gain), 600);
    }

    void relabelsOnlyWhenTheLanguageChanged()
    {
        DialogInputEQ dialog(nullptr);
        dialog.updateUI();
        auto *title = dialog.findChild<QLabel *>("lbDelayTitle_1");
        QCOMPARE(title->text(), QString("Delay"));
        // The marker shows whether updateUI writes the labels: it survives a refresh in the same
        // language and is overwritten once the language changes.
        title->setText("marker");
        dialog.updateUI();
        QCOMPARE(title->text(), QString("marker"));
        gMac.var.language = 2;
        dialog.updateUI();
        QCOMPARE(title->text(), QString("Verzögerung"));
        QCOMPARE(dialog.findChild<QLabel *>("lbSourceInputTitle")->text(), QString("Quelle"));
        QCOMPARE(dialog.findChild<QComboBox *>("cbInputSource")->itemText(3), QString("Line-Eingang"));
    }
};

// Supplies main with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDialogInputEQ)
#include "tst_dialoginputeq.moc"
