/*
 * Drives the delay widgets with mouse, keyboard, wheel and slider input and compares the shared
 * gMac model with what the widgets show afterwards. A typical test prepares the model through
 * editModel, builds a widget, gives it a channel or refreshes it, makes one edit and then checks
 * stored values, shown texts and sent signals. The model is reset before each test and each data
 * row, so a test can rely on the reset state but not on what an earlier one left. The last test
 * connects a simulated amplifier and follows the same edits down to the bytes the unit holds.
 */
#include "TestWaits.h"
#include "LinkHarness.h"
#include "UnitCheck.h"
#include "UnitKeptCheck.h"
#include "ModelFixture.h"
#include "common/NoDefaultButtons.h"
#include "PageTestUtil.h"
#include "TestWaits.h"
#include "link/USBThread.h"
#include "model/LimiterFields.h"
#include "model/RecordHelpers.h"
#include "model/MacState.h"
#include "speakers/DialogDelayI.h"
#include "speakers/UIDelayItemI.h"
#include "speakers/UIMDelay.h"
#include "speakers/UIOutDelay.h"
#include "sim/SimControl.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

namespace {

// Channels count from 0 in the model while the object names count from 1, so channel 0 is found as
// delayCH_1.
UIDelayItemI *item(QWidget *page, int ch) { return child<UIDelayItemI>(page, QString("delayCH_%1").arg(ch + 1)); }

// The marking is read from the style sheet of the item's frame. This colour has to match the one
// the item sets: if it changes there alone, every item reads as unmarked here.
bool isMarked(UIDelayItemI *item) { return child<QGroupBox>(item, "gbCon")->styleSheet().contains("#22CBAF87"); }

// The controls of an item that are shown but squeezed by their parents to
// less than half their height.
QStringList collapsedControls(UIDelayItemI *item)
{
    QStringList collapsed;
    for (QWidget *w : item->findChildren<QWidget *>()) {
        // Hidden controls are skipped, so a block that an owner leaves out on purpose is not
        // reported. It also means that the owner has to be on screen before the call, or the list
        // comes back empty whatever the layout does.
        if (!w->isVisible() || (!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QLineEdit *>(w)
                                && !qobject_cast<QSlider *>(w) && !qobject_cast<QLabel *>(w)))
            continue;
        // Starts from the control's full area in its own coordinates. The loop moves this area
        // into the coordinates of one parent after another and cuts off what lies outside that
        // parent, up to the item itself. What remains is the part that can be seen.
        QRect r = w->rect();
        for (QWidget *p = w; p != item && !r.isEmpty(); p = p->parentWidget())
            r = r.translated(p->pos()) & p->parentWidget()->rect();
        // Both sides are doubled rather than halved to stay in whole numbers: of a control 20
        // high, 9 visible rows count as collapsed (18 < 20) and 10 do not.
        if (r.isEmpty() || 2 * r.height() < w->height())
            collapsed << w->objectName();
    }
    return collapsed;
}

// Drives a widget by a short script: "type EDIT TEXT", "click BUTTON",
// "slide SLIDER VALUE", "key EDIT up|down", "wheel DELTA".
void perform(QWidget *w, const QString &action)
{
    // The script is cut at single spaces, so a typed text cannot contain one. A missing text reads
    // as empty through value(2), whereas the other verbs index their words directly and need the
    // full number of them. A verb that matches none of the branches is treated as a wheel turn,
    // and a key other than "up" as down.
    const QStringList words = action.split(' ');
    if (words[0] == "type")
        typeAndReturn(child<QLineEdit>(w, words[1]), words.value(2));
    else if (words[0] == "click")
        QTest::mouseClick(child<QPushButton>(w, words[1]), Qt::LeftButton);
    else if (words[0] == "slide")
        child<QSlider>(w, words[1])->setValue(words[2].toInt());
    else if (words[0] == "key")
        QTest::keyClick(child<QLineEdit>(w, words[1]), words[2] == "up" ? Qt::Key_Up : Qt::Key_Down);
    else
        sendWheel(w, words[1].toInt());
}

} // namespace

// Test functions paired with a _data function run once per row, with init before each row. Widgets
// are mostly locals of a test, so they are built after the model has been prepared and are gone
// before the next reset.
class TestDelayPages : public QObject {
    Q_OBJECT

private slots:
    // As the program has it: Return in an entry presses no button.
    void initTestCase() { NoDefaultButtons::install(); }
    void init()
    {
        // The language is set after the reset because the tests compare English texts, such as
        // "Delay" or "Reset the group". Tests of other languages change it themselves.
        resetModel();
        gMac.var.language = 1;
    }

    void cleanupTestCase()
    {
        // The two pages kept across the rows of pageMarksTheCurrentGroup are released here, once
        // the last test has run.
        markingPage.reset();
        markingDialog.reset();
    }

    // --- delay item

