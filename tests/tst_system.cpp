/*
 * Tests the system page: languages, preset and scene commands, firmware upgrade, noise gate and
 * menu buttons. Most tests run without a link: they click a button and look at gMac.sendQueue, the
 * flags in gMac and the message box, and as nothing drains the queue, its length can be compared
 * exactly. The tests that use Host run against a simulated amplifier and compare model, mirror and
 * unit once the link is idle. The page's static hooks for the file chooser and the system locale
 * are replaced, so no real dialog or machine setting takes part.
 */
#include "ModalGuard.h"
#include "TestWaits.h"
#include "LinkHarness.h"
#include "UnitCheck.h"
#include "UnitKeptCheck.h"
#include "LinkTestUtil.h"
#include "ModelFixture.h"
#include "DialogTestUtil.h"
#include "PageTestUtil.h"
#include "base/LangTable.h"
#include "control/DeviceControl.h"
#include "dialogs/DialogACK.h"
#include "dialogs/DialogInputStr.h"
#include "dialogs/PresetName.h"
#include "dialogs/DialogShowMsg.h"
#include "system/UIMSYS.h"
#include "model/PageIds.h"
#include "link/CommandSequences.h"
#include "scene/SceneReader.h"
#include "scene/SceneScramble.h"
#include "scene/SceneWriter.h"
#include "sim/SimControl.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <cstring>
#include <functional>
#include <optional>

namespace {


// The box belongs to the page and exists also while no message is shown, so visibility has to be
// asked for separately.
DialogShowMsg *msgBox(UIMSYS &page) { return page.findChild<DialogShowMsg *>(); }
// The controller a page made without one keeps for itself.
DeviceControl *controlOf(UIMSYS &page) { return page.findChild<DeviceControl *>(); }
// Reads the label whether or not the box is visible. Tests that provoke several messages let each
// one go first, so that a text is not taken for a later one.
QString shownMsg(UIMSYS &page) { return child<QLabel>(msgBox(page), "lbMsg")->text(); }

// One tick of the page's 100 ms timer, without waiting for it.
void tick(UIMSYS &page, int times = 1)
{
    // Only a direct child counts, so a timer owned by one of the page's dialogs or by its
    // controller is not picked up.
    QTimer *timer = page.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    // Stopped so that no real timeout slips in between the counted ones. It is not started again
    // here, so time then passes for the page only through further calls.
    timer->stop();
    for (int i = 0; i < times; ++i)
        QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

// Lets the message go, so the page takes the next command.
void waitOutMsg(UIMSYS &page) { letMessageGo(msgBox(page), [&page] { tick(page); }); }

// Takes the lock itself, so callers use it before they lock modelMutex for their own checks.
int queued()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.sendQueue.size();
}

// Takes the place of a link that would have sent the frames, so the next count starts from 0.
void clearQueue()
{
    MutexLock lock(gMac.modelMutex);
    gMac.sendQueue.clear();
}

// Answers the next confirmation box OK or Cancel, after `meanwhile` ran while it
// was open; closes it in any case so nothing hangs.
void answerNextQuestion(bool ok, const std::function<void()> &meanwhile = {})
{
    expectModalRun<DialogACK>();
    // Has to be set up before the click that opens the box, because that click returns only after
    // the box was closed. The zero timer fires inside the box's own event loop; `meanwhile` thus
    // sees the open question, and the answer follows at once.
    QTimer::singleShot(0, [ok, meanwhile] {
        if (meanwhile)
            meanwhile();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // The page keeps a hidden box of the same type among the top-level widgets, hence the
            // check for visibility.
            if (auto *question = qobject_cast<DialogACK *>(w); question && question->isVisible())
                QTest::mouseClick(child<QPushButton>(question, ok ? "btnOK" : "btnCancel"), Qt::LeftButton);
        }
    });
    // The fallback for a box that the click did not close. It ends the box with -1, which is
    // neither the accepted (1) nor the rejected (0) result of a QDialog.
    QTimer::singleShot(3000, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *question = qobject_cast<DialogACK *>(w); question && question->isVisible())
                question->done(-1);
        }
    });
}

// The name box does not block the click that opens it, so this is called after that click, unlike
// answerNextQuestion. A failed QVERIFY in here leaves only this helper; the calling test runs on
// to its own checks.
void typePresetName(UIMSYS &page, const QString &name)
{
    auto *input = page.findChild<DialogInputStr *>();
    QVERIFY(input->isVisible());
    auto *edit = child<QLineEdit>(input, "leStr");
    // Cleared first, so the result is the given name whatever the box was filled with.
    edit->clear();
    QTest::keyClicks(edit, name);
    QTest::mouseClick(child<QPushButton>(input, "BtnOK"), Qt::LeftButton);
}

// Returns the path so that a call can be assigned straight to chosenPath. If the file cannot be
// written the whole run ends, since the test that needs it would check the wrong thing.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Eight bytes that open a firmware file the page accepts. The rows of firmwareFiles show the rules
// around them: one byte fewer, another first byte, or nothing after them, and the file is refused.
const QByteArray kFirmwareHeader = QByteArray::fromHex("574D435508005000");

} // namespace

// A new page is built for each test and each data row, while the temporary directory is shared by
// the whole run. A test that checks that no file was created therefore needs a file name of its
// own, such as waiting.qfxs or never.qfxs.
class TestSystem : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void idleCheck_data();
    void idleCheck();
    void messageCountdown_data();
    void messageCountdown();
    void languageButtons_data();
    void languageButtons();
    void relabelsOnlyAfterLanguageChange();

    void presetCommandsQueue_data();
    void presetCommandsQueue();
    void presetNeedsConnection();
    void deleteCancelledKeepsName();
    void deleteConfirmedAfterTheLinkWentDeletesNothing_data();
    void deleteConfirmedAfterTheLinkWentDeletesNothing();
    void modeChangeClearsMark();

    void singleLoadOffline();
    void refusedSceneFiles_data();
    void refusedSceneFiles();
    void failedSaveIsReported();
    void wholeSaveQueuesEveryRead();
    void wholeCommandsNeedConnection();
    void sceneCommandsWaitForTheRecall();

    void firmwareFiles_data();
    void firmwareFiles();
    void upgradeQueuesAndBlocks();
    void firmwareNeededTakesOnlyTheUpgrade();
    void nameConfirmedAfterTheUnitChangedStoresNothing_data();
    void nameConfirmedAfterTheUnitChangedStoresNothing();

    void noiseCommit_data();
    void noiseCommit();
    void noiseSteps();
    void noiseKeySteps_data();
    void noiseKeySteps();
    void menuCodes();
    void upgradeBlocksQueuedCommands();
    void disconnectionFreesThePage();

    void presetsOnTheAmplifier_data();
    void presetsOnTheAmplifier();
    void singleSceneRoundTrip();
    void storeCutByTheLinkSaysWhatItLeft_data();
    void storeCutByTheLinkSaysWhatItLeft();
    void wholeSaveReportsItsOutcome();

private:
    QTemporaryDir dir;
    std::unique_ptr<UIMSYS> page;
    // What the replaced file chooser returns; an empty path stands for a cancelled choice.
    QString chosenPath;
    // Tells a command that was refused at once from one that first let the user choose a file.
    int chooserCalls = 0;
};

