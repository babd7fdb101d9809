// The main window's frame, title bar, top panel and page container, on the
// simulated amplifier.
#include "TestShard.h"
#include "TestWaits.h"
#include "WindowHarness.h"
#include "UnitCheck.h"
#include "UnitKeptCheck.h"

#include "DialogTestUtil.h"
#include "PaintRecorder.h"

#include "ModelFixture.h"
#include "common/AppFont.h"
#include "app/FrameGrip.h"
#include "app/MainWindow.h"
#include "base/Setting.h"
#include "common/FileChooser.h"
#include "app/StartUp.h"
#include "app/UIMEQ.h"
#include "eq/BandEditing.h"
#include "eq/UIEQ.h"
#include "eq/UIEQGraph.h"
#include "inputs/InputSourceDialog.h"
#include "link/COMThread.h"
#include "link/USBThread.h"
#include "model/WireIds.h"
#include "outputs/UIOutCh.h"
#include "outputs/UIOutHLFilter.h"
#include "sim/SimControl.h"

#include <QComboBox>
#include <QGraphicsBlurEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QStackedWidget>
#include <QtTest>

#include <cstring>
#include <mutex>

namespace {

// The amplifier-less start has no event to wait for, since the test checks that nothing appears.
// It lets the event loop run for this fixed time and then looks.
constexpr int kSettleMs = 1000;

// The global point is mapped to the target's own coordinates at each call, so a window that an
// earlier event moved still gets the right local position. sendEvent runs the handler before it
// returns, so callers can check the result on the next line.
void sendMouse(QWidget *target, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, target->mapFromGlobal(global), global, button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Drags with `button` from `from` to `to`, both global.
void drag(QWidget *target, QPoint from, QPoint to, Qt::MouseButton button)
{
    // The hover move with no button comes first, as with a real pointer, so a widget that picks
    // its action from the pointer's position has seen it before the press.
    sendMouse(target, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    sendMouse(target, QEvent::MouseButtonPress, from, button, button);
    sendMouse(target, QEvent::MouseMove, to, Qt::NoButton, button);
    // On a release Qt reports the button that changed, but no longer counts it among the held
    // ones, hence NoButton last.
    sendMouse(target, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

// findChildren searches the whole subtree and also returns menus that are closed but still alive.
// The two conditions leave the one open directly under the owner. Returns null when none is open,
// so callers verify the result before using it.
QMenu *shownMenu(QWidget *owner)
{
    for (QMenu *menu : owner->findChildren<QMenu *>()) {
        if (menu->isVisible() && menu->parentWidget() == owner)
            return menu;
    }
    return nullptr;
}

// Keeps the menu's order. A submenu counts as one entry under its title and is not descended into.
QStringList captions(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

// What is wrong with how the shown menu draws its entries: an entry's text
// drawn otherwise than its caption, or cut by the entry's edge.
QStringList entryFaults(QMenu *menu)
{
    // The menu is painted once into the recorder, and each entry is then looked up by its
    // rectangle.
    PaintRecorder recorder(menu->size(), 1);
    menu->render(&recorder);
    QStringList faults;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        QString cut;
        // actionGeometry is in the menu's coordinates, which are also those of the rendering. The
        // two checks that follow are independent, so one entry can add two faults.
        const QString drawn = recorder.textIn(QRectF(menu->actionGeometry(action)), &cut);
        if (drawn != action->text())
            faults << QString("\"%1\" drawn as \"%2\"").arg(action->text(), drawn);
        if (!cut.isEmpty())
            faults << QString("\"%1\" cut: %2").arg(action->text(), cut);
    }
    return faults;
}

// Looks for a button first and a label second. A widget of one of these kinds must exist under the
// name, because the label is used without a check.
QString text(const WindowHarness &h, const char *name)
{
    if (auto *button = h.find<QPushButton>(name))
        return button->text();
    return h.find<QLabel>(name)->text();
}

// Counts the source writes that reached unit 0, whether it took them or not: the test of a refused
// source gets 3 for a single choice.
int sourceWrites()
{
    sim::FrameFilter f;
    f.frameType = FT_WRITE;
    f.dataType = DT_SYSTEM;
    f.channelId = INPUT_SOURCE_DATA;
    return sim::framesReceived(0, f);
}

} // namespace

// Qt Test runs a slot ending in _data first and then its namesake once per row, with init before
// each run. Tests that need a window build their own WindowHarness, so no window carries over. The
// model in gMac and the settings file are shared, and init puts back only the language and the
// file.
class TestWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void startupLanguage_data();
    void startupLanguage();
    void startupLanguageAutoAndNotes();
    void layoutAfterStart();
    void linkStartsOnTenthTick();
    void regionOfPosition_data();
    void regionOfPosition();
    void resizeKeepsMinimumWidth();
    void dragsMoveOrResize_data();
    void dragsMoveOrResize();
    void resizeBandsAreAsWideOnEveryEdge_data();
    void resizeBandsAreAsWideOnEveryEdge();
    void overlayFollowsLock();
    void lockedPagesRefuseEveryEdit();
    void menusPerLanguage_data();
    void menusPerLanguage();
    void hiddenControlsStayHidden();
    void sourceComboShowsAndSends_data();
    void sourceComboShowsAndSends();
    void refusedSourceIsSaidAndShownBack();
    void hiddenSourceDialogReselectsCombo();
    void refreshNeverWritesData();
    void containerRefreshesOncePerChannel();
    void startsWithoutAmplifier_data();
    void startsWithoutAmplifier();
    void closeFadesAndEndsThreads();

private:
    // Must live as long as the tests, because the settings path points into it. The folder is
    // deleted with this object.
    QTemporaryDir configHome;
};

void TestWindow::initTestCase()
{
    // A settings folder of this test alone: other test programs may run at the same time.
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    // Closing the window ends the program, not the test.
    QApplication::setQuitOnLastWindowClosed(false);
    // Silences debug messages of all categories; warnings and worse still reach the test output.
    QLoggingCategory::setFilterRules("*.debug=false");
}

void TestWindow::init()
{
    // A missing file only makes remove return false, which is no failure here: the test needs the
    // file gone, however that came about.
    QFile::remove(Setting::filePath());
    // English, because several tests compare English texts without setting a language themselves.
    gMac.var.language = 1;
}

void TestWindow::startupLanguage_data()
{
    // The stored column is the raw text in the settings file, so the rows can also hold values
    // that are no language number or no number at all. Of the rows below, only "2" gives something
    // other than 1.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("language");
    QTest::newRow("2 German") << "2" << true << 2;
    QTest::newRow("1 English") << "1" << true << 1;
    QTest::newRow("0 Chinese") << "0" << true << 1;
    QTest::newRow("5") << "5" << true << 1;
    QTest::newRow("-1") << "-1" << true << 1;
    QTest::newRow("abc") << "abc" << true << 1;
    // With present false the key is not written. The empty text is then what reading the missing
    // key must return after the start.
    QTest::newRow("missing") << "" << false << 1;
}

void TestWindow::startupLanguage()
{
    QFETCH(QString, stored);
    QFETCH(bool, present);
    QFETCH(int, language);
    if (present)
        Setting::setValue(SETTINGS_LANGUAGE, stored);
    // No row expects 0, so a match shows that readStartupSettings set the language and did not
    // just leave it alone.
    gMac.var.language = 0;
    readStartupSettings();
    QCOMPARE(int(gMac.var.language), language);
    // Starting never rewrites the stored text.
    QCOMPARE(Setting::value(SETTINGS_LANGUAGE), stored);
}

void TestWindow::startupLanguageAutoAndNotes()
{
    // Only "1" turns the automatic choice on. The row "0" follows it directly, so it also shows
    // that a value read earlier is cleared again and not kept.
    const struct {
        const char *stored;
        int expected;
    } autoRows[] = {{"1", 1}, {"0", 0}, {"2", 0}, {"x", 0}};
    for (const auto &row : autoRows) {
        Setting::setValue(SETTINGS_LANGUAGEAUTO, row.stored);
        readStartupSettings();
        QCOMPARE(int(gMac.var.languageAuto), row.expected);
    }
    // The first and the last note, and one between unset neighbours.
    Setting::setValue(Setting::noteKey(1), "front left");
    // The keys count from 1 and the array from 0, so key 8 lands in noteArr[7]. Its neighbours 6
    // and 8 must stay empty, which would expose a shift by one in either direction.
    Setting::setValue(Setting::noteKey(8), "rear door");
    Setting::setValue(Setting::noteKey(32), "sub box");
    Setting::setValue(SETTINGS_NOTECAR, "estate");
    readStartupSettings();
    QCOMPARE(gMac.var.noteArr[0], QString("front left"));
    QCOMPARE(gMac.var.noteArr[6], QString());
    QCOMPARE(gMac.var.noteArr[7], QString("rear door"));
    QCOMPARE(gMac.var.noteArr[8], QString());
    QCOMPARE(gMac.var.noteArr[31], QString("sub box"));
    QCOMPARE(gMac.var.noteCar, QString("estate"));
}

void TestWindow::layoutAfterStart()
{
    WindowHarness h;
    MainWindow *w = h.window();
    QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(w->width() >= 1260 && w->height() >= 720);
    QWidget *title = h.find<QWidget>("UITitleBar");
    QWidget *panel = h.find<QWidget>("UIMMainVol");
    QWidget *page = h.find<QWidget>("UIMEQ");
    QVERIFY(title && panel && page);
    // mapTo gives positions in the window's coordinates whatever the nesting depth, so widgets
    // with different parents can be compared.
    const QPoint titleAt = title->mapTo(w, QPoint(0, 0));
    const QPoint panelAt = panel->mapTo(w, QPoint(0, 0));
    QCOMPARE(titleAt, QPoint(5, 5));
    // The parts are stacked with 2 pixels between them. A title bar 40 high that starts at 5 would
    // put the panel at 5 + 40 + 2 = 47.
    QCOMPARE(panelAt.y(), titleAt.y() + title->height() + 2);
    QCOMPARE(page->mapTo(w, QPoint(0, 0)).y(), panelAt.y() + panel->height() + 2);
}

void TestWindow::linkStartsOnTenthTick()
{
    WindowHarness h;
    COMThread *link = h.link();
    QVERIFY(link->usb()->isRunning());
    // Checked on both sides of the limit: nine ticks leave the link thread stopped and one more
    // starts it. The USB thread runs from the beginning and does not wait for ticks.
    h.tick(9);
    QVERIFY(!link->isRunning());
    h.tick();
    QVERIFY(link->isRunning());
}

void TestWindow::regionOfPosition_data()
{
    QTest::addColumn<QPoint>("at");
    // Region numbers as the rows use them: 0 top, 1 bottom, 2 left, 3 right, 4 top-left, 5
    // bottom-left, 6 bottom-right, 7 top-right, 8 none. They are compared with the enum's numeric
    // values, so reordering FrameGrip::Region breaks these rows.
    QTest::addColumn<int>("region");
    QTest::addColumn<int>("cursor");
    // The frame runs from (100, 200) to (1099, 899).
    QTest::newRow("top-left corner") << QPoint(100, 200) << 4 << int(Qt::SizeFDiagCursor);
    // The bands are 3 pixels deep, at offsets 0, 1 and 2. This point has offset 2 from both edges
    // and so lies in both bands, which makes it a corner.
    QTest::newRow("top-left, 2 inside") << QPoint(102, 202) << 4 << int(Qt::SizeFDiagCursor);
    QTest::newRow("bottom-left") << QPoint(101, 898) << 5 << int(Qt::SizeBDiagCursor);
    QTest::newRow("left") << QPoint(102, 500) << 2 << int(Qt::SizeHorCursor);
    QTest::newRow("bottom-right") << QPoint(1099, 899) << 6 << int(Qt::SizeFDiagCursor);
    QTest::newRow("top-right") << QPoint(1097, 200) << 7 << int(Qt::SizeBDiagCursor);
    QTest::newRow("right") << QPoint(1097, 500) << 3 << int(Qt::SizeHorCursor);
    QTest::newRow("top") << QPoint(500, 202) << 0 << int(Qt::SizeVerCursor);
    QTest::newRow("bottom") << QPoint(500, 897) << 1 << int(Qt::SizeVerCursor);
    // Offset 103 - 100 = 3 is the first pixel past the band.
    QTest::newRow("3 inside the left edge") << QPoint(103, 500) << 8 << int(Qt::ArrowCursor);
    QTest::newRow("3 inside the top edge") << QPoint(500, 203) << 8 << int(Qt::ArrowCursor);
    QTest::newRow("inside") << QPoint(600, 500) << 8 << int(Qt::ArrowCursor);
}

// The closing check uses a frame that covers x 0 to 3. Its left band is 0 to 2 and its right band
// 1 to 3, so x = 2 lies in both and shows which is tested first.
void TestWindow::regionOfPosition()
{
    QFETCH(QPoint, at);
    QFETCH(int, region);
    QFETCH(int, cursor);
    // A QRect built from two corners includes both, so this frame is 1000 by 700 pixels and its
    // last column is 1099.
    const QRect frame(QPoint(100, 200), QPoint(1099, 899));
    const FrameGrip::Region found = FrameGrip::regionAt(frame, at);
    QCOMPARE(int(found), region);
    QCOMPARE(int(FrameGrip::cursorFor(found)), cursor);
    // Left and right bands of a frame narrower than both bands: left wins.
    QCOMPARE(int(FrameGrip::regionAt(QRect(0, 0, 4, 100), QPoint(2, 50))), 2);
}

void TestWindow::resizeKeepsMinimumWidth()
{
    // The frame is 1300 by 800 pixels, so it can shrink only a little before it meets the minimum
    // below.
    const QRect frame(QPoint(100, 200), QPoint(1399, 999));
    const QSize minimum(1270, 738);
    // R - x = 1299 - ... : the left edge may move right only while the rest stays wider than the minimum.
    QCOMPARE(FrameGrip::resizedFrame(frame, FrameGrip::kLeft, QPoint(120, 500), minimum).left(), 120);
    // 1399 - 129 = 1270 is not wider than the minimum, so the step is refused and the edge stays
    // at 100. It is not clamped to the nearest allowed place. At 120 the difference is 1279, and
    // the edge follows the pointer.
    QCOMPARE(FrameGrip::resizedFrame(frame, FrameGrip::kLeft, QPoint(129, 500), minimum).left(), 100);
    QCOMPARE(FrameGrip::resizedFrame(frame, FrameGrip::kLeft, QPoint(50, 500), minimum).left(), 50);
    // The same rule for the height: 999 - 260 = 739 exceeds 738 and is taken, while 261 leaves
    // exactly 738 and is refused.
    QCOMPARE(FrameGrip::resizedFrame(frame, FrameGrip::kTop, QPoint(500, 260), minimum).top(), 260);
    QCOMPARE(FrameGrip::resizedFrame(frame, FrameGrip::kTop, QPoint(500, 261), minimum).top(), 200);
    const QRect corner = FrameGrip::resizedFrame(frame, FrameGrip::kBottomRight, QPoint(1500, 1100), minimum);
    // The pointer at (1500, 1100) gives a last pixel of (1499, 1099), one less on each axis,
    // because QRect's right and bottom lie inside the rectangle. The width becomes 1500 - 100 =
    // 1400.
    QCOMPARE(corner, QRect(QPoint(100, 200), QPoint(1499, 1099)));
}

void TestWindow::dragsMoveOrResize_data()
{
    // The distance of the press from the top-left corner, on both axes. At 1 it lies in the
    // 3-pixel bands of two edges, at 10 in none.
    QTest::addColumn<int>("inset");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<bool>("resizes");
    QTest::newRow("1 inside the corner resizes") << 1 << int(Qt::LeftButton) << false << true;
    QTest::newRow("10 inside moves") << 10 << int(Qt::LeftButton) << true << false;
    QTest::newRow("right button does nothing") << 10 << int(Qt::RightButton) << false << false;
}

void TestWindow::dragsMoveOrResize()
{
    QFETCH(int, inset);
    QFETCH(int, button);
    QFETCH(bool, moves);
    QFETCH(bool, resizes);
    WindowHarness h;
    MainWindow *w = h.window();
    w->setGeometry(QRect(200, 150, 1300, 760));
    const QRect before = w->geometry();
    const QPoint from = before.topLeft() + QPoint(inset, inset);
    // The drag goes up and left, away from the window, so a resize makes it larger and cannot meet
    // the minimum size.
    drag(w, from, from - QPoint(40, 30), Qt::MouseButton(button));
    const QRect after = w->geometry();
    // The top-left corner changes in a move and in a resize alike. The size tells the two apart,
    // and in a resize the opposite corner must stay where it was.
    QCOMPARE(after.topLeft() != before.topLeft(), moves || resizes);
    QCOMPARE(after.size() != before.size(), resizes);
    if (resizes)
        QCOMPARE(after.bottomRight(), before.bottomRight());
}

namespace {
// The values serve as indexes into the tables in edgeOf and in the band tests, so their order must
// match those tables. The enum is unscoped so that it converts to the int columns and loop
// counters.
enum Edge { LeftEdge, TopEdge, RightEdge, BottomEdge };

// right() and bottom() are the last pixels inside the rectangle, so a press on the returned
// coordinate still hits the window.
int edgeOf(const QRect &r, int edge)
{
    const int edges[] = {r.left(), r.top(), r.right(), r.bottom()};
    return edges[edge];
}
} // namespace

void TestWindow::resizeBandsAreAsWideOnEveryEdge_data()
{
    QTest::addColumn<int>("edge");
    QTest::addColumn<int>("inset");
    QTest::addColumn<bool>("resizes");
    const char *names[] = {"left", "top", "right", "bottom"};
    // Three insets on four edges give twelve rows. 2 is the last pixel of the band and 3 the first
    // beyond it.
    for (int edge = LeftEdge; edge <= BottomEdge; ++edge) {
        QTest::addRow("%s, on the edge", names[edge]) << edge << 0 << true;
        QTest::addRow("%s, 2 inside", names[edge]) << edge << 2 << true;
        QTest::addRow("%s, 3 inside", names[edge]) << edge << 3 << false;
    }
}

// A press as far inside each edge, dragged outwards: within the band the
// window grows on that edge alone, a pixel deeper it is dragged whole.
void TestWindow::resizeBandsAreAsWideOnEveryEdge()
{
    QFETCH(int, edge);
    QFETCH(int, inset);
    QFETCH(bool, resizes);
    WindowHarness h;
    MainWindow *w = h.window();
    // The edge under test and the drag's end lie on the screen, which is smaller than the window.
    const bool farEdge = edge == RightEdge || edge == BottomEdge;
    // For the right and bottom edges the window starts off-screen, which puts its right edge at
    // -700 + 1299 = 599 and its bottom edge at -300 + 759 = 459. For the other two the top-left
    // corner is at (200, 150).
    w->setGeometry(QRect(farEdge ? QPoint(-700, -300) : QPoint(200, 150), QSize(1300, 760)));
    const QRect before = w->geometry();
    // One step into the window from each edge, in the order of Edge. Multiplied by the inset it
    // gives the press point, and subtracted it gives the drag outwards. On the right edge with
    // inset 2 the press is at 597 and the drag ends at 617.
    const QPoint inward[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    // The press is placed halfway along the edge, far from the corners, where a second edge would
    // be grabbed as well.
    const QPoint middle = before.center();
    const QPoint onEdge = edge == LeftEdge || edge == RightEdge ? QPoint(edgeOf(before, edge), middle.y())
                                                                 : QPoint(middle.x(), edgeOf(before, edge));
    const QPoint from = onEdge + inward[edge] * inset;
    drag(w, from, from - inward[edge] * 20, Qt::LeftButton);
    const QRect after = w->geometry();
    if (!resizes) {
        QVERIFY2(after.topLeft() != before.topLeft(), "the drag did not move the window");
        QCOMPARE(after.size(), before.size());
        return;
    }
    // Growing lowers the left and top coordinates but raises the right and bottom ones. The sign
    // makes outward positive for all four. Only the direction is checked, not the distance.
    const int outward = edge == LeftEdge || edge == TopEdge ? -1 : 1;
    QVERIFY2((edgeOf(after, edge) - edgeOf(before, edge)) * outward > 0, "the grabbed edge did not move out");
    for (int other = LeftEdge; other <= BottomEdge; ++other) {
        if (other != edge)
            QCOMPARE(edgeOf(after, other), edgeOf(before, other));
    }
}

void TestWindow::overlayFollowsLock()
{
    WindowHarness h;
    MainWindow *w = h.window();
    QPushButton *overlay = h.find<QPushButton>("mOverlay");
    auto *pages = w->findChild<QStackedWidget *>();
    // The flag alone changes nothing on screen; flashCurPage makes the window act on it.
    gMac.var.isEncrypted = true;
    w->flashCurPage();
    h.tick();
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->text(), QString("Data is encrypted!"));
    // Leaves 2 pixels free at the left, right and bottom, and 72 at the top. The last column is w
    // - 3, as QRect counts it inclusively.
    QCOMPARE(overlay->geometry(), QRect(QPoint(2, 72), QPoint(w->width() - 3, w->height() - 3)));
    auto *blur = qobject_cast<QGraphicsBlurEffect *>(pages->graphicsEffect());
    // The cast gives null for a missing effect as well as for one of another kind, so this also
    // guards the radius check.
    QVERIFY(blur);
    QCOMPARE(blur->blurRadius(), 5.0);

    // The size changes while the data are locked: the overlay must follow the window without
    // another flashCurPage.
    w->resize(w->width() + 100, w->height() + 40);
    h.tick();
    QCOMPARE(overlay->geometry(), QRect(QPoint(2, 72), QPoint(w->width() - 3, w->height() - 3)));

    gMac.var.isEncrypted = false;
    w->flashCurPage();
    // Unlocking takes effect within flashCurPage, so no tick stands between the call and this
    // check.
    QVERIFY(overlay->isHidden());
    // The effect stays installed with a radius of 0, so the cast must still succeed here.
    QCOMPARE(qobject_cast<QGraphicsBlurEffect *>(pages->graphicsEffect())->blurRadius(), 0.0);
}

// Behind the disabled page area, the pages' own edit paths refuse while the
// data are locked. The page container alone (no window, so nothing disables it
// or filters its input) gets keys, typed text and wheel turns on every widget,
// a click on every button and a drag from every handle of the EQ graph.
void TestWindow::lockedPagesRefuseEveryEdit()
{
    resetModel();
    UIMEQ pages(nullptr);
    pages.resize(1256, 640);
    pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pages));
    pages.updateUI();
    // A question or menu that a click opens is closed at once: the test never waits on it.
    modalguard::RunsExpected questionsClosedHere;
    QTimer closer;
    connect(&closer, &QTimer::timeout, [] {
        // A popup is closed before a modal dialog, since a popup opened from a dialog lies on top
        // of it. Each timeout closes one widget, and stacked ones go one after another.
        if (QWidget *open = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                               : QApplication::activeModalWidget())
            open->close();
    });
    // A dialog that runs its own event loop keeps the click from returning. The timer still fires
    // inside that loop, so the closing has to be set up before the first click.
    closer.start(20);
    gMac.var.isEncrypted = true;
    // Runs on every way out, including the early return of a failed check, so the lock does not
    // leak into later tests.
    auto unlock = qScopeGuard([] { gMac.var.isEncrypted = false; });
    // Taken after the pages are shown and filled, so what that may have changed is not counted as
    // an edit.
    const QByteArray before = workingCopyBytes();

    for (QWidget *widget : pages.findChildren<QWidget *>()) {
        // Hidden widgets are skipped, because a user could not reach them either.
        if (widget->isVisible())
            sendKeysAndWheel(widget);
    }
    for (QAbstractButton *button : pages.findChildren<QAbstractButton *>()) {
        if (button->isVisible())
            QTest::mouseClick(button, Qt::LeftButton);
    }
    auto *graph = pages.findChild<UIEQGraph *>();
    for (QLabel *handle : graph->findChildren<QLabel *>()) {
        if (!handle->isVisible())
            continue;
        // The drag starts at the handle's centre but is sent to the graph, not to the label. It
        // moves 25 pixels on both axes, so an edit along either one would show.
        const QPoint from = handle->mapToGlobal(handle->rect().center());
        drag(graph, from, from + QPoint(25, 25), Qt::LeftButton);
    }
    // The byte comparison covers the whole working copy, so a change in a field that no one
    // thought of fails too.
    QCOMPARE(workingCopyBytes(), before);
}

void TestWindow::menusPerLanguage_data()
{
    // The language the window starts in. The offered column names the other one, the only entry
    // expected in the language submenu.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QStringList>("option");
    QTest::addColumn<int>("fileWidth");
    QTest::addColumn<int>("optionWidth");
    QTest::newRow("English") << 1 << "Deutsch"
                             << QStringList{"Load PC Preset", "Save as PC Preset", "Load All Presets",
                                            "Save All Presets"}
                             << QStringList{"Language", "Firmware update", "Restore factory settings", "About"}
                             << 160 << 180;
    QTest::newRow("German") << 2 << "English"
                            << QStringList{"PC-Preset laden", "Als PC-Preset speichern", "Alle Presets laden",
                                           "Alle Presets speichern"}
                            << QStringList{"Sprache", "Firmware-Update", "Werkseinstellungen wiederherstellen", "Info"} << 200
                            << 180;
}

void TestWindow::menusPerLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, offered);
    QFETCH(QStringList, file);
    QFETCH(QStringList, option);
    QFETCH(int, fileWidth);
    QFETCH(int, optionWidth);
    // Set before the harness builds the window, so the menus are made in this language from the
    // start.
    gMac.var.language = uint16_t(language);
    WindowHarness h;
    QWidget *title = h.find<QWidget>("UITitleBar");
    // The title bar is known here only as a QWidget, so the signal is named by its text. The spy
    // gathers the codes of both menus in the order they are triggered.
    QSignalSpy codes(title, SIGNAL(sendUITitleBar_Signals_MenuOpt(int)));

    // The click returns with the menu still open, which lets the test examine it.
    QTest::mouseClick(h.find<QPushButton>("btnFile"), Qt::LeftButton);
    QMenu *menu = shownMenu(title);
    QVERIFY(menu);
    QCOMPARE(captions(menu), file);
    QCOMPARE(menu->minimumWidth(), fileWidth);
    QVERIFY2(entryFaults(menu).isEmpty(), qPrintable(entryFaults(menu).join('\n')));
    // Offline, the whole-device commands refuse and the chooser of the others is cancelled.
    int chooserAsked = 0;
    setFileChooser([&chooserAsked](QWidget *, FileChoice, const QString &, const QString &, const QString &,
                                   const QString &) {
        ++chooserAsked;
        return QString();
    });
    // The lambda above refers to the local counter, so it must be taken out before this function
    // ends, even after a failed check.
    const auto restoreChooser = qScopeGuard([] { setFileChooser({}); });
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            action->trigger();
    }
    // Two of the four entries get as far as asking for a file. The empty name they receive counts
    // as a cancelled choice.
    QCOMPARE(chooserAsked, 2);
    menu->close();

    QTest::mouseClick(h.find<QPushButton>("btnOption"), Qt::LeftButton);
    menu = shownMenu(title);
    QVERIFY(menu);
    QCOMPARE(captions(menu), option);
    QCOMPARE(menu->minimumWidth(), optionWidth);
    // The first entry holds the language submenu. The loop below skips it, so the language does
    // not change before the remaining entries have been triggered.
    QMenu *languages = menu->actions().first()->menu();
    QVERIFY(languages);
    QCOMPARE(captions(languages), QStringList{offered});
    // Offline the firmware and factory commands refuse; the about box opens.
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator() && !action->menu())
            action->trigger();
    }
    h.find<QWidget>("DialogAboutUs")->close();
    // Last: a new language builds new menus.
    languages->actions().first()->trigger();
    menu->close();

    QList<int> sent;
    for (const QList<QVariant> &code : codes)
        sent << code.at(0).toInt();
    // The file entries send 200 to 203 in menu order. The option entries after the submenu send
    // 103, 101 and 108. The language choice comes last: started in English it picks German and
    // sends 107, started in German it picks English and sends 106.
    QCOMPARE(sent, (QList<int>{200, 201, 202, 203, 103, 101, 108, language == 1 ? 107 : 106}));
}

