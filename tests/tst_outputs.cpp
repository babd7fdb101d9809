/*
 * Drives the real output panel and its dialogs with simulated clicks, keys and wheel turns, then
 * checks three things: the shared model gMac, the texts and styles shown, and the signals sent.
 * Each test function, and each row of its data table, starts from a reset model and a newly built
 * panel. Most tests write channel values into the model, call updateUI() to bring them into the
 * widgets, act on a widget and read the model back. That refresh has to come between the edit and
 * the action, because the widgets show what the last refresh gave them. The dialogs and the group
 * chooser are also built alone, without the panel, and still work on the same gMac.
 */
#include "CurrentMarkCheck.h"
#include "ModelFixture.h"
#include "OutputsTestUtil.h"
#include "outputs/DialogOutLink.h"
#include "outputs/DialogOutSpeakType.h"
#include "outputs/UIGroupLinkABC.h"
#include "outputs/UIMainVol.h"

#include <QAction>
#include <QLabel>
#include <QLoggingCategory>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Values as stored in linkGroup, where 0 means no group. The same number ends the name of the
// chooser's button, so btnG_2 puts a channel into kGroupB.
constexpr int kGroupA = 1;
constexpr int kGroupB = 2;
constexpr int kGroupC = 3;

// The style sheet of the channel button is the only trace of selection read here; the widgets are
// not asked for a selected state.
QString channelStyle(UIOutChItem *strip)
{
    return childOf<QPushButton>(strip, "btnCH")->styleSheet();
}

bool looksSelected(UIOutChItem *strip)
{
    // This text colour stands for the selected look. If the panel's style changes its colour or
    // its spelling, for instance a space after the colon, the selection tests fail although the
    // selection itself still works.
    return channelStyle(strip).contains("color:#CBAF87");
}

// Returns the stored number, 0 to 60 in whole dB steps: 60 is 0 dB and 33 is -27 dB. The lock is
// held just for the read, so the result is a snapshot.
int masterVolume()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.masterData.masterVolume;
}

// 1 while the master output sounds, 0 while it is muted; the mute button toggles between the two.
int masterOn()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.masterData.masterOn;
}

// Takes a snapshot for comparing the model before and after an action. QByteArray copies the
// bytes, so the result stays as it was when gMac.data changes later. A change in groupName or in a
// field behind it goes unnoticed.
QByteArray dataBytes()
{
    MutexLock lock(gMac.modelMutex);
    // Everything up to the texts, which are no plain bytes.
    return QByteArray(reinterpret_cast<const char *>(&gMac.data), int(offsetof(MacData, groupName)));
}

} // namespace

// Qt Test runs each private slot as a test and pairs it with the slot of the same name ending in
// _data, which supplies its rows. init() and cleanup() run around every row, so rows cannot rely
// on each other or on their order.
class TestOutputs : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests and turns off debug output of every logging category, which keeps
    // the test log readable.
    void initTestCase() { QLoggingCategory::setFilterRules("*.debug=false"); }
    void init();
    void cleanup();

    void typedVolume_data();
    void typedVolume();
    void volumeButtonsStopAtLimits();
    void delayShownAndTypedBack_data();
    void delayShownAndTypedBack();
    void unitButtonCyclesEveryStrip();
    void groupVolumeMovesMembersInUse();
    void typedVolumeMovesGroupByDelta();
    void stripEventCodes_data();
    void stripEventCodes();
    void partnerMarkedOnlyForRecordedPairs();
    void groupMembersLookSelected();
    void joiningGroupCopiesLowestMember_data();
    void joiningGroupCopiesLowestMember();
    void arrowKeysBelongToTheStrips();
    void wheelStepsTheArmedField();
    void stepsStopAtTheEndsAndMoveTheGroup_data();
    void stepsStopAtTheEndsAndMoveTheGroup();
    void speakerTypeActionResetsCrossover();
    void refreshNeverWritesData();
    void relabelsOnlyOnLanguageChange();
    void chooserLabels_data();
    void chooserLabels();
    void chooserReportsGroup();
    void groupPopupOpensAboveButton();
    void groupPopupMarksTheChannelsGroup_data();
    void groupPopupMarksTheChannelsGroup();

    void masterTypedValue_data();
    void masterTypedValue();
    void masterWheelAndKeys();
    void masterMuteToggles();
    void masterIgnoresEditsDuringBatch_data();
    void masterIgnoresEditsDuringBatch();

    void linkDialogOkUsesItsOwnChoice();
    void linkDialogCancelCopiesNothing();
    void resetDialogClearsConfiguration();
    void resetDialogCancelChangesNothing();

private:
    // Built anew by init() and destroyed by cleanup(). The helpers below dereference it, so they
    // may be used only between those two.
    std::unique_ptr<UIOutCh> panel;
    UIOutChItem *strip(int ch) { return stripOf(*panel, ch); }
    QLineEdit *volumeEdit(int ch) { return childOf<QLineEdit>(strip(ch), "leOutVol"); }
    QLineEdit *delayEdit(int ch) { return childOf<QLineEdit>(strip(ch), "leDelayVal"); }
    UIMainVol *master() { return childOf<UIMainVol>(panel.get(), "mainVOlWG"); }
};

// The model is prepared before the panel is built, so the constructor already meets the reset
// values, the font size and the language. Language 1 is English, which the label comparisons in
// the tests expect. If the check for the active window fails here, Qt Test skips the test
// function.
void TestOutputs::init()
{
    resetModel();
    gMac.fontPixelSize = 12;
    gMac.var.language = 1;
    // Link groups only where a test sets them.
    for (int ch = 0; ch < kChannelSlots; ++ch)
        editOutput(ch, [](OutputChannel &o) { o.linkGroup = 0; });
    // No parent, so the panel is a window of its own and can become active. Without an active
    // window, keyboard focus and the focus changes some tests depend on would not work.
    panel = std::make_unique<UIOutCh>(nullptr);
    panel->resize(1300, 280);
    panel->show();
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    // Brings the model into the widgets once, so that a test which edits nothing still starts from
    // a filled panel.
    panel->updateUI();
}

