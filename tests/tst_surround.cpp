/*
 * Checks the surround page and its widgets against the shared model gMac: a test plants or clears
 * bytes of the effect block, drives a widget with simulated mouse, keys or wheel, and then reads
 * back the stored bytes, the shown text and the selected channel. Offsets appear as plain numbers,
 * so the tests also pin down the layout of the block. The model is global and guarded by
 * modelMutex; the small helpers lock it for one access each, so the widgets run without the test
 * holding the lock.
 */
#include "ModelFixture.h"
#include "PageTestUtil.h"
#include "base/LangTable.h"
#include "model/EffectFields.h"
#include "model/PageIds.h"
#include "model/RecordHelpers.h"
#include "system/UIEQSigLevel.h"
#include "system/UIInputMixer.h"
#include "system/UIInputMixerItem.h"
#include "system/UIMSKYVEXIL.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <cstring>

namespace {

// Returns a copy taken under the lock, so the caller compares a settled value and holds no lock
// while it drives widgets that work on the same model.
SurroundSpeaker speakerOf(int ch)
{
    MutexLock lock(gMac.modelMutex);
    return surroundSpeaker(gMac.data, ch);
}

// Stores the whole record at once, so a test that cares for one value still has to spell out
// volume, delay, phase and sound flag.
void storeSpeaker(int ch, const SurroundSpeaker &s)
{
    MutexLock lock(gMac.modelMutex);
    setSurroundSpeaker(gMac.data, ch, s);
}

// Reads the raw byte and not through the accessors, so a test sees where a widget really wrote. Of
// a wider value, like the frequency at 106 and 107, it gives one byte only.
uint8_t effectByte(int offset)
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.effectBlock[offset];
}

// Widget names count from 1 while the model counts channels from 0: channel 0 is lyCH1 and channel
// 6 is lyCH7.
UIInputMixerItem *item(QWidget *page, int ch)
{
    return page->findChild<UIInputMixerItem *>(QString("lyCH%1").arg(ch + 1));
}

// A lit bar is recognised by its gold background in the style sheet. The full property name
// matters, because gold text alone is written color:#CBAF87 and must not count as lit.
bool isLit(QPushButton *button)
{
    return button->styleSheet().contains("background-color:#CBAF87");
}

} // namespace

// QtTest calls init before each test function and again before each row of a data table, so no row
// sees what an earlier one stored. The page in subwooferPage is the exception: it lives on across
// the rows of its table and has to be refreshed by each of them.
class TestSurround : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        resetModel();
        // Language 1 is English. A test that needs Chinese (0) or German (2) sets it after init
        // has run.
        gMac.var.language = 1;
    }

    void effectFieldsSitAtTheirOffsets();
    void outOfRangeAccessTouchesNothing();

    void itemVolumeEntry_data();
    void itemVolumeEntry();
    void itemDelayEntry_data();
    void itemDelayEntry();
    void itemArrowKeysFollowCurPage_data();
    void itemArrowKeysFollowCurPage();
    void itemWheelTargetAndSteps();
    void itemPhaseAndMuteToggle();

    void stripToggleCommitAndWrap_data();
    void stripToggleCommitAndWrap();
    void stripFocusOutCommitKeepsClickedStripCurrent();
    void stripTypedLevelKeepsItsRange_data();
    void stripTypedLevelKeepsItsRange();

    void levelBarsLitByLevel_data();
    void levelBarsLitByLevel();
    void levelBarClicksStoreTheirSource();

    void subwooferCommit_data();
    void subwooferCommit();
    void pageWheelFollowsLastClickedEntry();
    void pageFirstRefresh();
    void pageRefreshWritesNothing();
    void pageControlsEditTheirOwnBytes_data();
    void pageControlsEditTheirOwnBytes();
    void outOfRangeEffectIsNotStored();
    void itemReportMovesSelection();
    // Runs once after the last test, so the shared page goes before the test object itself does.
    void cleanupTestCase() { subwooferPage.reset(); }

private:
    // Null until the first row of subwooferCommit builds it; the later rows use the same page.
    std::unique_ptr<UIMSKYVEXIL> subwooferPage;
};

