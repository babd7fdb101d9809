/*
 * Drives two widgets with Qt events: the UITopFun bar with its volume, mute, link, lock, preset
 * and reset controls, and the QTitleBar of a frameless window. A bar test puts its starting state
 * into the global gMac, builds the bar on it, clicks or types, and then reads back gMac, the
 * signals, the button texts and the icons. Confirmation boxes run modally inside the click that
 * opens them, so their answer has to be queued before that click. The title bar tests leave gMac
 * alone and watch a small Host window instead.
 */
#include "ModalGuard.h"
#include "TestWaits.h"
#include "LockButtonTexts.h"
#include "ModelFixture.h"
#include "PageTestUtil.h"
#include "base/LangTable.h"
#include "dialogs/DialogACK.h"
#include "dialogs/DialogEffCall.h"
#include "dialogs/DialogEffSave.h"
#include "dialogs/DialogInputStr.h"
#include "outputs/DialogOutLink.h"
#include "outputs/DialogOutSpeakType.h"
#include "speakers/QTitleBar.h"
#include "speakers/UITopFun.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

namespace {

// QIcon has no equality operator, so both icons are rendered at the button's own icon size and
// compared pixel by pixel. The path has to name an image that loads, since two null images compare
// equal.
bool showsIcon(QPushButton *button, const char *path)
{
    const QSize size = button->iconSize();
    return button->icon().pixmap(size).toImage() == QIcon(path).pixmap(size).toImage();
}

// What the confirmation box asked, answered OK or Cancel; closed in any case so nothing hangs.
struct Answer {
    // Stays empty when no box came up, so comparing it with the expected question also proves that
    // the box appeared.
    QString asked;
};

// Call this before the click that opens the box: that click does not return until the box is
// closed, so only a timer can reach it. The Answer is written from the timer and has to live until
// then.
void answerNextQuestion(Answer *answer, bool ok)
{
    expectModalRun<DialogACK>();
    // A zero timer fires as soon as an event loop runs again, which is the box's own loop once the
    // click has opened it.
    QTimer::singleShot(0, [answer, ok] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *question = qobject_cast<DialogACK *>(w);
            // The cast gives null for other kinds of top-level widget; a box that exists but is
            // hidden is passed over as well.
            if (!question || !question->isVisible())
                continue;
            answer->asked = child<QLabel>(question, "lbMsg")->text();
            QTest::mouseClick(child<QPushButton>(question, ok ? "btnOK" : "btnCancel"), Qt::LeftButton);
        }
    });
    // The way out when the first timer found no box to answer: after three seconds any box still
    // open is ended with -1, which is neither accepted nor rejected, and the test goes on to its
    // comparisons.
    QTimer::singleShot(3000, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *question = qobject_cast<DialogACK *>(w); question && question->isVisible())
                question->done(-1);
        }
    });
}

// Takes pairs of output index and type. {{0, 1}, {1, 7}} leaves type 1 on output 0, type 7 on
// output 1 and 0 on all others, whatever was there before.
void setTypes(std::initializer_list<std::pair<int, int>> types)
{
    // Held over both the clearing and the filling, so that no other holder of this mutex sees the
    // types half set.
    MutexLock lock(gMac.modelMutex);
    std::fill(std::begin(gMac.data.speakerType), std::end(gMac.data.speakerType), 0);
    for (const auto &[ch, type] : types)
        gMac.data.speakerType[ch] = uint8_t(type);
}

// The host window of a title bar, counting the events its own handlers see.
class Host : public QWidget {
public:
    QTitleBar *bar;
    int resizes = 0;
    int titleChanges = 0;
    Host() : bar(new QTitleBar(this))
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        bar->setGeometry(0, 0, 300, QTitleBar::kHeight);
        resize(300, 200);
        // The filter sees the window's events before the window does. An event that the bar
        // swallowed would never reach the handlers below, and the counters would show it.
        installEventFilter(bar);
    }

protected:
    void resizeEvent(QResizeEvent *) override { ++resizes; }
    // Qt delivers a new window title through changeEvent, together with other kinds of change that
    // are not counted here.
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::WindowTitleChange)
            ++titleChanges;
    }
};