// Starts from an English page at rest that believes it is connected. Only the flag is set and no
// link runs, so queued frames stay until a test removes them.
void TestSystem::init()
{
    resetModel();
    gMac.var.language = 1;
    gMac.var.languageAuto = 0;
    gMac.var.isConnected = true;
    chosenPath.clear();
    chooserCalls = 0;
    // The real dialog would wait for a user. The replacement reads chosenPath at the moment of the
    // click, so a test can set the path long after the page was built.
    UIMSYS::chooseFile = [this](QWidget *, bool, const QString &, const QString &) {
        ++chooserCalls;
        return chosenPath;
    };
    page = std::make_unique<UIMSYS>(nullptr);
    page->updateLanguage();
}

// Destroys the page first and then clears the flags it worked with, which a test that ended early
// may have left set. isFirmwareNeeded is not among them, so a test that sets it has to put it back
// itself.
void TestSystem::cleanup()
{
    page.reset();
    gMac.var.isConnected = false;
    gMac.var.isUpgrading = false;
    gMac.isProgressShown = false;
}

// Each row sets one reason for being busy and nothing else, so dropping any of them from the idle
// check fails its own row.
void TestSystem::idleCheck_data()
{
    QTest::addColumn<bool>("upgrading");
    QTest::addColumn<bool>("progress");
    QTest::addColumn<QString>("visible");
    QTest::addColumn<bool>("idle");
    QTest::newRow("at rest") << false << false << "" << true;
    QTest::newRow("upgrading") << true << false << "" << false;
    QTest::newRow("transfer") << false << true << "" << false;
    QTest::newRow("message") << false << false << "msg" << false;
    QTest::newRow("name input") << false << false << "input" << false;
    QTest::newRow("question") << false << false << "ack" << false;
}

void TestSystem::idleCheck()
{
    QFETCH(bool, upgrading);
    QFETCH(bool, progress);
    QFETCH(QString, visible);
    QFETCH(bool, idle);
    gMac.var.isUpgrading = upgrading;
    gMac.isProgressShown = progress;
    // The boxes are opened with show(), which returns at once, so the page can be examined while
    // they are open.
    if (visible == "msg")
        page->showMsg(0, "t", "m");
    else if (visible == "input")
        page->findChild<DialogInputStr *>()->show();
    else if (visible == "ack")
        page->findChild<DialogACK *>()->show();
    QCOMPARE(page->isIdle(), idle);
    // A busy page ignores a command.
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEff_1"), Qt::LeftButton);
    // This is 0 for the idle page too: a new page is in store mode, where the click opens the name
    // box and nothing is queued until the name is confirmed.
    QCOMPARE(queued(), 0);
    QCOMPARE(page->findChild<DialogInputStr *>()->isVisible(), idle || visible == "input");
}

void TestSystem::messageCountdown_data()
{
    QTest::addColumn<bool>("upgrading");
    QTest::newRow("idle") << false;
    QTest::newRow("upgrading") << true;
}

// showMsg takes seconds and a tick is 100 ms, so 2 s last 20 ticks: the box is there after 19 and
// gone after the 20th. During an upgrade it stays, also 40 ticks later.
void TestSystem::messageCountdown()
{
    QFETCH(bool, upgrading);
    gMac.var.isUpgrading = upgrading;
    page->showMsg(2, "t", "m");
    tick(*page, 19);
    QVERIFY(msgBox(*page)->isVisible());
    tick(*page);
    QCOMPARE(msgBox(*page)->isVisible(), upgrading);
    tick(*page, 40);
    QCOMPARE(msgBox(*page)->isVisible(), upgrading);
}

// Automatic mode picks Chinese for zh_CN and English for the other locales tried, Taiwan and
// Germany among them. Switching it off keeps the language in force and moves the mark to the
// button of that language. A click on a language button ends automatic mode.
void TestSystem::languageButtons_data()
{
    QTest::addColumn<int>("autoBefore");
    QTest::addColumn<int>("languageBefore");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("autoAfter");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("auto, china") << 0 << 1 << "btnLanAtuo" << "zh_CN" << 0 << 1 << "btnLanAtuo";
    QTest::newRow("auto, taiwan") << 0 << 0 << "btnLanAtuo" << "zh_TW" << 1 << 1 << "btnLanAtuo";
    QTest::newRow("auto, germany") << 0 << 2 << "btnLanAtuo" << "de_DE" << 1 << 1 << "btnLanAtuo";
    QTest::newRow("auto off keeps chinese") << 1 << 0 << "btnLanAtuo" << "en_US" << 0 << 0 << "btnLanCh";
    QTest::newRow("auto off keeps english") << 1 << 1 << "btnLanAtuo" << "zh_CN" << 1 << 0 << "btnLanEn";
    QTest::newRow("chinese") << 1 << 1 << "btnLanCh" << "" << 0 << 0 << "btnLanCh";
    QTest::newRow("english") << 0 << 2 << "btnLanEn" << "" << 1 << 0 << "btnLanEn";
}

void TestSystem::languageButtons()
{
    QFETCH(int, autoBefore);
    QFETCH(int, languageBefore);
    QFETCH(QString, button);
    QFETCH(QString, locale);
    QFETCH(int, language);
    QFETCH(int, autoAfter);
    QFETCH(QString, chosen);
    gMac.var.languageAuto = uint16_t(autoBefore);
    gMac.var.language = uint16_t(languageBefore);
    UIMSYS::systemLocaleName = [locale] { return locale; };
    QSignalSpy relabel(page.get(), &UIMSYS::sendUIMSYS_Signals_Fun_UpdateLanguage);
    QTest::mouseClick(child<QPushButton>(page.get(), button), Qt::LeftButton);
    // Put back before the checks, because a failed QCOMPARE returns at once and would leave the
    // fixed locale to the tests that follow.
    UIMSYS::systemLocaleName = [] { return QLocale::system().name(); };
    QCOMPARE(int(gMac.var.language), language);
    QCOMPARE(int(gMac.var.languageAuto), autoAfter);
    // Reported once also when the language itself stays the same, as when automatic mode is merely
    // switched off.
    QCOMPARE(relabel.count(), 1);
    for (const char *name : {"btnLanAtuo", "btnLanCh", "btnLanEn"})
        QCOMPARE(child<QPushButton>(page.get(), name)->styleSheet().contains("#CBAF87"), chosen == name);
}

// The "x" is a marker: it survives a refresh in the same language and is replaced when the
// language number has changed, which shows that unchanged captions are not written again.
void TestSystem::relabelsOnlyAfterLanguageChange()
{
    auto *caption = child<QLabel>(page.get(), "lbCPYTitle");
    QCOMPARE(caption->text(), langText("软件版权："));
    QCOMPARE(caption->text(), QString("Software copyright:"));
    QCOMPARE(child<QLabel>(page.get(), "lbSWV")->text(), gMac.version);
    caption->setText("x");
    page->updateLanguage();
    QCOMPARE(caption->text(), QString("x"));
    gMac.var.language = 2;
    page->updateLanguage();
    QCOMPARE(caption->text(), QString("Software-Urheberrecht:"));
    // German has no button of its own.
    for (const char *name : {"btnLanAtuo", "btnLanCh", "btnLanEn"})
        QVERIFY(!child<QPushButton>(page.get(), name)->styleSheet().contains("#CBAF87"));
}

