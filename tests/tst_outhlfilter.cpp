/*
 * Drives one UIOutHLFilter widget with synthesized mouse, key and wheel input, then checks what
 * reached the shared global gMac and how many change signals were sent. Model data in gMac.data is
 * read and written under modelMutex, while the interface state in gMac.var (language, shown
 * output, link and lock flags) is set directly. A test prepares the model, calls updateUI when the
 * editor must show it, acts on the widget, and compares snapshots taken before and after. Slots
 * that open a blocking dialog need their answer armed with whenModalShows before they are invoked,
 * because the call does not return until the dialog is gone.
 */
#include "ModalGuard.h"
#include "LockButtonTexts.h"
#include "ModelFixture.h"
#include "OutputsTestUtil.h"
#include "dialogs/DialogACK.h"
#include "dialogs/DialogShowMsg.h"
#include "eq/FreqGrid.h"
#include "outputs/DialogOutLink.h"
#include "outputs/DialogOutSpeakType.h"
#include "outputs/UIOutHLFilter.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QLoggingCategory>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Returns a copy made under the mutex, so the caller compares a stable snapshot and no longer
// holds the lock when the editor runs next.
Crossover crossoverOf(int ch)
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.output[ch].crossover;
}

// The callback runs with modelMutex held, so keep it to assignments on the reference it gets. The
// editor is not told of the change; a test that needs it shown calls updateUI afterwards.
void editCrossover(int ch, const std::function<void(Crossover &)> &edit)
{
    MutexLock lock(gMac.modelMutex);
    edit(gMac.data.output[ch].crossover);
}

// Clears every entry first, then fills from output 0 upwards: {1, 6, 3} types outputs 0, 1 and 2
// and leaves the rest at 0, and an empty list clears all. The list must not be longer than the
// speakerType array.
void setSpeakerTypes(std::initializer_list<int> types)
{
    MutexLock lock(gMac.modelMutex);
    std::fill(std::begin(gMac.data.speakerType), std::end(gMac.data.speakerType), uint8_t(0));
    int ch = 0;
    for (int t : types)
        gMac.data.speakerType[ch++] = uint8_t(t);
}

// Counted from the moment `act` has returned, not from when the window appeared.
constexpr int kModalBoundMs = 5000;

// Runs `act` on the next modal window once it shows; a window still open a
// while later is closed, so a test that fails never hangs in its modal run.
void whenModalShows(const std::function<void(QWidget *)> &act)
{
    // Call this before the slot that opens the window: the slot blocks in the dialog's own event
    // loop, and only a timer already running can still reach it there.
    modalguard::expect([](const QWidget *) { return true; });
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Stopped before `act` runs, since `act` may process events and a further timeout would
        // run it a second time. Deletion is deferred because this lambda belongs to the timer and
        // is still executing.
        poll->stop();
        poll->deleteLater();
        // Becomes null if the dialog is destroyed before the bound expires, so the late check
        // never touches a dead widget.
        QPointer<QWidget> shown(modal);
        act(modal);
        // Closes only a QDialog that is still visible. The result -1 differs from both Accepted
        // (1) and Rejected (0), so a forced close is not taken for an answer.
        QTimer::singleShot(kModalBoundMs, [shown] {
            if (auto *dialog = qobject_cast<QDialog *>(shown.data()); dialog && dialog->isVisible())
                dialog->done(-1);
        });
    });
    poll->start(20);
}

} // namespace

// Qt Test pairs each `_data` slot with the test of the same name and runs that test once per row,
// with init and cleanup around every row. Each row therefore starts from a reset model and a new
// editor, and no row depends on an earlier one.
class TestOutHLFilter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("*.debug=false"); }
    void init();
    void cleanup();

    void typedFrequency_data();
    void typedFrequency();
    void leavingEditedFieldCommitsAgain();
    void emptyFieldRestoresStoredValue();
    void gridSteps_data();
    void gridSteps();
    void stepsHeldAtTheOtherFilter();
    void wheelAndKeysNeedTheArmedField();
    void linkwitzSlopeList_data();
    void linkwitzSlopeList();
    void typeChangeKeepsOrRaisesSlope();
    void shownEvenLinkwitzCodeIsRewritten();
    void editFollowsLinkGroup_data();
    void editFollowsLinkGroup();
    void relabelsOnce();

    void linkPairsBySpeakerType_data();
    void linkPairsBySpeakerType();
    void linkWithoutPairsShowsMessage();
    void lockAndUnlockAsk_data();
    void lockAndUnlockAsk();
    void lockNeedsTypedOutput();
    void lockButtonNamesWhatItDoes_data() { addLockButtonTexts(); }
    void lockButtonNamesWhatItDoes();
    void resetRunsTheResetDialog_data();
    void resetRunsTheResetDialog();
    void delayUnitButtons();