// Takes the position on the screen and derives the local one from it, because the target moves
// during a drag and a local point would then mean another place. The button that caused the event
// and the buttons held are given separately, so a test can combine them freely.
void sendMouse(QWidget *target, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, target->mapFromGlobal(global), global, button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data supplies the rows for
// the slot without that ending, and init() runs before every test and every row.
class TestTopBar : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        resetModel();
        // Set after the reset, so the tests start in this language whatever the reset leaves.
        gMac.var.language = 1;
    }

    void sliderUnmutesAndRefreshKeepsMute();
    void muteToggleAndHover();
    void linkNeedsALeftRightPair();
    void linkAndUnlink();
    void lock_data();
    void lock();
    // The rows come from a shared helper, which has to supply the columns language, locked and
    // shown that the test fetches.
    void lockButtonNamesWhatItDoes_data() { addLockButtonTexts(); }
    void lockButtonNamesWhatItDoes();
    void presetRelays();
    void channelResetTellsTheOwner();

    void titleBarFollowsItsWindow();
    void titleBarDoubleClickMaximises();
    void titleBarDrag();
    void titleBarFadesBeforeClosing();
};

// Building the bar shows the model but is no edit, so masterOn stays 0 at volume 36. The Up key
// moves the slider to 37, which is an edit and sets masterOn to 1.
void TestTopBar::sliderUnmutesAndRefreshKeepsMute()
{
    gMac.data.masterData.masterVolume = 36;
    gMac.data.masterData.masterOn = 0;
    UITopFun bar(nullptr);
    auto *slider = child<QSlider>(&bar, "hsMainVol");
    auto *label = child<QLabel>(&bar, "lbMainVol");
    QCOMPARE(slider->maximum(), int(gMac.masterVolMax));
    QCOMPARE(slider->value(), 36);
    QCOMPARE(int(gMac.data.masterData.masterOn), 0);
    QVERIFY(showsIcon(child<QPushButton>(&bar, "btnMainVol"), ":/images/mutenormal.png"));

    QTest::keyClick(slider, Qt::Key_Up);
    QCOMPARE(int(gMac.data.masterData.masterVolume), 37);
    QCOMPARE(int(gMac.data.masterData.masterOn), 1);
    QCOMPARE(label->text(), QString("37"));
    QVERIFY(showsIcon(child<QPushButton>(&bar, "btnMainVol"), ":/images/mutepress.png"));
    // End jumps to the slider's maximum, which was compared with masterVolMax above, so this also
    // pins that limit to 60.
    QTest::keyClick(slider, Qt::Key_End);
    QCOMPARE(label->text(), QString("60"));

    // A refresh shows the model without counting as an edit.
    gMac.data.masterData.masterVolume = 12;
    // The key presses left this at 1. It is muted again so that the slider's jump from 60 to 12
    // would show up as a 1 if the refresh counted as an edit.
    gMac.data.masterData.masterOn = 0;
    bar.updateUI();
    QCOMPARE(slider->value(), 12);
    QCOMPARE(label->text(), QString("12"));
    QCOMPARE(int(gMac.data.masterData.masterOn), 0);
    QVERIFY(showsIcon(child<QPushButton>(&bar, "btnMainVol"), ":/images/mutenormal.png"));
}

// The hover picture belongs to the unmuted state only: with masterOn at 1 entering and leaving
// switch the icon, with 0 entering leaves it as it is.
void TestTopBar::muteToggleAndHover()
{
    gMac.data.masterData.masterOn = 1;
    UITopFun bar(nullptr);
    auto *mute = child<QPushButton>(&bar, "btnMainVol");
    // Enter and leave are sent by hand, so the result does not depend on where the real mouse
    // pointer is.
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(mute, &enter);
    QVERIFY(showsIcon(mute, ":/images/mutemove.png"));
    QApplication::sendEvent(mute, &leave);
    QVERIFY(showsIcon(mute, ":/images/mutepress.png"));

    QTest::mouseClick(mute, Qt::LeftButton);
    QCOMPARE(int(gMac.data.masterData.masterOn), 0);
    QVERIFY(showsIcon(mute, ":/images/mutenormal.png"));
    QApplication::sendEvent(mute, &enter);
    QVERIFY(showsIcon(mute, ":/images/mutenormal.png"));
    QTest::mouseClick(mute, Qt::LeftButton);
    QCOMPARE(int(gMac.data.masterData.masterOn), 1);
}