// A store writes 16 input records, 10 output records and the name, 27 frames. A recall handles the
// same 26 records between a mute and an unmute, 28 frames. A delete is a single frame with an
// empty name.
void TestSystem::presetCommandsQueue_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("frames");
    // The page offers presets 1 to 6.
    QTest::newRow("recall, first preset") << "btnEffCall" << 1 << 1 + 16 + 10 + 1;
    QTest::newRow("recall, last preset") << "btnEffCall" << 6 << 1 + 16 + 10 + 1;
    QTest::newRow("store, last preset") << "btnEffSave" << 6 << 1 + 16 + 10;
    QTest::newRow("store, first preset") << "btnEffSave" << 1 << 1 + 16 + 10;
    QTest::newRow("delete") << "btnEffDelete" << 3 << 1;
    QTest::newRow("delete, last preset") << "btnEffDelete" << 6 << 1;
}

void TestSystem::presetCommandsQueue()
{
    QFETCH(QString, mode);
    QFETCH(int, preset);
    QFETCH(int, frames);
    {
        // A longer name in the slot than its neighbours have: a store must clear its tail, a delete all of it.
        MutexLock lock(gMac.modelMutex);
        // The neighbours get a name as well, so an index off by one shows as a changed "Jazz". For
        // presets 1 and 6 this reaches slots 0 and 7, for which the page has no button.
        for (int n = preset - 1; n <= preset + 1; ++n) {
            gMac.data.groupName[n] = n == preset ? "Club night 14" : "Jazz";
            encodePresetName(gMac.data.groupName[n], gMac.data.groupNameBytes[n]);
            // dataSent gets the same names, so the model and the record of what was sent agree
            // before the click.
            gMac.dataSent.groupName[n] = gMac.data.groupName[n];
            encodePresetName(gMac.data.groupName[n], gMac.dataSent.groupNameBytes[n]);
        }
    }
    page->updateLanguage();
    const QString button = QString("btnEff_%1").arg(preset);
    QTest::mouseClick(child<QPushButton>(page.get(), mode), Qt::LeftButton);
    // Prepared before the click, which for a delete waits in the question. The name for a store is
    // typed after the click.
    if (mode == "btnEffDelete")
        answerNextQuestion(true);
    QTest::mouseClick(child<QPushButton>(page.get(), button), Qt::LeftButton);
    if (mode == "btnEffSave")
        typePresetName(*page, "Pop");
    QCOMPARE(queued(), frames);
    for (int n = 1; n <= 6; ++n) {
        QCOMPARE(child<QPushButton>(page.get(), QString("btnEff_%1").arg(n))->styleSheet().contains("border:1px solid #40ACFF"),
                 n == preset);
    }
    const QString shownName = mode == "btnEffCall" ? "Club night 14"
                              : mode == "btnEffSave" ? "Pop"
                                                     : langText(QString("预置%1").arg(preset));
    QCOMPARE(child<QPushButton>(page.get(), button)->text(), shownName);
    // Every record frame goes to the chosen preset; a recall mutes and unmutes the live settings around them.
    const QList<QByteArray> heads = queuedHeads();
    const bool recall = mode == "btnEffCall";
    // Byte 2 of a frame head is the preset the frame is meant for, with 0 for the live settings.
    for (int i = 0; i < heads.size(); ++i)
        QCOMPARE(int(heads.at(i).at(2)), recall && (i == 0 || i == heads.size() - 1) ? 0 : preset);
    // Locked only from here on, since queued() above takes the same mutex and the page needs it
    // free while it handles the clicks.
    MutexLock lock(gMac.modelMutex);
    for (int n : {preset - 1, preset + 1})
        QCOMPARE(gMac.data.groupName[n], QString("Jazz"));
    if (mode == "btnEffCall") {
        QVERIFY(gMac.isProgressShown);
        QCOMPARE(gMac.var.cmdTotal, frames);
    } else if (mode == "btnEffSave") {
        QCOMPARE(gMac.data.groupName[preset], QString("Pop"));
        // Elements without a value are zero, so this is "Pop" and 13 zero bytes. The tail of the
        // longer old name has to be gone from the model and from the name frame, which is the last
        // of the batch.
        const uint8_t name[16] = {'P', 'o', 'p'};
        QVERIFY(std::memcmp(gMac.data.groupNameBytes[preset], name, 16) == 0);
        QCOMPARE(payloadOf(gMac.sendQueue.last()), QByteArray(reinterpret_cast<const char *>(name), 16));
        QVERIFY(gMac.isProgressShown);
    } else {
        // The name of a deleted preset goes out as 16 zeros, and with an empty name in the model
        // the button shows its default caption. One frame is no batch, so no progress is shown.
        QCOMPARE(payloadOf(gMac.sendQueue.first()), QByteArray(16, '\0'));
        QVERIFY(gMac.data.groupName[preset].isEmpty());
        QVERIFY(!gMac.isProgressShown);
    }
}

// The refusal comes before anything else happens: no mark on the button, no name box, no frame.
// Each message has to go before the next round, because a shown message makes the page busy and it
// would ignore the click.
void TestSystem::presetNeedsConnection()
{
    gMac.var.isConnected = false;
    for (const char *mode : {"btnEffCall", "btnEffSave", "btnEffDelete"}) {
        QTest::mouseClick(child<QPushButton>(page.get(), mode), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(page.get(), "btnEff_2"), Qt::LeftButton);
        QCOMPARE(shownMsg(*page), langText("设备未连接！"));
        QVERIFY(!child<QPushButton>(page.get(), "btnEff_2")->styleSheet().contains("border:1px solid #40ACFF"));
        QVERIFY(!page->findChild<DialogInputStr *>()->isVisible());
        QCOMPARE(queued(), 0);
        waitOutMsg(*page);
    }
}

// Cancel leaves the queue and the name alone. The page stays in delete mode, so a second click on
// the same button asks again, and this time OK queues the one frame and clears the name.
void TestSystem::deleteCancelledKeepsName()
{
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.groupName[5] = "Jazz";
    }
    page->updateLanguage();
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEffDelete"), Qt::LeftButton);
    answerNextQuestion(false);
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEff_5"), Qt::LeftButton);
    QCOMPARE(queued(), 0);
    QCOMPARE(child<QPushButton>(page.get(), "btnEff_5")->text(), QString("Jazz"));
    answerNextQuestion(true);
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEff_5"), Qt::LeftButton);
    QCOMPARE(queued(), 1);
    QCOMPARE(child<QPushButton>(page.get(), "btnEff_5")->text(), langText("预置5"));
}

void TestSystem::deleteConfirmedAfterTheLinkWentDeletesNothing_data()
{
    QTest::addColumn<int>("preset");
    QTest::newRow("first preset") << 1;
    QTest::newRow("last preset") << 6;
}

// The unit goes while the question is open: the rule is asked again as it is
// confirmed, and the preset stays.
void TestSystem::deleteConfirmedAfterTheLinkWentDeletesNothing()
{
    QFETCH(int, preset);
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.groupName[preset] = "Jazz";
    }
    page->updateLanguage();
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEffDelete"), Qt::LeftButton);
    // The flag drops after the click has passed its own connection check and before OK is pressed,
    // so only a second check at the confirmation can stop the delete.
    answerNextQuestion(true, [] { gMac.var.isConnected = false; });
    QTest::mouseClick(child<QPushButton>(page.get(), QString("btnEff_%1").arg(preset)), Qt::LeftButton);
    QCOMPARE(queued(), 0);
    QCOMPARE(shownMsg(*page), langText("设备未连接！"));
    QCOMPARE(child<QPushButton>(page.get(), QString("btnEff_%1").arg(preset))->text(), QString("Jazz"));
}