private:
    std::unique_ptr<UIOutHLFilter> editor;
    // `high` selects the high-pass field, which edits hpFreq, and otherwise the low-pass field,
    // which edits lpFreq. It names the filter, not the higher frequency.
    QLineEdit *field(bool high) { return childOf<QLineEdit>(editor.get(), high ? "leFreqH" : "leFreqL"); }
    QComboBox *combo(const char *name) { return childOf<QComboBox>(editor.get(), name); }
    // Calls the slot by name through the meta-object, which also reaches non-public slots. Editor
    // and test share a thread, so the call is direct and returns only when the slot has finished,
    // including any modal run inside it.
    void invoke(const char *slot) { QVERIFY(QMetaObject::invokeMethod(editor.get(), slot)); }
};

void TestOutHLFilter::init()
{
    // The model is prepared before the editor is built, so the widget starts from known state.
    // Output 2 is the one shown unless a test changes outCh.
    resetModel();
    gMac.fontPixelSize = 12;
    gMac.var.language = 1;
    gMac.var.outCh = 2;
    // Group 0 means ungrouped; with every slot at 0 an edit stays on the shown output unless a
    // test sets up a group itself.
    for (int ch = 0; ch < kChannelSlots; ++ch)
        editOutput(ch, [](OutputChannel &o) { o.linkGroup = 0; });
    editor = std::make_unique<UIOutHLFilter>(nullptr);
    editor->resize(150, 629);
    editor->show();
    // Commits depend on focus moving between fields, and focus events arrive only in an active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(editor.get()));
}

// Destroys the editor before the next init resets the model beneath it.
void TestOutHLFilter::cleanup()
{
    editor.reset();
}

// `other` is the frequency of the opposite filter, which acts as a limit besides the 20 to 20000
// range. Typing 5000 for the high-pass with the low-pass at 2000 stores 2000; typing 100 for the
// low-pass with the high-pass at 300 stores 300. Equal frequencies are allowed.
void TestOutHLFilter::typedFrequency_data()
{
    QTest::addColumn<bool>("high");
    QTest::addColumn<int>("other");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    // The output shown; negative counts from the last in use.
    QTest::addColumn<int>("output");
    QTest::newRow("high 500") << true << 20000 << "500" << 500 << 2;
    QTest::newRow("high with unit") << true << 20000 << "640Hz" << 640 << 2;
    QTest::newRow("high 0") << true << 20000 << "0" << 20 << 2;
    QTest::newRow("high 99999") << true << 20000 << "99999" << 20000 << 2;
    QTest::newRow("high 9999999") << true << 20000 << "9999999" << 20000 << 2;
    QTest::newRow("high above low") << true << 2000 << "5000" << 2000 << 2;
    QTest::newRow("low below high") << false << 300 << "100" << 300 << 2;
    QTest::newRow("low equal to high") << false << 300 << "300" << 300 << 2;
    QTest::newRow("low 25000") << false << 20 << "25000" << 20000 << 2;
    QTest::newRow("high 500, first output") << true << 20000 << "500" << 500 << 0;
    QTest::newRow("low below high, last output") << false << 300 << "100" << 300 << -1;
    QTest::newRow("low 8000, last output") << false << 20 << "8000" << 8000 << -1;
}

void TestOutHLFilter::typedFrequency()
{
    QFETCH(bool, high);
    QFETCH(int, other);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(int, output);
    // Turns a negative row value into a real index, so -1 becomes the last output in use.
    output = outputAt(output);
    gMac.var.outCh = uint16_t(output);
    // Sets the opposite filter, the one that limits the typed value; the edited one keeps its
    // value from the reset.
    editCrossover(output, [&](Crossover &x) { (high ? x.lpFreq : x.hpFreq) = uint16_t(other); });
    // Kept to show that an edit on another output does not land in output 0. The check at the end
    // is skipped when output 0 is itself the one edited.
    const OutputChannel first = outputOf(0);
    editor->updateUI();
    QSignalSpy changed(editor.get(), &UIOutHLFilter::sendDataChange);
    typeAndReturn(field(high), typed);
    const Crossover x = crossoverOf(output);
    QCOMPARE(int(high ? x.hpFreq : x.lpFreq), stored);
    QCOMPARE(int(high ? x.lpFreq : x.hpFreq), other);
    QCOMPARE(field(high)->text(), QString("%1Hz").arg(stored));
    QCOMPARE(changed.count(), 1);
    // Editing leaves curPage at 3. With another value there, the editor ignores wheel and arrow
    // keys, as wheelAndKeysNeedTheArmedField shows.
    QCOMPARE(int(gMac.var.curPage), 3);
    if (output != 0) {
        const OutputChannel firstAfter = outputOf(0);
        QCOMPARE(std::memcmp(&first, &firstAfter, sizeof first), 0);
    }
}

