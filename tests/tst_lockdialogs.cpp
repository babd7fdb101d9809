/*
 * Runs the password dialogs modally against the global model gMac and checks what they leave
 * there: the result code, the messages shown, the lock bytes and the stored passwords. A test puts
 * the model into a starting state, and runWith() then types entries and presses OK from inside the
 * dialog's own event loop. Mode 0 works on the data lock in the outputs' items, mode 1 on the
 * separate device lock code. Since gMac outlives each test, init() has to reset it before the next
 * one starts.
 */
#include "DialogTestUtil.h"
#include "LinkTestUtil.h"
#include "ModelFixture.h"
#include "model/DataLock.h"
#include "dialogs/DialogDeciphering.h"
#include "dialogs/DialogEncryption.h"

#include <QLoggingCategory>
#include <QtTest>

#include <cstring>

namespace {

// Differs from 0, which exec() returns when a dialog is cancelled.
constexpr int kNoRun = -1;  // the run was still open when the test ended it

// The messages are compared whole, so the trailing spaces in the two texts below count.
const QString kPrompt = "Please enter password (6-digit)";
const QString kMismatch = "Two password input is inconsistent! ";
const QString kWrong = "Please enter the correct password! ";

struct Run {
    int result = 0;
    QStringList messages;
};

// Runs the dialog modally, types the entries into its edits and presses OK.
template <typename D>
Run runWith(D &dialog, const QStringList &entries, int mode)
{
    Run run;
    QObject::connect(&dialog, &D::sendSignals_ShowMsg,
                     [&run](int, const QString &, const QString &msg) { run.messages << msg; });
    dialog.setMode(mode, "title", "prompt");
    dialog.setModal(true);
    dialog.show();
    // exec() blocks until the dialog ends, so the input has to be handed over before it. One entry
    // fills lePW alone, two fill both edits; there is no edit for a third.
    whenShown<D>([entries](D *d) {
        const char *edits[] = {"lePW", "lePW_2"};
        for (int i = 0; i < entries.size(); ++i)
            typeText(d->template findChild<QLineEdit *>(edits[i]), entries[i]);
        QTest::mouseClick(d->template findChild<QPushButton *>("BtnOK"), Qt::LeftButton);
    });
    run.result = dialog.exec();
    return run;
}

// One item of an output as bytes, read under the model's mutex. In the lock item byte 0 is the
// lock flag and the password starts at byte 2.
QByteArray item(int output, int id)
{
    MutexLock lock(gMac.modelMutex);
    return raw(outputItem(gMac.data.output[output], id), kItemSize);
}

// Joins bytes 4 and 5 of each output's pair item in output order: "13", "57" and "90" give
// "135790".
QByteArray passwordPairs()
{
    QByteArray pairs;
    for (int r = 0; r < kPasswordOutputs; ++r)
        pairs += item(r, kPasswordPairItem).mid(4, 2);
    return pairs;
}

// Locks the data without a dialog. The flag byte, the password text and isEncrypted are set
// together under one lock, as the unlock dialog's tests look at both flags. The password pairs
// stay as they were.
void setDataLock(const QString &password)
{
    MutexLock lock(gMac.modelMutex);
    gMac.data.output[0].encryptBytes[0] = 0;
    gMac.encryptPasswordText = password;
    gMac.var.isEncrypted = true;
}

void setStoredLockCode(const char *code)
{
    // The whole field is cleared first, so a short code keeps no tail of an earlier one. The code
    // must fit the field: its length is not checked here.
    MutexLock lock(gMac.modelMutex);
    std::memset(gMac.data.deviceLockCode, 0, sizeof gMac.data.deviceLockCode);
    std::memcpy(gMac.data.deviceLockCode, code, std::strlen(code));
}

} // namespace

class TestLockDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("*.debug=false"); }
    // Qt Test calls this before every test function and every data row. Language 1 gives the
    // English texts the tests compare with.
    void init()
    {
        resetModel();
        gMac.var.language = 1;
        gMac.var.isConnected = true;
    }

    void lockTakesSixDigitsTwice_data();
    void lockTakesSixDigitsTwice();
    void deviceLockStoresTheCode();
    void unlockNeedsTheExactPassword_data();
    void unlockNeedsTheExactPassword();
    void deviceUnlockHasNoMasterCode_data();
    void deviceUnlockHasNoMasterCode();
    void cancelChangesNothing();
    void passwordsNeverReachTheLog();
    void setModeRelabelsAfterLanguageSwitch();
};

