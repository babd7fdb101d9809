/*
 * Drives the firmware upgrade dialog as a user would and checks what it shows and what it leaves
 * in the shared model. A file goes in through the load button or loadFirmwareFile, BtnMCU starts
 * the upgrade, and device replies are played by calling showUpgradeStatus directly, so no link
 * runs here. The outcome is read from the info text, the bar, the lbp label, the message box and
 * gMac, whose image, send queue and isUpgrading flag carry state between the steps. Because gMac
 * and the settings outlive a test, init() puts them back before each one. Message boxes run
 * modally inside the click, so helpers must be armed before the action that opens them.
 */
#include "DialogTestUtil.h"
#include "LinkTestUtil.h"
#include "ModelFixture.h"
#include "common/FileChooser.h"
#include "base/Setting.h"
#include "control/DeviceControl.h"
#include "dialogs/DialogUpgrade.h"
#include "dialogs/FirmwareFile.h"
#include "link/COMThread.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLoggingCategory>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

namespace {

// The eight bytes a file has to begin with to be accepted; what follows from offset 8 is the
// image. The tests cut or alter this value to get refused files.
const QByteArray kHeader = hex("574d435508005000");

// These texts are compared whole, in the language init() selects, so a trailing space as in
// kSuccess counts.
const QString kNotLoaded = "No firmware file is loaded: load one first!";
const QString kBadFile = "This is no firmware file of the amplifier!";
const QString kHeaderOnly = "The firmware file holds only its header, no program.";
const QString kFailure = "Update failure!";
const QString kSuccess = "Update success! ";
const QString kNotStarted = "The amplifier refused the firmware update: it did not start, and the amplifier still runs its program.";

// Gives n bytes of a fixed pattern: 3, 10, 17 and so on, wrapping at 256, so that index 37 gives
// 262 - 256 = 6. The step 7 is odd, so the pattern repeats only after 256 bytes, and an image cut
// at the wrong offset does not compare equal.
QByteArray image(int n)
{
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i)
        bytes[i] = char(i * 7 + 3);
    return bytes;
}

// The file is flushed and closed when f leaves scope, so the returned path can be read at once. It
// stays valid as long as dir lives, since the directory is removed with its object.
QString writeFile(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Runs of line breaks count as one and empty parts are dropped, so an empty browser gives an empty
// list, which the tests compare with QStringList().
QStringList infoLines(QWidget *dialog)
{
    const QString text = dialog->findChild<QTextBrowser *>("tbProgramInfo")->toPlainText();
    return text.split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts);
}

// The bar counts against its own maximum while lbp shows a percentage: with 150 of 200 frames done
// the bar reads 150 and the label 75%.
QSlider *progressBar(QWidget *dialog) { return dialog->findChild<QSlider *>("hsProgress"); }

// The messages the dialog's box shows while `act` runs; each is closed as
// soon as it is seen, so its modal run does not wait out its two seconds.
QStringList messagesDuring(QWidget *dialog, const std::function<void()> &act)
{
    MessageCloser closer(dialog);
    act();
    // A message shown as the act ends, after the timer's last look.
    closer.take();
    return closer.seen;
}

// Answers the file chooser that the load button opens with `path`.
void loadThroughChooser(QWidget *dialog, const QString &path)
{
    // The path is captured by value, and the request's caption, folder and filter are ignored;
    // chooserOffersProgramFiles checks those.
    setFileChooser([path](QWidget *, FileChoice, const QString &, const QString &, const QString &, const QString &) {
        return path;
    });
    // The click is delivered synchronously: the load has finished when it returns, so the chooser
    // can be reset right after.
    QTest::mouseClick(dialog->findChild<QPushButton *>("BtnLoad"), Qt::LeftButton);
    // An empty function takes the substitute out again; chooserSpeaksTheProgramLanguage relies on
    // the real file dialog opening.
    setFileChooser({});
}

QByteArray loadedImage()
{
    // The lock is held until the return value has been made, since locals are destroyed after it,
    // so the image is not read while another holder of the mutex changes it.
    MutexLock lock(gMac.modelMutex);
    return gMac.var.firmwareData;
}

// The message shown while `act` runs, and whether it waited for OK: it is let
// go as the installer does (OK where it waits for it, else its reading time
// on the dialog's own countdown).
struct SeenMessage {
    // Doubles as the mark that a message was already handled: the poll does nothing more once this
    // is filled.
    QString text;
    bool waitedForOk = false;
    // What letMessageGo reported; stays false when no message appeared.
    bool went = false;
};