// Types 1 and 7 make no pair that can be linked, so the click brings up a notice instead of the
// link dialog. OK on the notice only closes it: no link, no dialog and no signal follow.
void TestTopBar::linkNeedsALeftRightPair()
{
    setTypes({{0, 1}, {1, 7}});
    UITopFun bar(nullptr);
    QSignalSpy changed(&bar, &UITopFun::sendSignalsUpdateChByUITopFun);
    Answer answer;
    answerNextQuestion(&answer, true);
    QTest::mouseClick(child<QPushButton>(&bar, "btnLink"), Qt::LeftButton);
    QCOMPARE(answer.asked, langText("没有左右通道可以联调！"));
    QVERIFY(!gMac.var.isChannelLinked);
    QVERIFY(!bar.findChild<DialogOutLink *>()->isVisible());
    QCOMPARE(changed.count(), 0);
}

// Linking takes two steps, as the click only opens the dialog and its OK makes the link. Unlinking
// takes the click alone.
void TestTopBar::linkAndUnlink()
{
    gMac.var.linkPairs[3].partner = 4;
    // The last output gets a partner too, so that the loop at the end notices a clearing that
    // stops one short.
    gMac.var.linkPairs[gMac.outputCount - 1].partner = gMac.outputCount - 2;
    UITopFun bar(nullptr);
    QSignalSpy changed(&bar, &UITopFun::sendSignalsUpdateChByUITopFun);
    auto *link = child<QPushButton>(&bar, "btnLink");
    QTest::mouseClick(link, Qt::LeftButton);
    auto *linkDialog = bar.findChild<DialogOutLink *>();
    QVERIFY(linkDialog->isVisible());
    QVERIFY(!gMac.var.isChannelLinked);
    QTest::mouseClick(child<QPushButton>(linkDialog, "btnOK"), Qt::LeftButton);
    QVERIFY(gMac.var.isChannelLinked);
    // A link brings the lock with it, which is why the lock button then offers to unlock.
    QVERIFY(gMac.var.isOutputLocked);
    // The spy keeps counting through the test: linking sends two signals, and unlinking two more
    // make the 4 below.
    QCOMPARE(changed.count(), 2);
    QVERIFY(showsIcon(link, ":/images/outlinkpress.png"));
    QCOMPARE(child<QPushButton>(&bar, "btnLock")->text(), langText("解锁"));

    // Linked: the link ends at once, and the lock with it.
    QTest::mouseClick(link, Qt::LeftButton);
    QVERIFY(!gMac.var.isChannelLinked);
    QVERIFY(!gMac.var.isOutputLocked);
    for (int i = 0; i < gMac.outputCount; ++i)
        QCOMPARE(gMac.var.linkPairs[i].partner, 0);
    QCOMPARE(changed.count(), 4);
    QVERIFY(showsIcon(link, ":/images/outlinknormal.png"));
}

// Each row gives the lock state before, the output that has a type, the answer, the question
// expected and the lock state after. The questions are keys that lock() puts through langText
// before comparing.
void TestTopBar::lock_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("typed");  // the one output with a speaker type
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("lockedAfter");
    QTest::newRow("lock confirmed") << false << 2 << true << "确定锁定输出配置吗?" << true;
    QTest::newRow("lock confirmed, only the last output typed") << false << 9 << true << "确定锁定输出配置吗?" << true;
    QTest::newRow("lock cancelled") << false << 2 << false << "确定锁定输出配置吗?" << false;
    // Output 12 is beyond the outputs in use.
    QTest::newRow("nothing to lock") << false << 12 << true << "所有输出配置为空，输出配置不能锁定。" << false;
    QTest::newRow("unlock confirmed") << true << 2 << true << "确定解锁输出配置吗?" << false;
    QTest::newRow("unlock cancelled") << true << 2 << false << "确定解锁输出配置吗?" << true;
}

void TestTopBar::lock()
{
    QFETCH(bool, locked);
    QFETCH(int, typed);
    QFETCH(bool, ok);
    QFETCH(QString, asked);
    QFETCH(bool, lockedAfter);
    setTypes({{typed, 5}});
    gMac.var.isOutputLocked = locked;
    // Link and lock start alike, so the unlock rows also have a link to end. The partner below is
    // set in every row.
    gMac.var.isChannelLinked = locked;
    gMac.var.linkPairs[1].partner = 2;
    UITopFun bar(nullptr);
    Answer answer;
    answerNextQuestion(&answer, ok);
    QTest::mouseClick(child<QPushButton>(&bar, "btnLock"), Qt::LeftButton);
    QCOMPARE(answer.asked, langText(asked));
    QCOMPARE(bool(gMac.var.isOutputLocked), lockedAfter);
    // Unlocking also ends the link.
    QCOMPARE(bool(gMac.var.isChannelLinked), locked && lockedAfter);
    // Only the row that confirms an unlock clears the partner to 0. Locking, and cancelling either
    // question, leaves the 2.
    QCOMPARE(gMac.var.linkPairs[1].partner, locked && !lockedAfter ? 0 : 2);
    // The button names what the next click will do, not the present state.
    QCOMPARE(child<QPushButton>(&bar, "btnLock")->text(), langText(lockedAfter ? "解锁" : "锁定"));
}