void TestWindow::hiddenControlsStayHidden()
{
    WindowHarness h;
    // A refresh sets the controls again and could show a hidden one, so the checks come after it.
    h.window()->refreshAll();
    QWidget *title = h.find<QWidget>("UITitleBar");
    // isHidden is true only for a widget that is itself hidden, not for one whose parent merely is
    // not shown. btnEncrypt, lbMainS and btnConnect exist in the panel too, and there they must be
    // visible.
    for (const char *name : {"btnLink", "btnEncrypt", "btnInputSource", "lbMainS", "btnConnect", "btnMenu"})
        QVERIFY2(title->findChild<QWidget *>(name)->isHidden(), name);
    QWidget *panel = h.find<QWidget>("UIMMainVol");
    for (const char *name : {"lbMainVol", "sbMainVol", "btnMainVolTitle", "btnMainVol"})
        QVERIFY2(panel->findChild<QWidget *>(name)->isHidden(), name);
    for (const char *name : {"btnEncrypt", "lbMainS", "btnConnect", "cbInputSource", "btnBTF"})
        QVERIFY2(panel->findChild<QWidget *>(name)->isVisible(), name);
}

void TestWindow::sourceComboShowsAndSends_data()
{
    QTest::addColumn<int>("unitSource");
    QTest::addColumn<QString>("shown");
    // One key press moves the choice by one item. A unit source of 5 is shown as item 4, so Up
    // gives 3, which also proves which item was shown.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("chosen");
    // A stored 5 (USB drive) shows as coaxial and is not written back.
    QTest::newRow("USB drive shown as coaxial, then line input") << 5 << "Coaxial" << int(Qt::Key_Up) << 3;
    QTest::newRow("last item: coaxial") << 3 << "Line input" << int(Qt::Key_Down) << 4;
    QTest::newRow("first item: optical") << 1 << "Hi.Level" << int(Qt::Key_Up) << 0;
}