// Return commits once, and leaving the field commits again even though the value is still 500,
// hence two signals. Text typed without Return is stored by the focus change alone.
void TestOutHLFilter::leavingEditedFieldCommitsAgain()
{
    QSignalSpy changed(editor.get(), &UIOutHLFilter::sendDataChange);
    typeAndReturn(field(true), "500");
    field(false)->setFocus();
    QCOMPARE(int(crossoverOf(2).hpFreq), 500);
    QCOMPARE(changed.count(), 2);
    // Typed without Return, then left.
    QTest::mouseClick(field(false), Qt::LeftButton);
    // Lets whatever the click has queued run before the keys arrive.
    QApplication::processEvents();
    QTest::keyClicks(field(false), "8000");
    field(true)->setFocus();
    QCOMPARE(int(crossoverOf(2).lpFreq), 8000);
}

// An empty field is not read as 0, which would be raised to 20: Return on it stores nothing and
// sends nothing. The stored text comes back only when focus leaves, so the text is checked after
// that.
void TestOutHLFilter::emptyFieldRestoresStoredValue()
{
    const int stored = crossoverOf(2).hpFreq;
    QSignalSpy changed(editor.get(), &UIOutHLFilter::sendDataChange);
    QTest::mouseClick(field(true), Qt::LeftButton);
    QApplication::processEvents();
    // One Delete has to empty the field, so the click and the events it queued must have left the
    // whole text selected.
    QTest::keyClick(field(true), Qt::Key_Delete);
    QTest::keyClick(field(true), Qt::Key_Return);
    QCOMPARE(changed.count(), 0);
    field(false)->setFocus();
    QCOMPARE(field(true)->text(), QString("%1Hz").arg(stored));
    QCOMPARE(int(crossoverOf(2).hpFreq), stored);
    QCOMPARE(changed.count(), 0);
}

// Arrow keys move along a fixed frequency grid, not by a constant number of Hz: from 1000 the
// neighbours are 1030 and 972. Grid values can have a fraction that storing drops, so a step up
// from 21 starts at 20.9 and still stores 21.
void TestOutHLFilter::gridSteps_data()
{
    QTest::addColumn<bool>("high");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("stored");
    QTest::newRow("1000 up") << true << 1000 << int(Qt::Key_Up) << 1030;
    QTest::newRow("1000 right") << true << 1000 << int(Qt::Key_Right) << 1030;
    QTest::newRow("1000 down") << true << 1000 << int(Qt::Key_Down) << 972;
    QTest::newRow("1000 left") << true << 1000 << int(Qt::Key_Left) << 972;
    QTest::newRow("21 arms 20.9, up drops the fraction") << true << 21 << int(Qt::Key_Up) << 21;
    QTest::newRow("bottom stays") << true << 20 << int(Qt::Key_Down) << 20;
    QTest::newRow("top stays") << false << 20000 << int(Qt::Key_Up) << 20000;
    QTest::newRow("low 1000 down") << false << 1000 << int(Qt::Key_Down) << 972;
}

void TestOutHLFilter::gridSteps()
{
    QFETCH(bool, high);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, stored);
    // Puts the opposite filter at the far end of the range, 20 or 20000, so that it cannot limit
    // the step under test.
    editCrossover(2, [&](Crossover &x) {
        x.hpFreq = high ? uint16_t(start) : 20;
        x.lpFreq = high ? 20000 : uint16_t(start);
    });
    editor->updateUI();
    QSignalSpy changed(editor.get(), &UIOutHLFilter::sendDataChange);
    // The click arms the field at the grid value for its current frequency; the key then steps
    // from there.
    QTest::mouseClick(field(high), Qt::LeftButton);
    QTest::keyClick(field(high), Qt::Key(key));
    const Crossover x = crossoverOf(2);
    QCOMPARE(int(high ? x.hpFreq : x.lpFreq), stored);
    // One signal per key press, also in the rows where the stored number does not change, such as
    // 20 with Down or 20000 with Up.
    QCOMPARE(changed.count(), 1);
}

// The grid position keeps moving while the stored value is held at the other filter. From 841, six
// steps up reach 1000, where the low-pass stands, and two more move the position past it with 1000
// still stored. The first two steps down only bring the position back to 1000, and the third
// stores 972.
void TestOutHLFilter::stepsHeldAtTheOtherFilter()
{
    editCrossover(2, [](Crossover &x) { x.hpFreq = 841; x.lpFreq = 1000; });
    editor->updateUI();
    QTest::mouseClick(field(true), Qt::LeftButton);
    QList<int> up;
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(field(true), Qt::Key_Up);
        up << crossoverOf(2).hpFreq;
    }
    QCOMPARE(up, (QList<int>{866, 891, 917, 944, 972, 1000, 1000, 1000}));
    QList<int> down;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(field(true), Qt::Key_Down);
        down << crossoverOf(2).hpFreq;
    }
    QCOMPARE(down, (QList<int>{1000, 1000, 972}));
}