// Destroys the widgets after each row, before the next init() resets the model they show.
void TestOutputs::cleanup()
{
    panel.reset();
}

// Volumes are stored in tenths of a dB counted up from -60 dB, so -12.5 dB is 600 - 125 = 475. For
// -3.25 the tenths are -32.5, which round away from zero to -33 and give 567. Rows that restore
// expect 455, the value typedVolume() sets beforehand.
void TestOutputs::typedVolume_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    // Negative outputs count from the last in use.
    QTest::addColumn<int>("output");
    QTest::newRow("with unit") << "-12.5dB" << 475 << "-12.5dB" << 2;
    QTest::newRow("half away from zero") << "-3.25" << 567 << "-3.3dB" << 2;
    QTest::newRow("above 0 dB") << "5" << 600 << "0.0dB" << 2;
    QTest::newRow("below -60 dB") << "-70" << 0 << "-60.0dB" << 2;
    QTest::newRow("no number restores") << "--" << 455 << "-14.5dB" << 2;
    QTest::newRow("two points restore") << "1.2.3" << 455 << "-14.5dB" << 2;
    QTest::newRow("letters dropped") << "x-6q" << 540 << "-6.0dB" << 2;
    QTest::newRow("with unit, first output") << "-12.5dB" << 475 << "-12.5dB" << 0;
    QTest::newRow("half away from zero, last output") << "-3.25" << 567 << "-3.3dB" << -1;
}

void TestOutputs::typedVolume()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    QFETCH(int, output);
    output = outputAt(output);
    // A start value that differs from every accepted result in the table. A row that expects
    // -14.5dB again therefore shows that the input was refused and the old text put back.
    editOutput(output, [](OutputChannel &o) { o.volume = 455; });
    panel->updateUI();
    QCOMPARE(volumeEdit(output)->text(), QString("-14.5dB"));
    typeAndReturn(volumeEdit(output), typed);
    QCOMPARE(int(outputOf(output).volume), stored);
    QCOMPARE(volumeEdit(output)->text(), shown);
}

// A button moves the volume by 5, half a dB. From 3 one click down would give -2; the stored field
// is unsigned, so the limit has to be applied before the value is stored, or it would wrap to a
// huge number.
void TestOutputs::volumeButtonsStopAtLimits()
{
    editOutput(0, [](OutputChannel &o) { o.volume = 600; });
    editOutput(1, [](OutputChannel &o) { o.volume = 3; });
    panel->updateUI();
    QTest::mouseClick(childOf<QPushButton>(strip(0), "btnIncVol"), Qt::LeftButton);
    QCOMPARE(int(outputOf(0).volume), 600);
    QCOMPARE(volumeEdit(0)->text(), QString("0.0dB"));
    QTest::mouseClick(childOf<QPushButton>(strip(1), "btnSubVol"), Qt::LeftButton);
    QCOMPARE(int(outputOf(1).volume), 0);
    QCOMPARE(volumeEdit(1)->text(), QString("-60.0dB"));
}

// The delay is stored in samples, 48 to the millisecond, with 960 (20 ms) as the upper limit:
// typing 25 ms stores 960. Unit 0 is ms, 1 is cm and 2 is inch. In ms, 0.01 is 0.48 samples and
// ends at 0.
void TestOutputs::delayShownAndTypedBack_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("samples");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("storedBack");
    QTest::newRow("48 in ms") << 0 << 48 << "1.000" << "1" << 48;
    QTest::newRow("960 in ms") << 0 << 960 << "20.000" << "25" << 960;
    // The shown text of a whole unit keeps the count it was shown for.
    QTest::newRow("48 in cm") << 1 << 48 << "35" << "35" << 48;
    QTest::newRow("960 in cm") << 1 << 960 << "692" << "692" << 960;
    // Why unchanged text needs care: 960 samples show as 692 cm, so 432 cm converts to about 599.3
    // samples and would not give 600 back. Typing the very text that is shown must leave the count
    // alone, while 433 cm is new input and converts to about 600.7, stored as 601.
    QTest::newRow("600 in cm") << 1 << 600 << "432" << "432" << 600;
    QTest::newRow("600 in cm, one more") << 1 << 600 << "432" << "433" << 601;
    QTest::newRow("48 in inch") << 2 << 48 << "14" << "14" << 48;
    QTest::newRow("960 in inch") << 2 << 960 << "273" << "273" << 960;
    QTest::newRow("below the first step") << 0 << 10 << "0.208" << "0.01" << 0;
}

void TestOutputs::delayShownAndTypedBack()
{
    QFETCH(int, unit);
    QFETCH(int, samples);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(int, storedBack);
    // The unit is one setting for all channels and must be set before updateUI(), which formats
    // the delay text with it.
    gMac.var.delayUnit = uint16_t(unit);
    editOutput(4, [samples](OutputChannel &o) { o.delay = uint16_t(samples); });
    panel->updateUI();
    QCOMPARE(delayEdit(4)->text(), shown);
    typeAndReturn(delayEdit(4), typed);
    QCOMPARE(int(outputOf(4).delay), storedBack);
    // Typing into a strip's field also makes its channel the current one.
    QCOMPARE(int(gMac.var.outCh), 4);
}

// The unit is shared, so a click on strip 0 must rewrite the button and the delay text of every
// other strip. Outputs 12 and 3 hold 1 ms and 20 ms, the same sample counts as in the table of
// delayShownAndTypedBack().
void TestOutputs::unitButtonCyclesEveryStrip()
{
    editOutput(12, [](OutputChannel &o) { o.delay = 48; });
    editOutput(3, [](OutputChannel &o) { o.delay = 960; });
    // One row per click: button text, then the texts for 48 and for 960 samples. The cycle starts
    // at ms, so the first click gives cm and the third returns to ms, stored as unit 0.
    const char *expected[][3] = {{"cm", "35", "692"}, {"inch", "14", "273"}, {"ms", "1.000", "20.000"}};
    for (const auto &step : expected) {
        QTest::mouseClick(childOf<QPushButton>(strip(0), "btnDelayType"), Qt::LeftButton);
        QCOMPARE(childOf<QPushButton>(strip(0), "btnDelayType")->text(), QString(step[0]));
        // Hidden strips follow too.
        QCOMPARE(childOf<QPushButton>(strip(12), "btnDelayType")->text(), QString(step[0]));
        QCOMPARE(delayEdit(12)->text(), QString(step[1]));
        QCOMPARE(delayEdit(3)->text(), QString(step[2]));
    }
    QCOMPARE(int(gMac.var.delayUnit), 0);
}

