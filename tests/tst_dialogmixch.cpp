/*
 * Exercises the mixer dialog, a grid with inputs as rows and outputs as columns, and its single
 * cell widget. Tests write level bytes straight into the output records, load them with updateUI,
 * act through buttons, text or wheel, and compare the stored byte with the text shown. The two can
 * differ, since a stored level above 100 is displayed as 100 and kept until the user changes it.
 * Cells report an operation by signal, and the dialog highlights the cell reported last.
 */
#include "InputsTestUtil.h"
#include "ModelFixture.h"
#include "mixer/DialogMixCh.h"
#include "mixer/UIMixChItem.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

namespace {

enum class Action { Raise, Lower, Type, WheelUp, WheelDown, WheelNone, WheelCtrl, Refresh };

// Offset of the mix levels within an output record, one byte per input. Input 2 of output 1 is
// byte 266 of record 1.
constexpr int kMixAt = 264;

// Row and column count from 1 while the model counts from 0, so row 3, column 2 is input 2 of
// output 1.
UIMixChItem *cellAt(QWidget &dialog, int row, int column)
{
    return dialog.findChild<UIMixChItem *>(QString("M%1_CH_%2").arg(row).arg(column));
}

bool isSelected(UIMixChItem *cell) { return cell->styleSheet().contains("#0D8BE7"); }

// Hidden cells are counted too, so a highlight left on a column out of view would be noticed.
int selectedCount(QWidget &dialog)
{
    int n = 0;
    for (UIMixChItem *cell : dialog.findChildren<UIMixChItem *>())
        n += isSelected(cell) ? 1 : 0;
    return n;
}

// A restored output count for each test, since the dialog reads it at construction.
struct OutputCount {
    // Declare it before the dialog, which then finds the count set when it is built. The
    // destructor also runs when a failed QCOMPARE returns early, so the count does not leak into
    // the next test.
    explicit OutputCount(int n) { gMac.outputCount = uint16_t(n); }
    ~OutputCount() { gMac.outputCount = 10; }
};

} // namespace

// Lets QTest columns and QFETCH carry an Action. The macro has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Action)

