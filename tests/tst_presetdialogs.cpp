/*
 * Drives the preset recall and store dialogs, and the name input that the store dialog opens, with
 * clicks and keys. The outcome is checked in three places: the labels and colours on the dialog,
 * the signals it emits, and the shared model gMac with its queue of outgoing frames. init puts the
 * model into a known state before each row, so a test changes what it needs there first and then
 * builds a dialog on it. Deletes go a way of their own, through a DeviceControl handed to the
 * dialog and a question that a prepared callback answers.
 */
#include "DialogTestUtil.h"
#include "LinkTestUtil.h"
#include "ModelFixture.h"
#include "control/DeviceControl.h"
#include "dialogs/DialogACK.h"
#include "dialogs/DialogEffCall.h"
#include "dialogs/DialogEffSave.h"
#include "dialogs/DialogInputStr.h"
#include "dialogs/PresetName.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

namespace {

// QString::contains compares with case, so both strings have to match the dialogs' style sheets
// letter for letter, the capitals in the second one included.
constexpr char kNormalColour[] = "color:#cbcbcb";
constexpr char kHighlightColour[] = "color:#CBAF87";

// Looks the button up by object name, so preset 7 is btnEFF_7. findChild gives null for a number
// without a button and the callers use the result at once: n has to stay within 1 to 10.
QPushButton *presetButton(QWidget *dialog, int n)
{
    return dialog->findChild<QPushButton *>(QString("btnEFF_%1").arg(n));
}

// Gives back a list rather than one number, so a test also notices a second lit button or none at
// all. The assertion holds the other buttons to the normal colour; it is compiled out where
// QT_NO_DEBUG is defined.
QList<int> highlighted(QWidget *dialog)
{
    QList<int> on;
    for (int n = 1; n <= 10; ++n) {
        if (presetButton(dialog, n)->styleSheet().contains(kHighlightColour))
            on << n;
        else
            Q_ASSERT(presetButton(dialog, n)->styleSheet().contains(kNormalColour));
    }
    return on;
}

QByteArray nameField(int group)
{
    MutexLock lock(gMac.modelMutex);
    return raw(gMac.data.groupNameBytes[group], kGroupNameLen);
}

// Writes the name into the working copy and into dataSent, as text and as encoded bytes, so that
// it counts as a name the unit already holds. A later difference between the two copies then comes
// from the dialog under test.
void setName(int group, const QString &name)
{
    MutexLock lock(gMac.modelMutex);
    gMac.data.groupName[group] = name;
    gMac.dataSent.groupName[group] = name;
    encodePresetName(name, gMac.data.groupNameBytes[group]);
    encodePresetName(name, gMac.dataSent.groupNameBytes[group]);
}

// Answers the delete question with OK or Cancel.
void answerDelete(bool ok)
{
    // Has to be armed before the click that raises the question, because the answer is given while
    // that click is still being handled. ok is captured by value: the lambda runs after this
    // function has returned.
    whenShown<DialogACK>([ok](DialogACK *question) {
        question->findChild<QPushButton *>(ok ? "btnOK" : "btnCancel")->click();
    });
}

} // namespace

class TestPresetDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules("*.debug=false");
        // QSignalSpy can record an argument of this type once the meta-type system knows it;
        // confirmedRightClickDeletes reads it back from the done signal.
        qRegisterMetaType<DeviceControl::Command>();
    }
    void init()
    {
        resetModel();
        // The defaults leave the names as the last test had them.
        for (int g = 0; g < kGroupSlots; ++g)
            setName(g, QString());
        // Language 1 gives the English labels, and the unit counts as connected. Tests about other
        // languages or a lost connection overwrite these two before they build a dialog.
        gMac.var.language = 1;
        gMac.var.isConnected = true;
    }

    void typedNameIsStoredAsTheAmplifierKeepsIt_data();
    void typedNameIsStoredAsTheAmplifierKeepsIt();
    void ideographsCountTwice_data();
    void ideographsCountTwice();
    void nameThatCannotBeStoredWholeIsNotShown();
    void nameInputCallsThePresetAsItsButton_data();
    void nameInputCallsThePresetAsItsButton();
    void emptySaveShakesAndStaysOpen();
    void cancelSendsNothing();
    void storeRefusedWhileDisconnected();
    void buttonsShowNamesAndCurrentPreset_data();
    void buttonsShowNamesAndCurrentPreset();
    void clickHighlightsAndRecalls_data();
    void clickHighlightsAndRecalls();
    void confirmedRightClickDeletes_data();
    void confirmedRightClickDeletes();
    void refusedDeleteOnlyWarns_data();
    void refusedDeleteOnlyWarns();
    void reopenedDialogShowsEveryName_data();
    void reopenedDialogShowsEveryName();
};