// One click raises the group by 5. Member 3 starts at 598 and is held at 600 instead of reaching
// 603, while the others go from 500 to 505. Output 12 carries the same group number but is not in
// use, so its value must stay at 500.
void TestOutputs::groupVolumeMovesMembersInUse()
{
    const int last = outputAt(-1);
    for (int ch : {2, 3, 5, last, 12})
        editOutput(ch, [](OutputChannel &o) { o.linkGroup = kGroupA; o.volume = 500; });
    editOutput(3, [](OutputChannel &o) { o.volume = 598; });
    // Channel 2 is already the current one, so the click changes volumes only and must not report
    // a new selection, which the zero count at the end checks.
    gMac.var.outCh = 2;
    panel->updateUI();
    QSignalSpy selected(panel.get(), &UIOutCh::sendUIOutCh_Signals_Fun_UpdateChannelUI);
    QTest::mouseClick(childOf<QPushButton>(strip(2), "btnIncVol"), Qt::LeftButton);
    QCOMPARE(int(outputOf(2).volume), 505);
    QCOMPARE(int(outputOf(3).volume), 600);
    QCOMPARE(int(outputOf(5).volume), 505);
    QCOMPARE(int(outputOf(last).volume), 505);
    QCOMPARE(int(outputOf(12).volume), 500);
    QCOMPARE(volumeEdit(5)->text(), QString("-9.5dB"));
    QCOMPARE(volumeEdit(last)->text(), QString("-9.5dB"));
    QCOMPARE(selected.count(), 0);
}

// Members keep their distances when a volume is typed. Output 1 goes from 401 to 500, a change of
// 99, and the same 99 is added to the others: 400 becomes 499 and 406 becomes 505.
void TestOutputs::typedVolumeMovesGroupByDelta()
{
    for (int ch : {0, 1, 6})
        editOutput(ch, [ch](OutputChannel &o) { o.linkGroup = kGroupB; o.volume = uint16_t(400 + ch); });
    panel->updateUI();
    typeAndReturn(volumeEdit(1), "-10");
    QCOMPARE(int(outputOf(1).volume), 500);
    QCOMPARE(int(outputOf(0).volume), 499);
    QCOMPARE(int(outputOf(6).volume), 505);
    QCOMPARE(volumeEdit(6)->text(), QString("-9.5dB"));
}

// A strip reports to the panel with a number. Code 0 announces changed data and code 1 a
// selection; both also move the highlight. The other codes send neither signal and leave the
// highlight where it was.
void TestOutputs::stripEventCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("selectionSignals");
    QTest::addColumn<int>("dataSignals");
    QTest::addColumn<bool>("marksStrip");
    QTest::newRow("group or type set") << 0 << 0 << 1 << true;
    QTest::newRow("selected") << 1 << 1 << 0 << true;
    QTest::newRow("unused code 2") << 2 << 0 << 0 << false;
    QTest::newRow("delay unit") << 3 << 0 << 0 << false;
    QTest::newRow("unused code 4") << 4 << 0 << 0 << false;
    QTest::newRow("group volumes") << 5 << 0 << 0 << false;
}

void TestOutputs::stripEventCodes()
{
    QFETCH(int, code);
    QFETCH(int, selectionSignals);
    QFETCH(int, dataSignals);
    QFETCH(bool, marksStrip);
    QSignalSpy selection(panel.get(), &UIOutCh::sendUIOutCh_Signals_Fun_UpdateChannelUI);
    QSignalSpy data(panel.get(), &UIOutCh::sendUIOutCh_Signals_Fun_UpdateChannelData);
    panel->RecOutItem_singals_Update(code, 6);
    // The current channel changes for every code, even for those that leave the highlight on the
    // old strip. That is why the model and the look are checked separately.
    QCOMPARE(int(gMac.var.outCh), 6);
    QCOMPARE(selection.count(), selectionSignals);
    QCOMPARE(data.count(), dataSignals);
    QCOMPARE(looksSelected(strip(6)), marksStrip);
    // Strip 0 is highlighted after init(). It must lose the look exactly when strip 6 gains it, so
    // one flag describes both.
    QCOMPARE(looksSelected(strip(0)), !marksStrip);
}

// The partner's highlight needs both a recorded pair and isChannelLinked. With channel 3 selected,
// strip 2 lights up as its partner; once the flag is cleared, updateSelection() alone must take
// the partner's highlight away, although the pair is still recorded.
void TestOutputs::partnerMarkedOnlyForRecordedPairs()
{
    gMac.var.linkPairs[3] = {2, 1};
    gMac.var.isChannelLinked = true;
    QTest::mouseClick(childOf<QPushButton>(strip(3), "btnCH"), Qt::LeftButton);
    QVERIFY(looksSelected(strip(3)));
    QVERIFY(looksSelected(strip(2)));
    QVERIFY(!looksSelected(strip(4)));

    gMac.var.isChannelLinked = false;
    panel->updateSelection();
    QVERIFY(looksSelected(strip(3)));
    QVERIFY(!looksSelected(strip(2)));
}

// Selecting one member highlights the whole group. Selecting strip 2, which has no group, must
// clear the look from both members and not just from the one that was clicked.
void TestOutputs::groupMembersLookSelected()
{
    for (int ch : {1, 7})
        editOutput(ch, [](OutputChannel &o) { o.linkGroup = kGroupB; });
    QTest::mouseClick(childOf<QPushButton>(strip(1), "btnCH"), Qt::LeftButton);
    QVERIFY(looksSelected(strip(7)));
    QVERIFY(!looksSelected(strip(2)));
    QTest::mouseClick(childOf<QPushButton>(strip(2), "btnCH"), Qt::LeftButton);
    QVERIFY(!looksSelected(strip(7)));
    QVERIFY(!looksSelected(strip(1)));
}

