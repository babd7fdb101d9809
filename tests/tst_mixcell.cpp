/*
 * Drives a mix cell widget with simulated mouse, wheel, keyboard and focus events, then checks
 * that the stored output records, the text field, the slider and the emitted sendOpt signal agree.
 * The cell is bound to one channel and source by setChannel, and its level is one byte in that
 * channel's output record. Tests share the global model, so each prepares the bytes or gMac cursor
 * it needs before creating or binding a cell. Signal spies are attached after setChannel, which
 * leaves binding out of the counts.
 */
#include "InputsTestUtil.h"
#include "ModelFixture.h"
#include "inputs/UIMixItemI.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

namespace {

enum class Action { Type, Switch, WheelUp, WheelDown, WheelNone, WheelCtrl, KeyUp, KeyDown, TypeThenLeave };

// Offset of source 0's level byte within an output record. Adding the source id gives the right
// byte for ids 0 to 5; later ids follow a different order, so id 6 is at 272 rather than 270.
constexpr int kMixAt = 264;

// Child widgets are found by object name, so renaming one in the form makes findChild return null
// and the tests crash.
QLineEdit *valueField(UIMixItemI &cell) { return cell.findChild<QLineEdit *>("leVal"); }
QString frameStyle(UIMixItemI &cell) { return cell.findChild<QGroupBox *>("groupBox")->styleSheet(); }
// Icons have no equality test, so both sides are rendered at 40 by 40 and compared as images.
QImage switchImage(UIMixItemI &cell)
{
    return cell.findChild<QPushButton *>("btnSW")->icon().pixmap(40, 40).toImage();
}
QImage imageOf(const char *path) { return QIcon(path).pixmap(40, 40).toImage(); }

} // namespace

// Lets Action travel through QVariant in the test data columns. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)