// Writes through the accessors and reads raw bytes, which fixes the layout. A speaker record takes
// 8 bytes, so channel 3 starts at 3 * 8 = 24, its words low byte first. Mix levels lie two bytes
// apart, from 56 for side 0 and from 81 for side 1, so strip 10 of side 0 is at 56 + 20 = 76.
// Loudness levels start at 112 with two bytes per source, bass first: source 2 is at 116 and 117.
void TestSurround::effectFieldsSitAtTheirOffsets()
{
    MutexLock lock(gMac.modelMutex);
    MacData &d = gMac.data;
    // The four bytes of volume and delay all differ, so a swapped byte order or a swapped pair of
    // fields would show.
    setSurroundSpeaker(d, 3, SurroundSpeaker{0x1234, 0x0321, 1, 1, {}});
    setInputMixLevel(d, 0, 0, 11);
    setInputMixLevel(d, 0, 10, 12);
    setInputMixLevel(d, 1, 0, 13);
    setInputMixLevel(d, 1, 10, 14);
    SurroundSettings s;
    s.effect = 5;
    s.strong = 1;
    s.subFreq = 0x0096;
    s.subDepth = 15;
    s.subStrength = 25;
    s.subOn = 1;
    setSurroundSettings(d, s);
    setLoudnessLevel(d, 2, LoudnessBand::Bass, 7);
    setLoudnessLevel(d, 2, LoudnessBand::Treble, 9);

    const uint8_t *b = d.effectBlock;
    QCOMPARE(int(b[24]), 0x34);
    QCOMPARE(int(b[25]), 0x12);
    QCOMPARE(int(b[26]), 0x21);
    QCOMPARE(int(b[27]), 0x03);
    QCOMPARE(int(b[28]), 1);
    QCOMPARE(int(b[29]), 1);
    QCOMPARE(int(b[56]), 11);
    QCOMPARE(int(b[76]), 12);
    QCOMPARE(int(b[81]), 13);
    QCOMPARE(int(b[101]), 14);
    QCOMPARE(int(b[104]), 5);
    QCOMPARE(int(b[105]), 1);
    QCOMPARE(int(b[106]), 0x96);
    // The high byte of 0x0096 is zero. It is compared here but adds nothing to the count of
    // non-zero bytes below.
    QCOMPARE(int(b[107]), 0);
    QCOMPARE(int(b[108]), 15);
    QCOMPARE(int(b[109]), 25);
    QCOMPARE(int(b[110]), 1);
    QCOMPARE(int(b[116]), 7);
    QCOMPARE(int(b[117]), 9);
    // Nothing else in the block moved.
    int touched = 0;
    for (int i = 0; i < int(sizeof d.effectBlock); ++i)
        touched += b[i] != 0;
    // 19 bytes were compared above and one of them, 107, is zero, which leaves 18. A stray write
    // of a non-zero value anywhere else would raise the count.
    QCOMPARE(touched, 18);
}

// Valid indexes are 0 to 6 for speakers, 0 and 1 for sides, 0 to 10 for strips and 0 to 3 for
// loudness sources. The index itself has to be checked, as a computed offset can still lie inside
// the block: speaker 7 would land on 7 * 8 = 56, the first mix level of side 0.
void TestSurround::outOfRangeAccessTouchesNothing()
{
    MutexLock lock(gMac.modelMutex);
    MacData &d = gMac.data;
    setSurroundSpeaker(d, 7, SurroundSpeaker{1, 1, 1, 1, {}});
    setSurroundSpeaker(d, -1, SurroundSpeaker{1, 1, 1, 1, {}});
    setInputMixLevel(d, 2, 0, 5);
    setInputMixLevel(d, 0, 11, 5);
    setLoudnessLevel(d, 4, LoudnessBand::Bass, 5);
    for (uint8_t byte : d.effectBlock)
        QCOMPARE(int(byte), 0);
    QCOMPARE(surroundSpeaker(d, 7).volume, uint16_t(0));
    QCOMPARE(inputMixLevel(d, 1, -1), 0);
    QCOMPARE(loudnessLevel(d, -1, LoudnessBand::Treble), 0);
}

// The stored volume is 600 + 10 * dB, held to 0..660: -3.5 dB gives 565, and 10 dB would be 700
// and becomes 660, which is 6.0 dB. -0.05 dB gives 599.5, cut to 599 and shown as -0.1dB. A text
// that is no number leaves the stored volume alone and the entry returns to showing it.
void TestSurround::itemVolumeEntry_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("volume");
    QTest::addColumn<QString>("shown");
    QTest::newRow("with unit") << 600 << "-3.5dB" << 565 << "-3.5dB";
    QTest::newRow("above max") << 600 << "10" << 660 << "6.0dB";
    QTest::newRow("below min") << 600 << "-80" << 0 << "-60.0dB";
    QTest::newRow("zero dB") << 100 << "0" << 600 << "0.0dB";
    QTest::newRow("fraction truncated") << 600 << "-0.05" << 599 << "-0.1dB";
    QTest::newRow("empty keeps") << 565 << "" << 565 << "-3.5dB";
    QTest::newRow("lone minus keeps") << 565 << "-" << 565 << "-3.5dB";
    QTest::newRow("two points keep") << 565 << "1.2.3" << 565 << "-3.5dB";
}

// Uses a lone item without its page. The order is model, channel, refresh, so the entry already
// shows the stored volume when the typing starts.
void TestSurround::itemVolumeEntry()
{
    QFETCH(int, stored);
    QFETCH(QString, typed);
    QFETCH(int, volume);
    QFETCH(QString, shown);
    storeSpeaker(2, SurroundSpeaker{uint16_t(stored), 0, 0, 1, {}});
    UIInputMixerItem speaker(nullptr);
    speaker.setChannel(2);
    speaker.updateUI();
    QVERIFY(showActive(&speaker));
    auto *entry = child<QLineEdit>(&speaker, "leOutVol");
    typeAndReturn(entry, typed);
    QCOMPARE(int(speakerOf(2).volume), volume);
    QCOMPARE(entry->text(), shown);
    // The slider runs in stored units, so it equals the volume code and not the dB value.
    QCOMPARE(child<QSlider>(&speaker, "sbOutVol")->value(), volume);
}