// The source column names the member expected to be copied: with members 1 and 7 it is 1. The
// third row has the last output as the only member, so the source may also lie above the joiner.
void TestOutputs::joiningGroupCopiesLowestMember_data()
{
    // Negative channels count from the last output in use.
    QTest::addColumn<QList<int>>("members");
    QTest::addColumn<int>("joiner");
    QTest::addColumn<int>("source");
    QTest::newRow("CH5 joins, the lowest member is copied") << QList<int>{1, 7} << 4 << 1;
    QTest::newRow("the last output joins") << QList<int>{1, 7} << -1 << 1;
    QTest::newRow("the first output joins the last") << QList<int>{-1} << 0 << -1;
}

void TestOutputs::joiningGroupCopiesLowestMember()
{
    QFETCH(QList<int>, members);
    QFETCH(int, joiner);
    QFETCH(int, source);
    joiner = outputAt(joiner);
    source = outputAt(source);
    for (int member : members) {
        const int ch = outputAt(member);
        editOutput(ch, [ch, source](OutputChannel &o) {
            o.linkGroup = kGroupB;
            // Gain and frequency carry the channel number, so the copied values tell where they
            // came from: with source 1 the joiner must end up with 501 and 101, while a copy from
            // member 7 would show 507 and 107.
            o.band[3].gain = uint16_t(500 + ch);
            o.crossover.hpFreq = uint16_t(100 + ch);
            // A paired member other than the copied one keeps no crossover from being copied.
            o.linkPaired = ch == source ? 0 : 1;
        });
    }
    QSignalSpy data(panel.get(), &UIOutCh::sendUIOutCh_Signals_Fun_UpdateChannelData);
    // The chooser is a child of the strip and exists before it is first opened, so the pointer can
    // be fetched once and used for both rounds.
    UIGroupLinkABC *popup = strip(joiner)->findChild<UIGroupLinkABC *>();
    QTest::mouseClick(childOf<QPushButton>(strip(joiner), "btnLinkGroup"), Qt::LeftButton);
    QVERIFY(popup->isVisible());
    QTest::mouseClick(childOf<QPushButton>(popup, "btnG_2"), Qt::LeftButton);
    QVERIFY(popup->isHidden());
    const OutputChannel joined = outputOf(joiner);
    QCOMPARE(int(joined.linkGroup), kGroupB);
    QCOMPARE(int(joined.band[3].gain), 500 + source);
    QCOMPARE(int(joined.crossover.hpFreq), 100 + source);
    // Joining counts as one data change, however many settings were copied.
    QCOMPARE(data.count(), 1);
    QCOMPARE(childOf<QPushButton>(strip(joiner), "btnLinkGroup")->text(), QString("GroupB"));

    // No group copies nothing but still reports.
    editOutput(source, [](OutputChannel &o) { o.band[3].gain = 590; });
    // The source's gain was just moved to 590, so a copy made by mistake would show. The joiner
    // must keep 500 + source when it leaves the group. The spy keeps counting from the first
    // round, hence 2 at the end.
    QTest::mouseClick(childOf<QPushButton>(strip(joiner), "btnLinkGroup"), Qt::LeftButton);
    QTest::mouseClick(childOf<QPushButton>(popup, "btnG_0"), Qt::LeftButton);
    QCOMPARE(int(outputOf(joiner).linkGroup), 0);
    QCOMPARE(int(outputOf(joiner).band[3].gain), 500 + source);
    QCOMPARE(data.count(), 2);
}

// Clicking a field claims the arrow keys by setting curPage and keyOwner to 4. Left and Right then
// change the channel and stop at the first and last output instead of wrapping around; Up raises
// the volume by 1, a tenth of a dB.
void TestOutputs::arrowKeysBelongToTheStrips()
{
    QSignalSpy selection(panel.get(), &UIOutCh::sendUIOutCh_Signals_Fun_UpdateChannelUI);
    QTest::mouseClick(volumeEdit(0), Qt::LeftButton);
    QCOMPARE(int(gMac.var.curPage), 4);
    QCOMPARE(gMac.keyOwner, 4);
    QTest::keyClick(volumeEdit(0), Qt::Key_Left);
    QCOMPARE(int(gMac.var.outCh), 0);
    // A lower bound, because the test leaves open whether the click, the key at the first output
    // or both report the selection.
    QVERIFY(selection.count() >= 1);

    editOutput(9, [](OutputChannel &o) { o.volume = 500; });
    gMac.var.outCh = 9;
    panel->updateUI();
    QTest::mouseClick(volumeEdit(9), Qt::LeftButton);
    QTest::keyClick(volumeEdit(9), Qt::Key_Right);
    QCOMPARE(int(gMac.var.outCh), 9);
    // Read after Key_Right, so that the later comparisons count only what Key_Up does.
    const int volume = outputOf(9).volume;
    QTest::keyClick(volumeEdit(9), Qt::Key_Up);
    QCOMPARE(int(outputOf(9).volume), volume + 1);

    // After the crossover editor was used, the keys only log.
    gMac.var.curPage = 3;
    QTest::keyClick(volumeEdit(9), Qt::Key_Up);
    QTest::keyClick(volumeEdit(9), Qt::Key_Left);
    QCOMPARE(int(outputOf(9).volume), volume + 1);
    QCOMPARE(int(gMac.var.outCh), 9);
}