void TestWindow::sourceComboShowsAndSends()
{
    QFETCH(int, unitSource);
    QFETCH(QString, shown);
    QFETCH(int, key);
    QFETCH(int, chosen);
    WindowHarness h;
    // Set in the unit before connecting, so the window gets the value by the normal
    // synchronisation.
    sim::editState(0, [unitSource](sim::UnitState &s) { s.inputSource[0] = uint8_t(unitSource); });
    QVERIFY(h.connectAndSync());
    UnitKeptCheck kept;
    // Names the one byte that this test may change in the unit; the check at the end covers the
    // rest.
    kept.edited(UnitArea::Block, INPUT_SOURCE_DATA, offsetof(InputSourceBlock, inputSource), 1);
    auto *combo = h.find<QComboBox>("cbInputSource");
    QCOMPARE(combo->currentText(), shown);
    h.window()->refreshAll();
    // Without this wait a write still on its way would be missed, and the count of 0 below would
    // pass wrongly.
    QVERIFY(waitForLinkIdle());
    {
        MutexLock lock(gMac.modelMutex);
        // The stored value must still be the unit's, for example 5, and not the 4 of the item
        // shown for it.
        QCOMPARE(int(gMac.data.inputSourceData.inputSource), unitSource);
    }
    QCOMPARE(sourceWrites(), 0);

    // A choice of the user is written and sent.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key(key));
    QCOMPARE(combo->currentIndex(), chosen);
    // The choice travels through the link thread, so the unit's state is polled until it arrives
    // or the time is up.
    QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).inputSource[0]), chosen, kLinkWaitMs);
    QCOMPARE(sourceWrites(), 1);
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