// The unit is 0 for ms, 1 for cm and 2 for inch. A typed value beyond the longest delay ends at
// that delay, which reads 20.000 ms or 692 cm. The last two rows are no numbers and keep the
// stored 5 samples, shown as 0.104 ms.
void TestSurround::itemDelayEntry_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ms whole") << 0 << "1" << "1.000";
    QTest::newRow("ms beyond max") << 0 << "25" << "20.000";
    QTest::newRow("ms zero") << 0 << "0" << "0.000";
    QTest::newRow("cm") << 1 << "100" << "100";
    QTest::newRow("cm beyond max") << 1 << "999" << "692";
    QTest::newRow("inch") << 2 << "68" << "68";
    QTest::newRow("empty keeps") << 0 << "" << "0.104";
    QTest::newRow("two points keep") << 0 << "1.2." << "0.104";
}

void TestSurround::itemDelayEntry()
{
    QFETCH(int, unit);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // The unit has to be in place before updateUI fills the entry.
    gMac.var.delayUnit = uint16_t(unit);
    storeSpeaker(4, SurroundSpeaker{600, 5, 0, 1, {}});
    UIInputMixerItem speaker(nullptr);
    speaker.setChannel(4);
    speaker.updateUI();
    QVERIFY(showActive(&speaker));
    auto *entry = child<QLineEdit>(&speaker, "leDelayVal");
    // Attached after the refresh, so it counts only reports caused by the typing.
    QSignalSpy reports(&speaker, &UIInputMixerItem::sendVexilItem_singals_Update);
    typeAndReturn(entry, typed);
    QCOMPARE(entry->text(), shown);
    const int delay = speakerOf(4).delay;
    bool ok = false;
    const double value = typed.toDouble(&ok);
    if (!ok) {
        QCOMPARE(delay, 5);
        QCOMPARE(reports.count(), 0);
        return;
    }
    // The largest delay whose shown value does not exceed the typed one.
    QVERIFY(samplesToUnit(delay, unit) <= value);
    // At the upper limit the next delay proves nothing: for 25 ms delayMax is stored, and one
    // sample more would still lie below the typed value.
    QVERIFY(delay == gMac.delayMax || samplesToUnit(delay + 1, unit) > value);
    // Reported in every case, also for the selected channel.
    QCOMPARE(reports.count(), 1);
    // The second argument of the report is the channel, counted from 0.
    QCOMPARE(reports.first(), QList<QVariant>({1, 4}));
    // Leaving the entry after Return commits the shown text once more: no edit.
    child<QLineEdit>(&speaker, "leOutVol")->setFocus();
    QCOMPARE(int(speakerOf(4).delay), delay);
    QCOMPARE(reports.count(), 1);
}

// Left and Right move the selection by one channel and stop at 0 and 6; Up and Down change the
// volume by one stored step, 0.1 dB. They do so only while curPage is the surround page, which the
// last two rows check with other page numbers.
void TestSurround::itemArrowKeysFollowCurPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("volume");
    QTest::newRow("left") << int(kPageSurround) << 3 << int(Qt::Key_Left) << 2 << 600;
    QTest::newRow("left stops at 0") << int(kPageSurround) << 0 << int(Qt::Key_Left) << 0 << 600;
    QTest::newRow("right") << int(kPageSurround) << 3 << int(Qt::Key_Right) << 4 << 600;
    QTest::newRow("right stops at 6") << int(kPageSurround) << 6 << int(Qt::Key_Right) << 6 << 600;
    QTest::newRow("up steps volume") << int(kPageSurround) << 3 << int(Qt::Key_Up) << 3 << 601;
    QTest::newRow("down steps volume") << int(kPageSurround) << 3 << int(Qt::Key_Down) << 3 << 599;
    QTest::newRow("output page: left ignored") << int(kPageOutput) << 3 << int(Qt::Key_Left) << 3 << 600;
    QTest::newRow("system page: up ignored") << int(kPageSystem) << 3 << int(Qt::Key_Up) << 3 << 600;
}