// The act blocks inside the box's modal run, so the box is watched by a timer whose ticks are
// delivered by that nested event loop. The first visible message with a text is recorded and let
// go; later ones are not recorded.
SeenMessage messageLetGoDuring(QWidget *dialog, const std::function<void()> &act)
{
    SeenMessage seen;
    // A named local, so that it stays in force until act() has returned. It matches just the
    // message box belonging to this dialog.
    const modalguard::RunsExpected runs([dialog](const QWidget *w) { return w == msgBoxOf(dialog); });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        DialogShowMsg *box = msgBoxOf(dialog);
        // Ticks come before the box is shown and may come again while it is being let go; both
        // kinds are passed over.
        if (!box || !box->isVisible() || !seen.text.isEmpty())
            return;
        seen.text = box->findChild<QLabel *>("lbMsg")->text();
        // Whether OK is visible has to be read before the box is let go, because a hidden box
        // reports its children as not visible.
        seen.waitedForOk = box->findChild<QPushButton *>("btnOK")->isVisible();
        // The slot is called by name through the meta-object, which works whatever its access
        // level, and stands for one tick of the dialog's countdown.
        seen.went = letMessageGo(box, [dialog] { QMetaObject::invokeMethod(dialog, "timeoutSlot"); });
    });
    // Has to start before the act, which does not return until the message is gone.
    poll.start(5);
    act();
    return seen;
}

// An upgrade dialog over a window, shown, with a good file loaded through its chooser.
struct LoadedUpgradeDialog {
    // The order of the members matters: they are built from top to bottom, so window and control
    // exist when upgrade takes their addresses, and upgrade is destroyed before them.
    QTemporaryDir dir;
    QWidget window;
    DeviceControl control;
    DialogUpgrade upgrade{&window, &control};
    LoadedUpgradeDialog()
    {
        upgrade.show();
        // Loads a file of 8 + 96 = 104 bytes, leaving a 96-byte image in gMac. The messages are
        // dropped here; loadedFileIsShownAndRemembered checks that a good file raises none.
        messagesDuring(&upgrade, [this] { loadThroughChooser(&upgrade, writeFile(dir, "fw.bin", kHeader + image(96))); });
    }
};

} // namespace

// Qt Test calls init() before each test function and again before each data row, so rows start
// from the same model. A slot ending in _data fills the table for the slot of the same name.
class TestUpgradeDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A settings file of its own: other tests running at the same time keep theirs.
        QVERIFY(configHome.isValid());
        qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
        QLoggingCategory::setFilterRules("*.debug=false");
    }
    void init()
    {
        // Comes first, so that the values set below are not overwritten by the reset.
        resetModel();
        gMac.var.language = 1;
        // Connected is the normal case here: without a link Update queues nothing, as
        // upgradeWhileDisconnectedResetsTheBar shows.
        gMac.var.isConnected = true;
        // The remembered path is in the settings, not in the model, so it needs clearing
        // separately, or a path from an earlier test would carry over.
        Setting::remove(SETTINGS_FILEPATHLAST);
    }

    void firmwareFileRules_data();
    void firmwareFileRules();
    void loadedFileIsShownAndRemembered();
    void chooserOffersProgramFiles();
    void chooserSpeaksTheProgramLanguage_data();
    void chooserSpeaksTheProgramLanguage();
    void refusedFileDropsTheEarlierImage_data();
    void refusedFileDropsTheEarlierImage();
    void unreadableFileIsStillRemembered();
    void headerOnlyFileQueuesNothing();
    void progressReadsNoneBeforeARun();
    void newFileStartsTheBarAtNone_data();
    void newFileStartsTheBarAtNone();
    void updateDuringARunSaysItRuns();
    void startNoticeGoesRefusalStays_data();
    void startNoticeGoesRefusalStays();
    void upgradeWhileDisconnectedResetsTheBar();
    void upgradeInProgressIsNotRestarted();
    void progressCountsAnsweredFrames_data();
    void progressCountsAnsweredFrames();
    void stepRepliesAreReported_data();
    void stepRepliesAreReported();

private:
    // A member, so the settings folder lasts for the whole run and is deleted with the test
    // object.
    QTemporaryDir configHome;
};