// Language and lock state are set before the bar is built, because the test calls no refresh and
// checks the text the constructor chose.
void TestTopBar::lockButtonNamesWhatItDoes()
{
    QFETCH(int, language);
    QFETCH(bool, locked);
    QFETCH(QString, shown);
    gMac.var.language = uint16_t(language);
    gMac.var.isOutputLocked = locked;
    UITopFun bar(nullptr);
    QCOMPARE(child<QPushButton>(&bar, "btnLock")->text(), shown);
}

void TestTopBar::presetRelays()
{
    // Marked as connected while the presets are clicked, and taken back before the reset button is
    // tried.
    gMac.var.isConnected = true;
    UITopFun bar(nullptr);
    QSignalSpy calls(&bar, &UITopFun::callEff);
    QSignalSpy saves(&bar, &UITopFun::saveEff);
    // Both dialogs have to exist as children of the bar before any click, since the pointers are
    // taken here.
    auto *callDialog = bar.findChild<DialogEffCall *>();
    auto *saveDialog = bar.findChild<DialogEffSave *>();
    // The first and the last preset, and one between.
    const QList<int> presets{1, 4, 10};
    QTest::mouseClick(child<QPushButton>(&bar, "btnEffectCall"), Qt::LeftButton);
    QVERIFY(callDialog->isVisible());
    for (int n : presets)
        QTest::mouseClick(child<QPushButton>(callDialog, QString("btnEFF_%1").arg(n)), Qt::LeftButton);
    QCOMPARE(calls.count(), presets.size());
    for (int i = 0; i < presets.size(); ++i)
        QCOMPARE(calls.at(i).first().toInt(), presets.at(i));

    QTest::mouseClick(child<QPushButton>(&bar, "btnEffectSave"), Qt::LeftButton);
    QVERIFY(saveDialog->isVisible());
    // Opening the save dialog has to close the call dialog.
    QVERIFY(!callDialog->isVisible());
    // Saving asks for a name first, so every round goes through the name entry, and each OK there
    // has to yield one saveEff with the preset's number.
    for (int n : presets) {
        QTest::mouseClick(child<QPushButton>(saveDialog, QString("btnEFF_%1").arg(n)), Qt::LeftButton);
        auto *name = saveDialog->findChild<DialogInputStr *>();
        QVERIFY(name->isVisible());
        QTest::keyClicks(child<QLineEdit>(name, "leStr"), "Live");
        QTest::mouseClick(child<QPushButton>(name, "BtnOK"), Qt::LeftButton);
    }
    QCOMPARE(saves.count(), presets.size());
    for (int i = 0; i < presets.size(); ++i)
        QCOMPARE(saves.at(i).first().toInt(), presets.at(i));
    // The bar itself sends nothing.
    QCOMPARE(gMac.sendQueue.size(), 0);
    gMac.var.isConnected = false;

    QSignalSpy encrypt(&bar, &UITopFun::sendUITopFun_Signals_Encrypt);
    QTest::mouseClick(child<QPushButton>(&bar, "btnReset"), Qt::LeftButton);
    QCOMPARE(encrypt.count(), 1);
}

// The reset dialog is the owner's to show; its outcome reaches the owner through the bar.
void TestTopBar::channelResetTellsTheOwner()
{
    // Gives the cleaning something to clear: output 0 has to go from 3 to 0.
    setTypes({{0, 3}, {1, 4}});
    UITopFun bar(nullptr);
    QSignalSpy changed(&bar, &UITopFun::sendSignalsUpdateChByUITopFun);
    auto *reset = bar.findChild<DialogOutSpeakType *>();
    QVERIFY(!reset->isVisible());
    reset->show();
    QTest::mouseClick(child<QPushButton>(reset, "btnClean"), Qt::LeftButton);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(int(gMac.data.speakerType[0]), 0);
}