// A cancelled delete serves as the start because it leaves the mark on the button but queues
// nothing, so the page is idle when the mode changes.
void TestSystem::modeChangeClearsMark()
{
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEffDelete"), Qt::LeftButton);
    answerNextQuestion(false);
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEff_4"), Qt::LeftButton);
    QVERIFY(child<QPushButton>(page.get(), "btnEff_4")->styleSheet().contains("border:1px solid #40ACFF"));
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEffCall"), Qt::LeftButton);
    QVERIFY(!child<QPushButton>(page.get(), "btnEff_4")->styleSheet().contains("border:1px solid #40ACFF"));
    QVERIFY(child<QPushButton>(page.get(), "btnEffCall")->styleSheet().contains("#2C9AFE"));
    QVERIFY(!child<QPushButton>(page.get(), "btnEffDelete")->styleSheet().contains("#2C9AFE"));
}

// Button 9 saves a single scene and button 7 loads one. The reset in between clears the model, so
// 432 and 77 can only come from the file. The load then fills just the model: no frame is queued
// and no progress is shown.
void TestSystem::singleLoadOffline()
{
    chosenPath = dir.filePath("scene.qfxs");
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[2].volume = 432;
        gMac.data.input[1].delay = 77;
    }
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEff_9"), Qt::LeftButton);
    QCOMPARE(shownMsg(*page), langText("保存成功！"));
    waitOutMsg(*page);
    resetModel();
    // Set again after the reset, as init does, so the page and the expected text use the same
    // language as before.
    gMac.var.language = 1;
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEff_7"), Qt::LeftButton);
    QCOMPARE(shownMsg(*page), langText("加载成功！"));
    QCOMPARE(queued(), 0);
    MutexLock lock(gMac.modelMutex);
    QCOMPARE(int(gMac.data.output[2].volume), 432);
    QCOMPARE(int(gMac.data.input[1].delay), 77);
    QVERIFY(!gMac.isProgressShown);
}

// Button 7 takes single scenes and button 8 whole-device files, and each has to refuse the other's
// kind. A file that cannot be opened has a message of its own; the other cases share the general
// one.
void TestSystem::refusedSceneFiles_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("single: missing") << "btnEff_7" << "missing" << "抱歉!未能打开此文件, 这可能是由于没有足够的权限造成的。";
    QTest::newRow("single: not json") << "btnEff_7" << "garbage" << "加载失败！";
    QTest::newRow("single: whole-device file") << "btnEff_7" << "complete" << "加载失败！";
    QTest::newRow("single: too large") << "btnEff_7" << "huge" << "加载失败！";
    QTest::newRow("whole: not json") << "btnEff_8" << "garbage" << "加载失败！";
    QTest::newRow("whole: single file") << "btnEff_8" << "single" << "加载失败！";
}

void TestSystem::refusedSceneFiles()
{
    QFETCH(QString, button);
    QFETCH(QString, file);
    QFETCH(QString, message);
    if (file == "missing") {
        chosenPath = dir.filePath("none.qfxs");
    } else if (file == "garbage") {
        QByteArray bytes("{ not json at all");
        // Scrambled as a scene file would be, so the reader gets past that layer and fails at the
        // JSON itself.
        scrambleSceneBytes(bytes);
        chosenPath = writeFile(dir.filePath("garbage.qfx"), bytes);
    } else if (file == "huge") {
        // One byte above the limit, so the size alone is reason enough to refuse it.
        chosenPath = writeFile(dir.filePath("huge.qfxs"), QByteArray(kMaxSceneFileSize + 1, ' '));
    } else {
        chosenPath = dir.filePath(file + ".qfx");
        MutexLock lock(gMac.modelMutex);
        QVERIFY(file == "single" ? writeSingleScene(chosenPath) : writeCompleteScene(chosenPath));
    }
    {
        MutexLock lock(gMac.modelMutex);
        // Set after the file was written, so a scene file made above carries a different volume.
        // Even a partial load would then show as a change from 123.
        gMac.data.output[0].volume = 123;
    }
    QTest::mouseClick(child<QPushButton>(page.get(), button), Qt::LeftButton);
    QCOMPARE(shownMsg(*page), langText(message));
    QCOMPARE(queued(), 0);
    QVERIFY(!gMac.isProgressShown);
    MutexLock lock(gMac.modelMutex);
    QCOMPARE(int(gMac.data.output[0].volume), 123);
}

// Opening a file does not create missing folders, so the save fails at its first step. The message
// has to name the folder as the reason, and no file may be left behind.
void TestSystem::failedSaveIsReported()
{
    chosenPath = dir.filePath("no/such/folder/scene.qfxs");
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEff_9"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(msgBox(*page), "lbMsg")->text(), langText("保存失败：找不到该文件夹！"));
    QVERIFY(!QFile::exists(chosenPath));

    // Cancelled: nothing at all.
    waitOutMsg(*page);
    chosenPath.clear();
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEff_9"), Qt::LeftButton);
    QVERIFY(!msgBox(*page)->isVisible());
}

// The save has to read the unit before it has anything to write, so the click notes the path in
// completeFilePath and queues 270 reads. With no link to send them the page stays busy;
// wholeSaveReportsItsOutcome follows the same command to its end.
void TestSystem::wholeSaveQueuesEveryRead()
{
    chosenPath = dir.filePath("all.qfxa");
    QSignalSpy relabel(page.get(), &UIMSYS::sendUIMSYS_Signals_Fun_UpdateLanguage);
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEff_10"), Qt::LeftButton);
    QCOMPARE(gMac.completeFilePath, chosenPath);
    QCOMPARE(queued(), 270);
    for (const QByteArray &h : queuedHeads())
        QCOMPARE(int(uint8_t(h.at(0))), int(FT_READ));
    QVERIFY(gMac.isProgressShown);
    QCOMPARE(gMac.var.cmdTotal, 270);
    QCOMPARE(relabel.count(), 1);
    QVERIFY(!page->isIdle());
}

// The connection is checked before the file chooser opens, so nobody picks a file for a command
// that cannot run. That is why chooserCalls has to stay 0, although a path is ready.
void TestSystem::wholeCommandsNeedConnection()
{
    gMac.var.isConnected = false;
    chosenPath = dir.filePath("all.qfxa");
    for (const char *button : {"btnEff_8", "btnEff_10"}) {
        QTest::mouseClick(child<QPushButton>(page.get(), button), Qt::LeftButton);
        QCOMPARE(shownMsg(*page), langText("设备未连接！"));
        waitOutMsg(*page);
    }
    QCOMPARE(chooserCalls, 0);
    QCOMPARE(queued(), 0);
}

// A preset recall is still going out: no scene command starts.
void TestSystem::sceneCommandsWaitForTheRecall()
{
    // A usable path, so that a save that started after all would leave a file to be found at the
    // end.
    chosenPath = dir.filePath("waiting.qfxs");
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEffCall"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEff_1"), Qt::LeftButton);
    const int before = queued();
    // Makes sure that the recall is really under way; otherwise the checks after the loop would
    // say nothing about waiting.
    QVERIFY(before > 0);
    QVERIFY(gMac.isProgressShown);
    for (const char *button : {"btnEff_7", "btnEff_8", "btnEff_9", "btnEff_10"})
        QTest::mouseClick(child<QPushButton>(page.get(), button), Qt::LeftButton);
    QCOMPARE(chooserCalls, 0);
    QCOMPARE(queued(), before);
    QVERIFY(!QFile::exists(chosenPath));
}