// The unit refuses the source on every send: the window says so, shows the
// source the unit plays, and stays connected.
void TestWindow::refusedSourceIsSaidAndShownBack()
{
    WindowHarness h;
    sim::editState(0, [](sim::UnitState &s) { s.inputSource[0] = 1; });
    QVERIFY(h.connectAndSync());
    // Nothing is declared as edited: after the refusals the unit must be entirely as it was.
    const UnitKeptCheck kept;
    sim::Faults refuse;
    refuse.target = {FT_WRITE, 0, DT_SYSTEM, INPUT_SOURCE_DATA, -1};
    // Far more than the sends that follow, so the unit cannot run out of refusals and accept a
    // repeat.
    refuse.refusedFrames = 1000;
    sim::setFaults(0, refuse);
    auto *combo = h.find<QComboBox>("cbInputSource");
    const QString shown = combo->currentText();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    // The combo shows the new choice at once, before the unit has answered. Without this check,
    // the later return to the old text would prove nothing.
    QVERIFY(combo->currentText() != shown);
    QTRY_COMPARE_WITH_TIMEOUT(h.messageText(), QString("The amplifier refused the setting: the value it reports is shown."),
                              kLinkWaitMs);
    QCOMPARE(combo->currentText(), shown);
    // One choice is sent three times in all before the window gives up.
    QCOMPARE(sourceWrites(), 3);
    QCOMPARE(h.linkEvents(UPDATE_COMM_FAILED), 0);
    QVERIFY(gMac.var.isConnected);
    QVERIFY(h.dismissMessage());
    // The unit would accept the source from here on. The count must still be 3 once the link is
    // idle, which shows that the refused choice was dropped and not kept for later.
    sim::setFaults(0, sim::Faults());
    QVERIFY(waitForLinkIdle());
    QCOMPARE(sourceWrites(), 3);
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestWindow::hiddenSourceDialogReselectsCombo()
{
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    // Only direct children of the panel count. The size is checked before the first element is
    // used.
    const auto chooser = h.find<QWidget>("UIMMainVol")->findChildren<InputSourceDialog *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(chooser.size(), 1);
    QVERIFY(chooser[0]->isHidden());
    UnitKeptCheck kept;
    kept.edited(UnitArea::Block, INPUT_SOURCE_DATA, offsetof(InputSourceBlock, inputSource), 1);
    auto *combo = h.find<QComboBox>("cbInputSource");
    const int before = combo->currentIndex();
    // Picks an item other than the shown one, so that the change can be seen: 2 normally, and 1 if
    // 2 is already shown.
    const int chosen = before == 2 ? 1 : 2;
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.inputSourceData.inputSource = uint8_t(chosen);
    }
    // The new source is already in the model, and the lock is released, when the signal goes out.
    // The combo has to take its value from there, since the signal carries none.
    emit chooser[0]->updateSource();
    // Checked without waiting: the combo changes during the emit. Only the way to the unit needs
    // the polling below.
    QCOMPARE(combo->currentIndex(), chosen);
    QTRY_COMPARE_WITH_TIMEOUT(int(sim::state(0).inputSource[0]), chosen, kLinkWaitMs);
    QVERIFY(chooser[0]->isHidden());
    QVERIFY(waitForLinkIdle());
    QVERIFY_MODEL_MATCHES_UNIT();
    QVERIFY_MIRROR_MATCHES_UNIT();
    QVERIFY_UNIT_KEPT_UNEDITED(kept);
}