// Needs the whole page and not a lone item, because the item with the focus reports the key while
// the selection mark has to appear on another item.
void TestSurround::itemArrowKeysFollowCurPage()
{
    QFETCH(int, page);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, selected);
    QFETCH(int, volume);
    for (int ch = 0; ch < kSurroundChannels; ++ch)
        storeSpeaker(ch, SurroundSpeaker{600, 0, 0, 1, {}});
    gMac.var.curSurroundCh = uint16_t(start);
    UIMSKYVEXIL surround(nullptr);
    surround.updateUI();
    QVERIFY(showActive(&surround));
    // Set last, after the page is up, because working with the page can itself change curPage, as
    // itemPhaseAndMuteToggle shows.
    gMac.var.curPage = uint16_t(page);
    auto *entry = child<QLineEdit>(item(&surround, start), "leOutVol");
    QSignalSpy reports(item(&surround, start), &UIInputMixerItem::sendVexilItem_singals_Update);
    QTest::keyClick(entry, Qt::Key(key));
    QCOMPARE(int(gMac.var.curSurroundCh), selected);
    QCOMPARE(int(speakerOf(start).volume), volume);
    const bool sideways = key == Qt::Key_Left || key == Qt::Key_Right;
    // Left and Right report the new selection, also at either end.
    QCOMPARE(reports.count(), page == kPageSurround && sideways ? 1 : 0);
    if (page == kPageSurround && sideways) {
        QCOMPARE(reports.first().at(1).toInt(), selected);
        QVERIFY(child<QPushButton>(item(&surround, selected), "btnCH")->styleSheet().contains("#CBAF87"));
    }
}

// Volume and delay both start at their top, 660 and 960, so a notch up (120) proves the limit and
// a notch down the step. The wheel turns the volume until the delay entry is clicked and the delay
// from then on; with Ctrl held it changes nothing.
void TestSurround::itemWheelTargetAndSteps()
{
    storeSpeaker(1, SurroundSpeaker{660, 960, 0, 1, {}});
    gMac.var.curSurroundCh = 1;
    UIMSKYVEXIL page(nullptr);
    page.updateUI();
    QVERIFY(showActive(&page));
    UIInputMixerItem *speaker = item(&page, 1);
    turnWheel(speaker, 120);
    QCOMPARE(int(speakerOf(1).volume), 660);  // stays at the top
    turnWheel(speaker, -120);
    QCOMPARE(int(speakerOf(1).volume), 659);

    QTest::mouseClick(child<QLineEdit>(speaker, "leDelayVal"), Qt::LeftButton);
    turnWheel(speaker, 120);
    QCOMPARE(int(speakerOf(1).delay), 960);
    turnWheel(speaker, -120);
    QCOMPARE(int(speakerOf(1).delay), 959);
    QCOMPARE(int(speakerOf(1).volume), 659);

    turnWheel(speaker, -120, Qt::ControlModifier);
    QCOMPARE(int(speakerOf(1).delay), 959);
}

// A fresh model holds 0 in both bytes, so the first click on either button stores 1 and the second
// 0 again. The byte behind btnMute is soundOn, where 1 means that the speaker plays. The clicks
// also make this the current page and channel 5 the selected one.
void TestSurround::itemPhaseAndMuteToggle()
{
    UIMSKYVEXIL page(nullptr);
    page.updateUI();
    UIInputMixerItem *speaker = item(&page, 5);
    auto *phase = child<QPushButton>(speaker, "btnPhase");
    QCOMPARE(phase->text(), langText("正相"));
    QTest::mouseClick(phase, Qt::LeftButton);
    QCOMPARE(int(speakerOf(5).phase), 1);
    QCOMPARE(phase->text(), langText("反相"));
    QTest::mouseClick(phase, Qt::LeftButton);
    QCOMPARE(int(speakerOf(5).phase), 0);

    auto *mute = child<QPushButton>(speaker, "btnMute");
    QTest::mouseClick(mute, Qt::LeftButton);
    QCOMPARE(int(speakerOf(5).soundOn), 1);
    QTest::mouseClick(mute, Qt::LeftButton);
    QCOMPARE(int(speakerOf(5).soundOn), 0);
    QCOMPARE(int(gMac.var.curPage), int(kPageSurround));
    QCOMPARE(int(gMac.var.curSurroundCh), 5);
}

void TestSurround::stripToggleCommitAndWrap_data()
{
    QTest::addColumn<int>("side");
    QTest::newRow("left") << 0;
    QTest::newRow("right") << 1;
}