// The good file has 100 bytes after the header. The third row is 1 + 7 + 3 = 11 bytes long, enough
// for a header, so it is refused for its content and not for its length. A refused file is not
// kept, and the upgrade button then reports that no program is loaded.
void TestSystem::firmwareFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("loadMsg");
    QTest::addColumn<QString>("upgradeMsg");
    QTest::newRow("good") << kFirmwareHeader + QByteArray(100, 'x') << "" << "升级时间较长，请勿断电！";
    QTest::newRow("seven bytes") << kFirmwareHeader.left(7) << "Bin 文件错误！" << "未加载程序！";
    QTest::newRow("other first byte") << QByteArray("X") + kFirmwareHeader.mid(1) + "abc" << "Bin 文件错误！"
                                      << "未加载程序！";
    QTest::newRow("header only") << kFirmwareHeader << "固件文件只有文件头，没有程序！" << "未加载程序！";
}

// Load and upgrade are tested in one go, because the answer to the second button depends on what
// the first one accepted. The path and size are listed for refused files too.
void TestSystem::firmwareFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, loadMsg);
    QFETCH(QString, upgradeMsg);
    chosenPath = writeFile(dir.filePath("fw.bin"), bytes);
    QTest::mouseClick(child<QPushButton>(page.get(), "BtnLoad"), Qt::LeftButton);
    const QString info = child<QTextBrowser>(page.get(), "tbProgramInfo")->toPlainText();
    QVERIFY(info.contains(chosenPath));
    QVERIFY(info.contains(langText("文件大小：") + QString::number(bytes.size()) + langText("字节")));
    QCOMPARE(msgBox(*page)->isVisible(), !loadMsg.isEmpty());
    if (!loadMsg.isEmpty())
        QCOMPARE(shownMsg(*page), langText(loadMsg));
    waitOutMsg(*page);
    QTest::mouseClick(child<QPushButton>(page.get(), "BtnMCU"), Qt::LeftButton);
    QCOMPARE(shownMsg(*page), langText(upgradeMsg));
    // The expected message decides the rest of the row: the warning not to cut the power belongs
    // to an upgrade that has started, so both flags and a filled queue must go with it.
    const bool upgrades = upgradeMsg == "升级时间较长，请勿断电！";
    QCOMPARE(bool(gMac.var.isUpgrading), upgrades);
    QCOMPARE(bool(gMac.isProgressShown), upgrades);
    QCOMPARE(queued() > 0, upgrades);
}

// Without a connection the upgrade button does nothing, not even show a message. With one it
// queues the complete upgrade in one step and then empties firmwareData, as the bytes are now in
// the frames.
void TestSystem::upgradeQueuesAndBlocks()
{
    chosenPath = writeFile(dir.filePath("fw.bin"), kFirmwareHeader + QByteArray(96, 'y'));
    QTest::mouseClick(child<QPushButton>(page.get(), "BtnLoad"), Qt::LeftButton);
    gMac.var.isConnected = false;
    QTest::mouseClick(child<QPushButton>(page.get(), "BtnMCU"), Qt::LeftButton);
    QVERIFY(!msgBox(*page)->isVisible());
    QCOMPARE(queued(), 0);

    gMac.var.isConnected = true;
    QTest::mouseClick(child<QPushButton>(page.get(), "BtnMCU"), Qt::LeftButton);
    // Wake packet, enter, erase, two packages, end.
    QCOMPARE(queued(), 6);
    QVERIFY(gMac.var.firmwareData.isEmpty());
    // 40 ticks are 4 s. The warning outlasts them, since messages do not count down during an
    // upgrade.
    tick(*page, 40);
    QVERIFY(msgBox(*page)->isVisible());

    // Plays the end of an upgrade. The flag has to drop before the end is reported, or the final
    // message would stay up like the warning and the page would not become idle.
    gMac.var.isUpgrading = false;
    page->upgradeFinished();
    QCOMPARE(shownMsg(*page), langText("升级完成！"));
    QVERIFY(child<QTextBrowser>(page.get(), "tbProgramInfo")->toPlainText().endsWith(langText("升级完成！") + "\n"));
    waitOutMsg(*page);
    QVERIFY(page->isIdle());
    // The same file again.
    clearQueue();
    // BtnLoad is not pressed again: the page can queue the same program a second time although
    // firmwareData was emptied by the first run.
    QTest::mouseClick(child<QPushButton>(page.get(), "BtnMCU"), Qt::LeftButton);
    QCOMPARE(queued(), 6);
}

// While the unit answers as its boot loader the page refuses its presets and
// scene files with the reason, and its firmware panel still runs the upgrade.
void TestSystem::firmwareNeededTakesOnlyTheUpgrade()
{
    gMac.var.isFirmwareNeeded = true;
    // Puts the flag back on every way out, also when a check fails and returns early.
    const auto restore = qScopeGuard([] { gMac.var.isFirmwareNeeded = false; });
    for (const char *mode : {"btnEffCall", "btnEffSave", "btnEffDelete"}) {
        QTest::mouseClick(child<QPushButton>(page.get(), mode), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(page.get(), "btnEff_2"), Qt::LeftButton);
        QCOMPARE(shownMsg(*page), langText(kFirmwareNeededText));
        QVERIFY(!page->findChild<DialogInputStr *>()->isVisible());
        QCOMPARE(queued(), 0);
        waitOutMsg(*page);
    }
    chosenPath = dir.filePath("never.qfxs");
    for (const char *scene : {"btnEff_7", "btnEff_8", "btnEff_9", "btnEff_10"}) {
        QTest::mouseClick(child<QPushButton>(page.get(), scene), Qt::LeftButton);
        QCOMPARE(shownMsg(*page), langText(kFirmwareNeededText));
        QCOMPARE(queued(), 0);
        waitOutMsg(*page);
    }
    QVERIFY(!QFile::exists(chosenPath));
    chosenPath = writeFile(dir.filePath("fw.bin"), kFirmwareHeader + QByteArray(96, 'n'));
    QTest::mouseClick(child<QPushButton>(page.get(), "BtnLoad"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(page.get(), "BtnMCU"), Qt::LeftButton);
    // The same six frames as in upgradeQueuesAndBlocks, whose program has the same length: a unit
    // in this state is served like any other here.
    QCOMPARE(queued(), 6);
    gMac.var.isUpgrading = false;
}

// The stored code is dB + 145, held to 25..125: -50 gives 95, -119 gives 26, and -20 gives the
// top, 125, where louder values end as well. Code 25 would be -120 dB and is shown as OFF. A text
// that is no number keeps the old code 60, which reads 60 - 145 = -85 dB.
void TestSystem::noiseCommit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");
    QTest::newRow("-50") << "-50" << 95 << "-50dB";
    QTest::newRow("-10dB") << "-10dB" << 125 << "-20dB";
    QTest::newRow("5") << "5" << 125 << "-20dB";
    QTest::newRow("-19") << "-19" << 125 << "-20dB";
    QTest::newRow("-20") << "-20" << 125 << "-20dB";
    QTest::newRow("-120") << "-120" << 25 << "OFF";
    QTest::newRow("-119") << "-119" << 26 << "-119dB";
    QTest::newRow("-130") << "-130" << 25 << "OFF";
    QTest::newRow("no digits") << "dB" << 60 << "-85dB";
    QTest::newRow("misplaced minus") << "5-" << 60 << "-85dB";
    QTest::newRow("empty") << "" << 60 << "-85dB";
}

