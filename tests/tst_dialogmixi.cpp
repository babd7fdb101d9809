/*
 * Drives a DialogMixI through its child widgets and checks the outcome both on screen and in the
 * shared gMac state. The source number goes into the model first, then updateUI turns it into
 * visible rows, labels and a combo entry, and clicks or keys on a cell write back to the output
 * records or move the selection. Because gMac is global, init resets it before each test. Most
 * tests call show before they count rows, since visibility is read from the real widgets.
 */
#include "InputsTestUtil.h"
#include "ModelFixture.h"
#include "inputs/DialogMixI.h"
#include "inputs/UIMixItemI.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Row and column both count from 1, so column 7 is the cell of output index 6. An unknown position
// gives a null pointer, which the callers dereference without a check.
UIMixItemI *cellAt(QWidget &dialog, int row, int column)
{
    return dialog.findChild<UIMixItemI *>(QString("M%1_CH_%2").arg(row).arg(column));
}

// Selection is read from the border colour in the group box's style sheet, so a change of that
// colour in the dialog must be repeated here or every cell will count as unselected.
bool isSelected(UIMixItemI *cell)
{
    return cell->findChild<QGroupBox *>("groupBox")->styleSheet().contains("border-color:#CBAF87");
}

int selectedCount(QWidget &dialog)
{
    int n = 0;
    for (UIMixItemI *cell : dialog.findChildren<UIMixItemI *>())
        n += isSelected(cell) ? 1 : 0;
    return n;
}

QString rowText(QWidget &dialog, int row)
{
    return dialog.findChild<QPushButton *>(QString("btnMCH_%1").arg(row))->text();
}

// isVisible is false for a child of a hidden window, so this returns 0 unless the dialog has been
// shown first.
int shownRowCount(QWidget &dialog)
{
    int n = 0;
    for (int r = 1; r <= DialogMixI::kRows; ++r)
        n += dialog.findChild<QGroupBox *>(QString("gb_%1").arg(r))->isVisible() ? 1 : 0;
    return n;
}


} // namespace