void TestWindow::refreshNeverWritesData()
{
    WindowHarness h;
    QVERIFY(h.connectAndSync());
    {
        MutexLock lock(gMac.modelMutex);
        // The combo shows 5 as item 4, so a refresh that wrote the shown item back would turn 5
        // into 4 and fail the comparison.
        gMac.data.inputSourceData.inputSource = 5;
        gMac.data.masterData.btPriority = 1;
        gMac.data.output[0].encryptBytes[0] = '1';
        gMac.data.output[3].band[4].gain = 700;
        gMac.data.groupName[2] = "Club";
        // Both copies are made equal under the same lock, so a difference in the outputs at the
        // end can only have arisen afterwards.
        gMac.dataSent = gMac.data;
    }
    gMac.var.isEncrypted = true;
    const QByteArray before = workingCopyBytes();
    h.window()->refreshAll();
    // The second refresh starts from editors already filled by the first, a different case from
    // filling them anew.
    h.window()->refreshAll();
    QCOMPARE(workingCopyBytes(), before);
    MutexLock lock(gMac.modelMutex);
    QVERIFY(std::memcmp(&gMac.data.output, &gMac.dataSent.output, sizeof gMac.data.output) == 0);
}

namespace {

// What the crossover editor and the EQ page show of the current output: the
// high-pass frequency field and band 5's gain field.
struct ShownChannel {
    QString hpFreq;
    QString gain;
    // QCOMPARE needs this to compare two of them.
    bool operator==(const ShownChannel &o) const { return hpFreq == o.hpFreq && gain == o.gain; }
};

// Reads the texts in the fields, not the model, so a field that was not refreshed shows its old
// value. Item names count from 1, so eqItem_5 belongs to band[4] in the model.
ShownChannel shownChannel(const WindowHarness &h)
{
    auto *eqItem = h.find<UIEQ>("OutEQQW")->findChild<QWidget *>("eqItem_5");
    return {h.find<UIOutHLFilter>("OutHLFilterQW")->findChild<QLineEdit *>("leFreqH")->text(),
            eqItem->findChild<QLineEdit *>("leG")->text()};
}

// Builds the texts the fields would show if they were up to date; a frequency of 120 becomes
// "120Hz". Comparing this with shownChannel tells a refreshed page from a stale one.
ShownChannel storedChannel(int ch)
{
    MutexLock lock(gMac.modelMutex);
    return {QString::asprintf("%dHz", gMac.data.output[ch].crossover.hpFreq), gainText(gMac.data.output[ch].band[4].gain)};
}

// Changes the stored values of one output without telling any editor.
void changeBehindPage(int ch, uint16_t hpFreq, int16_t gain)
{
    MutexLock lock(gMac.modelMutex);
    gMac.data.output[ch].crossover.hpFreq = hpFreq;
    gMac.data.output[ch].band[4].gain = gain;
}

} // namespace