void TestSystem::noiseCommit()
{
    QFETCH(QString, typed);
    QFETCH(int, code);
    QFETCH(QString, shown);
    gMac.data.masterData.noiseGate = 60;
    page->updateNoise();
    QVERIFY(showActive(page.get()));
    auto *noise = child<QLineEdit>(page.get(), "leNoise");
    typeAndReturn(noise, typed);
    QCOMPARE(int(gMac.data.masterData.noiseGate), code);
    QCOMPARE(noise->text(), shown);
}

// A fresh model holds 0, below the range that typing can give. Up makes it 1, still shown as OFF,
// and Down from there ends at the lower limit, 25. Further steps stay within 25..125.
void TestSystem::noiseSteps()
{
    QVERIFY(showActive(page.get()));
    auto *noise = child<QLineEdit>(page.get(), "leNoise");
    QCOMPARE(noise->text(), QString("OFF"));
    QTest::mouseClick(noise, Qt::LeftButton);
    QTest::keyClick(noise, Qt::Key_Up);
    QCOMPARE(int(gMac.data.masterData.noiseGate), 1);
    QCOMPARE(noise->text(), QString("OFF"));
    QTest::keyClick(noise, Qt::Key_Down);
    QCOMPARE(int(gMac.data.masterData.noiseGate), 25);
    QTest::keyClick(noise, Qt::Key_Left);
    QCOMPARE(int(gMac.data.masterData.noiseGate), 25);
    // Changed without a refresh, so the entry shows an old text. The next key still reaches 125,
    // which shows that a step starts from the stored code and not from the text.
    gMac.data.masterData.noiseGate = 124;
    QTest::keyClick(noise, Qt::Key_Right);
    QTest::keyClick(noise, Qt::Key_Up);
    QCOMPARE(int(gMac.data.masterData.noiseGate), 125);
    QCOMPARE(noise->text(), QString("-20dB"));

    turnWheel(page.get(), -120);
    QCOMPARE(int(gMac.data.masterData.noiseGate), 124);
    turnWheel(page.get(), -120, Qt::ControlModifier);
    QCOMPARE(int(gMac.data.masterData.noiseGate), 124);
    // A running transfer blocks the wheel and the keys alike. The flag is taken back right after,
    // since the rest of the test needs a page at rest.
    gMac.isProgressShown = true;
    turnWheel(page.get(), -120);
    QTest::keyClick(noise, Qt::Key_Down);
    QCOMPARE(int(gMac.data.masterData.noiseGate), 124);
    gMac.isProgressShown = false;

    // Typed and left without Return: committed on leaving.
    typeInto(noise, "-60");
    child<QPushButton>(page.get(), "btnAdvFun_4")->setFocus();
    // -60 + 145 = 85.
    QCOMPARE(int(gMac.data.masterData.noiseGate), 85);
    QCOMPARE(int(gMac.var.curPage), int(kPageSystem));
}

// Each of the four arrow keys steps the threshold, within its range.
void TestSystem::noiseKeySteps_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("code");
    QTest::newRow("up") << int(Qt::Key_Up) << 60 << 61;
    QTest::newRow("right") << int(Qt::Key_Right) << 60 << 61;
    QTest::newRow("down") << int(Qt::Key_Down) << 60 << 59;
    QTest::newRow("left") << int(Qt::Key_Left) << 60 << 59;
    QTest::newRow("right at -20 dB") << int(Qt::Key_Right) << 125 << 125;
    QTest::newRow("left at OFF") << int(Qt::Key_Left) << 25 << 25;
}

void TestSystem::noiseKeySteps()
{
    QFETCH(int, key);
    QFETCH(int, start);
    QFETCH(int, code);
    gMac.data.masterData.noiseGate = uint8_t(start);
    page->updateNoise();
    QVERIFY(showActive(page.get()));
    auto *noise = child<QLineEdit>(page.get(), "leNoise");
    QTest::mouseClick(noise, Qt::LeftButton);
    QTest::keyClick(noise, Qt::Key(key));
    QCOMPARE(int(gMac.data.masterData.noiseGate), code);
    // The expected text follows from the code: 61 reads 61 - 145 = -84dB, and 25 reads OFF.
    QCOMPARE(noise->text(), code > 25 ? QString("%1dB").arg(code - 145) : QString("OFF"));
}

// The menu buttons share one signal and differ in the code it carries, 101 for btnAdvFun_4. While
// a message is shown the page is busy and the click sends nothing, so the count stays at 1.
void TestSystem::menuCodes()
{
    QVERIFY(showActive(page.get()));
    QSignalSpy menu(page.get(), &UIMSYS::sendUIMSYS_Signals_Fun_MenuOPT);
    QVERIFY(!child<QPushButton>(page.get(), "btnAdvFun_2")->isVisible());
    QVERIFY(!child<QPushButton>(page.get(), "btnAdvFun_3")->isVisible());
    QTest::mouseClick(child<QPushButton>(page.get(), "btnAdvFun_4"), Qt::LeftButton);
    QCOMPARE(menu.count(), 1);
    QCOMPARE(menu.first().first().toInt(), 101);
    page->showMsg(0, "t", "m");
    QTest::mouseClick(child<QPushButton>(page.get(), "btnAdvFun_4"), Qt::LeftButton);
    QCOMPARE(menu.count(), 1);
    waitOutMsg(*page);
    // The hidden lock and encryption buttons still carry their codes.
    child<QPushButton>(page.get(), "btnAdvFun_2")->click();
    // click() triggers a button whether or not it is visible.
    child<QPushButton>(page.get(), "btnAdvFun_3")->click();
    QCOMPARE(menu.count(), 3);
    QCOMPARE(menu.at(1).first().toInt(), 109);
    QCOMPARE(menu.at(2).first().toInt(), 100);
}

void TestSystem::nameConfirmedAfterTheUnitChangedStoresNothing_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("unit needs its firmware") << 0;
    QTest::newRow("unit gone") << 1;
    QTest::newRow("upgrade started") << 2;
}

// The name dialog of the page's last preset is open when the unit changes: its OK
// stores nothing, and the model keeps the name the unit holds.
void TestSystem::nameConfirmedAfterTheUnitChangedStoresNothing()
{
    QFETCH(int, change);
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEff_6"), Qt::LeftButton);
    QVERIFY(page->findChild<DialogInputStr *>()->isVisible());
    const QString before = gMac.data.groupName[6];
    // Exactly one of the three flags leaves its normal state, so each row tests one reason alone.
    // The name box was opened before that, when the command was still allowed.
    gMac.var.isFirmwareNeeded = change == 0;
    gMac.var.isConnected = change != 1;
    gMac.var.isUpgrading = change == 2;
    typePresetName(*page, "Late");
    // Put back before the checks, which return early when they fail. isConnected is left to
    // cleanup, which clears it in any case.
    gMac.var.isFirmwareNeeded = false;
    gMac.var.isUpgrading = false;
    QCOMPARE(queued(), 0);
    QCOMPARE(gMac.data.groupName[6], before);
}