void TestOutHLFilter::wheelAndKeysNeedTheArmedField()
{
    editCrossover(2, [](Crossover &x) { x.hpFreq = 1000; x.lpFreq = 20000; });
    editor->updateUI();
    // No field has been clicked yet, so one wheel notch (120) must change nothing.
    turnWheel(editor.get(), 120);
    QCOMPARE(int(crossoverOf(2).hpFreq), 1000);
    QTest::mouseClick(field(true), Qt::LeftButton);
    // The wheel steps the armed field wherever the mouse is.
    turnWheel(editor.get(), 120);
    QCOMPARE(int(crossoverOf(2).hpFreq), 1030);
    // With Ctrl held the wheel does not step, even though the field is armed.
    turnWheel(editor.get(), -120, Qt::ControlModifier);
    QCOMPARE(int(crossoverOf(2).hpFreq), 1030);
    // An output strip took the keys.
    gMac.var.curPage = 4;
    turnWheel(editor.get(), -120);
    QTest::keyClick(field(true), Qt::Key_Down);
    QCOMPARE(int(crossoverOf(2).hpFreq), 1030);
    QCOMPARE(int(crossoverOf(2).lpFreq), 20000);
}

// A slope code n stands for (n + 1) * 6 dB per octave, and 8 is off. Type 0 offers only the odd
// codes, so its entry i maps to 2 * i + 1 and its fifth entry to 8: entry 2 is 36dB, code 5. The
// other types list all nine codes, and there the entry equals the code.
void TestOutHLFilter::linkwitzSlopeList_data()
{
    QTest::addColumn<bool>("high");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("code");
    const QString names[] = {"12dB/Oct", "24dB/Oct", "36dB/Oct", "48dB/Oct", "OFF"};
    const int codes[] = {1, 3, 5, 7, 8};
    for (int i = 0; i < 5; ++i) {
        QTest::addRow("LR high %s", qPrintable(names[i])) << true << 0 << i << codes[i];
        QTest::addRow("LR low %s", qPrintable(names[i])) << false << 0 << i << codes[i];
    }
    QTest::newRow("Bessel 18dB") << true << 1 << 2 << 2;
    QTest::newRow("Bessel off") << false << 1 << 8 << 8;
    QTest::newRow("Butterworth 6dB") << true << 2 << 0 << 0;
}

void TestOutHLFilter::linkwitzSlopeList()
{
    QFETCH(bool, high);
    QFETCH(int, type);
    QFETCH(int, entry);
    QFETCH(int, code);
    QTest::mouseClick(field(high), Qt::LeftButton);
    QComboBox *types = combo(high ? "cbTypeH" : "cbTypeL");
    QComboBox *slopes = combo(high ? "cbDBH" : "cbDBL");
    // Selecting the index already current emits nothing, so another type is chosen first to make
    // the second call a real change: type 2 goes through 0.
    types->setCurrentIndex((type + 1) % 3);
    types->setCurrentIndex(type);
    QCOMPARE(slopes->count(), type == 0 ? 5 : 9);
    // Moves off the target entry for the same reason. The spy is created after this, so it counts
    // only the final choice.
    slopes->setCurrentIndex(entry == 0 ? 1 : 0);
    QSignalSpy changed(editor.get(), &UIOutHLFilter::sendDataChange);
    slopes->setCurrentIndex(entry);
    const Crossover x = crossoverOf(2);
    QCOMPARE(int(high ? x.hpSlope : x.lpSlope), code);
    QCOMPARE(int(high ? x.hpType : x.lpType), type);
    QCOMPARE(changed.count(), 1);
}

// Code 2 (18dB) has no entry under type 0, so switching to it raises the slope to the next offered
// one, code 3 (24dB). Switching back keeps 3, not the earlier 2. Each type change sends one
// signal; refilling the slope list adds none.
void TestOutHLFilter::typeChangeKeepsOrRaisesSlope()
{
    editCrossover(2, [](Crossover &x) { x.hpType = 2; x.hpSlope = 2; });
    editor->updateUI();
    QSignalSpy changed(editor.get(), &UIOutHLFilter::sendDataChange);
    combo("cbTypeH")->setCurrentIndex(0);
    QCOMPARE(int(crossoverOf(2).hpSlope), 3);
    QCOMPARE(combo("cbDBH")->currentText(), QString("24dB/Oct"));
    combo("cbTypeH")->setCurrentIndex(2);
    QCOMPARE(int(crossoverOf(2).hpType), 2);
    QCOMPARE(int(crossoverOf(2).hpSlope), 3);
    QCOMPARE(combo("cbDBH")->currentText(), QString("24dB/Oct"));
    QCOMPARE(changed.count(), 2);
}