void TestWindow::containerRefreshesOncePerChannel()
{
    WindowHarness h;
    auto *strips = h.find<UIOutCh>("OutCHQW");
    auto *crossover = h.find<UIOutHLFilter>("OutHLFilterQW");
    auto *eq = h.find<UIEQ>("OutEQQW");
    // Acts like a click on a strip: the channel is stored first and then announced. The lock ends
    // before the signal, because the slots run within the call and read the model themselves.
    const auto selectStrip = [strips](int ch) {
        {
            MutexLock lock(gMac.modelMutex);
            gMac.var.outCh = uint16_t(ch);
        }
        QMetaObject::invokeMethod(strips, "sendUIOutCh_Signals_Fun_UpdateChannelUI");
    };
    changeBehindPage(0, 120, 650);
    changeBehindPage(3, 250, 700);
    // The first selection refreshes even channel 0, the one already current.
    selectStrip(0);
    QCOMPARE(shownChannel(h), storedChannel(0));
    changeBehindPage(0, 130, 660);
    selectStrip(0);
    // The model already holds 130 and 660, but the fields keep 120 and 650: selecting the current
    // channel again does not refresh.
    QCOMPARE(shownChannel(h), (ShownChannel{"120Hz", gainText(650)}));

    selectStrip(3);
    QCOMPARE(shownChannel(h), storedChannel(3));
    const ShownChannel shown3 = shownChannel(h);
    changeBehindPage(3, 300, 720);
    selectStrip(3);
    // The same for channel 3, where 300 and 720 stay unseen. These unshown values let the steps
    // below tell which editor each signal refreshes.
    QCOMPARE(shownChannel(h), shown3);

    // A delay-unit change re-shows only the strips' delay texts.
    QMetaObject::invokeMethod(crossover, "sendUIOutHLFilter_singals_Update", Q_ARG(int, 3), Q_ARG(int, 3));
    QCOMPARE(shownChannel(h).gain, shown3.gain);
    // A crossover edit redraws the EQ page.
    QMetaObject::invokeMethod(crossover, "sendDataChange");
    // The gain now shows the stored 720, while the frequency field still has its old 250Hz: this
    // signal reaches the EQ page but does not refill the crossover editor that sent it.
    QCOMPARE(shownChannel(h).gain, gainText(720));
    QCOMPARE(shownChannel(h).hpFreq, shown3.hpFreq);
    // A handle dragged in the EQ graph re-shows the crossover fields.
    QMetaObject::invokeMethod(eq, "sendEQGraphHLPassDataChange");
    QCOMPARE(shownChannel(h), storedChannel(3));
    // A strip's data change refreshes all three editors.
    changeBehindPage(3, 400, 610);
    QMetaObject::invokeMethod(strips, "sendUIOutCh_Signals_Fun_UpdateChannelData");
    QCOMPARE(shownChannel(h), storedChannel(3));
}