// The name was asked for while the page was idle, so its OK has to check again and queue nothing.
// After that the preset, scene, load and upgrade buttons are tried in turn; none may queue a frame
// or open the file chooser.
void TestSystem::upgradeBlocksQueuedCommands()
{
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEff_1"), Qt::LeftButton);
    QVERIFY(page->findChild<DialogInputStr *>()->isVisible());
    // An upgrade starts while the name is typed.
    gMac.var.isUpgrading = true;
    typePresetName(*page, "Late");
    QCOMPARE(queued(), 0);
    chosenPath = dir.filePath("x.qfxa");
    for (const char *button : {"btnEff_1", "btnEff_7", "btnEff_8", "btnEff_9", "btnEff_10", "BtnLoad", "BtnMCU"})
        QTest::mouseClick(child<QPushButton>(page.get(), button), Qt::LeftButton);
    QCOMPARE(queued(), 0);
    QCOMPARE(chooserCalls, 0);
}

// Plays the link's part by hand through the controller. A cut takes the progress back to 0 and
// tells that the recall was not completed. Once that message has gone the page is idle again, but
// it refuses the next preset because the connection is missing.
void TestSystem::disconnectionFreesThePage()
{
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEffCall"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEff_2"), Qt::LeftButton);
    QVERIFY(!page->isIdle());
    DeviceControl *control = controlOf(*page);
    {
        // Two of five frames sent.
        MutexLock lock(gMac.modelMutex);
        // Of the recall's 28 frames three are kept. With a total of 5 this means two are done, and
        // 2 / 5 puts the slider at 40.
        gMac.sendQueue.erase(gMac.sendQueue.begin() + 3, gMac.sendQueue.end());
        gMac.var.cmdTotal = 5;
    }
    control->linkEvent(UPDATE_PROGRESS, 1, 0, 0, 0, 0);
    QCOMPARE(child<QSlider>(page.get(), "hsProgress")->value(), 40);
    // The amplifier is lost mid-batch; the link tells the controller.
    gMac.var.isConnected = false;
    control->batchCut();
    QCOMPARE(child<QSlider>(page.get(), "hsProgress")->value(), 0);
    QCOMPARE(shownMsg(*page), langText("连接已断开，预设调用未完成！"));
    waitOutMsg(*page);
    QVERIFY(page->isIdle());
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEff_2"), Qt::LeftButton);
    QCOMPARE(shownMsg(*page), langText("设备未连接！"));

    // A frame still to send keeps it busy, the drained queue frees it.
    gMac.var.isConnected = true;
    control->beginProgress();
    control->linkEvent(UPDATE_PROGRESS, 1, 0, 0, 0, 0);
    QVERIFY(!page->isIdle() || msgBox(*page)->isVisible());
    QVERIFY(gMac.isProgressShown);
    // The same event with 0 instead of 1 after its type: nothing is left to send, which ends the
    // progress.
    control->linkEvent(UPDATE_PROGRESS, 0, 0, 0, 0, 0);
    QVERIFY(!gMac.isProgressShown);
}

namespace {

// Plays the page's host: a connected link whose progress, replies and loss
// reach the page's controller, as its own link's would.
struct Host {
    // Owned here, and a Host is local to its test, so the link is gone before cleanup destroys the
    // page that its events lead to. The page itself is only borrowed.
    std::unique_ptr<LinkHarness> harness;
    UIMSYS *page;
    explicit Host(UIMSYS *page) : page(page) {}
    // Returns false when no connection came about. harness is then null, so a test has to check
    // the result before it goes on.
    bool connect()
    {
        // init has set this flag without a link behind it. It is cleared so that the harness
        // starts from an unconnected state.
        gMac.var.isConnected = false;
        harness = connectedHarness();
        if (!harness)
            return false;
        DeviceControl *control = controlOf(*page);
        // With the controller as context object the lambda runs in the controller's thread,
        // whichever thread emits the signal, and the connection ends with the controller.
        QObject::connect(harness->link(), &COMThread::update, control,
                         [control](ushort type, ushort frameType, ushort userId, ushort dataType, ushort channelId,
                                   ushort dataId) {
                             // Progress, replies and ended commands are what the controller
                             // handles in these tests; other updates of the link are dropped here.
                             if (type == UPDATE_PROGRESS || type == UPDATE_REPLY || type == UPDATE_COMMAND_ENDED)
                                 control->linkEvent(type, frameType, userId, dataType, channelId, dataId);
                         });
        QObject::connect(harness.get(), &LinkHarness::failed, control, [control] { control->batchCut(); });
        return true;
    }
};

} // namespace

void TestSystem::presetsOnTheAmplifier_data()
{
    QTest::addColumn<bool>("store");
    QTest::addColumn<int>("preset");
    QTest::newRow("store, last preset") << true << 6;
    QTest::newRow("store, first preset") << true << 1;
    QTest::newRow("recall, first preset") << false << 1;
    QTest::newRow("recall, last preset") << false << 6;
}

// Follows a store or a recall all the way to the simulated unit. The delay of an output sits at
// bytes 252 and 253 of its record, low byte first: 333 is stored as 77 and 1, since 1 * 256 + 77 =
// 333. For a recall the delays are planted in the unit's preset, so they can reach the model only
// by being read from there.
void TestSystem::presetsOnTheAmplifier()
{
    QFETCH(bool, store);
    QFETCH(int, preset);
    Host host(page.get());
    QVERIFY(host.connect());
    const int last = gMac.outputCount - 1;
    std::optional<UnitKeptCheck> kept;
    if (store) {
        kept.emplace();
        // The store puts the live records, the two delays typed here among them, into the preset.
        kept->expectStore(preset);
        for (int ch : {4, last}) {
            // Each delay changes in two places: in the live record, and in the preset that the
            // store fills from it.
            kept->edited(UnitArea::Output, ch, offsetof(OutputChannel, delay), 2);
            kept->edited(UnitArea::Output, ch, offsetof(OutputChannel, delay), 2, preset);
        }
        kept->edited(UnitArea::Name, preset, 0, sim::kNameLen);
        // Held to the end of this branch and so released before the click below, which needs the
        // model.
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[4].delay = 222;
        gMac.data.output[last].delay = 333;
    } else {
        // Only the recalled preset holds these delays.
        sim::editState(0, [preset, last](sim::UnitState &u) {
            // Both values are below 256, so it is enough to set the low byte.
            u.preset[size_t(preset)].output[0][252] = 111;
            u.preset[size_t(preset)].output[size_t(last)][252] = 99;
        });
        // Built after the unit was prepared, so the planted delays belong to the starting state
        // and need not be declared as edits.
        kept.emplace();
        // The recall plays the preset's records; output 0 keeps the unit's lock.
        kept->expectRecall(preset);
        QTest::mouseClick(child<QPushButton>(page.get(), "btnEffCall"), Qt::LeftButton);
    }
    QTest::mouseClick(child<QPushButton>(page.get(), QString("btnEff_%1").arg(preset)), Qt::LeftButton);
    if (store)
        typePresetName(*page, "Club");
    QTRY_VERIFY_WITH_TIMEOUT(page->isIdle(), kLinkWaitMs);
    const sim::UnitState s = sim::state(0);
    sim::FrameFilter records;
    records.userId = preset;
    if (store) {
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(s.name[size_t(preset)].data()), 4), QByteArray("Club"));
        QCOMPARE(int(s.preset[size_t(preset)].output[4][252] | s.preset[size_t(preset)].output[4][253] << 8), 222);
        QCOMPARE(int(s.preset[size_t(preset)].output[size_t(last)][252] | s.preset[size_t(preset)].output[size_t(last)][253] << 8), 333);
        records.frameType = FT_WRITE;
        // The name, 16 inputs and 10 outputs: the same 27 frames that presetCommandsQueue counts
        // in the queue, now counted as they arrive.
        QCOMPARE(sim::framesReceived(0, records), 1 + 16 + 10);
    } else {
        QCOMPARE(int(s.currentPreset), preset);
        QCOMPARE(delayOf(0), 111);
        QCOMPARE(delayOf(last), 99);
        records.frameType = FT_READ;
        records.dataType = DT_INPUT;
        QCOMPARE(sim::framesReceived(0, records), 16);
        records.dataType = DT_OUTPUT;
        QCOMPARE(sim::framesReceived(0, records), 10);
    }
    // The page hears the batch's end after the harness does.
    QTRY_COMPARE_WITH_TIMEOUT(child<QSlider>(page.get(), "hsProgress")->value(), 100, kLinkWaitMs);
    // Model, mirror and unit can be compared only at rest; a frame still under way would look like
    // a difference.
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(*kept);
    QVERIFY(host.harness->stop());
}