class TestDialogMixCh : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initScreenTests(); }
    void init() { resetScreenTest(); }

    void columnsByOutputCount_data()
    {
        QTest::addColumn<int>("outputs");
        QTest::addColumn<int>("columns");
        QTest::newRow("6") << 6 << 6;
        // A count between two layouts falls back to the smaller one: 7 outputs show 6 columns and
        // 15 show 12.
        QTest::newRow("7") << 7 << 6;
        QTest::newRow("8") << 8 << 8;
        QTest::newRow("10") << 10 << 10;
        QTest::newRow("12") << 12 << 12;
        QTest::newRow("15") << 15 << 12;
        QTest::newRow("16") << 16 << 16;
    }
    void columnsByOutputCount()
    {
        QFETCH(int, outputs);
        QFETCH(int, columns);
        OutputCount count(outputs);
        DialogMixCh dialog(nullptr);
        for (int c = 1; c <= DialogMixCh::kOutputs; ++c) {
            QCOMPARE(dialog.findChild<QLabel *>(QString("lbch_%1").arg(c))->isVisibleTo(&dialog), c <= columns);
            QCOMPARE(cellAt(dialog, 10, c)->isVisibleTo(&dialog), c <= columns);
        }
        // A refresh reads exactly the shown columns.
        for (const int c : {columns, columns + 1}) {
            // Marks the last shown column and the first hidden one with 33. The check skips a
            // column past kOutputs, for which there is no cell.
            if (c <= DialogMixCh::kOutputs)
                setOutputByte(c - 1, kMixAt + 2, 33);
        }
        dialog.updateUI();
        QCOMPARE(cellAt(dialog, 3, columns)->findChild<QLineEdit *>("leVal")->text(), QString("33"));
        if (columns < DialogMixCh::kOutputs)
            QVERIFY(cellAt(dialog, 3, columns + 1)->findChild<QLineEdit *>("leVal")->text() != "33");
    }

    // The mode buttons set their 16 levels and nothing else.
    void modeButtonsSetTheirLevels()
    {
        DialogMixCh dialog(nullptr);
        // The pairs are input then output, both from 0: {4, 2} is input 4 of output 2, the cell in
        // row 5, column 3 whose text is checked below.
        const QList<QPair<int, int>> levels = {{0, 2}, {1, 3}, {2, 0}, {2, 4}, {2, 5}, {3, 1}, {3, 4}, {3, 5},
                                               {4, 0}, {4, 2}, {4, 4}, {4, 5}, {5, 1}, {5, 3}, {5, 4}, {5, 5}};
        // The slot is called by name and takes the output before the input. invokeMethod returns
        // false if there is no such slot, hence the QVERIFY. The highlight set here must survive
        // both mode clicks.
        QVERIFY(QMetaObject::invokeMethod(&dialog, "recOpt", Q_ARG(int, 7), Q_ARG(int, 7)));
        for (const int level : {100, 0}) {
            // Copied anew in each pass, so the second click is judged against the state the first
            // one left.
            QByteArray expected = outputRecords();
            for (const auto &l : levels)
                expected[l.second * int(sizeof(OutputChannel)) + kMixAt + l.first] = char(level);
            const char *clicked = level ? "btnN" : "btnA";
            QTest::mouseClick(dialog.findChild<QPushButton *>(clicked), Qt::LeftButton);
            QCOMPARE(outputRecords(), expected);
            QCOMPARE(cellAt(dialog, 5, 3)->findChild<QLineEdit *>("leVal")->text(), QString::number(level));
            // After each click only the clicked mode is lit.
            for (const char *name : {"btnA", "btnN"}) {
                const QString sheet = dialog.findChild<QPushButton *>(name)->styleSheet();
                QVERIFY2(sheet.contains(qstrcmp(name, clicked) == 0 ? "#40A8FF" : "#F2F2F2"), name);
            }
            QVERIFY(isSelected(cellAt(dialog, 8, 8)));
            QCOMPARE(selectedCount(dialog), 1);
        }
    }

    // "level" is the byte stored afterwards, "shown" the text and "reports" the number of sendOpt
    // signals. Buttons and typing report once even if the level stays, as with a raise at 100,
    // while the wheel and a refresh do not report.
    void cellOperations_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("reports");
        QTest::newRow("raise at 100") << 100 << Action::Raise << "" << 100 << "100" << 1;
        QTest::newRow("lower at 0") << 0 << Action::Lower << "" << 0 << "0" << 1;
        QTest::newRow("raise") << 41 << Action::Raise << "" << 42 << "42" << 1;
        QTest::newRow("typed 007") << 5 << Action::Type << "007" << 7 << "7" << 1;
        QTest::newRow("typed 250") << 5 << Action::Type << "250" << 100 << "100" << 1;
        QTest::newRow("typed 1.5, the nearest level") << 5 << Action::Type << "1.5" << 2 << "2" << 1;
        QTest::newRow("wheel up") << 5 << Action::WheelUp << "" << 6 << "6" << 0;
        QTest::newRow("wheel up at 100") << 100 << Action::WheelUp << "" << 100 << "100" << 0;
        QTest::newRow("wheel down at 0") << 0 << Action::WheelDown << "" << 0 << "0" << 0;
        // A zero turn counts as a step down, here from 5 to 4.
        QTest::newRow("wheel without turn") << 5 << Action::WheelNone << "" << 4 << "4" << 0;
        QTest::newRow("wheel with Ctrl") << 5 << Action::WheelCtrl << "" << 5 << "5" << 0;
        QTest::newRow("level 120 shown as 100, kept") << 120 << Action::Refresh << "" << 120 << "100" << 0;
        // Steps go from the shown 100.
        QTest::newRow("raise from 150") << 150 << Action::Raise << "" << 100 << "100" << 1;
        // The step starts from the displayed 100, not the stored 150, so lowering gives 99 and not
        // 149.
        QTest::newRow("lower from 150") << 150 << Action::Lower << "" << 99 << "99" << 1;
        QTest::newRow("wheel down from 150") << 150 << Action::WheelDown << "" << 99 << "99" << 0;
    }
    void cellOperations()
    {
        QFETCH(int, start);
        QFETCH(Action, action);
        QFETCH(QString, text);
        QFETCH(int, level);
        QFETCH(QString, shown);
        QFETCH(int, reports);
        UIMixChItem cell(nullptr);
        cell.setChannel(4, 9);
        setOutputByte(4, kMixAt + 9, start);
        // Loads the byte written above into the cell. Refresh skips it, because there updateUI is
        // the action under test and its signals must be counted by the spy below.
        if (action != Action::Refresh)
            cell.updateUI();
        QSignalSpy opt(&cell, &UIMixChItem::sendOpt);
        auto *field = cell.findChild<QLineEdit *>("leVal");
        switch (action) {
        case Action::Raise: QTest::mouseClick(cell.findChild<QPushButton *>("btnINC"), Qt::LeftButton); break;
        case Action::Lower: QTest::mouseClick(cell.findChild<QPushButton *>("btnSUB"), Qt::LeftButton); break;
        case Action::Type: typeAndReturn(field, text); break;
        case Action::WheelUp: sendWheel(&cell, 120); break;
        case Action::WheelDown: sendWheel(&cell, -120); break;
        case Action::WheelNone: sendWheel(&cell, 0); break;
        case Action::WheelCtrl: sendWheel(&cell, 120, Qt::ControlModifier); break;
        case Action::Refresh: cell.updateUI(); break;
        }
        QCOMPARE(outputByte(4, kMixAt + 9), level);
        QCOMPARE(field->text(), shown);
        QCOMPARE(opt.count(), reports);
    }

    // With the slider already at 100 a refresh leaves a level above it alone too.
    void levelAboveRangeKeptWhenSliderStays()
    {
        UIMixChItem cell(nullptr);
        setOutputByte(1, kMixAt + 2, 100);
        cell.setChannel(1, 2);
        // The shown value stays at 100, and a QSlider emits valueChanged just when its value
        // changes, so this refresh has to manage without that signal.
        setOutputByte(1, kMixAt + 2, 120);
        cell.updateUI();
        QCOMPARE(outputByte(1, kMixAt + 2), 120);
        QCOMPARE(cell.findChild<QLineEdit *>("leVal")->text(), QString("100"));
    }

    void highlightFollowsTheLastReport()
    {
        DialogMixCh dialog(nullptr);
        QCOMPARE(selectedCount(dialog), 0);
        QTest::mouseClick(cellAt(dialog, 3, 2)->findChild<QPushButton *>("btnINC"), Qt::LeftButton);
        QVERIFY(isSelected(cellAt(dialog, 3, 2)));
        // Output 16 is past the last index, 15, so no cell matches and the old highlight must go.
        // The next call, output 1 and input 2, names row 3, column 2 again.
        QVERIFY(QMetaObject::invokeMethod(&dialog, "recOpt", Q_ARG(int, 16), Q_ARG(int, 0)));
        QCOMPARE(selectedCount(dialog), 0);
        QVERIFY(QMetaObject::invokeMethod(&dialog, "recOpt", Q_ARG(int, 1), Q_ARG(int, 2)));
        QVERIFY(isSelected(cellAt(dialog, 3, 2)));
        QCOMPARE(selectedCount(dialog), 1);
    }

    void firstRefreshRelabels()
    {
        gMac.var.language = 0;
        DialogMixCh dialog(nullptr);
        auto *active = dialog.findChild<QPushButton *>("btnA");
        // The constructor leaves the form's own text in place. The first updateUI must therefore
        // relabel even though the language has not changed since the dialog was built.
        QCOMPARE(active->text(), QString("被动输入"));
        dialog.updateUI();
        QCOMPARE(active->text(), QString("主动输入"));
        gMac.var.language = 2;
        dialog.updateUI();
        QCOMPARE(active->text(), QString("Aktiver Eingang"));
        QCOMPARE(dialog.findChild<QPushButton *>("btnMCH_9")->text(), QString("Player-L"));
        QCOMPARE(dialog.windowTitle(), QString("Mischer"));
        QCOMPARE(dialog.findChild<QLabel *>("lbch_3")->text(), QString("CH-3"));
        // The German mode names are longer than the fixed buttons at the form's font.
        for (const char *name : {"btnA", "btnN"}) {
            auto *button = dialog.findChild<QPushButton *>(name);
            // Measures the text in the button's current font, so a style sheet or translation that
            // makes it wider than the button fails here.
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= button->width(), name);
        }
        active->setText("marker");
        dialog.updateUI();
        QCOMPARE(active->text(), QString("marker"));
        // The relabelling must not have resized the dialog.
        QCOMPARE(dialog.size(), QSize(870, 505));
    }
};

QTEST_MAIN(TestDialogMixCh)
#include "tst_dialogmixch.moc"