void TestTopBar::titleBarFollowsItsWindow()
{
    Host host;
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Showing the window brings resize events of its own, so only the difference from here on is
    // compared.
    const int resizesBefore = host.resizes;
    host.resize(320, 240);
    QCOMPARE(host.resizes, resizesBefore + 1);
    host.setWindowTitle("Tuning");
    QCOMPARE(child<QLabel>(host.bar, "whiteLabel")->text(), QString("Tuning"));
    QCOMPARE(host.titleChanges, 1);
    // One solid colour, so the pixel checked below is red however the bar scales the icon.
    QPixmap red(32, 32);
    red.fill(Qt::red);
    host.setWindowIcon(QIcon(red));
    QLabel *icon = nullptr;
    for (QLabel *label : host.bar->findChildren<QLabel *>()) {
        // The icon's label is told from the others by having no object name.
        if (label->objectName().isEmpty())
            icon = label;
    }
    QVERIFY(icon);
    QCOMPARE(icon->pixmap(Qt::ReturnByValue).toImage().pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(child<QPushButton>(host.bar, "maximizeButton")->property("maximizeProperty").toString(), QString("maximize"));
}

void TestTopBar::titleBarDoubleClickMaximises()
{
    Host host;
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto *maximize = child<QPushButton>(host.bar, "maximizeButton");
    QTest::mouseDClick(host.bar, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    // The window system may apply the new state later, so the check repeats until it holds or
    // times out.
    QTRY_VERIFY(host.isMaximized());
    QCOMPARE(maximize->property("maximizeProperty").toString(), QString("restore"));
    QCOMPARE(maximize->toolTip(), QString("Restore"));
    QTest::mouseDClick(host.bar, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    QTRY_VERIFY(!host.isMaximized());
    QCOMPARE(maximize->property("maximizeProperty").toString(), QString("maximize"));
    QCOMPARE(maximize->toolTip(), QString("Maximize"));
}

void TestTopBar::titleBarDrag()
{
    Host host;
    host.move(100, 100);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Read once the window is exposed, because the window system need not have put it exactly
    // where move() asked.
    const QPoint start = host.pos();
    // Kept in screen coordinates, so all later offsets count from the press although the bar moves
    // away under it.
    const QPoint grip = host.bar->mapToGlobal(QPoint(50, 10));
    // A move without a press only follows the mouse.
    sendMouse(host.bar, QEvent::MouseMove, grip + QPoint(30, 30), Qt::NoButton, Qt::NoButton);
    QCOMPARE(host.pos(), start);
    // Pressed with the right button, moved with the left held: dragged from the press.
    sendMouse(host.bar, QEvent::MouseButtonPress, grip, Qt::RightButton, Qt::RightButton);
    sendMouse(host.bar, QEvent::MouseMove, grip + QPoint(25, 15), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(host.pos(), start + QPoint(25, 15));
    // With only the right button held the window stays, so it is the left button during the move
    // that drags, whichever button was pressed.
    sendMouse(host.bar, QEvent::MouseMove, grip + QPoint(40, 15), Qt::NoButton, Qt::RightButton);
    QCOMPARE(host.pos(), start + QPoint(25, 15));
    sendMouse(host.bar, QEvent::MouseButtonRelease, grip + QPoint(40, 15), Qt::LeftButton, Qt::NoButton);
    // The release ended the drag, so a move with the left button held no longer carries the
    // window.
    sendMouse(host.bar, QEvent::MouseMove, grip + QPoint(80, 15), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(host.pos(), start + QPoint(25, 15));
}

void TestTopBar::titleBarFadesBeforeClosing()
{
    auto *host = new Host;
    // Closing must not delete the host, which is still read afterwards and deleted at the end.
    host->setAttribute(Qt::WA_DeleteOnClose, false);
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host));
    QTest::mouseClick(child<QPushButton>(host->bar, "closeButton"), Qt::LeftButton);
    // One round of events is not enough to close: a window that closed at once would already be
    // hidden in the next check.
    QCoreApplication::processEvents();
    QVERIFY(host->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!host->isVisible(), kLinkWaitMs);
    QCOMPARE(host->windowOpacity(), 0.0);
    delete host;
}

// Supplies a main() with the application object that widgets need. The include after it brings in
// the meta-object code for a Q_OBJECT class declared in a .cpp file.
QTEST_MAIN(TestTopBar)
#include "tst_topbar.moc"