void TestWindow::startsWithoutAmplifier_data()
{
    QTest::addColumn<int>("language");
    // The order must match the list of widgets read in the test, from the file button to the
    // connection state.
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("English") << 1 << QStringList{"File", "Option", "Preset", "Load", "Save", "Encrypt", "Source",
                                                 "Bt auto-connect", "Not connected"};
    QTest::newRow("German") << 2 << QStringList{"Datei", "Optionen", "Preset", "Laden", "Speichern",
                                                "Verschlüsseln", "Quelle", "Bt-Autoverbindung", "Getrennt"};
}

void TestWindow::startsWithoutAmplifier()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    gMac.var.language = uint16_t(language);
    // The program's own font, which decides what fits.
    const QFont defaultFont = QApplication::font();
    // Set before the window is built, so the widgets are laid out with this font.
    QApplication::setFont(appFont(12));
    // Refers to defaultFont, which is declared earlier and therefore outlives the guard.
    const auto restoreFont = qScopeGuard([&defaultFont] { QApplication::setFont(defaultFont); });
    WindowHarness h(0);
    h.startLink();
    QTest::qWait(kSettleMs);
    QVERIFY(!gMac.var.isConnected);
    QVERIFY(!h.isMessageShown());
    QVERIFY(h.find<QWidget>("RateOfProgressQW")->isHidden());
    // The last encrypt, source and connection widgets are looked up within the panel, because the
    // title bar has hidden ones of the same names.
    const QStringList shown{text(h, "btnFile"), text(h, "btnOption"), text(h, "lbCurEFFTitle"),
                            text(h, "btnEffectCall"), text(h, "btnEffectSave"),
                            h.find<QWidget>("UIMMainVol")->findChild<QPushButton *>("btnEncrypt")->text(),
                            h.find<QWidget>("UIMMainVol")->findChild<QLabel *>("lbMainS")->text(), text(h, "lbEF"),
                            h.find<QWidget>("UIMMainVol")->findChild<QPushButton *>("btnConnect")->text()};
    QCOMPARE(shown, texts);
    // A text wider than its label is cut off on screen.
    for (const QLabel *label : h.find<QWidget>("UIMMainVol")->findChildren<QLabel *>()) {
        // Hidden and empty labels cut nothing off. The others are measured with their own font
        // against the area inside their margins.
        if (label->isVisible() && !label->text().isEmpty())
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                     qPrintable(label->objectName() + ": " + label->text()));
    }
}