// The wheel changes the field that was clicked last, and the volume as long as none was. With Ctrl
// held it changes nothing.
void TestOutputs::wheelStepsTheArmedField()
{
    editOutput(5, [](OutputChannel &o) { o.volume = 500; o.delay = 100; });
    panel->updateUI();
    turnWheel(strip(5), 120);
    QCOMPARE(int(outputOf(5).volume), 501);
    turnWheel(strip(5), 120, Qt::ControlModifier);
    QCOMPARE(int(outputOf(5).volume), 501);
    QTest::mouseClick(delayEdit(5), Qt::LeftButton);
    // Created after the click on the delay field, so a selection reported by that click is not
    // counted; the wheel itself must report none.
    QSignalSpy selection(panel.get(), &UIOutCh::sendUIOutCh_Signals_Fun_UpdateChannelUI);
    turnWheel(strip(5), -120);
    // A turn with delta 0 counts as a step down as well: the delay goes from 100 to 99 with the
    // first turn and to 98 with this one.
    turnWheel(strip(5), 0);
    QCOMPARE(int(outputOf(5).delay), 98);
    QCOMPARE(int(outputOf(5).volume), 501);
    QCOMPARE(selection.count(), 0);
}

// A memberStart of -1 means that the strip has no group. Wheel and keys step the volume by 1, the
// button by 5. The member moves by the full step even when the strip reaches its end sooner: with
// the button the strip goes from 597 to 600, yet the member from 400 to 405.
void TestOutputs::stepsStopAtTheEndsAndMoveTheGroup_data()
{
    QTest::addColumn<QString>("by");
    QTest::addColumn<bool>("delay");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("value");
    // The other member of the strip's group, when there is one: it starts elsewhere and
    // moves by the same volume step; the delay is not shared.
    QTest::addColumn<int>("memberStart");
    QTest::addColumn<int>("memberValue");
    for (const char *by : {"wheel", "key"}) {
        QTest::addRow("%s: volume up to 0 dB", by) << by << false << true << 599 << 600 << 400 << 401;
        QTest::addRow("%s: volume up at 0 dB", by) << by << false << true << 600 << 600 << -1 << -1;
        QTest::addRow("%s: volume down to -60 dB", by) << by << false << false << 1 << 0 << 400 << 399;
        QTest::addRow("%s: volume down at -60 dB", by) << by << false << false << 0 << 0 << -1 << -1;
        QTest::addRow("%s: member held at 0 dB", by) << by << false << true << 500 << 501 << 600 << 600;
        QTest::addRow("%s: member held at -60 dB", by) << by << false << false << 500 << 499 << 0 << 0;
        QTest::addRow("%s: delay up to 20 ms", by) << by << true << true << 959 << 960 << 100 << 100;
        QTest::addRow("%s: delay up at 20 ms", by) << by << true << true << 960 << 960 << -1 << -1;
        QTest::addRow("%s: delay down to 0", by) << by << true << false << 1 << 0 << 100 << 100;
        QTest::addRow("%s: delay down at 0", by) << by << true << false << 0 << 0 << -1 << -1;
    }
    QTest::newRow("button: volume up to 0 dB") << "button" << false << true << 597 << 600 << 400 << 405;
    QTest::newRow("button: volume up at 0 dB") << "button" << false << true << 600 << 600 << -1 << -1;
    QTest::newRow("button: volume down to -60 dB") << "button" << false << false << 3 << 0 << 400 << 395;
    QTest::newRow("button: volume down at -60 dB") << "button" << false << false << 0 << 0 << -1 << -1;
    QTest::newRow("button: delay up to 20 ms") << "button" << true << true << 959 << 960 << 100 << 100;
    QTest::newRow("button: delay up at 20 ms") << "button" << true << true << 960 << 960 << -1 << -1;
    QTest::newRow("button: delay down at 0") << "button" << true << false << 0 << 0 << 100 << 100;
}

void TestOutputs::stepsStopAtTheEndsAndMoveTheGroup()
{
    QFETCH(QString, by);
    QFETCH(bool, delay);
    QFETCH(bool, up);
    QFETCH(int, start);
    QFETCH(int, value);
    QFETCH(int, memberStart);
    QFETCH(int, memberValue);
    // The pointer to member lets one test body serve both fields. It works because volume and
    // delay have the same type, uint16_t.
    uint16_t OutputChannel::*field = delay ? &OutputChannel::delay : &OutputChannel::volume;
    const bool grouped = memberStart >= 0;
    editOutput(3, [&](OutputChannel &o) {
        o.*field = uint16_t(start);
        o.linkGroup = grouped ? kGroupC : 0;
    });
    editOutput(8, [&](OutputChannel &o) {
        // Without a group, output 8 gets 300, a value away from both ends, and must still hold it
        // afterwards.
        o.*field = uint16_t(grouped ? memberStart : 300);
        o.linkGroup = grouped ? kGroupC : 0;
    });
    // A copy of a channel outside the group. The byte comparison at the end covers all its fields,
    // so any stray write to it fails the test, not just one to volume or delay.
    const OutputChannel outsider = outputOf(5);
    gMac.var.outCh = 3;
    panel->updateUI();
    QLineEdit *edit = delay ? delayEdit(3) : volumeEdit(3);
    if (by == "button") {
        const char *name = delay ? (up ? "btnIncDelay" : "btnSubDelay") : (up ? "btnIncVol" : "btnSubVol");
        QTest::mouseClick(childOf<QPushButton>(strip(3), name), Qt::LeftButton);
    } else {
        // Arms the field for the wheel and gives it the focus and the key ownership that the arrow
        // keys need. The buttons need neither.
        QTest::mouseClick(edit, Qt::LeftButton);
        if (by == "wheel")
            turnWheel(strip(3), up ? 120 : -120);
        else
            QTest::keyClick(edit, up ? Qt::Key_Up : Qt::Key_Down);
    }
    QCOMPARE(int(outputOf(3).*field), value);
    QCOMPARE(int(outputOf(8).*field), grouped ? memberValue : 300);
    const OutputChannel other = outputOf(5);
    QCOMPARE(std::memcmp(&outsider, &other, sizeof other), 0);
}