// The rows walk two limits: a name may take 14 units, where an ideograph counts two, and 16 bytes.
// Seven ideographs make 14 units, six of them and two letters 12 + 2 = 14, so the next character
// is refused. Full-width letters meet the byte limit first: eight take 8 units but 16 bytes, and a
// ninth would need bytes 17 and 18. A refused character is dropped and typing goes on, so "Bär"
// leaves "Br".
void TestPresetDialogs::typedNameIsStoredAsTheAmplifierKeepsIt_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QByteArray>("field");
    // Whether the hint at the field says why a character was refused.
    QTest::addColumn<bool>("hinted");
    QTest::newRow("four letters, zero fill") << "" << "Bass" << "Bass" << hex("42617373000000000000000000000000")
                                             << false;
    // "Club night 14" fills 13 bytes. The nine after "Bass" have to be zero again, or the rest of
    // the old name would still stand in the field.
    QTest::newRow("shorter over a longer name, zero fill") << "Club night 14" << "Bass" << "Bass"
                                                           << hex("42617373000000000000000000000000") << false;
    QTest::newRow("14 letters, a 15th refused") << "" << "ABCDEFGHIJKLMNO" << "ABCDEFGHIJKLMN"
                                                << hex("4142434445464748494a4b4c4d4e0000") << false;
    QTest::newRow("7 ideographs, an 8th refused") << "" << QString::fromUtf8("低音炮低音炮低低")
                                                  << QString::fromUtf8("低音炮低音炮低")
                                                  << hex("b5cdd2f4c5dab5cdd2f4c5dab5cd0000") << false;
    QTest::newRow("6 ideographs and 2 letters, a 3rd refused")
        << "" << QString::fromUtf8("低音炮低音炮abc") << QString::fromUtf8("低音炮低音炮ab")
        << hex("b5cdd2f4c5dab5cdd2f4c5da61620000") << false;
    // The emoji is one character made of two UTF-16 units. Neither gets in, the letters after it
    // do, and the hint comes up because the encoding is the cause and not a lack of room.
    QTest::newRow("unencodable character refused") << "" << QString::fromUtf8("Ba😀ss") << "Bass"
                                                   << hex("42617373000000000000000000000000") << true;
    QTest::newRow("umlaut refused") << "" << QString::fromUtf8("Bär") << "Br"
                                    << hex("42720000000000000000000000000000") << true;
    QTest::newRow("o umlaut and sharp s refused") << "" << QString::fromUtf8("Größe") << "Gre"
                                                  << hex("47726500000000000000000000000000") << true;
    // Full-width letters count one unit each but take two bytes.
    QTest::newRow("a 17th byte refused") << "" << QString::fromUtf8("ＡＢＣＤＥＦＧＨＩ") << QString::fromUtf8("ＡＢＣＤＥＦＧＨ")
                                         << hex("a3c1a3c2a3c3a3c4a3c5a3c6a3c7a3c8") << false;
}

// The ideograph block's first and last characters take two units of the
// name's room, their neighbours outside it one.
void TestPresetDialogs::ideographsCountTwice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("ideographs");
    QTest::addColumn<int>("units");
    QTest::newRow("first of the block") << QString(QChar(0x4E00)) << 1 << 2;
    QTest::newRow("last of the block") << QString(QChar(0x9FA5)) << 1 << 2;
    QTest::newRow("just before it") << QString(QChar(0x4DFF)) << 0 << 1;
    QTest::newRow("just after it") << QString(QChar(0x9FA6)) << 0 << 1;
    // 1 + 2 + 1 = 4 units: the letters on either side keep their single unit.
    QTest::newRow("letters around an ideograph") << QString("a") + QChar(0x4F4E) + "b" << 1 << 4;
}

void TestPresetDialogs::ideographsCountTwice()
{
    QFETCH(QString, name);
    QFETCH(int, ideographs);
    QFETCH(int, units);
    const PresetNameWidth width = presetNameWidth(name);
    QCOMPARE(width.ideographs, ideographs);
    QCOMPARE(width.units, units);
}