// Merely showing an output can write to the model: with type 0, even slope codes are raised by
// one, here 0 to 1 and 6 to 7. This happens without a change signal.
void TestOutHLFilter::shownEvenLinkwitzCodeIsRewritten()
{
    editCrossover(5, [](Crossover &x) { x.hpType = 0; x.hpSlope = 0; x.lpType = 0; x.lpSlope = 6; });
    // 12 is beyond the last code, 8, so no entry matches it; the combo box shows no selection and
    // the stored code stays.
    editCrossover(6, [](Crossover &x) { x.hpType = 1; x.hpSlope = 12; });
    const OutputChannel neighbour = outputOf(4);
    QSignalSpy changed(editor.get(), &UIOutHLFilter::sendDataChange);
    gMac.var.outCh = 5;
    editor->updateUI();
    QCOMPARE(int(crossoverOf(5).hpSlope), 1);
    QCOMPARE(int(crossoverOf(5).lpSlope), 7);
    QCOMPARE(combo("cbDBH")->currentText(), QString("12dB/Oct"));
    QCOMPARE(combo("cbDBL")->currentText(), QString("48dB/Oct"));
    QCOMPARE(changed.count(), 0);
    // Nothing else is written; a code the list lacks is kept.
    const OutputChannel after = outputOf(4);
    QCOMPARE(std::memcmp(&neighbour, &after, sizeof neighbour), 0);
    gMac.var.outCh = 6;
    editor->updateUI();
    QCOMPARE(int(crossoverOf(6).hpSlope), 12);
    QCOMPARE(combo("cbDBH")->currentIndex(), -1);
}

void TestOutHLFilter::editFollowsLinkGroup_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("grouped");
    // The other member of the group; negative counts from the last output in use.
    QTest::addColumn<int>("member");
    // Six controls with three cases each give 18 rows, so each control is shown to reach a
    // partner, a partner on the last output, and nobody when ungrouped.
    for (const char *edit : {"leFreqH", "leFreqL", "cbTypeH", "cbTypeL", "cbDBH", "cbDBL"}) {
        QTest::addRow("%s, grouped", edit) << QString(edit) << true << 7;
        QTest::addRow("%s, grouped with the last output", edit) << QString(edit) << true << -1;
        QTest::addRow("%s, ungrouped", edit) << QString(edit) << false << 7;
    }
}

void TestOutHLFilter::editFollowsLinkGroup()
{
    QFETCH(QString, edit);
    QFETCH(bool, grouped);
    QFETCH(int, member);
    member = outputAt(member);
    // Group 0 on both outputs in the ungrouped rows shows that sharing the value 0 does not link
    // them.
    const int group = grouped ? 2 : 0;
    editOutput(2, [group](OutputChannel &o) { o.linkGroup = uint8_t(group); });
    // The partner starts with other bands and another crossover than the edited channel.
    editOutput(member, [group](OutputChannel &o) {
        o.linkGroup = uint8_t(group);
        o.band[3].gain = 640;
        o.crossover = Crossover{500, 2, 4, 5000, 1, 2};
    });
    // Output 6 is in a group of its own, 3, and must come through unchanged whether or not the
    // edited output is grouped.
    editOutput(6, [](OutputChannel &o) { o.linkGroup = 3; });
    const OutputChannel partner = outputOf(member);
    const OutputChannel outsider = outputOf(6);
    const Crossover start = crossoverOf(2);
    editor->updateUI();
    if (edit.startsWith("le")) {
        typeAndReturn(field(edit == "leFreqH"), edit == "leFreqH" ? "250" : "8000");
    } else {
        QComboBox *box = combo(qPrintable(edit));
        const int before = box->currentIndex();
        box->setFocus();
        // Steps to whichever neighbouring entry exists: Down normally, Up when the last entry is
        // already selected. A real key press is used in place of setCurrentIndex so the change
        // comes in as user input.
        QTest::keyClick(box, box->currentIndex() + 1 < box->count() ? Qt::Key_Down : Qt::Key_Up);
        QVERIFY(box->currentIndex() != before);
    }
    const OutputChannel edited = outputOf(2);
    // Confirms that the edit changed something; otherwise the ungrouped rows would pass without
    // testing anything.
    QVERIFY(std::memcmp(&edited.crossover, &start, sizeof start) != 0);
    const OutputChannel now = outputOf(member);
    if (grouped) {
        QCOMPARE(std::memcmp(&now.crossover, &edited.crossover, sizeof(Crossover)), 0);
        // Following the group means taking over the bands as well as the crossover, so the
        // partner's own gain of 640 in band 3 must be gone.
        QCOMPARE(std::memcmp(now.band, edited.band, sizeof now.band), 0);
    } else {
        QCOMPARE(std::memcmp(&now, &partner, sizeof now), 0);
    }
    const OutputChannel untouched = outputOf(6);
    QCOMPARE(std::memcmp(&untouched, &outsider, sizeof untouched), 0);
}