void TestOutputs::speakerTypeActionResetsCrossover()
{
    QSignalSpy data(panel.get(), &UIOutCh::sendUIOutCh_Signals_Fun_UpdateChannelData);
    // Restricted to direct children so that actions inside nested widgets, such as a line edit's
    // own, do not shift the index. The position in the list is the number stored as speaker type:
    // actions[1] stores 1.
    const QList<QAction *> actions = strip(3)->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(actions.size(), 36);
    QCOMPARE(actions[1]->text(), QString("FL Treble"));
    actions[1]->trigger();
    // Taken only after trigger(), so the action's handler runs without the test holding the
    // model's lock.
    MutexLock lock(gMac.modelMutex);
    QCOMPARE(int(gMac.data.speakerType[3]), 1);
    QCOMPARE(int(gMac.data.output[3].crossover.hpFreq), 4000);
    QCOMPARE(int(gMac.data.output[3].crossover.lpFreq), 20000);
    QCOMPARE(data.count(), 1);
}

// Fills the model with values outside the ranges used elsewhere, such as a delay of 5000 or a
// master volume of 200. Widgets may have to limit such values for display, and a slider announces
// each change of its value, so a refresh could easily write the limited number back. The bytes
// must stay the same.
void TestOutputs::refreshNeverWritesData()
{
    editOutput(2, [](OutputChannel &o) { o.volume = 0xFFFF; o.delay = 5000; o.linkGroup = 9; o.soundOn = 7; });
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.masterData.masterVolume = 200;
    }
    gMac.var.outCh = 2;
    const QByteArray before = dataBytes();
    // Called twice because the second refresh meets widgets that already hold values, while the
    // first one changes them.
    panel->updateUI();
    panel->updateUI();
    panel->updateDelayTexts();
    panel->updateVolumeTexts();
    QCOMPARE(dataBytes(), before);
}

// Labels are rewritten when the language differs from the one last shown, but the group button's
// text follows the channel on every refresh.
void TestOutputs::relabelsOnlyOnLanguageChange()
{
    QLabel *title = childOf<QLabel>(strip(0), "lbVolTitle");
    QCOMPARE(title->text(), QString("Gain"));
    gMac.var.language = 2;
    editOutput(0, [](OutputChannel &o) { o.linkGroup = kGroupA; });
    panel->updateUI();
    QCOMPARE(title->text(), QString("Pegel"));
    QCOMPARE(childOf<QPushButton>(strip(0), "btnLinkGroup")->text(), QString("GruppeA"));
    // A marker text: it survives the next refresh only if the title is not set again while the
    // language stays the same.
    title->setText("kept");
    panel->updateUI();
    QCOMPARE(title->text(), QString("kept"));
    // Groups end at 5, so 6 has no label; the button keeps the text it had.
    editOutput(0, [](OutputChannel &o) { o.linkGroup = 6; });
    panel->updateUI();
    QCOMPARE(childOf<QPushButton>(strip(0), "btnLinkGroup")->text(), QString("GruppeA"));
}

// Language 1 is English, 2 is German, and 0 as well as unknown numbers such as 7 give the Chinese
// texts.
void TestOutputs::chooserLabels_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("none");
    QTest::addColumn<QString>("groupC");
    QTest::newRow("English") << 1 << "NoGroup" << "GroupC";
    QTest::newRow("German") << 2 << "k.Gruppe" << "GruppeC";
    QTest::newRow("Chinese") << 0 << QString::fromUtf8("空 ") << QString::fromUtf8("C组");
    QTest::newRow("unknown") << 7 << QString::fromUtf8("空 ") << QString::fromUtf8("C组");
}

void TestOutputs::chooserLabels()
{
    QFETCH(int, language);
    QFETCH(QString, none);
    QFETCH(QString, groupC);
    gMac.var.language = uint16_t(language);
    UIGroupLinkABC chooser(nullptr);
    chooser.updateLanguage();
    QCOMPARE(childOf<QPushButton>(&chooser, "btnG_0")->text(), none);
    QCOMPARE(childOf<QPushButton>(&chooser, "btnG_3")->text(), groupC);
}

// Each button sends its own number, 0 to 5. The chooser stays open when used alone; as a strip's
// pop-up it does close after a choice, so the closing belongs to the strip's side.
void TestOutputs::chooserReportsGroup()
{
    UIGroupLinkABC chooser(nullptr);
    chooser.show();
    QSignalSpy chosen(&chooser, &UIGroupLinkABC::sendSignals_Update);
    for (int g = 0; g < 6; ++g)
        QTest::mouseClick(childOf<QPushButton>(&chooser, qPrintable(QString("btnG_%1").arg(g))), Qt::LeftButton);
    QCOMPARE(chosen.count(), 6);
    for (int g = 0; g < 6; ++g)
        QCOMPARE(chosen[g][0].toInt(), g);
    QVERIFY(chooser.isVisible());
}

// The pop-up's right edge lines up with the button's, and it ends directly above the button's top.
// Positions are compared in the strip's coordinates, hence mapTo().
void TestOutputs::groupPopupOpensAboveButton()
{
    QPushButton *button = childOf<QPushButton>(strip(2), "btnLinkGroup");
    UIGroupLinkABC *popup = strip(2)->findChild<UIGroupLinkABC *>();
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(popup->isVisible());
    // Wider than its button by the mark's room, to the left.
    QCOMPARE(popup->width(), button->width() + CurrentMark::kRoom);
    // QRect counts the last pixel as part of the rectangle: right() is left + width - 1, so the
    // button's edge is taken at width() - 1. For the same reason 1 is added to bottom() in the
    // next check.
    QCOMPARE(popup->geometry().right(), button->mapTo(strip(2), QPoint(button->width() - 1, 0)).x());
    QCOMPARE(popup->geometry().bottom() + 1, button->mapTo(strip(2), QPoint(0, 0)).y());
    // A second click while shown: the release hides it and the click opens it again.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(popup->isVisible());
    QTest::mouseClick(childOf<QPushButton>(strip(2), "btnMute"), Qt::LeftButton);
    QVERIFY(popup->isHidden());
}