// Strip n of a side lies at base + 2 * (n - 1), so btnSW_3 works on base + 4 and strip 11 on base
// + 20. The switch stores 100 for a level of 0 and 0 for any other level it meets here.
void TestSurround::stripToggleCommitAndWrap()
{
    QFETCH(int, side);
    const int base = side == 0 ? 56 : 81;
    // The same strip on the other side, read later to show that setSide alone decides which half
    // is written.
    const int other = side == 0 ? 81 : 56;
    UIInputMixer strip(nullptr);
    strip.setSide(side);
    QVERIFY(showActive(&strip));
    auto *sw = child<QPushButton>(&strip, "btnSW_3");
    QTest::mouseClick(sw, Qt::LeftButton);
    QCOMPARE(int(effectByte(base + 4)), 100);
    {
        MutexLock lock(gMac.modelMutex);
        // A level between the two switch values. The next click has to clear it, and the one after
        // gives 100, not the 37 from before.
        gMac.data.effectBlock[base + 4] = 37;
    }
    QTest::mouseClick(sw, Qt::LeftButton);
    QCOMPARE(int(effectByte(base + 4)), 0);
    QTest::mouseClick(sw, Qt::LeftButton);
    QCOMPARE(int(effectByte(base + 4)), 100);
    QCOMPARE(int(effectByte(other + 4)), 0);

    auto *first = child<QLineEdit>(&strip, "leVal_1");
    typeAndReturn(first, "150");
    QCOMPARE(int(effectByte(base)), 100);
    QCOMPARE(first->text(), QString("100"));
    // Without a number the level stays and its text comes back; reading the empty text as 0 would
    // silence the strip.
    typeAndReturn(first, "");
    QCOMPARE(int(effectByte(base)), 100);
    QCOMPARE(first->text(), QString("100"));

    // The first strip wraps to the last and back; Up and Down act on the selection.
    QTest::mouseClick(first, Qt::LeftButton);
    // Keys are sent to whichever entry has the focus, since each sideways step hands the focus on
    // to another strip.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&strip, "leVal_11"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    // Strip 11 started at 0, so a 1 here shows that Up reached the strip found by wrapping and not
    // the first one.
    QCOMPARE(int(effectByte(base + 20)), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), first);
    QTest::keyClick(first, Qt::Key_Up);
    // The first strip already stands at 100, its top, so Up leaves it there.
    QCOMPARE(int(effectByte(base)), 100);
    QVERIFY(child<QGroupBox>(&strip, "gbM_1")->styleSheet().contains("#FC8416"));
    QVERIFY(!child<QGroupBox>(&strip, "gbM_11")->styleSheet().contains("#FC8416"));
}

// Clicking the fourth strip takes the focus from the first, and that loss commits the typed 7. The
// commit has to store into its own strip at 56 without pulling the selection back; otherwise the
// next Up would raise 56 to 8 instead of 62 to 1.
void TestSurround::stripFocusOutCommitKeepsClickedStripCurrent()
{
    UIInputMixer strip(nullptr);
    strip.setSide(0);
    QVERIFY(showActive(&strip));
    auto *first = child<QLineEdit>(&strip, "leVal_1");
    auto *fourth = child<QLineEdit>(&strip, "leVal_4");
    QTest::mouseClick(first, Qt::LeftButton);
    typeInto(first, "7");
    QTest::mouseClick(fourth, Qt::LeftButton);
    QCOMPARE(int(effectByte(56)), 7);
    // The arrow keys now act on the clicked strip.
    QTest::keyClick(fourth, Qt::Key_Up);
    QCOMPARE(int(effectByte(62)), 1);
    QCOMPARE(int(effectByte(56)), 7);

    // The wheel is turned over the mixer as a whole and still reaches the selected strip; with
    // Ctrl it is ignored.
    turnWheel(&strip, 120, Qt::ControlModifier);
    QCOMPARE(int(effectByte(62)), 1);
    turnWheel(&strip, 120);
    QCOMPARE(int(effectByte(62)), 2);
}

void TestSurround::stripTypedLevelKeepsItsRange_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("strip");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("level");
    QTest::newRow("left, first strip, 100") << 0 << 1 << "100" << 100;
    QTest::newRow("left, last strip, 101") << 0 << 11 << "101" << 100;
    QTest::newRow("right, first strip, 101") << 1 << 1 << "101" << 100;
    QTest::newRow("right, last strip, 0") << 1 << 11 << "0" << 0;
    QTest::newRow("right, last strip, 99") << 1 << 11 << "99" << 99;
}

// The level starts at 50, which no row expects, so a commit that stored nothing would fail in each
// row, also where 0 is typed. Strip 11 of the right side is at 81 + 2 * 10 = 101.
void TestSurround::stripTypedLevelKeepsItsRange()
{
    QFETCH(int, side);
    QFETCH(int, strip);
    QFETCH(QString, typed);
    QFETCH(int, level);
    const int at = (side == 0 ? 56 : 81) + 2 * (strip - 1);
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.effectBlock[at] = 50;
    }
    UIInputMixer mixer(nullptr);
    mixer.setSide(side);
    QVERIFY(showActive(&mixer));
    mixer.updateUI();
    auto *entry = child<QLineEdit>(&mixer, QString("leVal_%1").arg(strip));
    typeAndReturn(entry, typed);
    QCOMPARE(int(effectByte(at)), level);
    QCOMPARE(entry->text(), QString::number(level));
}

// Level n lights bars 1 to n. There are ten bars, so 13 and 255 light ten as well.
void TestSurround::levelBarsLitByLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("lit");
    QTest::newRow("bypass") << 0 << 0;
    QTest::newRow("four") << 4 << 4;
    QTest::newRow("ten") << 10 << 10;
    QTest::newRow("above ten") << 13 << 10;
    QTest::newRow("byte max") << 255 << 10;
}