    void typedDelayPerUnit_data()
    {
        // One millisecond is 48 samples, so the limit of 20 ms is 960. Milliseconds drop the
        // fraction: 19.999 ms is 959.95 samples and stores 959. Centimetres go up to the next
        // sample: with 692 cm for 960 samples, 100 cm is 138.7 and stores 139.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("5 ms") << "leMS" << "5" << 240;
        QTest::newRow("1.5 ms") << "leMS" << "1.5" << 72;
        QTest::newRow("25 ms, above the limit") << "leMS" << "25" << 960;
        QTest::newRow("20 ms, the limit") << "leMS" << "20" << 960;
        QTest::newRow("19.999 ms, the last step below it") << "leMS" << "19.999" << 959;
        QTest::newRow("0 ms") << "leMS" << "0" << 0;
        QTest::newRow("0.021 ms, the first step") << "leMS" << "0.021" << 1;
        QTest::newRow("100 cm") << "leCM" << "100" << 139;
        QTest::newRow("691 cm, the last step below the limit") << "leCM" << "691" << 959;
        QTest::newRow("692 cm, the limit") << "leCM" << "692" << 960;
        QTest::newRow("0 cm") << "leCM" << "0" << 0;
        QTest::newRow("25 inch") << "leINCH" << "25" << 89;
        QTest::newRow("273 inch, the limit") << "leINCH" << "273" << 960;
        QTest::newRow("272 inch, the last step below it") << "leINCH" << "272" << 959;
        QTest::newRow("10 inch") << "leINCH" << "10" << 36;
        // An empty text is no delay of 0: the 100 samples stored beforehand remain, and the test
        // expects no data signal for it.
        QTest::newRow("empty ms keeps") << "leMS" << "" << 100;
        QTest::newRow("empty cm keeps") << "leCM" << "" << 100;
    }
    void typedDelayPerUnit()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(int, stored);
        // 100 differs from the results of the rows that store something, so an edit that is
        // silently dropped cannot pass for a correct one.
        editModel([] { gMac.data.output[2].delay = 100; });
        UIDelayItemI delayItem;
        delayItem.setChannel(2);
        QSignalSpy data(&delayItem, &UIDelayItemI::sendDelayItem_Signals_Fun_UpdateChannelData);
        QLineEdit *target = child<QLineEdit>(&delayItem, edit);
        typeAndReturn(target, typed);
        QCOMPARE(delayOf(2), stored);
        QCOMPARE(data.count(), typed.isEmpty() ? 0 : 1);
        // The edit in one unit has to reach the other two units and the slider as well. The
        // expected texts are computed from the stored samples, not from the typed text: 25 ms
        // typed is stored as 960 and therefore reads back as 20.000.
        QCOMPARE(child<QLineEdit>(&delayItem, "leMS")->text(), QString::asprintf("%.3f", samplesToMs(stored)));
        QCOMPARE(child<QLineEdit>(&delayItem, "leCM")->text(), QString::number(samplesToCm(stored)));
        QCOMPARE(child<QLineEdit>(&delayItem, "leINCH")->text(), QString::number(samplesToInch(stored)));
        QCOMPARE(child<QSlider>(&delayItem, "slider")->value(), stored);
    }

    // Covers both sides of losing the focus: a typed 5 ms is stored when the focus moves to the
    // centimetre edit, which by then already shows the new delay as 173 cm.
    void typedDelayCommitsOnFocusLossOnlyWhenEdited()
    {
        UIDelayItemI delayItem;
        delayItem.setChannel(1);
        delayItem.show();
        QLineEdit *ms = child<QLineEdit>(&delayItem, "leMS");
        QLineEdit *cm = child<QLineEdit>(&delayItem, "leCM");
        // Focus changes reach the edits reliably in an active window, so the test waits for
        // activation before it moves the focus.
        QVERIFY(QTest::qWaitForWindowActive(&delayItem));
        ms->setFocus();
        ms->selectAll();
        QTest::keyClicks(ms, "5");
        cm->setFocus();
        QCOMPARE(delayOf(1), 240);
        QCOMPARE(cm->text(), QString("173"));
        // Leaving an edit nobody typed into commits nothing.
        editModel([] { gMac.data.output[1].delay = 7; });
        // The model was changed without a refresh, so the centimetre edit still shows 173. If
        // leaving it stored its text, the delay would go back from 7 to 240 samples.
        ms->setFocus();
        QCOMPARE(delayOf(1), 7);
    }

    void groupMovesTogether_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("memberStart");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("own");
        QTest::addColumn<int>("member");
        // Members move by the distance the edited output moves, not to its value, and each is held
        // within 0 to 960 for itself. Typing 5 ms takes the output from 100 to 240, so a member at
        // 300 goes to 440, while a member at 950 moved by 30 stops at 960.
        QTest::newRow("slider 100 to 130") << 100 << 100 << "slide slider 130" << 130 << 130;
        QTest::newRow("slider, member at the limit") << 100 << 950 << "slide slider 130" << 130 << 960;
        QTest::newRow("slider down, member at 0") << 100 << 10 << "slide slider 50" << 50 << 0;
        // At the end of the range the edited output cannot move, yet the step of one sample still
        // applies to the members: 500 becomes 501. Deriving the step from the output's own change
        // would give 0 here.
        QTest::newRow("inc at the limit still moves the member") << 960 << 500 << "click btnInc" << 960 << 501;
        QTest::newRow("sub at 0 still moves the member") << 0 << 10 << "click btnSub" << 0 << 9;
        QTest::newRow("typed 5 ms") << 100 << 300 << "type leMS 5" << 240 << 440;
        // The arrow key steps by one sample whichever unit the edit shows, hence 101 and not the
        // sample count of one more centimetre.
        QTest::newRow("key up in cm") << 100 << 100 << "key leCM up" << 101 << 101;
    }
    void groupMovesTogether()
    {
        QFETCH(int, start);
        QFETCH(int, memberStart);
        QFETCH(QString, action);
        QFETCH(int, own);
        QFETCH(int, member);
        // The group reaches the last output; output 3 between its members is in another group.
        const int last = gMac.outputCount - 1;
        editModel([&] {
            gMac.data.output[0].delay = uint16_t(start);
            for (int ch : {2, 5, last})
                gMac.data.output[ch].delay = uint16_t(memberStart);
            gMac.data.output[3].delay = 77;
            // Outputs 0, 2, 5 and the last one are in group 3. Output 3 is in group 2 with a delay
            // of 77, which shows that the number of the group is compared, not merely whether an
            // output is grouped.
            gMac.var.delayGroup[0] = gMac.var.delayGroup[2] = gMac.var.delayGroup[5] = gMac.var.delayGroup[last] = 3;
            gMac.var.delayGroup[3] = 2;
        });
        UIDelayItemI delayItem;
        delayItem.setChannel(0);
        perform(&delayItem, action);
        QCOMPARE(delayOf(0), own);
        for (int ch : {2, 5, last})
            QCOMPARE(delayOf(ch), member);
        QCOMPARE(delayOf(3), 77);
    }

    // The same button puts the output into its group and, pressed again, takes it out, with 0
    // standing for no group. Both clicks announce the item's own channel through the UI signal.
    void groupButtonTogglesMembership()
    {
        UIDelayItemI delayItem;
        delayItem.setChannel(4);
        QSignalSpy ui(&delayItem, &UIDelayItemI::sendDelayItem_Signals_Fun_UpdateChannelUI);
        QTest::mouseClick(child<QPushButton>(&delayItem, "btnG_3"), Qt::LeftButton);
        QCOMPARE(int(gMac.var.delayGroup[4]), 3);
        QTest::mouseClick(child<QPushButton>(&delayItem, "btnG_3"), Qt::LeftButton);
        QCOMPARE(int(gMac.var.delayGroup[4]), 0);
        QCOMPARE(ui.count(), 2);
        QCOMPARE(ui.at(1).at(0).toInt(), 4);
    }

    void limiterKeepsItsRange_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");
        // The accepted range is 0 to 145 for the threshold and 1 to 256 for release and attack.
        // The column "stored" may lie outside it, as records can: a step down from 150 lands on
        // 145, and one from 300 on 256, because the result of the step is brought into the range.
        QTest::newRow("200 typed as threshold") << "type lePressVal_1 200" << 0 << "threshold" << 145;
        QTest::newRow("0 typed as release") << "type lePressVal_2 0" << 50 << "release" << 1;
        QTest::newRow("999 typed as attack") << "type lePressVal_3 999" << 50 << "attack" << 256;
        QTest::newRow("threshold down from 150") << "click btnPressSub_1" << 150 << "threshold" << 145;
        QTest::newRow("threshold down at 0") << "click btnPressSub_1" << 0 << "threshold" << 0;
        QTest::newRow("threshold up at 145") << "click btnPressInc_1" << 145 << "threshold" << 145;
        QTest::newRow("release down from 300") << "click btnPressSub_2" << 300 << "release" << 256;
        QTest::newRow("release down at 1") << "click btnPressSub_2" << 1 << "release" << 1;
        QTest::newRow("attack up at 256") << "click btnPressInc_3" << 256 << "attack" << 256;
        // The slider can stand at 0 although the release starts at 1, so the lower bound has to be
        // applied when the value is stored.
        QTest::newRow("release slider at 0 stores 1") << "slide sbPress_2 0" << 50 << "release" << 1;
        QTest::newRow("attack key down") << "key lePressVal_3 down" << 20 << "attack" << 19;
        // A text without a number keeps the stored 40. Reading it as 0 would store 1, the lower
        // bound.
        QTest::newRow("unparsable keeps") << "type lePressVal_2 °" << 40 << "release" << 40;
    }
    void limiterKeepsItsRange()
    {
        QFETCH(QString, action);
        QFETCH(int, stored);
        QFETCH(QString, field);
        QFETCH(int, expected);
        auto value = [&](const OutputChannel &o) {
            return field == "threshold" ? limiterThreshold(o) : field == "release" ? limiterRelease(o) : limiterAttack(o);
        };
        // The setters write the start value as given, without the limits of the widget, which is
        // how the rows get 150 and 300 into the record.
        editModel([&] {
            OutputChannel &o = gMac.data.output[5];
            if (field == "threshold")
                setLimiterThreshold(o, stored);
            else if (field == "release")
                setLimiterRelease(o, stored);
            else
                setLimiterAttack(o, stored);
        });
        UIDelayItemI delayItem;
        delayItem.setChannel(5);
        perform(&delayItem, action);
        QCOMPARE(value(output(5)), expected);
    }

    // A stored release or attack of 0 shows as 1, a threshold above 145 as 145;
    // both stay as stored until the user edits them.
    void showingNeverWritesTheLimiter()
    {
        editModel([] {
            setLimiterRelease(gMac.data.output[3], 0);
            setLimiterAttack(gMac.data.output[3], 0);
            setLimiterThreshold(gMac.data.output[3], 200);
        });
        // Taken before the item exists, so building it, giving it a channel and refreshing it are
        // all covered by the comparison.
        const QByteArray before = recordBytes();
        UIDelayItemI delayItem;
        delayItem.setChannel(3);
        delayItem.updateUI();
        QCOMPARE(recordBytes(), before);
        QCOMPARE(child<QLineEdit>(&delayItem, "lePressVal_2")->text(), QString("1"));
        QCOMPARE(child<QLineEdit>(&delayItem, "lePressVal_3")->text(), QString("1"));
        QCOMPARE(child<QLineEdit>(&delayItem, "lePressVal_1")->text(), QString("145"));
        // The step counts from the stored 0, not from the shown 1, so one click gives 1. Counting
        // from the text would give 2.
        QTest::mouseClick(child<QPushButton>(&delayItem, "btnPressInc_3"), Qt::LeftButton);
        QCOMPARE(limiterAttack(output(3)), 1);
    }

    // While the data are locked, outputs 0 to 2 keep the password in their release bytes.
    void releaseOfPasswordOutputsRefusedWhileLocked_data()
    {
        QTest::addColumn<int>("ch");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("changes");
        QTest::newRow("typed, output 0 locked") << 0 << true << "type lePressVal_2 9" << false;
        QTest::newRow("step, output 1 locked") << 1 << true << "click btnPressInc_2" << false;
        QTest::newRow("slider, output 2 locked") << 2 << true << "slide sbPress_2 3" << false;
        QTest::newRow("wheel, output 2 locked") << 2 << true << "wheel -120" << false;
        // The phase fine-tune is an edit of its own, but here too the release bytes have to come
        // out unchanged.
        QTest::newRow("phase fine-tune, output 0 locked") << 0 << true << "type lePhase 90" << false;
        QTest::newRow("output 3 locked") << 3 << true << "type lePressVal_2 9" << true;
        QTest::newRow("output 0 unlocked") << 0 << false << "type lePressVal_2 9" << true;
    }
    void releaseOfPasswordOutputsRefusedWhileLocked()
    {
        QFETCH(int, ch);
        QFETCH(bool, locked);
        QFETCH(QString, action);
        QFETCH(bool, changes);
        editModel([&] {
            // The mark in the first byte of output 0 decides for the whole record whether the data
            // are open, so it is set on output 0 whichever output the row edits.
            gMac.data.output[0].encryptBytes[0] = locked ? 0 : kDataOpenMark;
            for (int k = 0; k < 4; ++k) {
                // These two bytes together are the release, low byte first. Output 0 gets '1' and
                // '2', that is 49 + 50 * 256 = 12849. Output 3 is filled in the same way, so the
                // row for it differs from the refused ones by its channel alone.
                gMac.data.output[k].mixLevelExt[4] = uint8_t('1' + 2 * k);
                gMac.data.output[k].reserved285 = uint8_t('2' + 2 * k);
            }
            // Makes the release the field that a wheel turn acts on; without it the wheel row
            // would not aim at the release.
            gMac.delayItemField = UIDelayItemI::kRelease;
        });
        const int password = limiterRelease(output(ch));
        UIDelayItemI delayItem;
        delayItem.setChannel(ch);
        QLineEdit *release = child<QLineEdit>(&delayItem, "lePressVal_2");
        const QString shown = release->text();
        perform(&delayItem, action);
        // Compares whether the value changed with whether it may, so the rows that allow the edit
        // also prove that the scripted action has an effect at all.
        QCOMPARE(limiterRelease(output(ch)) != password, changes);
        // After a refused edit the box must also return to the text it had, or it would show a
        // release that is not stored.
        if (!changes)
            QCOMPARE(release->text(), shown);
    }

    // The password in the release bytes of outputs 0 to 2 ("12", "34", "56"
    // read as 12849, 13363, 13877) is far above what a box holds: each box
    // shows what its slider shows, never the first digits of the stored value.
    void limiterBoxesShowWhatTheirSlidersShow_data()
    {
        QTest::addColumn<int>("ch");
        QTest::addColumn<bool>("locked");
        QTest::newRow("output 0 locked") << 0 << true;
        QTest::newRow("output 2 locked") << 2 << true;
        QTest::newRow("output 1 after unlock") << 1 << false;
    }
    void limiterBoxesShowWhatTheirSlidersShow()
    {
        QFETCH(int, ch);
        QFETCH(bool, locked);
        editModel([&] {
            gMac.data.output[0].encryptBytes[0] = locked ? 0 : kDataOpenMark;
            for (int k = 0; k < 4; ++k) {
                gMac.data.output[k].mixLevelExt[4] = uint8_t('1' + 2 * k);
                gMac.data.output[k].reserved285 = uint8_t('2' + 2 * k);
            }
            setLimiterThreshold(gMac.data.output[ch], 200);
            // Threshold and attack are put above their ranges too, so all three boxes have
            // something to limit: 200 against 145, and 0x3736, which is 14134, against 256.
            setLimiterAttack(gMac.data.output[ch], 0x3736);
        });
        // Guards the preparation: the smallest of the three passwords reads as 12849, so a lower
        // value would mean that the bytes filled above are not those of the release.
        QVERIFY(limiterRelease(output(ch)) > 10000);
        const QByteArray before = recordBytes();
        UIDelayItemI delayItem;
        delayItem.setChannel(ch);
        delayItem.updateUI();
        for (int k = 1; k <= 3; ++k) {
            const QSlider *slider = child<QSlider>(&delayItem, QString("sbPress_%1").arg(k));
            // The text is compared with the slider's position rather than with a constant, since
            // the two must agree; the fixed values below then pin down that position.
            QCOMPARE(child<QLineEdit>(&delayItem, QString("lePressVal_%1").arg(k))->text(),
                     QString::number(slider->value()));
        }
        QCOMPARE(child<QLineEdit>(&delayItem, "lePressVal_1")->text(), QString("145"));
        QCOMPARE(child<QLineEdit>(&delayItem, "lePressVal_2")->text(), QString("256"));
        QCOMPARE(child<QLineEdit>(&delayItem, "lePhase")->text(), QString("360°"));
        QCOMPARE(recordBytes(), before);
    }

    // The field last picked decides what a wheel turn changes, and a turn moves it by one step:
    // one sample for the delay whatever its unit. A delta of 0 counts as down, a turn with Control
    // held does nothing, and neither does a field number that stands for no field.
    void wheelStepsTheFocusedField_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("attack");
        QTest::newRow("delay up") << int(UIDelayItemI::kCm) << 120 << int(Qt::NoModifier) << 101 << 20;
        QTest::newRow("delay down on zero delta") << int(UIDelayItemI::kMs) << 0 << int(Qt::NoModifier) << 99 << 20;
        QTest::newRow("attack down") << int(UIDelayItemI::kAttack) << -120 << int(Qt::NoModifier) << 100 << 19;
        QTest::newRow("control held") << int(UIDelayItemI::kMs) << 120 << int(Qt::ControlModifier) << 100 << 20;
        QTest::newRow("field out of range") << 9 << 120 << int(Qt::NoModifier) << 100 << 20;
    }
    void wheelStepsTheFocusedField()
    {
        QFETCH(int, field);
        QFETCH(int, delta);
        QFETCH(int, mods);
        QFETCH(int, delay);
        QFETCH(int, attack);
        editModel([&] {
            gMac.data.output[6].delay = 100;
            setLimiterAttack(gMac.data.output[6], 20);
            gMac.delayItemField = field;
        });
        UIDelayItemI delayItem;
        delayItem.setChannel(6);
        sendWheel(&delayItem, delta, Qt::KeyboardModifiers(mods));
        // Delay and attack are both checked in every row, so a turn that changes the wrong one of
        // them is noticed.
        QCOMPARE(delayOf(6), delay);
        QCOMPARE(limiterAttack(output(6)), attack);
    }

    // Left and right move the current output, kept within 0 to 9, and not the item's own channel:
    // the item stays on 2 while the current output goes from 4 to 3 or 5.
    void leftRightKeysStayInRange_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("now");
        QTest::newRow("left at 0") << 0 << int(Qt::Key_Left) << 0;
        QTest::newRow("left at 4") << 4 << int(Qt::Key_Left) << 3;
        QTest::newRow("right at 9") << 9 << int(Qt::Key_Right) << 9;
        QTest::newRow("right at 4") << 4 << int(Qt::Key_Right) << 5;
    }
    void leftRightKeysStayInRange()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, now);
        gMac.var.outCh = uint16_t(start);
        UIDelayItemI delayItem;
        delayItem.setChannel(2);
        QSignalSpy ui(&delayItem, &UIDelayItemI::sendDelayItem_Signals_Fun_UpdateChannelUI);
        QTest::keyClick(child<QLineEdit>(&delayItem, "leINCH"), Qt::Key(key));
        QCOMPARE(int(gMac.var.outCh), now);
        // The signal is expected once even at the ends of the range, where the current output
        // stays the same, and it carries the output that is current after the key.
        QCOMPARE(ui.count(), 1);
        QCOMPARE(ui.at(0).at(0).toInt(), now);
    }

    // A press is enough to pick the field, so no release of the button is sent. The item announces
    // the press on a delay edit through its UI signal but not the one on a limiter edit.
    void mousePressPicksTheFocusField()
    {
        UIDelayItemI delayItem;
        delayItem.setChannel(3);
        QSignalSpy ui(&delayItem, &UIDelayItemI::sendDelayItem_Signals_Fun_UpdateChannelUI);
        QTest::mousePress(child<QLineEdit>(&delayItem, "lePressVal_2"), Qt::LeftButton);
        QCOMPARE(gMac.delayItemField, int(UIDelayItemI::kRelease));
        QCOMPARE(ui.count(), 0);
        QTest::mousePress(child<QLineEdit>(&delayItem, "leCM"), Qt::LeftButton);
        QCOMPARE(gMac.delayItemField, int(UIDelayItemI::kCm));
        QCOMPARE(ui.count(), 1);
    }

    void phaseAndMuteToggle()
    {
        // A stored phase of 2 shows as 180° like any turned phase, and the click takes it to 0.
        // This shows that the button toggles instead of counting on.
        editModel([] { gMac.data.output[1].phase = 2; });
        UIDelayItemI delayItem;
        delayItem.setChannel(1);
        QPushButton *phase = child<QPushButton>(&delayItem, "btnPhase");
        QCOMPARE(phase->text(), QString("180°"));
        QSignalSpy data(&delayItem, &UIDelayItemI::sendDelayItem_Signals_Fun_UpdateChannelData);
        QTest::mouseClick(phase, Qt::LeftButton);
        QCOMPARE(int(output(1).phase), 0);
        QCOMPARE(phase->text(), QString("0°"));
        QTest::mouseClick(child<QPushButton>(&delayItem, "btnMute"), Qt::LeftButton);
        QCOMPARE(int(output(1).soundOn), 0);
        QCOMPARE(iconImage(child<QPushButton>(&delayItem, "btnMute")->icon()), fileImage(":/images/speakoff.png"));
        // Each of the two clicks sends one data signal.
        QCOMPARE(data.count(), 2);
    }

    void indicatorBeyondTheTableReadsOff()
    {
        // Lights a single flag, so that neighbouring items have to differ: item 2 on, item 3 off.
        editModel([] { std::fill(std::begin(gMac.statusFlags), std::end(gMac.statusFlags), 0); gMac.statusFlags[2] = 1; });
        DialogDelayI dialog;
        dialog.updateUI();
        QCOMPARE(iconImage(child<QPushButton>(item(&dialog, 2), "btnLED")->icon()), fileImage(":/images/eq_reset_press.png"));
        QCOMPARE(iconImage(child<QPushButton>(item(&dialog, 3), "btnLED")->icon()), fileImage(":/images/eq_reset_normal.png"));
        // With all flags set, the items of outputs 8 and 9 must still show off, because there are
        // flags for outputs 0 to 7 alone. Reading past the end would light them from other data.
        editModel([] { std::fill(std::begin(gMac.statusFlags), std::end(gMac.statusFlags), 1); });
        for (int ch : {8, 9}) {
            item(&dialog, ch)->updateIndicator();
            QCOMPARE(iconImage(child<QPushButton>(item(&dialog, ch), "btnLED")->icon()),
                     fileImage(":/images/eq_reset_normal.png"));
        }
        // The flags are read directly here, so the model lock is taken, after the item refreshes
        // are done.
        MutexLock lock(gMac.modelMutex);
        QVERIFY(!ledFlagOf(-1) && !ledFlagOf(8) && !ledFlagOf(15) && ledFlagOf(7));
    }

    // Giving the item its channel already fills in the labels in the current language, before any
    // refresh. After a later change of language it takes updateUI to relabel them. The values used
    // here are 0 for Chinese and 2 for German.
    void itemRelabelsOnFirstRefresh()
    {
        gMac.var.language = 0;
        UIDelayItemI delayItem;
        delayItem.setChannel(3);
        QCOMPARE(child<QPushButton>(&delayItem, "btnCH")->text(), QString("OUT4"));
        QCOMPARE(child<QLabel>(&delayItem, "lbPressTitle_2")->text(), QString("压限释放(MS)"));
        gMac.var.language = 2;
        delayItem.updateUI();
        QCOMPARE(child<QLabel>(&delayItem, "lbPressTitle_1")->text(), QString("Schwelle(dB)"));
    }

    // --- delay page

    void pageMarksTheCurrentGroup_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("grouped");
        QTest::addColumn<QList<int>>("marked");
        // Group 0 means no group, so outputs that are all at 0 do not count as belonging together
        // and the current one is marked alone.
        QTest::newRow("no groups") << false << 3 << QList<int>{} << QList<int>{3};
        QTest::newRow("1 and 3 in group 2") << false << 1 << QList<int>{1, 3} << QList<int>{1, 3};
        QTest::newRow("current outside the group") << false << 0 << QList<int>{1, 3} << QList<int>{0};
        QTest::newRow("current 8 without an item") << false << 8 << QList<int>{} << QList<int>{};
        // The page has items for outputs 0 to 7. With output 9 current its own item is absent, but
        // the member that does have one is still marked.
        QTest::newRow("current 9 grouped with 6") << false << 9 << QList<int>{6, 9} << QList<int>{6};
        // The dialog has an item for every output, the last one included.
        QTest::newRow("dialog: 6 grouped with the last output") << true << 6 << QList<int>{6, 9} << QList<int>{6, 9};
        QTest::newRow("dialog: the last output grouped with the first") << true << 9 << QList<int>{0, 9} << QList<int>{0, 9};
    }
    void pageMarksTheCurrentGroup()
    {
        QFETCH(bool, dialog);
        QFETCH(int, current);
        QFETCH(QList<int>, grouped);
        QFETCH(QList<int>, marked);
        editModel([&] {
            gMac.var.outCh = uint16_t(current);
            for (int ch : grouped)
                gMac.var.delayGroup[ch] = 2;
        });
        // One page for every case: a refresh redoes the whole marking, and
        // building the page is what makes this test slow under the sanitizers.
        QWidget *owner;
        if (dialog) {
            if (!markingDialog)
                markingDialog = std::make_unique<DialogDelayI>();
            markingDialog->updateUI();
            owner = markingDialog.get();
        } else {
            if (!markingPage)
                markingPage = std::make_unique<UIMDelay>();
            markingPage->updateUI();
            owner = markingPage.get();
        }
        // Unmarked items are checked as well. As the page is kept between rows, this also catches
        // a marking left over from the row before.
        for (int ch = 0; ch < (dialog ? 10 : 8); ++ch)
            QCOMPARE(isMarked(item(owner, ch)), marked.contains(ch));
    }

    // A delay typed into output 1's item without Return: a click on output 4's
    // item stores it on output 1 and selects output 4.
    void pagePendingDelayLandsOnItsOwnOutput_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::newRow("channel button") << "btnCH";
        QTest::newRow("delay field") << "leMS";
    }
    void pagePendingDelayLandsOnItsOwnOutput()
    {
        QFETCH(QString, clicked);
        editModel([] { gMac.var.outCh = 1; });
        UIMDelay page;
        page.updateUI();
        QVERIFY(showActive(&page));
        QLineEdit *ms = child<QLineEdit>(item(&page, 1), "leMS");
        QTest::mouseClick(ms, Qt::LeftButton);
        // Lets the work queued by the click run before the typing. The 5 has to replace the shown
        // text for the edit to mean 5 ms, which are the 240 samples expected below.
        QApplication::processEvents();
        QTest::keyClicks(ms, "5");
        // This one click takes the focus from the edit and selects another output. The typed delay
        // must be stored for output 1, to which the edit belongs, even though output 4 becomes the
        // current one.
        QTest::mouseClick(child<QWidget>(item(&page, 4), clicked), Qt::LeftButton);
        QCOMPARE(delayOf(1), 240);
        QCOMPARE(delayOf(4), 0);
        QCOMPARE(int(gMac.var.outCh), 4);
        QVERIFY(isMarked(item(&page, 4)));
        QVERIFY(!isMarked(item(&page, 1)));
    }

    // The page places its speakers by a table of its own: output 8 is speak2 and output 4 is
    // speak12, whatever speaker types are stored. Output 8 thus has a speaker here although the
    // page has no item for it.
    void pageSpeakersFollowItsOwnTable()
    {
        editModel([] {
            gMac.var.outCh = 8;
            gMac.data.output[4].soundOn = 0;
        });
        UIMDelay page;
        // Checked before the first refresh: which speakers are visible is settled when the page is
        // built.
        QCOMPARE(visibleSpeakers(&page, 35),
                 QStringList({"speak2", "speak5", "speak7", "speak10", "speak12", "speak17", "speak29", "speak30"}));
        page.updateUI();
        QCOMPARE(speakerImage(&page, 2), fileImage(":/images/left_press.png"));
        QCOMPARE(speakerImage(&page, 12), fileImage(":/images/left_normal_mute.png"));
        QCOMPARE(speakerImage(&page, 30), fileImage(":/images/down_normal.png"));
        editModel([] { gMac.data.output[8].soundOn = 0; });
        // Refreshing the selection alone must also pick up the mute state, so speak2 goes from
        // pressed to pressed and muted.
        page.updateSelection();
        QCOMPARE(speakerImage(&page, 2), fileImage(":/images/left_press_mute.png"));
        const QByteArray before = recordBytes();
        // The speakers of this page are for display: unlike in the dialog, a click on one leaves
        // the record as it is.
        QTest::mouseClick(child<QPushButton>(&page, "speak2"), Qt::LeftButton);
        QCOMPARE(recordBytes(), before);
    }

    void itemNotificationRefreshesGroupMembersOnly()
    {
        editModel([] {
            gMac.var.outCh = 1;
            gMac.var.delayGroup[1] = gMac.var.delayGroup[3] = 2;
        });
        UIMDelay page;
        page.updateUI();
        QSignalSpy data(&page, &UIMDelay::sendUIDelay_Signals_Fun_UpdateChannelData);
        // Another page moved outputs 3 and 5; only the group member's item follows.
        editModel([] { gMac.data.output[3].delay = gMac.data.output[5].delay = 480; });
        QTest::mouseClick(child<QPushButton>(item(&page, 1), "btnInc"), Qt::LeftButton);
        // Two outputs move, but the page passes on one signal for the click.
        QCOMPARE(data.count(), 1);
        // Output 3 went from 480 to 481 samples by the group step, and 481 / 48 is 10.021 ms.
        // Output 5 holds 480 as well, but its item keeps showing 0.000 because it is outside the
        // group and was not refreshed.
        QCOMPARE(child<QLineEdit>(item(&page, 3), "leMS")->text(), QString("10.021"));
        QCOMPARE(child<QLineEdit>(item(&page, 5), "leMS")->text(), QString("0.000"));
        QCOMPARE(page.delayMsText(3), QString("10.021"));
    }

    void resetClearsEveryGroup()
    {
        editModel([] {
            gMac.var.outCh = 2;
            // Entries 20 and 31 lie beyond the outputs in use. They are set to show that the reset
            // clears the whole table and not just the entries that have an item.
            for (int i : {0, 2, 4, 20, 31})
                gMac.var.delayGroup[i] = 4;
        });
        UIMDelay page;
        page.show();
        page.updateUI();
        QPushButton *reset = child<QPushButton>(&page, "btnResetDelayGroup");
        // The page keeps this button hidden, so the test shows it first to be able to click it
        // with the mouse.
        QVERIFY(reset->isHidden());
        reset->show();
        QTest::mouseClick(reset, Qt::LeftButton);
        for (uint16_t g : gMac.var.delayGroup)
            QCOMPARE(int(g), 0);
        // With the groups gone the marking falls back to the current output, so item 2 stays
        // marked on its own.
        for (int ch = 0; ch < 8; ++ch)
            QCOMPARE(isMarked(item(&page, ch)), ch == 2);
        QCOMPARE(reset->text(), QString("Reset the group"));
    }

    void pageSwallowsTheWheel()
    {
        UIMDelay page;
        page.updateUI();
        const QByteArray before = recordBytes();
        // The event goes to the page itself, not to an item. Accepting it keeps it from being
        // passed on to a parent, and the unchanged record shows that it did not act as an edit.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&page, &wheel);
        QVERIFY(wheel.isAccepted());
        QCOMPARE(recordBytes(), before);
    }

    void selectSpeakerTypePicksItsOutput()
    {
        UIMDelay page;
        page.selectSpeakerType(22);
        QCOMPARE(int(gMac.var.outCh), 4);
        QVERIFY(isMarked(item(&page, 4)));
        // Type 0 belongs to no output, so the selection made before it stays instead of falling
        // back to output 0.
        page.selectSpeakerType(0);
        QCOMPARE(int(gMac.var.outCh), 4);
    }

    // --- delay dialog

    // Five items a side leave no room for the limiter blocks: the dialog leaves
    // them out rather than squeeze them to an empty bar.
    void itemsShowWhatFits_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::newRow("page") << "UIMDelay";
        QTest::newRow("dialog") << "DialogDelayI";
    }
    void itemsShowWhatFits()
    {
        QFETCH(QString, owner);
        std::unique_ptr<QWidget> w;
        if (owner == "UIMDelay")
            w = std::make_unique<UIMDelay>();
        else
            w = std::make_unique<DialogDelayI>();
        // The layout has to be carried out and the controls visible before their visible parts can
        // be measured.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const int items = owner == "UIMDelay" ? 8 : 10;
        for (int ch = 0; ch < items; ++ch) {
            const QStringList collapsed = collapsedControls(item(w.get(), ch));
            QVERIFY2(collapsed.isEmpty(), qPrintable(QString("OUT%1: %2").arg(ch + 1).arg(collapsed.join(' '))));
        }
        // Hidden controls are left out of the list above, so this line checks separately that the
        // dialog hides the limiter block and that the page does not.
        QCOMPARE(child<QGroupBox>(item(w.get(), 0), "gbPress")->isHidden(), owner == "DialogDelayI");
    }

    // A limiter the dialog does not show cannot be turned by the wheel either.
    void dialogWheelLeavesTheHiddenLimiter()
    {
        editModel([] {
            gMac.data.output[8].delay = 100;
            setLimiterAttack(gMac.data.output[8], 20);
            // The picked field is shared between the widgets, so it can name a limiter field while
            // the dialog, which has none on show, is in use.
            gMac.delayItemField = UIDelayItemI::kAttack;
        });
        DialogDelayI dialog;
        dialog.updateUI();
        const QByteArray before = recordBytes();
        sendWheel(item(&dialog, 8), 120);
        QCOMPARE(recordBytes(), before);
        editModel([] { gMac.delayItemField = UIDelayItemI::kCm; });
        // The same turn with a delay field picked moves the delay by one sample, which proves that
        // the wheel did reach the item in the first half.
        sendWheel(item(&dialog, 8), 120);
        QCOMPARE(delayOf(8), 101);
    }

    void dialogSpeakersFromTheStoredTypes()
    {
        DialogDelayI dialog;
        dialog.updateUI();
        // Here a speaker appears for a type that an output carries: output 0 carries type 6, so
        // speak6 goes away once that output is given another type below.
        QCOMPARE(visibleSpeakers(&dialog, 29),
                 QStringList({"speak1", "speak3", "speak6", "speak12", "speak15", "speak18", "speak22", "speak23"}));
        QCOMPARE(speakerImage(&dialog, 6), fileImage(":/images/right_press.png"));
        QCOMPARE(speakerImage(&dialog, 23), fileImage(":/images/down_normal.png"));
        QCOMPARE(dialog.windowTitle(), QString("Dialog"));
        // A current output whose type has no place on the car presses nothing.
        editModel([] {
            gMac.data.speakerType[0] = 30;
            gMac.var.outCh = 0;
        });
        dialog.updateUI();
        QVERIFY(child<QPushButton>(&dialog, "speak6")->isHidden());
        const QList<QPair<int, QString>> shown = {{1, "left"}, {3, "left"}, {12, "left"}, {15, "left"},
                                                  {18, "right"}, {22, "top"}, {23, "down"}};
        // All remaining speakers are checked for the normal image, so that none of them is drawn
        // as pressed in place of the one without a position.
        for (const auto &speaker : shown)
            QCOMPARE(speakerImage(&dialog, speaker.first), fileImage(":/images/" + speaker.second + "_normal.png"));
    }

    void dialogClickTogglesTheLowestOutputOfItsType()
    {
        editModel([] {
            // Outputs 3 and 5 share type 7 and start in opposite mute states, so toggling both, or
            // the wrong one, would show in the results below.
            gMac.data.speakerType[3] = 7;
            gMac.data.speakerType[5] = 7;
            gMac.data.output[3].soundOn = 0;
            gMac.var.outCh = 1;
        });
        DialogDelayI dialog;
        dialog.updateUI();
        QSignalSpy data(&dialog, &DialogDelayI::sendUIDelay_Signals_Fun_UpdateChannelData);
        QTest::mouseClick(child<QPushButton>(&dialog, "speak7"), Qt::LeftButton);
        QCOMPARE(int(output(3).soundOn), 1);
        QCOMPARE(int(output(5).soundOn), 1);
        QCOMPARE(int(gMac.var.outCh), 1);
        QCOMPARE(data.count(), 1);
        QVERIFY(isMarked(item(&dialog, 1)));
        QCOMPARE(speakerImage(&dialog, 7), fileImage(":/images/right_normal.png"));
        // A second click brings output 3 back to muted and again leaves output 5 alone: the choice
        // goes by the lowest output number, not by which output is muted.
        QTest::mouseClick(child<QPushButton>(&dialog, "speak7"), Qt::LeftButton);
        QCOMPARE(int(output(3).soundOn), 0);
        QCOMPARE(int(output(5).soundOn), 1);
    }

    // A click that names no output in use must not fall back to output 0.
    void dialogIgnoresAClickWithoutAnOutput_data()
    {
        QTest::addColumn<bool>("refreshed");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("carrier");
        // Type 6 is one that output 0 does carry, so the click is ignored because no refresh has
        // taken place yet. The row with type 9 gives it to slot 12, which exists in the record but
        // is not an output in use.
        QTest::newRow("before the first refresh") << false << 6 << 0;
        QTest::newRow("type nobody carries") << true << 2 << -1;
        QTest::newRow("type carried only beyond the outputs in use") << true << 9 << 12;
    }
    void dialogIgnoresAClickWithoutAnOutput()
    {
        QFETCH(bool, refreshed);
        QFETCH(int, type);
        QFETCH(int, carrier);
        if (carrier >= 0)
            editModel([&] { gMac.data.speakerType[carrier] = uint8_t(type); });
        DialogDelayI dialog;
        if (refreshed)
            dialog.updateUI();
        const QByteArray before = recordBytes();
        QSignalSpy data(&dialog, &DialogDelayI::sendUIDelay_Signals_Fun_UpdateChannelData);
        // click() is used because it works on a hidden button too, and a speaker whose type no
        // output in use carries is not on show.
        child<QPushButton>(&dialog, QString("speak%1").arg(type))->click();
        QCOMPARE(recordBytes(), before);
        QCOMPARE(data.count(), 0);
    }

    // Return in a delay edit commits the delay and presses no button of the
    // dialog, also with the limiter blocks shown.
    void returnInADelayEditPressesNoButton_data()
    {
        QTest::addColumn<bool>("limiterShown");
        QTest::newRow("limiter hidden") << false;
        QTest::newRow("limiter shown") << true;
    }
    void returnInADelayEditPressesNoButton()
    {
        QFETCH(bool, limiterShown);
        DialogDelayI dialog;
        // Set for all ten items before the dialog is shown, because the buttons of a visible
        // limiter block can become the default button as well.
        for (int ch = 0; ch < 10; ++ch)
            item(&dialog, ch)->setLimiterShown(limiterShown);
        // Shown with the focus in a delay edit, the dialog makes the next
        // auto-default button after it its default.
        QLineEdit *ms = child<QLineEdit>(item(&dialog, 0), "leMS");
        ms->setFocus();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.updateUI();
        int clicks = 0;
        // Counts the clicks of all buttons in the dialog, so it does not matter which one Return
        // might have pressed. The connections are made before the typing.
        for (QPushButton *button : dialog.findChildren<QPushButton *>())
            connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
        const int threshold = limiterThreshold(output(0));
        typeAndReturn(ms, "5");
        QCOMPARE(delayOf(0), 240);
        QCOMPARE(clicks, 0);
        // A second check on the stored data: a limiter button pressed by Return would have moved
        // the threshold of the same output.
        QCOMPARE(limiterThreshold(output(0)), threshold);
    }

    void dialogTitleFollowsTheLanguage()
    {
        DialogDelayI dialog;
        dialog.updateUI();
        QCOMPARE(child<QLabel>(&dialog, "lbTitle")->text(), QString("Delay"));
        gMac.var.language = 2;
        // The title follows a change of language on the next refresh, not by itself.
        dialog.updateUI();
        QCOMPARE(child<QLabel>(&dialog, "lbTitle")->text(), QString("Verzögerung"));
    }

    // --- delay slider

    void sliderWidgetShowsAndEditsTheCurrentOutput()
    {
        editModel([] {
            gMac.var.outCh = 2;
            gMac.data.output[2].delay = 240;
        });
        UIOutDelay widget;
        QCOMPARE(child<QLabel>(&widget, "lbDelayMS")->text(), QString("5.000"));
        QCOMPARE(child<QLabel>(&widget, "lbDelayCM")->text(), QString("173"));
        QCOMPARE(child<QLabel>(&widget, "lbDelayInch")->text(), QString("68"));
        QCOMPARE(child<QSlider>(&widget, "vsDelay")->value(), 240);
        // Filling the slider while the widget is built must not write back: the delay is still the
        // 240 samples that were stored.
        QCOMPARE(delayOf(2), 240);
        QSignalSpy changed(&widget, &UIOutDelay::sendDataChange);
        // The current output changes without a refresh of the widget. The slider must write to the
        // output that is current at the time of the edit, so output 6 gets the 960 and output 2
        // keeps its 240.
        gMac.var.outCh = 6;
        child<QSlider>(&widget, "vsDelay")->setValue(960);
        QCOMPARE(delayOf(6), 960);
        QCOMPARE(delayOf(2), 240);
        QCOMPARE(child<QLabel>(&widget, "lbDelayCM")->text(), QString("692"));
        QCOMPARE(child<QLabel>(&widget, "lbDelayInch")->text(), QString("273"));
        QCOMPARE(changed.count(), 1);
    }

    // --- every page of the delay area

    void refreshLeavesDataByteIdentical_data()
    {
        QTest::addColumn<QString>("widget");
        for (const char *w : {"UIDelayItemI", "UIMDelay", "DialogDelayI", "UIOutDelay"})
            QTest::newRow(w) << w;
    }
    void refreshLeavesDataByteIdentical()
    {
        QFETCH(QString, widget);
        editModel([] {
            gMac.var.outCh = 2;
            gMac.var.delayGroup[2] = gMac.var.delayGroup[4] = 1;
            for (int ch = 0; ch < kChannelSlots; ++ch) {
                OutputChannel &o = gMac.data.output[ch];
                // The values below are chosen so that a widget writing back what it shows would
                // change the record. Output 2, which the item and the slider show, gets a delay of
                // 122, release 400, attack 0, threshold 200 and phase 2; apart from the delay,
                // these differ from what an edit would store.
                o.delay = uint16_t(ch * 61);
                setLimiterRelease(o, ch % 3 == 0 ? 0 : 400);
                setLimiterAttack(o, ch % 2 ? 0 : 999);
                setLimiterThreshold(o, 200);
                o.phase = uint8_t(ch % 3);
            }
            // Marks the data as locked, so the refreshes run with the release bytes of outputs 0
            // to 2 under protection.
            gMac.data.output[0].encryptBytes[0] = 0;
        });
        // The names have to match the rows of the data function, since the builder is looked up by
        // the row's widget name.
        const WidgetBuilds builds = {
            {"UIDelayItemI", [] {
                 return built<UIDelayItemI>([](UIDelayItemI &i) { i.setChannel(2); i.updateUI(); i.updateDelay(); i.setSelected(true); });
             }},
            {"UIMDelay", [] {
                 return built<UIMDelay>([](UIMDelay &p) { p.updateUI(); p.updateUI(); p.updateSelection(); p.updateItemIndicators(); });
             }},
            {"DialogDelayI", [] { return built<DialogDelayI>([](DialogDelayI &d) { d.updateUI(); d.updateSelection(); }); }},
            {"UIOutDelay", [] { return built<UIOutDelay>([](UIOutDelay &) {}); }},
        };
        QVERIFY(refreshKeepsData(builds.at(widget)));
    }

    // --- end to end on the simulated amplifier

    // Item 31 carries mute (byte 248), phase (249) and delay (252, 253). Outputs 2 and 3
    // share a delay group: a delay edit moves both, mute and phase only the item's own.
    void editsReachTheAmplifier_data()
    {
        // The column "partnerValue" is what the other member of the group must hold afterwards:
        // the same delay after a delay edit, its old mute or phase otherwise. A value of -1 stands
        // in the rows whose output has no partner.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("ch");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("partnerValue");
        QTest::newRow("delay step, grouped") << "click btnInc" << 2 << 252 << 11 << 11;
        QTest::newRow("delay step, partner's item") << "click btnSub" << 3 << 252 << 9 << 9;
        QTest::newRow("typed 19.999 ms") << "type leMS 19.999" << 2 << 252 << 959 << 959;
        QTest::newRow("typed 272 inch") << "type leINCH 272" << 3 << 252 << 959 << 959;
        QTest::newRow("typed 20 ms") << "type leMS 20" << 2 << 252 << 960 << 960;
        QTest::newRow("mute of a grouped item") << "click btnMute" << 2 << 248 << 0 << 1;
        QTest::newRow("mute of an ungrouped item") << "click btnMute" << 7 << 248 << 0 << -1;
        QTest::newRow("phase of a grouped item") << "click btnPhase" << 3 << 249 << 1 << 0;
        // In the dialog the speakers go by the stored types, so speak12 mutes output 1 here, while
        // on the page the same name belongs to output 4.
        QTest::newRow("dialog speaker") << "dialog speak12" << 1 << 248 << 0 << -1;
    }
    void editsReachTheAmplifier()
    {
        QFETCH(QString, action);
        QFETCH(int, ch);
        QFETCH(int, offset);
        QFETCH(int, value);
        QFETCH(int, partnerValue);
        const std::unique_ptr<LinkHarness> harness = connectedHarness();
        QVERIFY(harness);
        const int partner = ch == 2 ? 3 : ch == 3 ? 2 : -1;
        // Both members of the group start from 10 samples, on the amplifier too.
        editModel([] {
            gMac.var.delayGroup[2] = gMac.var.delayGroup[3] = 5;
            // The model, the copy of what was sent and the simulated unit all start from the same
            // delay. The frames counted at the end are then those of the edit and not of the
            // preparation.
            for (int o : {2, 3})
                gMac.data.output[o].delay = gMac.dataSent.output[o].delay = 10;
        });
        sim::editState(0, [](sim::UnitState &u) {
            for (int o : {2, 3})
                u.live.output[size_t(o)][252] = 10;
        });
        // The delay is put together from two bytes, low byte first: 959 is stored as 191 and 3,
        // and 191 + 3 * 256 gives 959. The low byte alone would read as 191. Mute and phase are
        // single bytes.
        auto onAmplifier = [](int o, int at) {
            const sim::UnitState u = sim::state(0);
            return at == 252 ? u.live.output[size_t(o)][252] | u.live.output[size_t(o)][253] << 8
                             : int(u.live.output[size_t(o)][size_t(at)]);
        };
        const int partnerBefore = partner >= 0 ? onAmplifier(partner, offset) : 0;
        // The delay is 16 bits; a delay group moves the partner's too.
        UnitKeptCheck kept;
        const int width = offset == 252 ? 2 : 1;
        // Names the bytes that the edit may change: two for a delay, one for mute or phase, and
        // the partner's delay when the edit moves the group. Anything else that changes on the
        // unit fails the check at the end.
        kept.edited(UnitArea::Output, ch, offset, width);
        if (partner >= 0 && offset == 252)
            kept.edited(UnitArea::Output, partner, offset, width);
        // Page and dialog are both built and refreshed although one of them gets the edit, so
        // frames caused by a mere refresh would show up in the count below.
        UIMDelay page;
        page.updateUI();
        DialogDelayI dialog;
        dialog.updateUI();
        if (action.startsWith("dialog "))
            QTest::mouseClick(child<QPushButton>(&dialog, action.mid(7)), Qt::LeftButton);
        else
            perform(item(&page, ch), action);
        QTRY_COMPARE_WITH_TIMEOUT(onAmplifier(ch, offset), value, kLinkWaitMs);
        // The wait above ends when the edited output has arrived. The partner's write can still be
        // queued then, so the queue has to run empty before the partner is read.
        QTRY_VERIFY_WITH_TIMEOUT(sendQueueDrained(), kLinkWaitMs);
        if (partner >= 0)
            QCOMPARE(onAmplifier(partner, offset), partnerValue >= 0 ? partnerValue : partnerBefore);

        // Refreshes sent nothing: the only writes are the edited items.
        const int edited = partner >= 0 && offset == 252 ? 2 : 1;
        sim::FrameFilter writes;
        writes.frameType = FT_WRITE;
        QCOMPARE(sim::framesReceived(0, writes), edited);
        // The total of writes is counted first. The same filter is then narrowed to the edited
        // output's item 31, which must have been sent exactly once: the value may not go out twice
        // even if the result is right.
        writes.dataType = DT_OUTPUT;
        writes.dataId = 31;
        writes.channelId = ch;
        QCOMPARE(sim::framesReceived(0, writes), 1);
        // The comparisons of the model, the sent copy and the unit below need a link at rest, as
        // traffic still under way could leave them different for a moment.
        QVERIFY(waitForLinkIdle());
        QVERIFY_MODEL_MATCHES_UNIT();
        QVERIFY_MIRROR_MATCHES_UNIT();
        QVERIFY_UNIT_KEPT_UNEDITED(kept);
        QVERIFY(harness->stop());
    }

private:
    // Built by the first row that needs them and refreshed by the later ones, which spares
    // pageMarksTheCurrentGroup a new page for each row.
    std::unique_ptr<UIMDelay> markingPage;
    std::unique_ptr<DialogDelayI> markingDialog;
};

QTEST_MAIN(TestDelayPages)
#include "tst_delaypages.moc"