// The result is carried as an int, which Qt Test can store and print without registering the enum.
void TestUpgradeDialog::firmwareFileRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("expected");
    using R = FirmwareFileResult;
    QTest::newRow("7 bytes") << kHeader.left(7) << int(R::BadHeader) << QByteArray();
    // A copy is altered because replace() works in place and kHeader is const. Eight bytes are
    // present here, so it is the content that refuses the file, not its length.
    QTest::newRow("first byte 58") << QByteArray(kHeader).replace(0, 1, "X") + image(10) << int(R::BadHeader) << QByteArray();
    // Seven right bytes are not enough: the eighth is compared too.
    QTest::newRow("last header byte 01") << kHeader.left(7) + '\x01' + image(10) << int(R::BadHeader) << QByteArray();
    // A right header with nothing behind it is told apart from a wrong header, so that the dialog
    // can give the installer a different message.
    QTest::newRow("header only") << kHeader << int(R::NoImage) << QByteArray();
    QTest::newRow("header and image") << kHeader + image(100) << int(R::Loaded) << image(100);
    // The smallest image that loads is a single byte.
    QTest::newRow("header and one byte") << kHeader + image(1) << int(R::Loaded) << image(1);
}

void TestUpgradeDialog::firmwareFileRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    const FirmwareFile file = readFirmwareFile(writeFile(dir, "fw.bin", bytes));
    QCOMPARE(int(file.result), result);
    QCOMPARE(file.image, expected);
    // The size is that of the whole file, header included, and is reported for refused files too:
    // 100 image bytes give 108, and the 7-byte row gives 7.
    QCOMPARE(file.fileSize, qint64(bytes.size()));
}

void TestUpgradeDialog::loadedFileIsShownAndRemembered()
{
    QTemporaryDir dir;
    // 8 header bytes and 24568 image bytes make the 24576 expected in the info text, while the
    // stored image is the part without the header.
    const QString path = writeFile(dir, "fw.bin", kHeader + image(24568));
    QWidget window;
    DeviceControl control;
    DialogUpgrade upgrade(&window, &control);
    upgrade.show();
    // An empty list: a good file loads without a message.
    QCOMPARE(messagesDuring(&upgrade, [&] { loadThroughChooser(&upgrade, path); }), QStringList());
    QCOMPARE(infoLines(&upgrade), (QStringList{"File path: " + path, "File size: 24576Byte"}));
    QCOMPARE(loadedImage(), image(24568));
    QCOMPARE(Setting::value(SETTINGS_FILEPATHLAST), path);
}

// The load button asks the window's file chooser for one program file, starting
// beside the file chosen last; a cancelled choice changes nothing.
void TestUpgradeDialog::chooserOffersProgramFiles()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "fw.bin", kHeader + image(10));
    // The folder need not exist; what is tested is that the chooser is asked to start in the path
    // part of the remembered file.
    Setting::setValue(SETTINGS_FILEPATHLAST, dir.filePath("old/scene.sav"));
    QStringList asked;
    QString answer;
    // A failing QCOMPARE returns from the function at once, so the reset sits in a destructor.
    // Without it the installed lambda would keep references to locals that are gone.
    struct Restore {
        ~Restore() { setFileChooser({}); }
    } restore;
    setFileChooser([&](QWidget *, FileChoice choice, const QString &caption, const QString &folder, const QString &,
                       const QString &filter) {
        asked << QString::number(int(choice)) << caption << folder << filter;
        // Empty on the first click, which is how a cancelled choice is reported; the real path is
        // filled in before the second.
        return answer;
    });
    QWidget window;
    DeviceControl control;
    DialogUpgrade upgrade(&window, &control);
    upgrade.show();
    QTest::mouseClick(upgrade.findChild<QPushButton *>("BtnLoad"), Qt::LeftButton);
    const QStringList expected{QString::number(int(FileChoice::Open)), "Read the file", dir.filePath("old") + "/",
                               "Program file(*.bin *.BIN)"};
    QCOMPARE(asked, expected);
    QCOMPARE(infoLines(&upgrade), QStringList());
    QCOMPARE(Setting::value(SETTINGS_FILEPATHLAST), dir.filePath("old/scene.sav"));

    // Emptied so that the comparison below sees the second request alone.
    asked.clear();
    answer = path;
    messagesDuring(&upgrade, [&] { QTest::mouseClick(upgrade.findChild<QPushButton *>("BtnLoad"), Qt::LeftButton); });
    // Still the old folder: the request is made before the new path is remembered.
    QCOMPARE(asked, expected);
    QCOMPARE(loadedImage(), image(10));
    QCOMPARE(Setting::value(SETTINGS_FILEPATHLAST), path);
}