// Goes the way of a user: click preset 5, clear the old name, type the new one, press Return. The
// edit's text shows what the input let through, the signal that a save was asked for, the 16 bytes
// what the model now holds, and the button that its label followed.
void TestPresetDialogs::typedNameIsStoredAsTheAmplifierKeepsIt()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QByteArray, field);
    QFETCH(bool, hinted);
    setName(5, before);
    QWidget panel;
    DialogEffSave store(&panel);
    QSignalSpy saved(&store, &DialogEffSave::saveGroup);
    store.show();
    store.updateUI();
    QTest::mouseClick(presetButton(&store, 5), Qt::LeftButton);
    auto *input = store.findChild<DialogInputStr *>();
    QVERIFY(input->isVisible());
    auto *edit = input->findChild<QLineEdit *>("leStr");
    QCOMPARE(edit->text(), before);
    // Selecting and deleting the old name empties the field, so the typed characters have the full
    // room of a name before them.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeText(edit, typed);
    QCOMPARE(edit->text(), kept);
    auto *hint = input->findChild<QLabel *>("lbHint");
    QCOMPARE(hint->isVisible(), hinted);
    // The hint's words are in place while it is hidden too; what the rows vary is its visibility.
    QCOMPARE(hint->text(), QString("The amplifier cannot store characters such as ä, ö or ß in a name."));
    QTest::keyClick(edit, Qt::Key_Return);

    QVERIFY(!input->isVisible());
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.first().first().toInt(), 5);
    QCOMPARE(nameField(5), field);
    QCOMPARE(textOf(&store, "btnEFF_5"), kept);
    QVERIFY(presetNameFits(kept));
    // Opened anew, the input starts without the hint.
    QTest::mouseClick(presetButton(&store, 5), Qt::LeftButton);
    QVERIFY(input->isVisible());
    QVERIFY(!hint->isVisible());
}

// Preset 4 goes first so that the edit holds "Rock" when preset 6 is clicked. An empty edit then
// proves that the previous text was cleared and that the unusable name was not put in its place.
// One input object serves both clicks.
void TestPresetDialogs::nameThatCannotBeStoredWholeIsNotShown()
{
    setName(4, "Rock");
    {
        // A name read back that this program could not store again.
        MutexLock lock(gMac.modelMutex);
        // Set in the text alone, past setName and its encoding. The block around it ends the lock
        // before the dialog is built.
        gMac.data.groupName[6] = QString::fromUtf8("😀😀");
    }
    QWidget panel;
    DialogEffSave store(&panel);
    store.show();
    QTest::mouseClick(presetButton(&store, 4), Qt::LeftButton);
    auto *input = store.findChild<DialogInputStr *>();
    QCOMPARE(textOf(input, "lbT"), QString("Preset 4:"));
    QCOMPARE(textOf(input, "leStr"), QString("Rock"));
    QTest::mouseClick(presetButton(&store, 6), Qt::LeftButton);
    QCOMPARE(textOf(input, "lbT"), QString("Preset 6:"));
    QCOMPARE(textOf(input, "leStr"), QString());
}

void TestPresetDialogs::nameInputCallsThePresetAsItsButton_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("preset");
    QTest::newRow("English, preset 1") << 1 << 1;
    QTest::newRow("German, preset 10") << 2 << 10;
}

// The name input's caption names the preset in the words of the button clicked for it.
void TestPresetDialogs::nameInputCallsThePresetAsItsButton()
{
    QFETCH(int, language);
    QFETCH(int, preset);
    gMac.var.language = uint16_t(language);
    QWidget panel;
    DialogEffSave store(&panel);
    store.updateUI();
    store.show();
    // Read before the click, so the caption is held against the label as the user saw it. init
    // emptied the names, so this is the general label with the preset's number.
    const QString button = presetButton(&store, preset)->text();
    QTest::mouseClick(presetButton(&store, preset), Qt::LeftButton);
    auto *input = store.findChild<DialogInputStr *>();
    QVERIFY(input);
    QCOMPARE(textOf(input, "lbT"), button + ":");
}