void TestOutHLFilter::relabelsOnce()
{
    QLabel *type = childOf<QLabel>(editor.get(), "lbHT");
    QCOMPARE(type->text(), QString("Type"));
    QCOMPARE(combo("cbTypeH")->itemText(2), QString(" Butter-W"));
    gMac.var.language = 2;
    editor->updateUI();
    QCOMPARE(type->text(), QString("Typ"));
    QCOMPARE(combo("cbDBL")->itemText(combo("cbDBL")->count() - 1), QString("AUS"));
    // A marker text: updateUI rewrites labels only when the language has changed, so a second call
    // in the same language must leave it in place.
    type->setText("kept");
    editor->updateUI();
    QCOMPARE(type->text(), QString("kept"));
}

// A partner value of 0 means either output 0 or no partner; the `active` flag tells them apart.
// With two right-hand outputs of the same type, as in {1, 6, 6}, both name output 0 as partner,
// while output 0 names the later one, 2.
void TestOutHLFilter::linkPairsBySpeakerType_data()
{
    QTest::addColumn<int>("direction");
    // Speaker types of the first outputs, and of the last output in use (0 none).
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<int>("lastType");
    // Outputs as channel numbers; negative ones count from the last output in use.
    QTest::addColumn<QList<int>>("partners");
    QTest::addColumn<int>("lastPartner");
    QTest::addColumn<int>("source");
    QTest::addColumn<QList<int>>("copiedTo");
    // FL Treble (1) pairs with FR Treble (6).
    QTest::newRow("left to right") << 0 << QList<int>{1, 6} << 0 << QList<int>{1, 0} << 0 << 0 << QList<int>{1};
    QTest::newRow("right to left") << 1 << QList<int>{1, 6} << 0 << QList<int>{1, 0} << 0 << 1 << QList<int>{0};
    QTest::newRow("duplicate right, left to right")
        << 0 << QList<int>{1, 6, 6} << 0 << QList<int>{2, 0, 0} << 0 << 0 << QList<int>{1, 2};
    // Right to left: output 1, then output 2 is copied into 0, which ends with output 2's settings.
    QTest::newRow("duplicate right, right to left")
        << 1 << QList<int>{1, 6, 6} << 0 << QList<int>{2, 0, 0} << 0 << 2 << QList<int>{0};
    // Output 0 has no speaker type; the pair is CH2 and the last output.
    QTest::newRow("right on the last output, left to right")
        << 0 << QList<int>{0, 1} << 6 << QList<int>{0, -1} << 1 << 1 << QList<int>{-1};
    QTest::newRow("right on the last output, right to left")
        << 1 << QList<int>{0, 1} << 6 << QList<int>{0, -1} << 1 << -1 << QList<int>{1};
}