// The words are in the order the test collects them: three labels, then the buttons as the button
// box lists them. Mnemonics are kept in the labels but stripped from the buttons.
void TestUpgradeDialog::chooserSpeaksTheProgramLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("filter");
    QTest::newRow("German") << 2 << QStringList{"Suchen in:", "Datei&name:", "Dateien des Typs:", "Öffnen", "Abbrechen"}
                            << "Programmdatei(*.bin *.BIN)";
    // After German: Qt's English comes back.
    QTest::newRow("English again") << 1 << QStringList{"Look in:", "File &name:", "Files of type:", "Open", "Cancel"}
                                   << "Program file(*.bin *.BIN)";
}

// The load button's file chooser itself (no stand-in): its labels, buttons and
// filter in the program's language.
void TestUpgradeDialog::chooserSpeaksTheProgramLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, words);
    QFETCH(QString, filter);
    // Set before the dialog is built, so that both the dialog and the chooser it opens see this
    // language.
    gMac.var.language = uint16_t(language);
    QWidget window;
    DeviceControl control;
    DialogUpgrade upgrade(&window, &control);
    upgrade.show();
    QStringList seen;
    QString offered;
    // Armed before the click, since the click does not return until the chooser is closed.
    whenShown<QFileDialog>([&](QFileDialog *chooser) {
        // These are the object names Qt gives to the parts of its own file dialog, so the test
        // depends on that dialog rather than a native one being used.
        for (const char *label : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            seen << chooser->findChild<QLabel *>(label)->text();
        for (QAbstractButton *button : chooser->findChild<QDialogButtonBox *>("buttonBox")->buttons())
            seen << button->text().remove('&');  // a language change drops Qt's mnemonic
        offered = chooser->findChild<QComboBox *>("fileTypeCombo")->currentText();
        // Ends the chooser's modal run as a cancel, which lets the click below return.
        chooser->reject();
    });
    QTest::mouseClick(upgrade.findChild<QPushButton *>("BtnLoad"), Qt::LeftButton);
    // Also fails when no chooser opened, because seen is then still empty.
    QCOMPARE(seen, words);
    QCOMPARE(offered, filter);
}

void TestUpgradeDialog::refusedFileDropsTheEarlierImage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("size");
    // 8 header bytes and 50 image bytes give 58.
    QTest::newRow("wrong header") << QByteArray(kHeader).replace(0, 1, "X") + image(50) << qint64(58);
    QTest::newRow("short") << kHeader.left(7) << qint64(7);
    // The empty byte array tells the test to make the file by size instead, one byte over the cap.
    QTest::newRow("above the cap") << QByteArray() << kFirmwareFileCap + 1;
}

void TestUpgradeDialog::refusedFileDropsTheEarlierImage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, size);
    QTemporaryDir dir;
    const QString good = writeFile(dir, "good.bin", kHeader + image(96));
    QString bad = writeFile(dir, "bad.bin", bytes);
    if (bytes.isEmpty()) {
        // A sparse file: its size without the bytes.
        QFile f(bad);
        // Resizing past the end lengthens the file, so a large one costs neither memory nor a long
        // write.
        QVERIFY(f.resize(size));
    }
    QWidget window;
    DeviceControl control;
    DialogUpgrade upgrade(&window, &control);
    upgrade.show();
    messagesDuring(&upgrade, [&] { loadThroughChooser(&upgrade, good); });
    // Proves that there is an image to drop; without it the emptiness check further down could
    // pass for nothing.
    QCOMPARE(loadedImage(), image(96));

    QCOMPARE(messagesDuring(&upgrade, [&] { loadThroughChooser(&upgrade, bad); }), QStringList{kBadFile});
    // The refused file's path and size replace those of the good one, so the text does not
    // describe a file that was dropped.
    QCOMPARE(infoLines(&upgrade), (QStringList{"File path: " + bad, QString("File size: %1Byte").arg(size)}));
    QVERIFY(loadedImage().isEmpty());
    // With the image gone, Update has to stop at the message: no frame queued and no upgrade
    // marked as running.
    QCOMPARE(messagesDuring(&upgrade, [&] { QTest::mouseClick(upgrade.findChild<QPushButton *>("BtnMCU"), Qt::LeftButton); }),
             QStringList{kNotLoaded});
    QVERIFY(gMac.sendQueue.isEmpty());
    QVERIFY(!gMac.var.isUpgrading);
}