class TestDialogMixI : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initScreenTests(); }
    void init() { resetScreenTest(); }

    // The rows of each mode, their labels and the bytes their cells edit.
    void rowsBySource_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("combo");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<int>>("offsets");
        QTest::newRow("high-level") << 1 << 1
                                    << QStringList{"Hi.Level 1", "Hi.Level 2", "Hi.Level 3", "Hi.Level 4",
                                                   "Hi.Level 5", "Hi.Level 6"}
                                    << QList<int>{264, 265, 266, 267, 268, 269};
        QTest::newRow("low-level") << 3 << 3 << QStringList{"AUX1", "AUX2", "AUX3", "AUX4", "AUX5", "AUX6"}
                                   << QList<int>{272, 273, 274, 275, 276, 277};
        QTest::newRow("Bluetooth") << 2 << 2 << QStringList{"Bt-L", "Bt-R"} << QList<int>{270, 271};
        QTest::newRow("optical") << 0 << 0 << QStringList{"SPDIF L\nSPDIF Coax L", "SPDIF R\nSPDIF Coax R"}
                                 << QList<int>{278, 279};
        QTest::newRow("coaxial") << 4 << 4 << QStringList{"SPDIF L\nSPDIF Coax L", "SPDIF R\nSPDIF Coax R"}
                                 << QList<int>{278, 279};
        // Source 5 has no combo entry of its own: it shows entry 4 and the same two rows as
        // coaxial, while the stored source must stay 5.
        QTest::newRow("USB drive shows coaxial") << 5 << 4
                                                 << QStringList{"SPDIF L\nSPDIF Coax L", "SPDIF R\nSPDIF Coax R"}
                                                 << QList<int>{278, 279};
        // For source 9 the combo stays on entry 0 of the fresh dialog, and the rows shown are
        // those of that entry.
        QTest::newRow("unknown keeps the combo") << 9 << 0
                                                 << QStringList{"SPDIF L\nSPDIF Coax L", "SPDIF R\nSPDIF Coax R"}
                                                 << QList<int>{278, 279};
    }
    void rowsBySource()
    {
        QFETCH(int, source);
        QFETCH(int, combo);
        QFETCH(QStringList, labels);
        QFETCH(QList<int>, offsets);
        setInputSource(source);
        DialogMixI dialog(nullptr);
        dialog.show();
        dialog.updateUI();
        QCOMPARE(shownRowCount(dialog), labels.size());
        QCOMPARE(dialog.findChild<QComboBox *>("cbInputSource")->currentIndex(), combo);
        // Showing the source never rewrites it.
        QCOMPARE(inputSource(), source);
        QVERIFY(!gMac.var.isSourceChanged);
        for (int r = 0; r < labels.size(); ++r) {
            QCOMPARE(rowText(dialog, r + 1), labels[r]);
            // The byte is zeroed before the snapshot, so the expected bytes differ from it in one
            // place. For AUX2 that is byte 273 of output 6, which one press of the switch takes
            // from 0 to 100; a write to any other byte of the records fails the comparison.
            setOutputByte(6, offsets[r], 0);
            QByteArray expected = outputRecords();
            expected[6 * int(sizeof(OutputChannel)) + offsets[r]] = char(100);
            QTest::mouseClick(cellAt(dialog, r + 1, 7)->findChild<QPushButton *>("btnSW"), Qt::LeftButton);
            QCOMPARE(outputRecords(), expected);
        }
    }

    void choosingAModeStoresItAndShowsItsRows_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("rows");
        QTest::newRow("low-level") << 1 << 3 << 6;
        QTest::newRow("Bluetooth") << 1 << 2 << 2;
        QTest::newRow("coaxial") << 2 << 4 << 2;
        QTest::newRow("high-level") << 0 << 1 << 6;
        QTest::newRow("optical, the first entry") << 1 << 0 << 2;
    }
    void choosingAModeStoresItAndShowsItsRows()
    {
        QFETCH(int, from);
        QFETCH(int, index);
        QFETCH(int, rows);
        setInputSource(from);
        DialogMixI dialog(nullptr);
        dialog.show();
        dialog.updateUI();
        // The spy is attached after updateUI, so signals sent while the dialog was being filled do
        // not count.
        QSignalSpy changed(&dialog, &DialogMixI::send_Signals_InputSourceChange);
        chooseWithKeys(dialog.findChild<QComboBox *>("cbInputSource"), index);
        QCOMPARE(inputSource(), index);
        QVERIFY(gMac.var.isSourceChanged);
        // Only a lower bound is asked, because choosing with keys may pass through other entries
        // on the way to the wanted one.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(shownRowCount(dialog), rows);
        QCOMPARE(selectedCount(dialog), 0);
    }

    void reportedCellBecomesSelected()
    {
        setInputSource(3);
        DialogMixI dialog(nullptr);
        dialog.show();
        // The test checks keyboard focus further down, and a window that is not yet on screen
        // cannot be relied on to grant it.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.updateUI();
        QCOMPARE(selectedCount(dialog), 0);
        // The source number is not the row's byte offset: low-level mode reports 6 here although
        // its first row edits byte 272.
        QCOMPARE(int(gMac.var.curMixSource), 6);
        UIMixItemI *cell = cellAt(dialog, 2, 3);
        QLineEdit *field = cell->findChild<QLineEdit *>("leVal");
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(isSelected(cell));
        QCOMPARE(selectedCount(dialog), 1);
        QVERIFY(field->hasFocus());
        QTest::mouseClick(field, Qt::LeftButton);
        QCOMPARE(selectedCount(dialog), 1);
        // Operating another cell's switch selects that one.
        QTest::mouseClick(cellAt(dialog, 4, 8)->findChild<QPushButton *>("btnSW"), Qt::LeftButton);
        QVERIFY(isSelected(cellAt(dialog, 4, 8)));
        QCOMPARE(selectedCount(dialog), 1);
        // Refreshing the dialog drops the selection, even with the source unchanged.
        dialog.updateUI();
        QCOMPARE(selectedCount(dialog), 0);
    }

    void arrowKeysCarryTheSelection()
    {
        setInputSource(2);
        DialogMixI dialog(nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.updateUI();
        // Output 0 with cursor 1 is the last of the two Bluetooth rows. Right therefore leaves the
        // column: the output becomes 1 and the cursor returns to 0, which is cell row 1, column 2.
        gMac.var.outCh = 0;
        gMac.var.curMixCursor = 1;
        QTest::keyClick(cellAt(dialog, 2, 1)->findChild<QLineEdit *>("leVal"), Qt::Key_Right);
        QCOMPARE(int(gMac.var.outCh), 1);
        QCOMPARE(int(gMac.var.curMixCursor), 0);
        QCOMPARE(int(gMac.var.curMixSource), 14);
        QVERIFY(isSelected(cellAt(dialog, 1, 2)));
        gMac.var.outCh = 0;
        gMac.var.curMixCursor = 0;
        // The key goes to the cell in column 2, but the step starts from outCh and curMixCursor,
        // which say output 0, row 0. Left from there wraps round to the bottom row of the last
        // output; a step counted from the receiving cell would end in column 1.
        QTest::keyClick(cellAt(dialog, 1, 2)->findChild<QLineEdit *>("leVal"), Qt::Key_Left);
        const int last = outputAt(-1);
        QCOMPARE(int(gMac.var.outCh), last);
        QVERIFY(isSelected(cellAt(dialog, 2, last + 1)));
        QCOMPARE(selectedCount(dialog), 1);
    }

    void relabelsOnlyWhenTheLanguageChanged()
    {
        DialogMixI dialog(nullptr);
        auto *combo = dialog.findChild<QComboBox *>("cbInputSource");
        dialog.updateUI();
        QCOMPARE(combo->itemText(1), QString("Hi.Level"));
        // The marker is a text no relabelling would write, so its survival shows that updateUI
        // left the labels alone while the language stayed the same.
        combo->setItemText(1, "marker");
        dialog.updateUI();
        QCOMPARE(combo->itemText(1), QString("marker"));
        gMac.var.language = 2;
        dialog.updateUI();
        QCOMPARE(combo->itemText(1), QString("Hochpegel"));
        QCOMPARE(dialog.findChild<QLabel *>("lbSourceInputTitle")->text(), QString("Quelle"));
        QCOMPARE(dialog.findChild<QLabel *>("lbch_1")->text(), QString("CH1"));
    }

    void startsWithTheFirstCellSelected()
    {
        // updateUI is deliberately not called: the selection comes from the constructor, and a
        // refresh would clear it.
        DialogMixI dialog(nullptr);
        QVERIFY(isSelected(cellAt(dialog, 1, 1)));
        QCOMPARE(selectedCount(dialog), 1);
    }
};

QTEST_MAIN(TestDialogMixI)
#include "tst_dialogmixi.moc"