void TestWindow::closeFadesAndEndsThreads()
{
    // Held by pointer so that the test can destroy the window and its link midway and still check
    // the spies afterwards.
    auto h = std::make_unique<WindowHarness>();
    QVERIFY(h->connectAndSync());
    MainWindow *w = h->window();
    COMThread *link = h->link();
    // Both spies are set up before the close, while the threads run, so their end cannot be
    // missed.
    QSignalSpy sendingEnded(link, &QThread::finished);
    QSignalSpy receivingEnded(link->usb(), &QThread::finished);
    QTest::mouseClick(h->find<QPushButton>("btnClose"), Qt::LeftButton);
    // An opacity below 1 with the window still visible shows a fade; a window that was simply
    // hidden would fail one of these two checks.
    QTRY_VERIFY_WITH_TIMEOUT(w->windowOpacity() < 1.0, kLinkWaitMs);
    QVERIFY(w->isVisible());  // still fading
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), kLinkWaitMs);
    // The window and link pointers dangle from here on. Only the spies are used, and they keep
    // their counts after the threads are gone.
    h.reset();
    // Exactly one finished signal from each thread: both left their run normally, and neither was
    // started again during the close.
    QCOMPARE(sendingEnded.size(), 1);
    QCOMPARE(receivingEnded.size(), 1);
}

// The include after this line brings in the generated meta-object code, which a Q_OBJECT class
// defined in a source file needs, and it has to follow the class.
TESSALY_SHARDED_TEST_MAIN(TestWindow)
#include "tst_window.moc"