// A file that cannot be opened, chosen after a good one, drops the good one's
// image too: the upgrade must not flash a file the installer chose away from.
void TestUpgradeDialog::unreadableFileIsStillRemembered()
{
    QTemporaryDir dir;
    const QString good = writeFile(dir, "good.bin", kHeader + image(96));
    // Never created, so opening it fails.
    const QString missing = dir.filePath("gone.bin");
    QWidget window;
    DeviceControl control;
    DialogUpgrade upgrade(&window, &control);
    upgrade.show();
    messagesDuring(&upgrade, [&] { loadThroughChooser(&upgrade, good); });
    QCOMPARE(loadedImage(), image(96));
    // An extra line, so that the comparison below shows a failed open leaves the text as it was. A
    // file that opens but is refused replaces the text instead.
    upgrade.appendInfo(false, "earlier line");
    const QStringList before = infoLines(&upgrade);
    const QStringList seen = messagesDuring(&upgrade, [&] { upgrade.loadFirmwareFile(missing); });
    QCOMPARE(seen, QStringList{"Sorry! This file could not be opened, possibly for lack of permission to read it."});
    // The path is remembered although the open failed.
    QCOMPARE(Setting::value(SETTINGS_FILEPATHLAST), missing);
    QCOMPARE(infoLines(&upgrade), before);
    QVERIFY(loadedImage().isEmpty());
    QCOMPARE(messagesDuring(&upgrade, [&] { QTest::mouseClick(upgrade.findChild<QPushButton *>("BtnMCU"), Qt::LeftButton); }),
             QStringList{kNotLoaded});
    QVERIFY(gMac.sendQueue.isEmpty());
    QVERIFY(!gMac.var.isUpgrading);
}

void TestUpgradeDialog::headerOnlyFileQueuesNothing()
{
    QTemporaryDir dir;
    QWidget window;
    DeviceControl control;
    DialogUpgrade upgrade(&window, &control);
    upgrade.show();
    QCOMPARE(messagesDuring(&upgrade, [&] { loadThroughChooser(&upgrade, writeFile(dir, "h.bin", kHeader)); }),
             QStringList{kHeaderOnly});
    QCOMPARE(messagesDuring(&upgrade, [&] { QTest::mouseClick(upgrade.findChild<QPushButton *>("BtnMCU"), Qt::LeftButton); }),
             QStringList{kNotLoaded});
    QVERIFY(gMac.sendQueue.isEmpty());
    // The total is the bar's maximum during a run, so it must not be set when nothing was queued.
    QCOMPARE(gMac.var.upgradeTotal, 0);
}

// A second file loaded while the first is still being written must not clear
// the queue under the boot loader; it waits until the upgrade has ended.
void TestUpgradeDialog::upgradeInProgressIsNotRestarted()
{
    QTemporaryDir dir;
    QWidget window;
    DeviceControl control;
    DialogUpgrade upgrade(&window, &control);
    upgrade.show();
    // Loaded directly, as the chooser plays no part in this test.
    upgrade.loadFirmwareFile(writeFile(dir, "fw.bin", kHeader + image(96)));
    gMac.var.isConnected = true;
    // A running upgrade is imitated with the flag and one recognisable frame, so any clearing or
    // refilling of the queue shows.
    gMac.var.isUpgrading = true;
    const QByteArray running("frame of the running upgrade");
    gMac.sendQueue.append(running);
    QCOMPARE(messagesDuring(&upgrade, [&] { QTest::mouseClick(upgrade.findChild<QPushButton *>("BtnMCU"), Qt::LeftButton); }),
             QStringList{"Refused: a firmware update is running. Try again once it has ended, and do not cut the power off!"});
    QCOMPARE(gMac.sendQueue.size(), 1);
    QCOMPARE(gMac.sendQueue.first(), running);
    // The refusal keeps the waiting image, so the same press can use it after the run.
    QCOMPARE(loadedImage(), image(96));

    // Imitates the end of the run: flag down and queue drained. The file is not loaded again.
    gMac.var.isUpgrading = false;
    gMac.sendQueue.clear();
    messagesDuring(&upgrade, [&] { QTest::mouseClick(upgrade.findChild<QPushButton *>("BtnMCU"), Qt::LeftButton); });
    QVERIFY(gMac.sendQueue.size() > 2);
    // Starting an upgrade uses the image up; another one needs the file loaded again.
    QVERIFY(loadedImage().isEmpty());
}