// The scale column draws the entries at 100 % and 150 %, for the first and the last output in use
// and for group numbers at both ends of the range.
void TestOutputs::groupPopupMarksTheChannelsGroup_data()
{
    QTest::addColumn<int>("output");
    QTest::addColumn<int>("group");
    QTest::addColumn<qreal>("scale");
    QTest::newRow("first output, no group") << 0 << 0 << qreal(1);
    QTest::newRow("first output, group A") << 0 << 1 << qreal(1);
    QTest::newRow("last output, group E") << -1 << 5 << qreal(1);
    QTest::newRow("first output, group A, at 150 %") << 0 << 1 << qreal(1.5);
    QTest::newRow("last output, group E, at 150 %") << -1 << 5 << qreal(1.5);
}

// The pop-up opened by the strip's group button marks the channel's group and
// no other, as a list marks its current entry, on a screen of 150 % too.
void TestOutputs::groupPopupMarksTheChannelsGroup()
{
    QFETCH(int, output);
    QFETCH(int, group);
    QFETCH(qreal, scale);
    const int ch = outputAt(output);
    editOutput(ch, [group](OutputChannel &o) { o.linkGroup = uint8_t(group); });
    panel->updateUI();
    UIGroupLinkABC *popup = strip(ch)->findChild<UIGroupLinkABC *>();
    QTest::mouseClick(childOf<QPushButton>(strip(ch), "btnLinkGroup"), Qt::LeftButton);
    QVERIFY(popup->isVisible());
    // Goes through all entries, not just the expected one: the comparison also fails if a second
    // entry carries the mark. The object name in the message tells which entry was wrong.
    for (int g = 0; g < kLinkGroupCount; ++g) {
        QPushButton *entry = childOf<QPushButton>(popup, qPrintable(QString("btnG_%1").arg(g)));
        const QImage drawn = pictureAt(entry, entry->rect(), scale);
        QVERIFY2(showsCurrentMark(drawn, entry->size()) == (g == group), qPrintable(entry->objectName()));
    }
}

// The master volume has whole dB steps, so -10 is stored as 60 - 10 = 50. Text without a usable
// number falls back to 33, shown as -27db, which is the value masterTypedValue() sets first.
void TestOutputs::masterTypedValue_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("-10") << "-10" << 50 << "-10db";
    QTest::newRow("above 0 dB") << "5" << 60 << "0db";
    QTest::newRow("below -60 dB") << "-70" << 0 << "-60db";
    QTest::newRow("letters only") << "dB" << 33 << "-27db";
    QTest::newRow("two minus signs") << "--5" << 33 << "-27db";
    QTest::newRow("unit dropped") << "-20dB" << 40 << "-20db";
}

void TestOutputs::masterTypedValue()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.masterData.masterVolume = 33;
    }
    panel->updateUI();
    QLineEdit *edit = childOf<QLineEdit>(master(), "leVol");
    typeAndReturn(edit, typed);
    QCOMPARE(masterVolume(), stored);
    QCOMPARE(edit->text(), shown);
    // The slider uses the stored number directly and must follow the typed value.
    QCOMPARE(childOf<QSlider>(master(), "sbVol")->value(), stored);
}

// Covers the ways to change the master volume besides typing with Return. The steps build on each
// other: the wheel brings 60 to 59, a Ctrl turn leaves it there, and Key_Up returns it to 60.
void TestOutputs::masterWheelAndKeys()
{
    QLineEdit *edit = childOf<QLineEdit>(master(), "leVol");
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.masterData.masterVolume = 60;
    }
    panel->updateUI();
    turnWheel(master(), 120);
    QCOMPARE(masterVolume(), 60);
    turnWheel(master(), -120);
    QCOMPARE(masterVolume(), 59);
    turnWheel(master(), -120, Qt::ControlModifier);
    QCOMPARE(masterVolume(), 59);
    QCOMPARE(edit->text(), QString("-1db"));

    // Up works only while the strips own the keys.
    gMac.var.curPage = 3;
    QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(masterVolume(), 59);
    gMac.var.curPage = 4;
    QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(masterVolume(), 60);

    // Typed without Return, then left: applied.
    QTest::mouseClick(edit, Qt::LeftButton);
    // Handles what the click left in the event queue before the keys arrive, so that nothing
    // pending disturbs the typed text.
    QApplication::processEvents();
    QTest::keyClicks(edit, "-30");
    // Moving the focus to another field is what applies the typed -30 here; no Return is sent.
    volumeEdit(0)->setFocus();
    QCOMPARE(masterVolume(), 30);

    // The slider, by its keys.
    QSlider *slider = childOf<QSlider>(master(), "sbVol");
    slider->setFocus();
    // Home takes a slider to its minimum, so this checks the lower end and that the text follows
    // the slider.
    QTest::keyClick(slider, Qt::Key_Home);
    QCOMPARE(masterVolume(), 0);
    QCOMPARE(edit->text(), QString("-60db"));
}

// The highlight colour means muted here, the same colour that marks a selected channel button, and
// white means sounding.
void TestOutputs::masterMuteToggles()
{
    QPushButton *mute = childOf<QPushButton>(master(), "btnMute");
    QCOMPARE(masterOn(), 1);
    QTest::mouseClick(mute, Qt::LeftButton);
    QCOMPARE(masterOn(), 0);
    QVERIFY(mute->styleSheet().contains("color:#CBAF87"));
    QTest::mouseClick(mute, Qt::LeftButton);
    QCOMPARE(masterOn(), 1);
    QVERIFY(mute->styleSheet().contains("color:#FFFFFF"));
}

// Two separate flags block the master controls; each row sets just one of them, so each has to be
// enough by itself.
void TestOutputs::masterIgnoresEditsDuringBatch_data()
{
    QTest::addColumn<bool>("upgrading");
    QTest::newRow("progress overlay") << false;
    QTest::newRow("firmware upgrade") << true;
}