// Output 3 gets volume 555, which is saved, then 100, and the load has to bring 555 back. Both
// edits are awaited on the unit, so the load starts from a unit that really holds 100. Bytes 250
// and 251 hold the volume, low byte first: 555 is 2 * 256 + 43, and the first wait looks for the
// 43.
void TestSystem::singleSceneRoundTrip()
{
    Host host(page.get());
    QVERIFY(host.connect());
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[3].volume = 555;
        gMac.data.output[3].phase = 1;
    }
    chosenPath = dir.filePath("round.qfxs");
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEff_9"), Qt::LeftButton);
    QCOMPARE(shownMsg(*page), langText("保存成功！"));
    waitOutMsg(*page);
    QTRY_VERIFY_WITH_TIMEOUT(sim::state(0).live.output[3][250] == (555 & 0xff), kLinkWaitMs);
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[3].volume = 100;
    }
    QTRY_VERIFY_WITH_TIMEOUT(sim::state(0).live.output[3][250] == 100, kLinkWaitMs);
    QVERIFY(waitForLinkIdle());
    UnitKeptCheck kept;
    // Only the two volume bytes are declared. The phase was sent with the first edit and is the
    // same in the file, so the load does not change it.
    kept.edited(UnitArea::Output, 3, 250, 2);

    sim::FrameFilter live;
    live.frameType = FT_WRITE;
    live.userId = 0;
    live.dataType = DT_OUTPUT;
    live.dataId = 0;
    // Counted before the load, so the difference below belongs to the load alone and not to the
    // edits made earlier.
    const int before = sim::framesReceived(0, live);
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEff_7"), Qt::LeftButton);
    QVERIFY(gMac.isProgressShown);
    // Done only once the unit acknowledged the last of its writes.
    QVERIFY(!msgBox(*page)->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(msgBox(*page)->isVisible(), kLinkWaitMs);
    QCOMPARE(shownMsg(*page), langText("加载成功！"));
    // The loaded settings went out as whole records of the live settings.
    QCOMPARE(sim::framesReceived(0, live) - before, 10);
    const sim::UnitState s = sim::state(0);
    QCOMPARE(int(s.live.output[3][250] | s.live.output[3][251] << 8), 555);
    QCOMPARE(int(s.live.output[3][249]), 1);
    {
        // Released before the stop: the link threads take it on their way out.
        MutexLock lock(gMac.modelMutex);
        QCOMPARE(int(gMac.data.output[3].volume), 555);
    }
    waitOutMsg(*page);
    QTRY_VERIFY_WITH_TIMEOUT(page->isIdle(), kLinkWaitMs);
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
    QVERIFY(host.harness->stop());
}

void TestSystem::storeCutByTheLinkSaysWhatItLeft_data()
{
    QTest::addColumn<int>("preset");
    QTest::newRow("first preset") << 1;
    QTest::newRow("last preset") << 6;
}

// The output records' replies are lost: the link gives up, and the page names
// the preset that may hold part of its old settings.
void TestSystem::storeCutByTheLinkSaysWhatItLeft()
{
    QFETCH(int, preset);
    Host host(page.get());
    QVERIFY(host.connect());
    UnitKeptCheck kept;
    // The batch stops part way, so the name and each record of this preset may be old or new
    // afterwards, and all of them are declared as edited. The rest of the unit has to be
    // unchanged.
    kept.editedWhole(UnitArea::Name, preset);
    for (int ch = 0; ch < sim::kChannels; ++ch) {
        kept.editedWhole(UnitArea::Input, ch, preset);
        kept.editedWhole(UnitArea::Output, ch, preset);
    }
    sim::Faults unanswered;
    // Six lost replies are enough here for the link to give up. The target limits the loss to
    // writes of this preset's output records, so the batch gets under way before it is cut.
    unanswered.dropReplies = 6;
    unanswered.target = {FT_WRITE, preset, DT_OUTPUT, -1, -1};
    sim::setFaults(0, unanswered);

    QTest::mouseClick(child<QPushButton>(page.get(), QString("btnEff_%1").arg(preset)), Qt::LeftButton);
    typePresetName(*page, "Cut");
    QTRY_VERIFY_WITH_TIMEOUT(msgBox(*page)->isVisible(), kLinkWaitMs);
    QCOMPARE(shownMsg(*page), langText("连接已断开，预设 %1 未保存完成，可能仍保留部分旧设置！").arg(preset));
    QVERIFY(!gMac.var.isConnected);

    // The fault has to go before the reconnect, so the new connection starts with a unit that
    // answers again.
    sim::setFaults(0, {});
    waitOutMsg(*page);
    QVERIFY(page->isIdle());
    // The spy exists before the button is pressed, so even a quick sync is not missed.
    QSignalSpy sync(host.harness.get(), &LinkHarness::syncDone);
    host.harness->pressConnect();
    QVERIFY(sync.wait(kLinkWaitMs));
    QVERIFY(waitForLinkIdle());
    // The sync has read back whatever the cut left in the preset, so the model matches the unit
    // again even though the store was not completed.
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
    QVERIFY(host.harness->stop());
}

// The message and the file are there only after the replies have come in. The save reads and
// writes nothing to the unit, so no edit is declared and the unit must be just as it was before.
void TestSystem::wholeSaveReportsItsOutcome()
{
    Host host(page.get());
    QVERIFY(host.connect());
    const UnitKeptCheck kept;
    chosenPath = dir.filePath("device.qfxa");
    QTest::mouseClick(child<QPushButton>(page.get(), "btnEff_10"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(msgBox(*page)->isVisible(), kLinkWaitMs);
    QCOMPARE(shownMsg(*page), langText("保存成功！"));
    QVERIFY(QFileInfo(chosenPath).size() > 0);
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
    QVERIFY(host.harness->stop());
}

QTEST_MAIN(TestSystem)
#include "tst_system.moc"