void TestUpgradeDialog::progressReadsNoneBeforeARun()
{
    QWidget window;
    DeviceControl control;
    DialogUpgrade upgrade(&window, &control);
    QCOMPARE(progressBar(&upgrade)->value(), 0);
    QCOMPARE(textOf(&upgrade, "lbp"), QString("0%"));
}

void TestUpgradeDialog::newFileStartsTheBarAtNone_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("good file") << kHeader + image(40) << QStringList();
    QTest::newRow("wrong header") << QByteArray(kHeader).replace(0, 1, "X") + image(40) << QStringList{kBadFile};
    QTest::newRow("header only") << kHeader << QStringList{kHeaderOnly};
}

// A file loaded after a finished run starts the bar at none, a refused one too.
void TestUpgradeDialog::newFileStartsTheBarAtNone()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, messages);
    QTemporaryDir dir;
    QWidget window;
    DeviceControl control;
    DialogUpgrade upgrade(&window, &control);
    upgrade.show();
    // An acknowledged end puts the bar at 100%, which gives the load below something to reset.
    messagesDuring(&upgrade, [&] { upgrade.showUpgradeStatus(UPDATE_REPLY, FT_ACK, 0, DT_SYSTEM, IAP_END, 0); });
    QCOMPARE(textOf(&upgrade, "lbp"), QString("100%"));
    QCOMPARE(messagesDuring(&upgrade, [&] { loadThroughChooser(&upgrade, writeFile(dir, "next.bin", bytes)); }),
             messages);
    QCOMPARE(textOf(&upgrade, "lbp"), QString("0%"));
    QCOMPARE(progressBar(&upgrade)->value(), 0);
    // During a run the maximum is the number of frames, so it has to return to 100 along with the
    // value.
    QCOMPARE(progressBar(&upgrade)->maximum(), 100);
}

// The upgrade started from the dialog consumed its file: pressed again while
// it runs, the dialog says that it runs, and the run goes on untouched.
void TestUpgradeDialog::updateDuringARunSaysItRuns()
{
    LoadedUpgradeDialog loaded;
    DialogUpgrade &upgrade = loaded.upgrade;
    QVERIFY(!messagesDuring(&upgrade, [&] {
                 QTest::mouseClick(upgrade.findChild<QPushButton *>("BtnMCU"), Qt::LeftButton);
             }).isEmpty());
    QVERIFY(gMac.var.isUpgrading);
    // A copy taken right after the start, to compare with the queue after the second press.
    const auto queued = gMac.sendQueue;
    QVERIFY(queued.size() > 2);
    // A reply of the run moves the bar; another press must not reset it.
    gMac.sendQueue.removeFirst();
    upgrade.showUpgradeStatus(UPDATE_REPLY, FT_ACK, 0, DT_SYSTEM, IAP_PACKAGE, 0);
    // Read from the label rather than written as a number, because the percentage depends on how
    // many frames the image makes.
    const QString shown = textOf(&upgrade, "lbp");
    QCOMPARE(messagesDuring(&upgrade, [&] { QTest::mouseClick(upgrade.findChild<QPushButton *>("BtnMCU"), Qt::LeftButton); }),
             QStringList{"Refused: a firmware update is running. Try again once it has ended, and do not cut the power off!"});
    // Exactly the frames after the first are left: the refused press neither added, removed nor
    // reordered one.
    QCOMPARE(gMac.sendQueue, queued.mid(1));
    QCOMPARE(textOf(&upgrade, "lbp"), shown);
    QVERIFY(gMac.var.isUpgrading);
}

void TestUpgradeDialog::startNoticeGoesRefusalStays_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("waitsForOk");
    QTest::newRow("start notice") << false << "Update time is longer, do not cut the power off! " << false;
    QTest::newRow("refused while one runs")
        << true << "Refused: a firmware update is running. Try again once it has ended, and do not cut the power off!" << true;
}