// The level is stored before setIndex, which fills the bars from the model without a separate
// refresh. Only the treble byte of source 1 is set, at 112 + 2 + 1 = 115, so the bass bars have to
// stay dark.
void TestSurround::levelBarsLitByLevel()
{
    QFETCH(int, level);
    QFETCH(int, lit);
    {
        MutexLock lock(gMac.modelMutex);
        setLoudnessLevel(gMac.data, 1, LoudnessBand::Treble, level);
    }
    UIEQSigLevel bars(nullptr);
    bars.setIndex(1);
    int litTreble = 0, litBass = 0;
    for (int n = 1; n <= 10; ++n) {
        litTreble += isLit(child<QPushButton>(&bars, QString("btnSigH_%1").arg(n)));
        litBass += isLit(child<QPushButton>(&bars, QString("btnSigL_%1").arg(n)));
    }
    QCOMPARE(litTreble, lit);
    QCOMPARE(litBass, 0);
    // The bypass button is gold while its bar is not bypassed.
    QCOMPARE(child<QPushButton>(&bars, "btnByPassH")->styleSheet().contains("color:#CBAF87"), level != 0);
    QVERIFY(!child<QPushButton>(&bars, "btnByPassL")->styleSheet().contains("color:#CBAF87"));
}

// Bar n stores n and bypass stores 0, each in its own half: source 3 has bass at 118 and treble at
// 119. The loop at the end covers the six bytes of sources 0 to 2.
void TestSurround::levelBarClicksStoreTheirSource()
{
    UIEQSigLevel bars(nullptr);
    bars.setIndex(3);
    QTest::mouseClick(child<QPushButton>(&bars, "btnSigL_4"), Qt::LeftButton);
    QCOMPARE(int(effectByte(118)), 4);
    QTest::mouseClick(child<QPushButton>(&bars, "btnSigH_10"), Qt::LeftButton);
    QCOMPARE(int(effectByte(119)), 10);
    QVERIFY(isLit(child<QPushButton>(&bars, "btnSigL_4")));
    QVERIFY(!isLit(child<QPushButton>(&bars, "btnSigL_5")));
    QTest::mouseClick(child<QPushButton>(&bars, "btnByPassL"), Qt::LeftButton);
    QCOMPARE(int(effectByte(118)), 0);
    QCOMPARE(int(effectByte(119)), 10);
    QVERIFY(!isLit(child<QPushButton>(&bars, "btnSigL_1")));
    for (int offset = 112; offset < 118; ++offset)
        QCOMPARE(int(effectByte(offset)), 0);
}

// Frequencies are stored in Hz and held to 20..150. Depth and strength are stored in tenths, with
// depth held to 1..30, so 9 becomes 30 and reads 3.0. A text without a valid number keeps what is
// stored, here the 0 of a fresh model, although 0 lies below the smallest value that typing can
// give.
void TestSurround::subwooferCommit_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("freq above") << "leSubFreq" << "200Hz" << 106 << 150 << "150Hz";
    QTest::newRow("freq below") << "leSubFreq" << "5" << 106 << 20 << "20Hz";
    QTest::newRow("freq in range") << "leSubFreq" << "80" << 106 << 80 << "80Hz";
    QTest::newRow("freq edge low") << "leSubFreq" << "20" << 106 << 20 << "20Hz";
    QTest::newRow("freq edge high") << "leSubFreq" << "150" << 106 << 150 << "150Hz";
    QTest::newRow("freq unit only keeps") << "leSubFreq" << "Hz" << 106 << 0 << "0Hz";
    QTest::newRow("freq empty keeps") << "leSubFreq" << "" << 106 << 0 << "0Hz";
    QTest::newRow("depth") << "leSubDepth" << "1.5" << 108 << 15 << "1.5";
    QTest::newRow("depth above") << "leSubDepth" << "9" << 108 << 30 << "3.0";
    QTest::newRow("depth below") << "leSubDepth" << "0" << 108 << 1 << "0.1";
    QTest::newRow("depth edge") << "leSubDepth" << "3.0" << 108 << 30 << "3.0";
    QTest::newRow("depth two points keep") << "leSubDepth" << "1.." << 108 << 0 << "0.0";
    QTest::newRow("strength") << "leSubStr" << "2.2" << 109 << 22 << "2.2";
    QTest::newRow("strength below") << "leSubStr" << ".0" << 109 << 1 << "0.1";
}

void TestSurround::subwooferCommit()
{
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(int, offset);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    // One page serves the whole table (a page is slow to build under the sanitizers).
    if (!subwooferPage)
        subwooferPage = std::make_unique<UIMSKYVEXIL>(nullptr);
    UIMSKYVEXIL &page = *subwooferPage;
    // The shared page still shows the row before, while init has cleared the model, so it is
    // refreshed before the typing.
    page.updateUI();
    QVERIFY(showActive(&page));
    auto *edit = child<QLineEdit>(&page, entry);
    typeAndReturn(edit, typed);
    QCOMPARE(int(effectByte(offset)), stored);
    QCOMPARE(edit->text(), shown);
    // Leaving commits the entry once more; done here, so the next row starts clean.
    edit->clearFocus();
}