// An empty name is not sent; BtnOK makes the window shake instead. The loop calls the slot by name
// and processes no events, so the timer cannot slip in ticks of its own. The window stands 5
// pixels up and left after ticks 1, 3 and 5, is back at its start after 2 and 4, and rests there
// from tick 6 on.
void TestPresetDialogs::emptySaveShakesAndStaysOpen()
{
    QWidget panel;
    DialogInputStr input(&panel);
    QSignalSpy sent(&input, &DialogInputStr::sendOKMsg);
    input.show();
    input.setGroup(2);
    const QPoint start = input.pos();
    QTest::mouseClick(input.findChild<QPushButton *>("BtnOK"), Qt::LeftButton);
    // The 50 ms shake ticks, given one by one.
    QList<QPoint> moves;
    for (int tick = 0; tick < 8; ++tick) {
        QMetaObject::invokeMethod(&input, "shake");
        moves << input.pos();
    }
    const QPoint up = start + QPoint(-5, -5);
    QCOMPARE(moves, (QList<QPoint>{up, start, up, start, up, start, start, start}));
    QVERIFY(input.isVisible());
    QCOMPARE(sent.count(), 0);
}

// The edit is changed before the cancel, so a dialog that stored on closing would be caught: the
// bytes still spell "Jazz", no save is signalled and no frame is queued.
void TestPresetDialogs::cancelSendsNothing()
{
    setName(3, "Jazz");
    QWidget panel;
    DialogEffSave store(&panel);
    QSignalSpy saved(&store, &DialogEffSave::saveGroup);
    store.show();
    QTest::mouseClick(presetButton(&store, 3), Qt::LeftButton);
    auto *input = store.findChild<DialogInputStr *>();
    typeText(input->findChild<QLineEdit *>("leStr"), "Pop");
    QTest::mouseClick(input->findChild<QPushButton *>("BtnCannel"), Qt::LeftButton);
    QVERIFY(!input->isVisible());
    QCOMPARE(saved.count(), 0);
    QCOMPARE(nameField(3), hex("4a617a7a000000000000000000000000"));
    QVERIFY(gMac.sendQueue.isEmpty());
}

void TestPresetDialogs::storeRefusedWhileDisconnected()
{
    gMac.var.isConnected = false;
    QWidget panel;
    DialogEffSave store(&panel);
    store.show();
    QTest::mouseClick(presetButton(&store, 2), Qt::LeftButton);
    const auto *input = store.findChild<DialogInputStr *>();
    // The input may be absent or hidden; both count as not opened.
    QVERIFY(!input || !input->isVisible());
    QCOMPARE(shownMsg(&store), QString("The device is not connected!"));
    // The highlight moves to the clicked preset although the store was refused.
    QCOMPARE(highlighted(&store), QList<int>{2});
}

// A curGroup without a button, 0 and 11 here, lights nothing. Preset 1 gets a name in the test, so
// the label of an unnamed preset is looked for on button 2.
void TestPresetDialogs::buttonsShowNamesAndCurrentPreset_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("emptyLabel");
    QTest::addColumn<QList<int>>("lit");
    QTest::newRow("English, preset 3") << 1 << 3 << "Preset 2" << QList<int>{3};
    QTest::newRow("German, preset 10") << 2 << 10 << "Preset 2" << QList<int>{10};
    QTest::newRow("Chinese, none") << 0 << 0 << QString::fromUtf8("预置2") << QList<int>{};
    QTest::newRow("above 10, none") << 1 << 11 << "Preset 2" << QList<int>{};
}

void TestPresetDialogs::buttonsShowNamesAndCurrentPreset()
{
    QFETCH(int, language);
    QFETCH(int, current);
    QFETCH(QString, emptyLabel);
    QFETCH(QList<int>, lit);
    gMac.var.language = uint16_t(language);
    gMac.var.curGroup = current;
    setName(1, QString::fromUtf8("低音"));
    QWidget panel;
    DialogEffCall recall(&panel);
    DialogEffSave store(&panel);
    // The braces need one common type, hence the casts; updateUI is then called on the concrete
    // dialog, since QDialog has no such method. Neither dialog is shown: updateUI alone has to set
    // the labels and colours.
    for (QDialog *dialog : {static_cast<QDialog *>(&recall), static_cast<QDialog *>(&store)}) {
        if (dialog == &recall)
            recall.updateUI();
        else
            store.updateUI();
        QCOMPARE(textOf(dialog, "btnEFF_1"), QString::fromUtf8("低音"));
        QCOMPARE(textOf(dialog, "btnEFF_2"), emptyLabel);
        QCOMPARE(highlighted(dialog), lit);
    }
}