void TestOutHLFilter::linkPairsBySpeakerType()
{
    QFETCH(int, direction);
    QFETCH(QList<int>, types);
    QFETCH(int, lastType);
    QFETCH(QList<int>, partners);
    QFETCH(int, lastPartner);
    QFETCH(int, source);
    QFETCH(QList<int>, copiedTo);
    const int last = outputAt(-1);
    source = outputAt(source);
    {
        MutexLock lock(gMac.modelMutex);
        std::fill(std::begin(gMac.data.speakerType), std::end(gMac.data.speakerType), uint8_t(0));
        for (int ch = 0; ch < types.size(); ++ch)
            gMac.data.speakerType[ch] = uint8_t(types[ch]);
        if (lastType != 0)
            gMac.data.speakerType[last] = uint8_t(lastType);
        // Gives each output its own numbers so that a copied value reveals its source: output 2
        // has gain 502 and frequency 102, and output 0 must show both after the duplicate
        // right-to-left row.
        for (int ch = 0; ch < gMac.outputCount; ++ch) {
            gMac.data.output[ch].band[4].gain = uint16_t(500 + ch);
            gMac.data.output[ch].crossover.hpFreq = uint16_t(100 + ch);
        }
    }
    QSignalSpy changed(editor.get(), &UIOutHLFilter::sendDataChange);
    // The dialog shows without a nested event loop.
    invoke("on_btnLink_clicked");
    // The slot has already returned with the dialog open, so it is found and clicked directly,
    // without whenModalShows.
    DialogOutLink *dialog = editor->findChild<DialogOutLink *>();
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QTest::mouseClick(childOf<QRadioButton>(dialog, direction == 0 ? "rbL" : "rbR"), Qt::LeftButton);
    QTest::mouseClick(childOf<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    QVERIFY(dialog->isHidden());
    QVERIFY(gMac.var.isChannelLinked);
    QVERIFY(gMac.var.isOutputLocked);
    for (int ch = 0; ch < partners.size(); ++ch) {
        QCOMPARE(gMac.var.linkPairs[ch].partner, outputAt(partners[ch]));
        QCOMPARE(int(gMac.var.linkPairs[ch].active), types[ch] != 0 ? 1 : 0);
    }
    if (lastType != 0) {
        QCOMPARE(gMac.var.linkPairs[last].partner, lastPartner);
        QCOMPARE(int(gMac.var.linkPairs[last].active), 1);
    }
    // No row gives output 5 a type, so it must stay inactive.
    QCOMPARE(int(gMac.var.linkPairs[5].active), 0);
    for (int ch : copiedTo) {
        QCOMPARE(int(outputOf(outputAt(ch)).band[4].gain), 500 + source);
        QCOMPARE(int(outputOf(outputAt(ch)).crossover.hpFreq), 100 + source);
    }
    QCOMPARE(int(outputOf(source).band[4].gain), 500 + source);
    // Lock, link, copies.
    QCOMPARE(changed.count(), 3);

    // The button ends the link and unlocks.
    invoke("on_btnLink_clicked");
    QVERIFY(!gMac.var.isChannelLinked);
    QVERIFY(!gMac.var.isOutputLocked);
    // Ending the link resets the partners of all outputs in use, not only of those that were
    // paired.
    for (int ch = 0; ch <= last; ++ch)
        QCOMPARE(gMac.var.linkPairs[ch].partner, 0);
}

void TestOutHLFilter::linkWithoutPairsShowsMessage()
{
    // Centre speakers and the single subwoofer have no partner.
    setSpeakerTypes({21, 22, 23, 31});
    QString shown;
    whenModalShows([&shown](QWidget *modal) {
        shown = childOf<QLabel>(modal, "lbMsg")->text();
        // Hiding a dialog ends its modal run, which lets the invoked slot return with `shown`
        // already filled.
        modal->hide();
    });
    invoke("on_btnLink_clicked");
    QCOMPARE(shown, QString("No left/right pair of outputs to link!"));
    QVERIFY(!gMac.var.isChannelLinked);
    const DialogOutLink *dialog = editor->findChild<DialogOutLink *>();
    QVERIFY(!dialog || dialog->isHidden());
}

// `linked` is the starting state of both the link and the lock. Cancel must leave that state as it
// was.
void TestOutHLFilter::lockAndUnlockAsk_data()
{
    QTest::addColumn<bool>("linked");
    QTest::addColumn<QString>("answerButton");
    QTest::addColumn<bool>("lockedAfter");
    // The one output with a speaker type; negative counts from the last in use.
    QTest::addColumn<int>("typed");
    QTest::newRow("lock, OK") << false << "btnOK" << true << 0;
    QTest::newRow("lock, cancel") << false << "btnCancel" << false << 0;
    QTest::newRow("lock, only the last output typed, OK") << false << "btnOK" << true << -1;
    QTest::newRow("unlock while linked, OK") << true << "btnOK" << false << 0;
    QTest::newRow("unlock, cancel") << true << "btnCancel" << true << 0;
}

void TestOutHLFilter::lockAndUnlockAsk()
{
    QFETCH(bool, linked);
    QFETCH(QString, answerButton);
    QFETCH(bool, lockedAfter);
    QFETCH(int, typed);
    typed = outputAt(typed);
    setSpeakerTypes({});
    {
        // The extra scope releases the mutex before the slot runs and needs the model itself.
        MutexLock lock(gMac.modelMutex);
        gMac.data.speakerType[typed] = 5;
    }
    gMac.var.isChannelLinked = linked;
    gMac.var.isOutputLocked = linked;
    QString question;
    const QByteArray button = answerButton.toLatin1();
    whenModalShows([&question, button](QWidget *modal) {
        question = childOf<QLabel>(modal, "lbMsg")->text();
        // A message instead of the question has no such button.
        if (auto *answer = modal->findChild<QPushButton *>(button.constData()))
            QTest::mouseClick(answer, Qt::LeftButton);
        else
            modal->hide();
    });
    invoke("on_btnLock_clicked");
    // The question names what the button is about to do.
    QCOMPARE(question, linked ? QString("Are you sure you want to unlock the output configuration?")
                              : QString("Are you sure you want to lock the output configuration?"));
    QCOMPARE(bool(gMac.var.isOutputLocked), lockedAfter);
    // Unlocking also ends the link, while locking alone never creates one.
    QCOMPARE(bool(gMac.var.isChannelLinked), linked && lockedAfter);
    // The flags were set above without updateUI, so the caption is checked only when the answer
    // changed the lock state.
    if (lockedAfter != linked)
        QCOMPARE(childOf<QPushButton>(editor.get(), "btnLock")->text(), lockedAfter ? QString("Unlock") : QString("Lock"));
}

// Locked by the button, then shown in the language under test: the text is
// what a click does next, also after the relabel.
void TestOutHLFilter::lockButtonNamesWhatItDoes()
{
    QFETCH(int, language);
    QFETCH(bool, locked);
    QFETCH(QString, shown);
    // Locking needs at least one typed output; without one the button shows a message that has no
    // question to confirm.
    setSpeakerTypes({5});
    if (locked) {
        whenModalShows([](QWidget *modal) { QTest::mouseClick(childOf<QPushButton>(modal, "btnOK"), Qt::LeftButton); });
        invoke("on_btnLock_clicked");
        QVERIFY(gMac.var.isOutputLocked);
    }
    // Changed only after locking, so the caption must be right after a relabel too and not just
    // after the click.
    gMac.var.language = uint16_t(language);
    editor->updateUI();
    QCOMPARE(childOf<QPushButton>(editor.get(), "btnLock")->text(), shown);
}

// Counterpart to the row that locks with only the last output typed: the search for a typed output
// ends at the outputs in use, so a type in slot 12 does not count.
void TestOutHLFilter::lockNeedsTypedOutput()
{
    setSpeakerTypes({});
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.speakerType[12] = 5;  // beyond the outputs in use
    }
    QString shown;
    whenModalShows([&shown](QWidget *modal) {
        shown = childOf<QLabel>(modal, "lbMsg")->text();
        modal->hide();
    });
    invoke("on_btnLock_clicked");
    QCOMPARE(shown, QString("Output configuration could not be locked(All output configuration is empty)"));
    QVERIFY(!gMac.var.isOutputLocked);
}