// Until an entry is clicked the wheel works on the frequency. A notch up from 0 gives 1 and is not
// raised to 20, while a notch down from 1 falls below the range and ends at 20. After a click on
// the strength entry the wheel changes the strength, whose lowest value is 1.
void TestSurround::pageWheelFollowsLastClickedEntry()
{
    UIMSKYVEXIL page(nullptr);
    page.updateUI();
    QVERIFY(showActive(&page));
    UIEQSigLevel *bars = child<UIEQSigLevel>(&page, "sigWG_2");
    turnWheel(bars, 120);
    QCOMPARE(int(effectByte(106)), 1);
    turnWheel(bars, -120);
    QCOMPARE(int(effectByte(106)), 20);

    QTest::mouseClick(child<QLineEdit>(&page, "leSubStr"), Qt::LeftButton);
    turnWheel(bars, -120);
    QCOMPARE(int(effectByte(109)), 1);
    // The target does not depend on what lies under the pointer: over the background label the
    // wheel still changes the clicked entry.
    turnWheel(child<QLabel>(&page, "lbBg"), 120);
    QCOMPARE(int(effectByte(109)), 2);
    QCOMPARE(int(effectByte(106)), 20);
    QCOMPARE(child<QLineEdit>(&page, "leSubStr")->text(), QString("0.2"));

    turnWheel(bars, 120, Qt::ControlModifier);
    QCOMPARE(int(effectByte(109)), 2);

    // The arrow keys act on the entry that has them, whatever the wheel follows.
    auto *depth = child<QLineEdit>(&page, "leSubDepth");
    // The focus is given by code and not by a click, to keep the entry that gets the keys apart
    // from the one the wheel follows.
    depth->setFocus();
    QTest::keyClick(depth, Qt::Key_Right);
    QCOMPARE(int(effectByte(108)), 1);
    QTest::keyClick(depth, Qt::Key_Up);
    QCOMPARE(int(effectByte(108)), 2);
    QTest::keyClick(depth, Qt::Key_Left);
    QCOMPARE(int(effectByte(108)), 1);
    QCOMPARE(int(effectByte(109)), 2);
}

// Shows the page before its first refresh and then checks how a model full of zeros looks. Stored
// values below the typing limits are shown as they are, such as 0Hz and 0.0, and volume 0 reads
// -60.0dB. The refresh also puts the focus into the volume entry of the selected channel, 0.
void TestSurround::pageFirstRefresh()
{
    gMac.var.language = 0;
    UIMSKYVEXIL page(nullptr);
    QVERIFY(showActive(&page));
    page.updateUI();
    QCOMPARE(child<QLineEdit>(&page, "leSubFreq")->text(), QString("0Hz"));
    QCOMPARE(child<QLineEdit>(&page, "leSubDepth")->text(), QString("0.0"));
    QCOMPARE(child<QPushButton>(&page, "btnVexilStr")->text(), QString("弱"));
    QCOMPARE(child<QComboBox>(&page, "cbVexilEff")->currentText(), QString("舞曲"));
    QCOMPARE(child<QLabel>(&page, "lbVexilTitle")->text(), QString("全景声配置"));
    QCOMPARE(child<QLineEdit>(item(&page, 0), "leOutVol")->text(), QString("-60.0dB"));
    QCOMPARE(child<QLineEdit>(item(&page, 0), "leDelayVal")->text(), QString("0.000"));
    QCOMPARE(child<QPushButton>(item(&page, 6), "btnCH")->text(), QString("全景声右超低"));
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(item(&page, 0), "leOutVol"));

    gMac.var.language = 2;
    page.updateUI();
    // Rows without German show their English text.
    QCOMPARE(child<QLabel>(&page, "lbVexilTitle")->text(), QString("Vexil Configuration"));
    QVERIFY(!child<QLabel>(&page, "lbEQTitle")->text().isEmpty());
    QVERIFY(!child<QPushButton>(&page, "btnVexilStr")->text().isEmpty());
    QCOMPARE(child<QPushButton>(item(&page, 0), "btnCH")->text(), QString("Vexil FL"));
}

// Filling widgets makes them emit change signals, and a page that stored those would write its own
// limits into the model. The pattern invites just that: bytes 3 and 10 give speaker 0 a volume of
// 10 * 256 + 3 = 2563, far above 660.
void TestSurround::pageRefreshWritesNothing()
{
    {
        MutexLock lock(gMac.modelMutex);
        for (int i = 0; i < 120; ++i)
            gMac.data.effectBlock[i] = uint8_t(i * 7 + 3);
        // Has to follow the pattern, which covers the same bytes and would put 219 into the effect
        // byte at 104.
        setSurroundSettings(gMac.data, SurroundSettings{4, 1, 90, 12, 13, 1});
    }
    const auto recordBytes = [] {
        MutexLock lock(gMac.modelMutex);
        // Only the part before groupName is compared; that member holds QString objects, whose raw
        // bytes say nothing about their text.
        return QByteArray(reinterpret_cast<const char *>(&gMac.data), int(offsetof(MacData, groupName)));
    };
    const QByteArray before = recordBytes();
    UIMSKYVEXIL page(nullptr);
    QVERIFY(showActive(&page));
    page.updateUI();
    page.updateUI();
    QCOMPARE(recordBytes(), before);
}