void TestLockDialogs::lockTakesSixDigitsTwice_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message");
    // An empty message means that the lock is accepted.
    QTest::newRow("six digits twice") << "135790" << "135790" << QString();
    // Together with the rows below, this fixes which check wins: a short first entry counts as a
    // mismatch, while a short second entry or an empty first one brings the prompt.
    QTest::newRow("first five, second six") << "13579" << "135790" << kMismatch;
    QTest::newRow("different six") << "135790" << "135791" << kMismatch;
    QTest::newRow("second five") << "135790" << "13579" << kPrompt;
    QTest::newRow("first empty") << "" << "135790" << kPrompt;
    QTest::newRow("letters") << "abc123" << "abc123" << kPrompt;
    // Unicode counts these as decimal digits, so a test such as QChar::isDigit() would accept
    // them. Only ASCII digits may pass.
    QTest::newRow("full-width digits") << QString::fromUtf8("１２３４５６") << QString::fromUtf8("１２３４５６") << kPrompt;
}

void TestLockDialogs::lockTakesSixDigitsTwice()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    const QByteArray pairsBefore = passwordPairs();
    QWidget window;
    DialogEncryption lock(&window);
    const Run run = runWith(lock, {first, second}, 0);

    // A refusal shows exactly one message, keeps the dialog open and leaves both the flag and the
    // pairs untouched.
    if (!message.isEmpty()) {
        QCOMPARE(run.messages, QStringList{message});
        QCOMPARE(run.result, kNoRun);
        QCOMPARE(item(0, kLockItem).at(0), char(kDataOpenMark));
        QCOMPARE(passwordPairs(), pairsBefore);
        return;
    }
    QCOMPARE(run.messages, QStringList());
    QCOMPARE(run.result, DialogEncryption::kDataLockSet);
    QCOMPARE(item(0, kLockItem).at(0), '\0');
    QCOMPARE(passwordPairs(), QByteArray("135790"));
    // Where the unit reports it once the pairs have arrived.
    QCOMPARE(item(0, kLockItem).mid(2), QByteArray("135790"));
    QCOMPARE(gMac.encryptPasswordText, QString("135790"));
    // The dialog changes the model only; it queues no frame itself.
    QVERIFY(gMac.sendQueue.isEmpty());
}

void TestLockDialogs::deviceLockStoresTheCode()
{
    QWidget window;
    DialogEncryption lock(&window);
    const Run run = runWith(lock, {"802468", "802468"}, 1);
    QCOMPARE(run.result, DialogEncryption::kDeviceLockSet);
    QCOMPARE(raw(gMac.data.deviceLockCode, 6), QByteArray("802468"));
    // Setting the device lock must leave the data lock open.
    QCOMPARE(item(0, kLockItem).at(0), char(kDataOpenMark));
}

void TestLockDialogs::unlockNeedsTheExactPassword_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("message");
    QTest::newRow("exact") << "135790" << "135790" << QString();
    QTest::newRow("prefix") << "135790" << "13579" << kWrong;
    QTest::newRow("other") << "135790" << "135791" << kWrong;
    QTest::newRow("empty entry") << "135790" << "" << kPrompt;
    QTest::newRow("nothing reported") << "" << "000000" << kWrong;
    // Unlocking compares with the stored text and does not insist on six digits, so a password of
    // five mixed characters opens too.
    QTest::newRow("set by other software") << "Ab-12" << "Ab-12" << QString();
}

void TestLockDialogs::unlockNeedsTheExactPassword()
{
    QFETCH(QString, stored);
    QFETCH(QString, entry);
    QFETCH(QString, message);
    setDataLock(stored);
    QWidget window;
    DialogDeciphering unlock(&window);
    const Run run = runWith(unlock, {entry}, 0);

    if (!message.isEmpty()) {
        QCOMPARE(run.messages, QStringList{message});
        QCOMPARE(run.result, kNoRun);
        QCOMPARE(item(0, kLockItem).at(0), '\0');
        QVERIFY(gMac.var.isEncrypted);
        return;
    }
    QCOMPARE(run.result, DialogDeciphering::kDataUnlocked);
    QCOMPARE(item(0, kLockItem).at(0), char(kDataOpenMark));
    QVERIFY(!gMac.var.isEncrypted);
}

void TestLockDialogs::deviceUnlockHasNoMasterCode_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("opens");
    QTest::newRow("the code") << QByteArray("654321") << "654321" << true;
    QTest::newRow("first five") << QByteArray("654321") << "65432" << false;
    QTest::newRow("other code") << QByteArray("654321") << "123456" << false;
    QTest::newRow("no code stored") << QByteArray() << "000000" << false;
    QTest::newRow("no code stored, repeated digit") << QByteArray() << "888888" << false;
}