void TestPresetDialogs::clickHighlightsAndRecalls_data()
{
    QTest::addColumn<int>("preset");
    QTest::newRow("first") << 1;
    QTest::newRow("third") << 3;
    QTest::newRow("last") << 10;
}

void TestPresetDialogs::clickHighlightsAndRecalls()
{
    QFETCH(int, preset);
    // Starts on another preset than the one clicked, 2 for preset 1 and 1 for the others, so the
    // highlight has to move.
    gMac.var.curGroup = uint16_t(preset == 1 ? 2 : 1);
    // Even without a connection the dialog emits callGroup and stays open. It queues no frame
    // itself; acting on the call is left to the receiver of the signal.
    gMac.var.isConnected = false;
    QWidget panel;
    DialogEffCall recall(&panel);
    QSignalSpy called(&recall, &DialogEffCall::callGroup);
    recall.show();
    recall.updateUI();
    QTest::mouseClick(presetButton(&recall, preset), Qt::LeftButton);
    QCOMPARE(called.count(), 1);
    QCOMPARE(called.first().first().toInt(), preset);
    QCOMPARE(highlighted(&recall), QList<int>{preset});
    QVERIFY(recall.isVisible());
    QVERIFY(gMac.sendQueue.isEmpty());
}

void TestPresetDialogs::confirmedRightClickDeletes_data()
{
    QTest::addColumn<bool>("store");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("preset");
    QTest::newRow("recall, OK") << false << true << 7;
    QTest::newRow("recall, Cancel") << false << false << 7;
    QTest::newRow("store, OK") << true << true << 7;
    QTest::newRow("store, Cancel") << true << false << 7;
    QTest::newRow("recall, OK, first preset") << false << true << 1;
    QTest::newRow("recall, OK, last preset") << false << true << 10;
    QTest::newRow("store, OK, last preset") << true << true << 10;
}

// A confirmed delete runs through DeviceControl, so the dialogs' own signals stay silent and done
// is the one to hear. Both dialogs get the same controller, and the row picks which of them is
// clicked.
void TestPresetDialogs::confirmedRightClickDeletes()
{
    QFETCH(bool, store);
    QFETCH(bool, ok);
    QFETCH(int, preset);
    // Only this preset has a name: a delete of another one shows.
    setName(preset, "Club");
    QWidget panel;
    DeviceControl control;
    DialogEffCall recall(&panel);
    DialogEffSave save(&panel);
    recall.setControl(&control);
    save.setControl(&control);
    QDialog *dialog = store ? static_cast<QDialog *>(&save) : static_cast<QDialog *>(&recall);
    dialog->show();
    store ? save.updateUI() : recall.updateUI();
    QSignalSpy called(&recall, &DialogEffCall::callGroup);
    QSignalSpy saved(&save, &DialogEffSave::saveGroup);
    QSignalSpy done(&control, &DeviceControl::done);
    answerDelete(ok);
    QTest::mouseClick(presetButton(dialog, preset), Qt::RightButton);

    QCOMPARE(called.count() + saved.count(), 0);
    // The controller deleted it: the window hears that it is done.
    QCOMPARE(done.count(), ok ? 1 : 0);
    if (ok)
        QCOMPARE(done.first().first().value<DeviceControl::Command>(), DeviceControl::Command::Delete);
    // The model is read under one lock from here to the end, on the Cancel path as well, where the
    // name, the label and the queue must be as before.
    MutexLock lock(gMac.modelMutex);
    if (!ok) {
        QVERIFY(gMac.sendQueue.isEmpty());
        QCOMPARE(gMac.data.groupName[preset], QString("Club"));
        QCOMPARE(textOf(dialog, qPrintable(QString("btnEFF_%1").arg(preset))), QString("Club"));
        return;
    }
    // A delete is a write of an empty name: one frame to the preset's name block with zeros over
    // its full length. The working copy is emptied at once, so the button falls back to its
    // numbered label, such as "Preset 7".
    QCOMPARE(gMac.sendQueue.size(), 1);
    QCOMPARE(headOf(gMac.sendQueue.first()), head(FT_WRITE, preset, DT_SYSTEM, USER_GROUP_NAME, 0, kGroupNameLen));
    QCOMPARE(payloadOf(gMac.sendQueue.first()), QByteArray(kGroupNameLen, '\0'));
    QCOMPARE(raw(gMac.data.groupNameBytes[preset], kGroupNameLen), QByteArray(kGroupNameLen, '\0'));
    QVERIFY(gMac.data.groupName[preset].isEmpty());
    // The unit holds the name until it answers the write.
    QCOMPARE(gMac.dataSent.groupName[preset], QString("Club"));
    QCOMPARE(textOf(dialog, qPrintable(QString("btnEFF_%1").arg(preset))), QString("Preset %1").arg(preset));
}