// The offsets are 56 or 81 + 2 * strip for a mix level, 8 * channel + 4 for a phase and + 5 for a
// sound flag, and 112 + 2 * source for bass with treble one higher. Names count from 1, so lyCH6
// is channel 5: 5 * 8 + 5 = 45.
void TestSurround::pageControlsEditTheirOwnBytes_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("on");
    QTest::newRow("left mix, first strip") << "inputMixL" << "btnSW_1" << 56 << 100;
    QTest::newRow("left mix, last strip") << "inputMixL" << "btnSW_11" << 76 << 100;
    QTest::newRow("right mix, first strip") << "inputMixR" << "btnSW_1" << 81 << 100;
    QTest::newRow("right mix, last strip") << "inputMixR" << "btnSW_11" << 101 << 100;
    QTest::newRow("first speaker, phase") << "lyCH1" << "btnPhase" << 4 << 1;
    QTest::newRow("last speaker, phase") << "lyCH7" << "btnPhase" << 52 << 1;
    QTest::newRow("second speaker, mute") << "lyCH2" << "btnMute" << 13 << 1;
    QTest::newRow("sixth speaker, mute") << "lyCH6" << "btnMute" << 45 << 1;
    // The level bars of the first and the last source, each its own two bytes.
    QTest::newRow("first bar, bass") << "sigWG_1" << "btnSigL_4" << 112 << 4;
    QTest::newRow("last bar, treble") << "sigWG_4" << "btnSigH_10" << 119 << 10;
}

// Each control of the page toggles its own byte of the effect block and no other.
void TestSurround::pageControlsEditTheirOwnBytes()
{
    QFETCH(QString, widget);
    QFETCH(QString, button);
    QFETCH(int, offset);
    QFETCH(int, on);
    const auto block = [] {
        MutexLock lock(gMac.modelMutex);
        return QByteArray(reinterpret_cast<const char *>(gMac.data.effectBlock), int(sizeof gMac.data.effectBlock));
    };
    UIMSKYVEXIL page(nullptr);
    QVERIFY(showActive(&page));
    page.updateUI();
    // Taken after the refresh and compared as a whole after the click, so a write to a wrong byte
    // fails just like a missing one.
    QByteArray expected = block();
    expected[offset] = char(expected.at(offset) == 0 ? on : 0);
    // Looked up inside its parent widget, because names such as btnSW_1 and btnPhase occur in
    // several widgets of the page.
    QTest::mouseClick(child<QPushButton>(child<QWidget>(&page, widget), button), Qt::LeftButton);
    QCOMPARE(block(), expected);
}

// 9 lies past the last preset, index 6. Neither the refresh nor the empty choice -1 may replace
// it, as the unit's value would be lost without a user's doing; a real choice is stored.
void TestSurround::outOfRangeEffectIsNotStored()
{
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.effectBlock[104] = 9;
    }
    UIMSKYVEXIL page(nullptr);
    page.updateUI();
    QCOMPARE(int(effectByte(104)), 9);
    auto *combo = child<QComboBox>(&page, "cbVexilEff");
    combo->setCurrentIndex(-1);
    QCOMPARE(int(effectByte(104)), 9);
    combo->setCurrentIndex(3);
    QCOMPARE(int(effectByte(104)), 3);
    // The last preset and the first.
    combo->setCurrentIndex(combo->count() - 1);
    QCOMPARE(int(effectByte(104)), 6);
    combo->setCurrentIndex(0);
    QCOMPARE(int(effectByte(104)), 0);
}

// The item reports the click and the page acts on it: it moves curSurroundCh, marks the new item,
// takes the mark from the old one and places the focus.
void TestSurround::itemReportMovesSelection()
{
    UIMSKYVEXIL page(nullptr);
    page.updateUI();
    QVERIFY(showActive(&page));
    QTest::mouseClick(child<QPushButton>(item(&page, 3), "btnCH"), Qt::LeftButton);
    QCOMPARE(int(gMac.var.curSurroundCh), 3);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(item(&page, 3), "leOutVol"));
    QVERIFY(child<QPushButton>(item(&page, 3), "btnCH")->styleSheet().contains("#CBAF87"));
    QVERIFY(!child<QPushButton>(item(&page, 0), "btnCH")->styleSheet().contains("#CBAF87"));

    // A click into a non-selected item's delay entry selects it, with focus in that entry.
    QTest::mouseClick(child<QLineEdit>(item(&page, 5), "leDelayVal"), Qt::LeftButton);
    QCOMPARE(int(gMac.var.curSurroundCh), 5);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(item(&page, 5), "leDelayVal"));
    // A delay step never moves the selection; a volume step on another item does.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(int(gMac.var.curSurroundCh), 5);
    // The delay entry of item 1 was not clicked, so the wheel over it changes the volume, and that
    // selects the item.
    turnWheel(item(&page, 1), 120);
    QCOMPARE(int(gMac.var.curSurroundCh), 1);
}

QTEST_MAIN(TestSurround)
#include "tst_surround.moc"