// The notice that an upgrade started goes after its reading time; a refusal
// of Update waits for OK.
void TestUpgradeDialog::startNoticeGoesRefusalStays()
{
    QFETCH(bool, running);
    QFETCH(QString, text);
    QFETCH(bool, waitsForOk);
    LoadedUpgradeDialog loaded;
    DialogUpgrade &upgrade = loaded.upgrade;
    // Set after the fixture has loaded its file, so the load itself happens with no upgrade
    // running.
    gMac.var.isUpgrading = running;
    const SeenMessage seen = messageLetGoDuring(
        &upgrade, [&] { QTest::mouseClick(upgrade.findChild<QPushButton *>("BtnMCU"), Qt::LeftButton); });
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.waitedForOk, waitsForOk);
    QVERIFY(seen.went);
    // True in both rows for different reasons: the first press started an upgrade, while in the
    // second the flag was already up and the refusal left it.
    QCOMPARE(bool(gMac.var.isUpgrading), true);
}

void TestUpgradeDialog::upgradeWhileDisconnectedResetsTheBar()
{
    QTemporaryDir dir;
    QWidget window;
    DeviceControl control;
    DialogUpgrade upgrade(&window, &control);
    upgrade.show();
    upgrade.loadFirmwareFile(writeFile(dir, "fw.bin", kHeader + image(96)));
    // What an earlier run that was cut left shown.
    progressBar(&upgrade)->setValue(40);
    upgrade.findChild<QLabel *>("lbp")->setText("40%");
    gMac.var.isConnected = false;
    // Without a connection this dialog's own box shows nothing, yet the press still resets the
    // bar.
    QCOMPARE(messagesDuring(&upgrade, [&] { QTest::mouseClick(upgrade.findChild<QPushButton *>("BtnMCU"), Qt::LeftButton); }),
             QStringList());
    QCOMPARE(progressBar(&upgrade)->value(), 0);
    QCOMPARE(progressBar(&upgrade)->maximum(), 100);
    QCOMPARE(textOf(&upgrade, "lbp"), QString("0%"));
    QVERIFY(gMac.sendQueue.isEmpty());
    // The image is not used up by a press that started nothing.
    QCOMPARE(loadedImage(), image(96));
}

// The number done is the total less what is still queued: 200 - 50 = 150 gives 75%. The percentage
// is cut, not rounded: 200 - 133 = 67 is 33.5% and reads 33%.
void TestUpgradeDialog::progressCountsAnsweredFrames_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("queued");
    QTest::addColumn<QString>("percent");
    QTest::newRow("150 of 200") << 200 << 50 << "75%";
    QTest::newRow("67 of 200") << 200 << 133 << "33%";
    QTest::newRow("none done") << 6 << 6 << "0%";
}

void TestUpgradeDialog::progressCountsAnsweredFrames()
{
    QFETCH(int, total);
    QFETCH(int, queued);
    QFETCH(QString, percent);
    QWidget window;
    DeviceControl control;
    DialogUpgrade upgrade(&window, &control);
    // Set by hand in place of a started upgrade; together with the queue's length it determines
    // the progress shown.
    gMac.var.upgradeTotal = total;
    for (int i = 0; i < queued; ++i)
        gMac.sendQueue.append(QByteArray(16, 'q'));
    upgrade.showUpgradeStatus(UPDATE_REPLY, FT_ACK, 0, DT_SYSTEM, IAP_PACKAGE, 0);
    QCOMPARE(progressBar(&upgrade)->maximum(), total);
    QCOMPARE(progressBar(&upgrade)->value(), total - queued);
    QCOMPARE(textOf(&upgrade, "lbp"), percent);
}