class TestMixCell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initScreenTests(); }
    // Runs before every test function and every data row, so a level or cursor set by one row is
    // not carried into the next.
    void init() { resetModel(); }

    // Source id -> record byte: high-level 1-6, Bluetooth L/R, low-level 1-6, digital L/R.
    void eachSourceEditsItsByte_data()
    {
        QTest::addColumn<int>("id");
        // -1 marks an id that has no byte, for which the click must change nothing.
        QTest::addColumn<int>("offset");
        QTest::newRow("high-level 1") << 0 << 264;
        QTest::newRow("high-level 6") << 5 << 269;
        QTest::newRow("low-level 1") << 6 << 272;
        QTest::newRow("low-level 6") << 11 << 277;
        QTest::newRow("digital left") << 12 << 278;
        QTest::newRow("digital right") << 13 << 279;
        // The Bluetooth pair has the highest ids but sits between the high-level and low-level
        // bytes: 14 maps to 270, while 6 maps to 272.
        QTest::newRow("Bluetooth left") << 14 << 270;
        QTest::newRow("Bluetooth right") << 15 << 271;
        QTest::newRow("no such source") << 16 << -1;
        QTest::newRow("negative source") << -1 << -1;
    }
    void eachSourceEditsItsByte()
    {
        QFETCH(int, id);
        QFETCH(int, offset);
        // Starting from 0 makes the switch click turn the level on, giving the 100 expected below.
        if (offset >= 0)
            setOutputByte(3, offset, 0);
        UIMixItemI cell(nullptr);
        cell.setChannel(3, id);
        // The whole record block is copied and one byte altered, so the comparison also catches a
        // write to a neighbouring source or channel. For channel 3 the byte lies three full
        // records plus the offset from the start.
        QByteArray expected = outputRecords();
        if (offset >= 0)
            expected[3 * int(sizeof(OutputChannel)) + offset] = char(100);
        QTest::mouseClick(cell.findChild<QPushButton *>("btnSW"), Qt::LeftButton);
        QCOMPARE(outputRecords(), expected);
        QCOMPARE(cell.level(), offset >= 0 ? 100 : 0);
    }

    void cellOutsideTheRecordsWritesNothing()
    {
        UIMixItemI cell(nullptr);
        cell.setChannel(16, 0);
        const QByteArray before = outputRecords();
        QTest::mouseClick(cell.findChild<QPushButton *>("btnSW"), Qt::LeftButton);
        sendWheel(&cell, 120);
        QCOMPARE(outputRecords(), before);
        QCOMPARE(cell.level(), 0);
    }

    void levelRules_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("level");
        // Number of sendOpt signals expected. Switch and wheel edits report, while typing and the
        // Up and Down keys store the level silently.
        QTest::addColumn<int>("reports");
        QTest::newRow("typed above 100") << 5 << Action::Type << "150" << 100 << 0;
        QTest::newRow("typed with zeros") << 5 << Action::Type << "007" << 7 << 0;
        // Leaving an empty field brings back the stored 37 instead of storing 0.
        QTest::newRow("emptied, then focus leaves") << 37 << Action::TypeThenLeave << "" << 37 << 0;
        QTest::newRow("typed, then focus leaves") << 5 << Action::TypeThenLeave << "42" << 42 << 0;
        QTest::newRow("switch off") << 37 << Action::Switch << "" << 0 << 1;
        QTest::newRow("switch on") << 0 << Action::Switch << "" << 100 << 1;
        QTest::newRow("wheel up") << 50 << Action::WheelUp << "" << 51 << 1;
        // A wheel step at either limit still reports, even though the level stays the same.
        QTest::newRow("wheel up at 100") << 100 << Action::WheelUp << "" << 100 << 1;
        QTest::newRow("wheel down at 0") << 0 << Action::WheelDown << "" << 0 << 1;
        // A wheel event with zero delta counts as a step down, so 50 becomes 49.
        QTest::newRow("wheel without turn") << 50 << Action::WheelNone << "" << 49 << 1;
        QTest::newRow("wheel with Ctrl") << 50 << Action::WheelCtrl << "" << 50 << 0;
        QTest::newRow("Up") << 5 << Action::KeyUp << "" << 6 << 0;
        QTest::newRow("Up at 100") << 100 << Action::KeyUp << "" << 100 << 0;
        QTest::newRow("Down at 0") << 0 << Action::KeyDown << "" << 0 << 0;
        // A unit's 150 shows as 100: the steps go from there.
        QTest::newRow("wheel up from 150") << 150 << Action::WheelUp << "" << 100 << 1;
        QTest::newRow("wheel down from 150") << 150 << Action::WheelDown << "" << 99 << 1;
        QTest::newRow("Up from 150") << 150 << Action::KeyUp << "" << 100 << 0;
        // The stored 255 is first bounded to 100, then lowered by one, giving 99 rather than 254.
        QTest::newRow("Down from 255") << 255 << Action::KeyDown << "" << 99 << 0;
    }
    void levelRules()
    {
        QFETCH(int, start);
        QFETCH(Action, action);
        QFETCH(QString, text);
        QFETCH(int, level);
        QFETCH(int, reports);
        setOutputByte(2, kMixAt + 1, start);
        // Focus changes need a window on screen, so the cell lives in a shown host next to a
        // second field that can take the focus. Both children belong to the host and are destroyed
        // with it.
        QWidget host;
        auto *cell = new UIMixItemI(&host);
        auto *other = new QLineEdit(&host);
        other->move(0, 120);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        cell->setChannel(2, 1);
        QSignalSpy opt(cell, &UIMixItemI::sendOpt);
        QLineEdit *field = valueField(*cell);
        field->setFocus();
        switch (action) {
        case Action::Type: typeAndReturn(field, text); break;
        case Action::TypeThenLeave:
            // No Return is sent here, so losing focus is what commits the text. With an empty text
            // the Backspace leaves the field blank.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, text);
            other->setFocus();
            break;
        case Action::Switch: QTest::mouseClick(cell->findChild<QPushButton *>("btnSW"), Qt::LeftButton); break;
        case Action::WheelUp: sendWheel(cell, 120); break;
        case Action::WheelDown: sendWheel(cell, -120); break;
        case Action::WheelNone: sendWheel(cell, 0); break;
        case Action::WheelCtrl: sendWheel(cell, 120, Qt::ControlModifier); break;
        case Action::KeyUp: QTest::keyClick(field, Qt::Key_Up); break;
        case Action::KeyDown: QTest::keyClick(field, Qt::Key_Down); break;
        }
        // The stored byte, the field and the slider must all show the same level after the edit.
        QCOMPARE(outputByte(2, kMixAt + 1), level);
        QCOMPARE(field->text(), QString::number(level));
        QCOMPARE(cell->findChild<QSlider *>("sbVal")->value(), level);
        QCOMPARE(opt.count(), reports);
        // Each report carries the cell's own channel and source; rows expecting no reports skip
        // this loop.
        for (const QList<QVariant> &report : opt)
            QCOMPARE(report, (QList<QVariant>{2, 1}));
    }

    // Shown, plain or selected, a level above the range is 100 and stays stored.
    void levelAboveRangeShowsBoundedAndStays()
    {
        setOutputByte(2, kMixAt + 1, 150);
        UIMixItemI cell(nullptr);
        cell.setChannel(2, 1);
        // Selecting and deselecting both redraw the cell, and neither may write the bounded 100
        // over the stored 150.
        for (bool selected : {true, false}) {
            cell.setSelected(selected);
            QCOMPARE(valueField(cell)->text(), QString("100"));
            QCOMPARE(cell.findChild<QSlider *>("sbVal")->value(), 100);
            QCOMPARE(outputByte(2, kMixAt + 1), 150);
        }
        cell.updateUI();
        QCOMPARE(valueField(cell)->text(), QString("100"));
        QCOMPARE(outputByte(2, kMixAt + 1), 150);
    }

    void sliderStoresAndReports()
    {
        setOutputByte(4, 270, 0);
        UIMixItemI cell(nullptr);
        cell.setChannel(4, 14);
        QSignalSpy opt(&cell, &UIMixItemI::sendOpt);
        // One key step on the slider goes from 0 to 1 and reports once, unlike the same key in the
        // text field, which reports nothing.
        QTest::keyClick(cell.findChild<QSlider *>("sbVal"), Qt::Key_Up);
        QCOMPARE(outputByte(4, 270), 1);
        QCOMPARE(valueField(cell)->text(), QString("1"));
        QCOMPARE(opt.count(), 1);
    }

    void switchAndFrameFollowLevelAndSelection()
    {
        setOutputByte(0, kMixAt, 0);
        UIMixItemI cell(nullptr);
        cell.setChannel(0, 0);
        QCOMPARE(switchImage(cell), imageOf(":/images/switch_normal.png"));
        QVERIFY(frameStyle(cell).contains("background-color:#333333"));
        cell.setSelected(true);
        // At level 0 a selected cell has its own switch image. At level 100, checked further down,
        // selection keeps the ordinary on image.
        QCOMPARE(switchImage(cell), imageOf(":/images/switch_press1.png"));
        QVERIFY(frameStyle(cell).contains("border-color:#CBAF87"));
        // Any edit puts the on/off look back until the host selects again.
        QTest::mouseClick(cell.findChild<QPushButton *>("btnSW"), Qt::LeftButton);
        QCOMPARE(switchImage(cell), imageOf(":/images/switch_press.png"));
        QVERIFY(frameStyle(cell).contains("border-color:#aaaaaa"));
        QVERIFY(frameStyle(cell).contains("background-color:#000000"));
        cell.setSelected(true);
        QCOMPARE(switchImage(cell), imageOf(":/images/switch_press.png"));
        cell.setSelected(false);
        QVERIFY(frameStyle(cell).contains("border-color:#aaaaaa"));
    }

    // Left and Right walk the rows of one channel, then the next channel, and
    // carry the current cell to the pair they report.
    void arrowKeysWalkTheGrid_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("outCh");
        // Row within the current input mode, counted from 0. The source id is the mode's first id
        // plus this row, so low-level row 1 is 6 + 1 = 7.
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("newOutCh");
        QTest::addColumn<int>("newCursor");
        QTest::addColumn<int>("newSource");
        QTest::newRow("high-level next row") << 1 << 4 << 2 << int(Qt::Key_Right) << 4 << 3 << 3;
        // The walk covers channels 0 to 9, so Right on the last row of channel 9 returns to
        // channel 0, row 0.
        QTest::newRow("high-level last cell wraps") << 1 << 9 << 5 << int(Qt::Key_Right) << 0 << 0 << 0;
        QTest::newRow("high-level first cell wraps") << 1 << 0 << 0 << int(Qt::Key_Left) << 9 << 5 << 5;
        QTest::newRow("low-level rows") << 3 << 1 << 0 << int(Qt::Key_Right) << 1 << 1 << 7;
        QTest::newRow("Bluetooth right row to next channel") << 2 << 0 << 1 << int(Qt::Key_Right) << 1 << 0 << 14;
        QTest::newRow("Bluetooth left row to last channel") << 2 << 0 << 0 << int(Qt::Key_Left) << 9 << 1 << 15;
        QTest::newRow("digital rows") << 0 << 3 << 0 << int(Qt::Key_Right) << 3 << 1 << 13;
        // Coaxial input shares source ids 12 and 13 with digital input.
        QTest::newRow("coaxial rows") << 4 << 3 << 1 << int(Qt::Key_Left) << 3 << 0 << 12;
        // A cursor left on row 6 by the high-level mode starts from the last Bluetooth row.
        QTest::newRow("stale row, Right") << 2 << 2 << 5 << int(Qt::Key_Right) << 3 << 0 << 14;
        // Row 5 is taken as row 1, the last of the two Bluetooth rows, so Left stays on channel 2
        // and lands on row 0, source 14.
        QTest::newRow("stale row, Left") << 2 << 2 << 5 << int(Qt::Key_Left) << 2 << 0 << 14;
        QTest::newRow("channel beyond those in use") << 1 << 15 << 5 << int(Qt::Key_Right) << 0 << 0 << 0;
    }
    void arrowKeysWalkTheGrid()
    {
        QFETCH(int, source);
        QFETCH(int, outCh);
        QFETCH(int, cursor);
        QFETCH(int, key);
        QFETCH(int, newOutCh);
        QFETCH(int, newCursor);
        QFETCH(int, newSource);
        setInputSource(source);
        gMac.var.outCh = uint16_t(outCh);
        gMac.var.curMixCursor = uint16_t(cursor);
        UIMixItemI cell(nullptr);
        // The cell is bound to a place unrelated to the cursor, which shows that the walk starts
        // from gMac and not from the cell receiving the key.
        cell.setChannel(7, 3);
        QSignalSpy opt(&cell, &UIMixItemI::sendOpt);
        QTest::keyClick(valueField(cell), Qt::Key(key));
        QCOMPARE(int(gMac.var.outCh), newOutCh);
        QCOMPARE(int(gMac.var.curMixCursor), newCursor);
        QCOMPARE(int(gMac.var.curMixSource), newSource);
        QCOMPARE(opt.count(), 1);
        QCOMPARE(opt.first(), (QList<QVariant>{newOutCh, newSource}));
    }

    void pressOnTheCurrentCellDoesNothing()
    {
        UIMixItemI cell(nullptr);
        cell.setChannel(3, 7);
        // The current cell is the pair outCh and curMixSource in gMac; matching both makes the
        // first press silent.
        gMac.var.outCh = 3;
        gMac.var.curMixSource = 7;
        QSignalSpy opt(&cell, &UIMixItemI::sendOpt);
        QTest::mouseClick(valueField(cell), Qt::LeftButton);
        QCOMPARE(opt.count(), 0);
        // Moving the current source to 8 makes cell 3/7 a different cell, so the same press now
        // reports its pair.
        gMac.var.curMixSource = 8;
        QTest::mouseClick(valueField(cell), Qt::LeftButton);
        QCOMPARE(opt.count(), 1);
        QCOMPARE(opt.first(), (QList<QVariant>{3, 7}));
        // Retries while events are processed, since the text may become selected only after the
        // click has returned.
        QTRY_COMPARE(valueField(cell)->selectedText(), QString("0"));
    }
};

// Supplies main with an application object for the widgets. The moc include after it is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestMixCell)
#include "tst_mixcell.moc"