void TestPresetDialogs::refusedDeleteOnlyWarns_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("message");
    QTest::newRow("disconnected") << 0 << "The device is not connected!";
    QTest::newRow("firmware needed") << 1 << "The amplifier's firmware must be loaded again: please run the firmware update!";
    QTest::newRow("batch running") << 2 << "Data transfer in progress, please try again later!";
    QTest::newRow("upgrading") << 3 << "Refused: a firmware update is running. Try again once it has ended, and do not cut the power off!";
}

// A dialog left open while the unit went, needs its firmware, or another
// batch or an upgrade runs: a right-click asks nothing and deletes nothing.
void TestPresetDialogs::refusedDeleteOnlyWarns()
{
    QFETCH(int, reason);
    QFETCH(QString, message);
    setName(7, "Club");
    // One cause per row: reason 0 drops the connection and leaves the flags false, 1 to 3 stay
    // connected and raise one flag.
    gMac.var.isConnected = reason != 0;
    gMac.var.isFirmwareNeeded = reason == 1;
    gMac.isProgressShown = reason == 2;
    gMac.var.isUpgrading = reason == 3;
    // A failing check returns from the test early, and the guard lowers the flags then too. The
    // connection is not among them because init sets it before the next row.
    const auto restore = qScopeGuard([] {
        gMac.var.isFirmwareNeeded = false;
        gMac.isProgressShown = false;
        gMac.var.isUpgrading = false;
    });
    QWidget panel;
    DeviceControl control;
    DialogEffCall recall(&panel);
    recall.setControl(&control);
    recall.show();
    recall.updateUI();
    QSignalSpy refused(&control, &DeviceControl::refused);
    QTest::mouseClick(presetButton(&recall, 7), Qt::RightButton);
    QCOMPARE(shownMsg(&recall), message);
    // Said once, over the dialog the user is in: not again by the window.
    QCOMPARE(refused.count(), 0);
    QVERIFY(visibleWindow<DialogACK>() == nullptr);
    QVERIFY(gMac.sendQueue.isEmpty());
    QCOMPARE(gMac.data.groupName[7], QString("Club"));
}

void TestPresetDialogs::reopenedDialogShowsEveryName_data()
{
    QTest::addColumn<bool>("store");
    QTest::addColumn<int>("preset");
    QTest::newRow("recall, first preset") << false << 1;
    QTest::newRow("recall, last preset") << false << 10;
    QTest::newRow("store, first preset") << true << 1;
    QTest::newRow("store, last preset") << true << 10;
}

// Opened, closed, a name changed (a load, a store from the system page) and
// opened again as the panel opens it: every button shows the model's name.
void TestPresetDialogs::reopenedDialogShowsEveryName()
{
    QFETCH(bool, store);
    QFETCH(int, preset);
    QWidget panel;
    DialogEffCall recall(&panel);
    DialogEffSave save(&panel);
    // One cast is enough: the other branch converts to the common base by itself.
    PresetDialog *dialog = store ? static_cast<PresetDialog *>(&save) : &recall;
    for (int n = 1; n <= 10; ++n)
        setName(n, QString("Old %1").arg(n));
    // Used for both openings, so the second one differs from the first in the changed name alone.
    // In between the dialog is hidden and not destroyed, and its old labels are still on the
    // buttons until updateUI replaces them.
    const auto open = [dialog] {
        dialog->setModal(true);
        dialog->show();
        dialog->updateUI();
    };
    open();
    QCOMPARE(textOf(dialog, qPrintable(QString("btnEFF_%1").arg(preset))), QString("Old %1").arg(preset));
    dialog->hide();
    setName(preset, "Club");
    open();
    for (int n = 1; n <= 10; ++n)
        QCOMPARE(textOf(dialog, qPrintable(QString("btnEFF_%1").arg(n))), n == preset ? QString("Club") : QString("Old %1").arg(n));
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestPresetDialogs)
#include "tst_presetdialogs.moc"