void TestLockDialogs::deviceUnlockHasNoMasterCode()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, entry);
    QFETCH(bool, opens);
    setStoredLockCode(stored.constData());
    QWidget window;
    DialogDeciphering unlock(&window);
    const Run run = runWith(unlock, {entry}, 1);
    QCOMPARE(run.result, opens ? DialogDeciphering::kDeviceUnlocked : kNoRun);
    QCOMPARE(run.messages, opens ? QStringList() : QStringList{kWrong});
    // Opening clears the code to six zero bytes; a refusal keeps it. With "654321" stored, "65432"
    // leaves "654321" in place.
    QCOMPARE(raw(gMac.data.deviceLockCode, 6), opens ? QByteArray(6, '\0') : stored.leftJustified(6, '\0'));
}

void TestLockDialogs::cancelChangesNothing()
{
    setDataLock("135790");
    QWidget window;
    DialogDeciphering unlock(&window);
    unlock.setMode(0, "title", "prompt");
    whenShown<DialogDeciphering>([](DialogDeciphering *d) {
        // The right password is typed, so only the button decides that nothing is unlocked.
        typeText(d->findChild<QLineEdit *>("lePW"), "135790");
        QTest::mouseClick(d->findChild<QPushButton *>("BtnCannel"), Qt::LeftButton);
    });
    QCOMPARE(unlock.exec(), 0);
    QVERIFY(gMac.var.isEncrypted);
    QCOMPARE(item(0, kLockItem).at(0), '\0');
    // The next run starts with an empty entry.
    unlock.setMode(0, "title", "prompt");
    QCOMPARE(textOf(&unlock, "lePW"), QString());
}

void TestLockDialogs::passwordsNeverReachTheLog()
{
    QLoggingCategory::setFilterRules("tessaly.*.debug=true");
    LogCapture log;
    QWidget window;
    DialogEncryption lock(&window);
    DialogDeciphering unlock(&window);
    // The order matters: each unlock needs the password set by the lock before it. The near miss
    // 975311 checks that a refused entry is not logged either.
    QCOMPARE(runWith(lock, {"975310", "975310"}, 0).result, DialogEncryption::kDataLockSet);
    QCOMPARE(runWith(unlock, {"975311"}, 0).result, kNoRun);
    QCOMPARE(runWith(unlock, {"975310"}, 0).result, DialogDeciphering::kDataUnlocked);
    QCOMPARE(runWith(lock, {"864200", "864200"}, 1).result, DialogEncryption::kDeviceLockSet);
    QCOMPARE(runWith(unlock, {"864200"}, 1).result, DialogDeciphering::kDeviceUnlocked);
    QLoggingCategory::setFilterRules("*.debug=false");
    // Shows that the capture worked, since the search below would also pass on an empty log. The
    // refused attempt adds no success line.
    QVERIFY(log.count("解密密码正确！") == 1 && log.count("解锁密码正确！") == 1);
    // Five-digit prefixes are searched: "97531" finds both 975310 and 975311, "86420" finds
    // 864200.
    for (const QString &line : LogCapture::lines())
        QVERIFY2(!line.contains("97531") && !line.contains("86420"), qPrintable(line));
}

void TestLockDialogs::setModeRelabelsAfterLanguageSwitch()
{
    QWidget window;
    DialogEncryption lock(&window);
    DialogDeciphering unlock(&window);
    lock.setMode(0, "Enter password", "Please enter password (6-digit)");
    unlock.setMode(0, "Enter deciphering password", "prompt");
    QCOMPARE(textOf(&lock, "lbFT"), QString("First time"));
    QCOMPARE(textOf(&lock, "lbMsg"), QString("Please enter password (6-digit)"));
    QCOMPARE(textOf(&lock, "lbTitle"), QString("Enter password"));
    // A new language alone changes no label; the next setMode() does.
    gMac.var.language = 2;
    QCOMPARE(textOf(&lock, "BtnCannel"), QString("Cancel"));
    lock.setMode(0, "t", "p");
    unlock.setMode(0, "t", "p");
    QCOMPARE(textOf(&lock, "BtnCannel"), QString("Abbrechen"));
    QCOMPARE(textOf(&unlock, "BtnCannel"), QString("Abbrechen"));
    // A marker text: it survives setMode() only if the buttons are not relabelled while the
    // language stays the same.
    lock.findChild<QPushButton *>("BtnOK")->setText("unchanged");
    lock.setMode(0, "t", "p");
    QCOMPARE(textOf(&lock, "BtnOK"), QString("unchanged"));
}

QTEST_MAIN(TestLockDialogs)
#include "tst_lockdialogs.moc"