// Cancelling still sends one signal, and clearing sends one more. The button names must match the
// dialog's object names exactly, including `btnCannel`.
void TestOutHLFilter::resetRunsTheResetDialog_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("signalCount");
    QTest::newRow("clear") << "btnClean" << 2;
    QTest::newRow("cancel") << "btnCannel" << 1;
}

void TestOutHLFilter::resetRunsTheResetDialog()
{
    QFETCH(QString, button);
    QFETCH(int, signalCount);
    setSpeakerTypes({1, 6, 3});
    editCrossover(1, [](Crossover &x) { x.hpFreq = 4000; });
    QSignalSpy changed(editor.get(), &UIOutHLFilter::sendDataChange);
    QString message;
    const QByteArray name = button.toLatin1();
    whenModalShows([&message, name](QWidget *modal) {
        message = childOf<QLabel>(modal, "lbMsg")->text();
        QTest::mouseClick(childOf<QPushButton>(modal, name.constData()), Qt::LeftButton);
    });
    invoke("on_btnReset_clicked");
    QCOMPARE(message, QString("Empty the configuration?"));
    QCOMPARE(changed.count(), signalCount);
    const bool cleared = button == "btnClean";
    // Held until the test returns so that both values are read from the same state; nothing after
    // this calls the editor.
    MutexLock lock(gMac.modelMutex);
    QCOMPARE(int(gMac.data.speakerType[1]), cleared ? 0 : 6);
    // Clearing puts the high-pass back to 20, the bottom of the range, while Cancel keeps the 4000
    // set above.
    QCOMPARE(int(gMac.data.output[1].crossover.hpFreq), cleared ? 20 : 4000);
}

// Each click must store its unit and move the highlight colour, so the inner loop checks that only
// the button just clicked carries it.
void TestOutHLFilter::delayUnitButtons()
{
    QSignalSpy unit(editor.get(), &UIOutHLFilter::sendUIOutHLFilter_singals_Update);
    const char *buttons[] = {"btnINCH", "btnCM", "btnMS"};
    const int units[] = {2, 1, 0};
    for (int i = 0; i < 3; ++i) {
        // The slot name is built from the button name, as in on_btnCM_clicked. The temporary
        // string lives until the call ends, so the pointer stays valid for it.
        invoke(qPrintable(QString("on_%1_clicked").arg(buttons[i])));
        QCOMPARE(int(gMac.var.delayUnit), units[i]);
        for (const char *other : buttons)
            QCOMPARE(childOf<QPushButton>(editor.get(), other)->styleSheet().contains("#CBAF87"), other == buttons[i]);
    }
    QCOMPARE(unit.count(), 3);
    QCOMPARE(unit[0][0].toInt(), 3);
    // The second argument equals the unit the first click stored, 2.
    QCOMPARE(unit[0][1].toInt(), 2);
}

// Supplies main with the QApplication that widgets need. The moc include below is required because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestOutHLFilter)
#include "tst_outhlfilter.moc"