// An empty line means that the reply must leave no text. The total is not set and the queue is
// empty, so a mere step has to read 0% even with a total of zero; only an acknowledged end reads
// 100%.
void TestUpgradeDialog::stepRepliesAreReported_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("frameType");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("percent");
    QTest::newRow("enter") << int(UPDATE_REPLY) << int(FT_ACK) << int(DT_SYSTEM) << int(IAP_ENTER) << "Start Updates... " << "0%";
    // A refused step is no step done; the refusal of the command says what happened.
    QTest::newRow("enter refused, its reply") << int(UPDATE_REPLY) << int(FT_ERROR) << int(DT_SYSTEM) << int(IAP_ENTER)
                                              << QString() << "0%";
    QTest::newRow("enter refused") << int(UPDATE_BATCH_REFUSED) << int(FT_WRITE) << int(DT_SYSTEM) << int(IAP_ENTER)
                                   << kNotStarted << "0%";
    QTest::newRow("DSP request refused") << int(UPDATE_BATCH_REFUSED) << int(FT_WRITE) << int(DT_SYSTEM)
                                         << int(DSP_UPGRADE) << kNotStarted << "0%";
    QTest::newRow("package refused") << int(UPDATE_BATCH_REFUSED) << int(FT_WRITE) << int(DT_SYSTEM) << int(IAP_PACKAGE)
                                     << kFailure << "0%";
    // Said by the end's own reply, not twice.
    QTest::newRow("end refused, as a step") << int(UPDATE_BATCH_REFUSED) << int(FT_WRITE) << int(DT_SYSTEM) << int(IAP_END)
                                            << QString() << "0%";
    QTest::newRow("erase") << int(UPDATE_REPLY) << int(FT_ACK) << int(DT_SYSTEM) << int(IAP_ERASE) << "Updating... " << "0%";
    QTest::newRow("DSP request") << int(UPDATE_REPLY) << int(FT_ACK) << int(DT_SYSTEM) << int(DSP_UPGRADE)
                                 << "Enter the dsp iap program ok! " << "0%";
    QTest::newRow("end acknowledged") << int(UPDATE_REPLY) << int(FT_ACK) << int(DT_SYSTEM) << int(IAP_END) << kSuccess << "100%";
    // Same outcome as the other end, but without the restart line the test adds for the row "end
    // acknowledged".
    QTest::newRow("DSP end acknowledged") << int(UPDATE_REPLY) << int(FT_ACK) << int(DT_SYSTEM) << int(DSP_END) << kSuccess
                                          << "100%";
    QTest::newRow("end refused") << int(UPDATE_REPLY) << int(FT_ERROR) << int(DT_SYSTEM) << int(IAP_END) << kFailure << "0%";
    QTest::newRow("upgrade abandoned") << int(UPDATE_UPGRADE_FAILED) << 0 << 0 << 0 << kFailure << "0%";
    // From here on a reply lacks one thing that would make it an end or a step: the frame type,
    // the data type or the channel. None of them may leave a line or move the bar.
    QTest::newRow("end as data") << int(UPDATE_REPLY) << int(FT_DATA) << int(DT_SYSTEM) << int(IAP_END) << QString() << "0%";
    QTest::newRow("other data type") << int(UPDATE_REPLY) << int(FT_ACK) << int(DT_OUTPUT) << int(IAP_END) << QString() << "0%";
    QTest::newRow("status poll") << int(UPDATE_REPLY) << int(FT_ACK) << int(DT_SYSTEM) << int(LED_DATA) << QString() << "0%";
}

void TestUpgradeDialog::stepRepliesAreReported()
{
    QFETCH(int, type);
    QFETCH(int, frameType);
    QFETCH(int, dataType);
    QFETCH(int, channel);
    QFETCH(QString, line);
    QFETCH(QString, percent);
    // Raised beforehand so that the last check can tell whether the dialog touched it, even for a
    // success or a failure.
    gMac.var.isUpgrading = true;
    QWidget window;
    DeviceControl control;
    DialogUpgrade upgrade(&window, &control);
    upgrade.show();
    const QStringList seen = messagesDuring(&upgrade, [&] {
        upgrade.showUpgradeStatus(ushort(type), ushort(frameType), 0, ushort(dataType), ushort(channel), 0);
    });
    QStringList lines = line.isEmpty() ? QStringList() : QStringList{line};
    // The unit that took the end of its program's upgrade starts that program: said after the outcome.
    if (QTest::currentDataTag() == QLatin1String("end acknowledged"))
        lines << "The amplifier is restarting; the program reconnects to it by itself...";
    QCOMPARE(infoLines(&upgrade), lines);
    QCOMPARE(textOf(&upgrade, "lbp"), percent);
    // Outcomes appear both in the info text and as a message; ordinary steps go to the text alone,
    // so that no box interrupts a run.
    QCOMPARE(seen, line == kSuccess || line == kFailure || line == kNotStarted ? QStringList{line} : QStringList());
    // The upgrade's state is the link's: the dialog only shows it.
    QVERIFY(gMac.var.isUpgrading);
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestUpgradeDialog)
#include "tst_upgradedialog.moc"