// Tries every way of changing the master volume, and the mute button, while one flag is set. The
// stored 30 and the text -30db must survive them all.
void TestOutputs::masterIgnoresEditsDuringBatch()
{
    QFETCH(bool, upgrading);
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.masterData.masterVolume = 30;
    }
    panel->updateUI();
    (upgrading ? gMac.var.isUpgrading : gMac.isProgressShown) = true;
    // Page 4 lets Key_Up through, as masterWheelAndKeys() shows, so if the key has no effect it is
    // because of the flag and not the page.
    gMac.var.curPage = 4;
    QLineEdit *edit = childOf<QLineEdit>(master(), "leVol");
    typeAndReturn(edit, "-5");
    QCOMPARE(edit->text(), QString("-30db"));
    turnWheel(master(), 120);
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::mouseClick(childOf<QPushButton>(master(), "btnMute"), Qt::LeftButton);
    // Sets the slider from code, which sends its value change without mouse or key, so the block
    // has to work where the value is handled and not only on input events.
    childOf<QSlider>(master(), "sbVol")->setValue(50);
    QCOMPARE(masterVolume(), 30);
    QCOMPARE(masterOn(), 1);
    QCOMPARE(edit->text(), QString("-30db"));
}

// linkDirection is shared by all dialogs, but each keeps its own radio choice. Both exist before
// the first one sets the direction to 1; OK in the second must put its own choice, 0, back into
// the model.
void TestOutputs::linkDialogOkUsesItsOwnChoice()
{
    DialogOutLink first(nullptr);
    DialogOutLink second(nullptr);
    QCOMPARE(gMac.var.linkDirection, 0);
    first.show();
    QTest::mouseClick(childOf<QRadioButton>(&first, "rbR"), Qt::LeftButton);
    QCOMPARE(gMac.var.linkDirection, 1);
    first.close();

    second.setModal(true);
    second.show();
    second.updateLanguage();
    QCOMPARE(childOf<QPushButton>(&second, "btnOK")->text(), QString("OK"));
    QSignalSpy ok(&second, &DialogOutLink::sendClickOK);
    int directionSeen = -1;
    // Reads the direction while the signal is being sent. Receivers act on linkDirection at that
    // moment, so it must be written before sendClickOK; a check after the click could not tell the
    // order. The start value -1 would show that the slot never ran.
    connect(&second, &DialogOutLink::sendClickOK, [&] { directionSeen = gMac.var.linkDirection; });
    QTest::mouseClick(childOf<QPushButton>(&second, "btnOK"), Qt::LeftButton);
    QCOMPARE(ok.count(), 1);
    QCOMPARE(directionSeen, 0);
    QVERIFY(second.isHidden());
}

// Cancel closes without sendClickOK, so receivers have nothing to act on. The direction is not
// taken back: the radio button wrote 1 when it was clicked, and it stays 1.
void TestOutputs::linkDialogCancelCopiesNothing()
{
    DialogOutLink dialog(nullptr);
    gMac.var.language = 2;
    dialog.show();
    dialog.updateLanguage();
    QCOMPARE(childOf<QPushButton>(&dialog, "btnCancel")->text(), QString("Abbrechen"));
    QSignalSpy ok(&dialog, &DialogOutLink::sendClickOK);
    QTest::mouseClick(childOf<QRadioButton>(&dialog, "rbR"), Qt::LeftButton);
    QTest::mouseClick(childOf<QPushButton>(&dialog, "btnCancel"), Qt::LeftButton);
    QCOMPARE(ok.count(), 0);
    QVERIFY(dialog.isHidden());
    QCOMPARE(gMac.var.linkDirection, 1);
}

// The reset clears the speaker type of every channel slot but puts crossovers back to 20 Hz to
// 20000 Hz only for outputs in use. Output 10 lies beyond those and keeps its 123, and the
// equalizer gain of output 4 keeps its 444.
void TestOutputs::resetDialogClearsConfiguration()
{
    // Declared outside the locked block because it is compared at the end, after the lock has been
    // released for the dialog and taken again.
    Crossover untouched{};
    {
        MutexLock lock(gMac.modelMutex);
        std::fill(std::begin(gMac.data.speakerType), std::end(gMac.data.speakerType), uint8_t(7));
        gMac.data.output[10].crossover.hpFreq = 123;
        gMac.data.output[4].band[0].gain = 444;
        untouched = gMac.data.output[10].crossover;
    }
    DialogOutSpeakType dialog(nullptr);
    dialog.show();
    dialog.updateLanguage();
    QCOMPARE(childOf<QLabel>(&dialog, "lbMsg")->text(), QString("Empty the configuration?"));
    QSignalSpy changed(&dialog, &DialogOutSpeakType::send_Signals_Fun_SpeakTypeChange);
    QTest::mouseClick(childOf<QPushButton>(&dialog, "btnClean"), Qt::LeftButton);
    QCOMPARE(changed.count(), 1);
    QVERIFY(dialog.isHidden());
    MutexLock lock(gMac.modelMutex);
    for (int i = 0; i < kChannelSlots; ++i)
        QCOMPARE(int(gMac.data.speakerType[i]), 0);
    for (int i = 0; i < gMac.outputCount; ++i) {
        const Crossover &x = gMac.data.output[i].crossover;
        QCOMPARE(int(x.hpFreq), 20);
        QCOMPARE(int(x.lpFreq), 20000);
        QCOMPARE(int(x.hpType) + x.hpSlope + x.lpType + x.lpSlope, 0);
    }
    QCOMPARE(std::memcmp(&gMac.data.output[10].crossover, &untouched, sizeof untouched), 0);
    QCOMPARE(int(gMac.data.output[4].band[0].gain), 444);
}

// Leaves the dialog in two ways, by its button and by closing the window. Neither may send the
// change signal or alter the model's bytes.
void TestOutputs::resetDialogCancelChangesNothing()
{
    DialogOutSpeakType dialog(nullptr);
    dialog.show();
    const QByteArray before = dataBytes();
    QSignalSpy changed(&dialog, &DialogOutSpeakType::send_Signals_Fun_SpeakTypeChange);
    QTest::mouseClick(childOf<QPushButton>(&dialog, "btnCannel"), Qt::LeftButton);
    QVERIFY(dialog.isHidden());
    dialog.show();
    dialog.close();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(dataBytes(), before);
}

// Supplies main() with the application object the widgets need. The moc output is included after
// it because the class with Q_OBJECT is defined in a .cpp file, not in a header.
QTEST_MAIN(TestOutputs)
#include "tst_outputs.moc"
