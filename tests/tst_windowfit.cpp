// The main window on a real X server of a given size and scale: it opens
// inside the screen showing its connect state, every control can be scrolled
// to and clicked, and its title bar stays on the screen however it is
// dragged. Every dialog the window opens does the same: it opens inside the
// screen, its controls can be scrolled to and clicked, and a drag keeps it
// inside. Each screen is its own
// Xvfb, and the window runs in a copy of this program started on it.
#include "tools/screenshots/ShotRegistry.h"
#include "PaintRecorder.h"
#include "TestWaits.h"

#include "app/MainWindow.h"
#include "app/PageScrollArea.h"
#include "app/ScreenFit.h"
#include "app/StartUp.h"
#include "base/LangTable.h"
#include "base/Setting.h"
#include "control/MessageKind.h"
#include "dialogs/DialogShowMsg.h"
#include "dialogs/MsgCountdown.h"
#include "dialogs/UIDialogTitleBar.h"
#include "sim/SimControl.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QSettings>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Set in the copy that shows the window: the checks of WindowOnScreen run there.
constexpr char kOnScreenVariable[] = "TESSALY_WINDOW_ON_SCREEN";
constexpr int kServerStartMs = 10000;

void sendMouse(QWidget *target, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, target->mapFromGlobal(global), global, button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Presses the left button on `target` at `from`, moves by `by`, releases there.
void drag(QWidget *target, QPoint from, QPoint by)
{
    sendMouse(target, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    sendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseMove, from + by, Qt::NoButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton);
}

bool isControl(const QWidget *w)
{
    return (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w)
            || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
            || qobject_cast<const QAbstractSlider *>(w))
        && !qobject_cast<const QScrollBar *>(w);
}

QString describe(const QWidget *w)
{
    return QString("%1 %2 at %3,%4 %5x%6")
        .arg(w->metaObject()->className(), w->objectName())
        .arg(w->mapToGlobal(QPoint()).x())
        .arg(w->mapToGlobal(QPoint()).y())
        .arg(w->width())
        .arg(w->height());
}

// What the copy's log says of its failure: its failed checks, else its end
// (a sanitizer's report), short enough for the message of one check.
QString failureOf(const QString &log)
{
    QStringList lines;
    const QStringList all = log.split('\n');
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].startsWith("FAIL!"))
            lines << all[i] << (i + 1 < all.size() ? all[i + 1] : QString());
    }
    return lines.isEmpty() ? log.right(800) : lines.join('\n');
}

QRect globalRect(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint()), w->size());
}

// Scrolls the whole of `control` into the view of `scroll` (a line edit alone
// would be scrolled to its cursor).
void scrollToWhole(QScrollArea *scroll, QWidget *control)
{
    const QPoint middle = control->mapTo(scroll->widget(), control->rect().center());
    scroll->ensureVisible(middle.x(), middle.y(), control->width() / 2 + 1, control->height() / 2 + 1);
}

// What is wrong with reaching `control` of its dialog: scrolled into view where a
// scroll area holds it, it lies inside the screen and takes a click at its middle.
QString unreachable(QWidget *control, const QRect &screen)
{
    for (QWidget *w = control->parentWidget(); w && w != control->window(); w = w->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
            scrollToWhole(scroll, control);
            if (!globalRect(scroll->viewport()).contains(globalRect(control)))
                return describe(control) + " is not scrolled into view";
        }
    }
    if (!screen.contains(globalRect(control)))
        return describe(control) + " lies off the screen";
    QWidget *hit = QApplication::widgetAt(control->mapToGlobal(control->rect().center()));
    if (!hit || (hit != control && !control->isAncestorOf(hit)))
        return describe(control) + " under " + (hit ? describe(hit) : QString("nothing"));
    return QString();
}

// What is wrong with the texts the panel shows: a label's, a button's or a
// list's text that is not drawn whole inside its widget.
QStringList cutTexts(QWidget *panel)
{
    PaintRecorder recorder(panel->size(), 1);
    panel->render(&recorder);
    QStringList faults;
    for (QWidget *w : panel->findChildren<QWidget *>()) {
        QString text;
        if (auto *label = qobject_cast<QLabel *>(w))
            text = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            text = button->text();
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            text = combo->currentText();
        if (text.isEmpty() || !w->isVisibleTo(panel))
            continue;
        QString cut;
        QString drawn = recorder.textIn(QRectF(QRect(w->mapTo(panel, QPoint()), w->size())), &cut);
        // A wrapped label draws its lines without the spaces it broke them at.
        auto *label = qobject_cast<QLabel *>(w);
        if (label && label->wordWrap()) {
            const QRegularExpression space(QStringLiteral("\\s"));
            drawn.remove(space);
            text.remove(space);
        }
        if (drawn != text)
            faults << QString("%1 shows \"%2\" of \"%3\"").arg(describe(w), drawn, text);
        if (!cut.isEmpty())
            faults << describe(w) + ": " + cut;
    }
    return faults;
}

} // namespace

// Runs in the copy on the X server: the window as the program opens it.
class WindowOnScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // No unit plugged in: no connect-time read lays its progress over the page.
        sim::reset(0);
        readStartupSettings();
        window = buildMainWindow();
        window->showOnScreen();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        scroll = window->findChild<PageScrollArea *>();
        QVERIFY(scroll);
    }
    void cleanupTestCase() { window.reset(); }

    void opensInsideTheScreen();
    void opensShowingItsConnectState();
    void everyControlCanBeReached();
    void everyDialogKeepsInsideTheScreen();
    void titleBarStaysOnScreen_data();
    void titleBarStaysOnScreen();
    void resizeStaysOnScreen();
    void topPanelTextsShowWhole();
    void longestMessageShowsWhole();

private:
    QRect available() const { return window->screen()->availableGeometry(); }
    // The window's top, from its frame's top edge to the title bar's bottom.
    QRect titleBand() const
    {
        const QWidget *bar = window->findChild<QWidget *>("UITitleBar");
        return QRect(window->frameGeometry().topLeft(), QSize(window->width(), bar->mapTo(window.get(), QPoint(0, bar->height())).y()));
    }

    std::unique_ptr<MainWindow> window;
    PageScrollArea *scroll = nullptr;
};

void WindowOnScreen::opensInsideTheScreen()
{
    const QRect area = available();
    QVERIFY2(area.contains(window->frameGeometry()),
             qPrintable(QString("window %1,%2 %3x%4 on %5x%6")
                            .arg(window->x()).arg(window->y()).arg(window->width()).arg(window->height())
                            .arg(area.width()).arg(area.height())));
    const QSize whole = window->sizeHint();
    if (whole.width() <= area.width() && whole.height() <= area.height()) {
        // Room enough: the window as it was designed, nothing scrolled.
        QCOMPARE(window->size(), whole);
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    }
}

// The top panel's connect state shows as the window opens, nothing scrolled:
// on a narrow screen the panel keeps to the window's width.
void WindowOnScreen::opensShowingItsConnectState()
{
    QWidget *panel = window->findChild<QWidget *>("UIMMainVol");
    QVERIFY(panel);
    auto *state = panel->findChild<QPushButton *>("btnConnect");
    QVERIFY(state && state->isVisible());
    QCOMPARE(scroll->horizontalScrollBar()->value(), 0);
    QVERIFY2(available().contains(globalRect(state)), qPrintable(describe(state)));
    const QPoint middle = state->mapToGlobal(state->rect().center());
    QVERIFY2(QApplication::widgetAt(middle) == state, qPrintable(describe(state)));
}

// Every text of the top panel shows whole at the width the window opens
// with and at the least width it can be given.
void WindowOnScreen::topPanelTextsShowWhole()
{
    QWidget *panel = window->findChild<QWidget *>("UIMMainVol");
    QVERIFY(panel);
    const QSize opened = window->size();
    QStringList faults;
    for (const int width : {opened.width(), window->minimumWidth()}) {
        window->resize(width, opened.height());
        QTRY_COMPARE(window->width(), width);
        QApplication::processEvents();
        for (const QString &fault : cutTexts(panel))
            faults << QString("window %1 wide: %2").arg(width).arg(fault);
    }
    window->resize(opened);
    QTRY_COMPARE(window->size(), opened);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

// The window's message box with the longest text opens inside the screen, its
// text drawn whole, its OK button in reach, and goes with OK.
void WindowOnScreen::longestMessageShowsWhole()
{
    auto *box = window->findChild<DialogShowMsg *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(box);
    window->showMsg(kMsgResult, langText("提示"), longestTableText(), MsgStay::UntilDismissed);
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QVERIFY2(available().contains(box->frameGeometry()), qPrintable(describe(box)));
    QStringList faults = cutTexts(box);
    auto *ok = box->findChild<QPushButton *>("btnOK");
    const QString fault = unreachable(ok, window->screen()->geometry());
    if (!fault.isEmpty())
        faults << fault;
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(box->isHidden());
}

// Every control of the title bar and of the scrolled area, scrolled into view,
// lies inside the screen and takes a click at its middle.
void WindowOnScreen::everyControlCanBeReached()
{
    const QRect screen = window->screen()->geometry();
    QList<QWidget *> reached;
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (!isControl(control) || !control->isVisibleTo(window.get()) || control->window() != window.get())
            continue;
        if (scroll->isAncestorOf(control)) {
            scrollToWhole(scroll, control);
            QVERIFY2(globalRect(scroll->viewport()).contains(globalRect(control)), qPrintable(describe(control)));
        }
        QVERIFY2(screen.contains(globalRect(control)), qPrintable(describe(control)));
        const QPoint middle = control->mapToGlobal(control->rect().center());
        QWidget *hit = QApplication::widgetAt(middle);
        QVERIFY2(hit && (hit == control || control->isAncestorOf(hit)),
                 qPrintable(describe(control) + " under " + (hit ? describe(hit) : QString("nothing"))));
        reached << control;
    }
    // The strips' bottom row, at the foot of the page, is among them.
    const QWidget *strips = window->findChild<QWidget *>("OutCHQW");
    QVERIFY(strips && !reached.isEmpty());
    const QWidget *lowest = *std::max_element(reached.begin(), reached.end(), [](QWidget *a, QWidget *b) {
        return a->mapTo(a->window(), QPoint(0, a->height())).y() < b->mapTo(b->window(), QPoint(0, b->height())).y();
    });
    QVERIFY2(strips->isAncestorOf(lowest), qPrintable(describe(lowest)));
}

// Every dialog the window opens (those it builds on first use opened by their
// buttons) opens inside the screen, every control of it can be scrolled to
// and clicked, and a drag of its title bar keeps it inside the screen.
void WindowOnScreen::everyDialogKeepsInsideTheScreen()
{
    for (const char *opens : {"btnMixer", "btnInput"}) {
        auto *button = window->findChild<QPushButton *>(opens);
        QVERIFY2(button, opens);
        button->click();
    }
    // One at a time, none over another.
    for (QDialog *dialog : window->findChildren<QDialog *>())
        dialog->hide();
    const QRect area = available();
    const QRect screen = window->screen()->geometry();
    QStringList faults;
    QStringList seen;
    for (QDialog *dialog : window->findChildren<QDialog *>()) {
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog)) {
            faults << describe(dialog) + " is not shown";
            continue;
        }
        seen << dialog->metaObject()->className();
        if (!area.contains(dialog->frameGeometry()))
            faults << describe(dialog) + " opens outside the screen";
        for (QWidget *control : dialog->findChildren<QWidget *>()) {
            if (!isControl(control) || !control->isVisibleTo(dialog) || control->window() != dialog)
                continue;
            const QString fault = unreachable(control, screen);
            if (!fault.isEmpty())
                faults << QString("%1: %2").arg(dialog->metaObject()->className(), fault);
        }
        if (auto *bar = dialog->findChild<UIDialogTitleBar *>()) {
            for (const QPoint by : {QPoint(5000, 5000), QPoint(-5000, -5000)}) {
                // On the bar left of its buttons.
                drag(bar, bar->mapToGlobal(QPoint(bar->height(), bar->height() / 2)), by);
                if (!area.contains(dialog->frameGeometry()))
                    faults << describe(dialog) + " dragged out of the screen";
            }
        }
        dialog->hide();
    }
    for (const char *name : {"DialogMixI", "DialogInputEQ", "DialogACK", "DialogUpgrade", "DialogEffCall"})
        QVERIFY2(seen.contains(name), name);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void WindowOnScreen::titleBarStaysOnScreen_data()
{
    QTest::addColumn<bool>("byTitleBar");
    QTest::addColumn<QPoint>("by");
    QTest::newRow("title bar up and left") << true << QPoint(-5000, -5000);
    QTest::newRow("title bar down and right") << true << QPoint(5000, 5000);
    QTest::newRow("title bar down and left") << true << QPoint(-5000, 5000);
    QTest::newRow("title bar up and right") << true << QPoint(5000, -5000);
    QTest::newRow("window margin up") << false << QPoint(0, -5000);
    QTest::newRow("window margin down and right") << false << QPoint(5000, 5000);
}

void WindowOnScreen::titleBarStaysOnScreen()
{
    QFETCH(bool, byTitleBar);
    QFETCH(QPoint, by);
    window->showOnScreen();
    QWidget *bar = window->findChild<QWidget *>("UITitleBar");
    QWidget *target = byTitleBar ? bar : window.get();
    // On the bar beside the product name; on the window, inside its left margin below the bar.
    const QPoint from = byTitleBar ? bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() / 2))
                                   : window->mapToGlobal(QPoint(4, window->height() / 2));
    const QRect before = titleBand();
    drag(target, from, by);
    const QRect band = titleBand();
    const QRect area = available();
    QVERIFY2(area.contains(band), qPrintable(QString("title at %1,%2").arg(band.x()).arg(band.y())));
    // Pushed as far as the screen lets it, and no further.
    QCOMPARE(band.left(), by.x() < 0 ? area.left() : by.x() > 0 ? area.right() - band.width() + 1 : before.left());
    QCOMPARE(band.top(), by.y() < 0 ? area.top() : by.y() > 0 ? area.bottom() - band.height() + 1 : before.top());
}

// A corner dragged past the screen's edge stops at it.
void WindowOnScreen::resizeStaysOnScreen()
{
    window->showOnScreen();
    window->resize(window->size() / 2);
    window->move(available().center() - window->rect().center());
    const QPoint corner = window->frameGeometry().topLeft();
    drag(window.get(), corner, QPoint(-5000, -5000));
    QCOMPARE(window->frameGeometry().topLeft(), available().topLeft());
    const QPoint far = window->frameGeometry().bottomRight();
    drag(window.get(), far, QPoint(5000, 5000));
    QCOMPARE(window->frameGeometry(), available());
}

// Runs here: starts an X server per screen and the copy on it.
class TestWindowFit : public QObject {
    Q_OBJECT

private slots:
    void keptOnScreen_data();
    void keptOnScreen();
    void openingFrame_data();
    void openingFrame();
    void fitsTheScreen_data();
    void fitsTheScreen();
};

void TestWindowFit::keptOnScreen_data()
{
    QTest::addColumn<QPoint>("wanted");
    QTest::addColumn<QSize>("band");
    QTest::addColumn<QPoint>("kept");
    // The area runs from (0, 40) to (1279, 719), a task bar above it.
    QTest::newRow("inside stays") << QPoint(10, 50) << QSize(1000, 35) << QPoint(10, 50);
    QTest::newRow("at the top-left corner") << QPoint(0, 40) << QSize(1000, 35) << QPoint(0, 40);
    QTest::newRow("above the area") << QPoint(10, -300) << QSize(1000, 35) << QPoint(10, 40);
    QTest::newRow("left of the area") << QPoint(-1, 50) << QSize(1000, 35) << QPoint(0, 50);
    QTest::newRow("right edge on the last pixel") << QPoint(280, 50) << QSize(1000, 35) << QPoint(280, 50);
    QTest::newRow("right of the area") << QPoint(281, 50) << QSize(1000, 35) << QPoint(280, 50);
    QTest::newRow("bottom edge on the last pixel") << QPoint(10, 685) << QSize(1000, 35) << QPoint(10, 685);
    QTest::newRow("below the area") << QPoint(10, 2000) << QSize(1000, 35) << QPoint(10, 685);
    QTest::newRow("as wide as the area") << QPoint(30, 50) << QSize(1280, 35) << QPoint(0, 50);
    // Wider than the area: it covers the area, and may slide along it no further.
    QTest::newRow("wider, pushed right") << QPoint(30, 50) << QSize(1500, 35) << QPoint(0, 50);
    QTest::newRow("wider, pushed left") << QPoint(-300, 50) << QSize(1500, 35) << QPoint(-220, 50);
    QTest::newRow("wider, within its slide") << QPoint(-100, 50) << QSize(1500, 35) << QPoint(-100, 50);
}

void TestWindowFit::keptOnScreen()
{
    QFETCH(QPoint, wanted);
    QFETCH(QSize, band);
    QFETCH(QPoint, kept);
    QCOMPARE(::keptOnScreen(wanted, band, QRect(0, 40, 1280, 680)), kept);
}

void TestWindowFit::openingFrame_data()
{
    QTest::addColumn<QSize>("whole");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("frame");
    const QSize whole(1270, 738);
    QTest::newRow("large screen: whole, centred") << whole << QRect(0, 0, 1920, 1080) << QRect(325, 171, 1270, 738);
    QTest::newRow("exactly its size") << whole << QRect(0, 0, 1270, 738) << QRect(0, 0, 1270, 738);
    QTest::newRow("720 high: its full height, room for the bar")
        << whole << QRect(0, 0, 1280, 720) << QRect(1, 0, 1278, 720);
    QTest::newRow("task bar above: below it") << whole << QRect(0, 48, 1366, 720) << QRect(44, 48, 1278, 720);
    QTest::newRow("narrow: its full width, room for the bar")
        << whole << QRect(0, 0, 1024, 768) << QRect(0, 11, 1024, 746);
    QTest::newRow("small both ways: the whole area") << whole << QRect(100, 0, 800, 600) << QRect(100, 0, 800, 600);
}

void TestWindowFit::openingFrame()
{
    QFETCH(QSize, whole);
    QFETCH(QRect, available);
    QFETCH(QRect, frame);
    QCOMPARE(::openingFrame(whole, 8, available), frame);
}

void TestWindowFit::fitsTheScreen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<int>("language");
    QTest::newRow("1024 x 768") << "1024x768x24" << "1" << 1;
    QTest::newRow("1024 x 768 German") << "1024x768x24" << "1" << 2;
    QTest::newRow("1280 x 720") << "1280x720x24" << "1" << 1;
    QTest::newRow("1920 x 1080 at 150 %") << "1920x1080x24" << "1.5" << 1;
    QTest::newRow("1920 x 1080") << "1920x1080x24" << "1" << 1;
}

void TestWindowFit::fitsTheScreen()
{
    QFETCH(QString, screen);
    QFETCH(QString, scale);
    QFETCH(int, language);
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty())
        QSKIP("Xvfb is not installed (tools/deps.sh installs it)");
    // The server picks a free display and writes its number to standard output.
    QProcess server;
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
    const auto stopServer = qScopeGuard([&server] {
        server.terminate();
        server.waitForFinished();
    });
    QVERIFY(server.waitForStarted(kServerStartMs));
    QByteArray display;
    QVERIFY(lookUntil([&] { return (display += server.readAllStandardOutput()).endsWith('\n'); },
                      [&] { server.waitForReadyRead(100); }));

    QTemporaryDir config;
    QSettings(config.path() + "/Vornak/Tessaly/settings.ini", QSettings::IniFormat)
        .setValue(SETTINGS_LANGUAGE, QString::number(language));
    QProcess copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kOnScreenVariable, "1");
    env.insert("DISPLAY", ":" + QString::fromLatin1(display.trimmed()));
    env.insert("QT_QPA_PLATFORM", "xcb");
    // The window paints without OpenGL; a machine's GL driver, loaded and unloaded
    // by the X platform, leaks where the leak check cannot name it.
    env.insert("QT_XCB_GL_INTEGRATION", "none");
    env.insert("QT_SCALE_FACTOR", scale);
    env.insert("XDG_CONFIG_HOME", config.path());
    copy.setProcessEnvironment(env);
    copy.setProcessChannelMode(QProcess::MergedChannels);
    copy.start(QCoreApplication::applicationFilePath(), {"-o", "-,txt"});
    QVERIFY(copy.waitForFinished(2 * kLinkWaitMs));
    const QString log = QString::fromUtf8(copy.readAll());
    QVERIFY2(copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0, qPrintable(failureOf(log)));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(kOnScreenVariable)) {
        QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
        QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
        QApplication app(argc, argv);
        WindowOnScreen checks;
        return QTest::qExec(&checks, argc, argv);
    }
    QCoreApplication app(argc, argv);
    TestWindowFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowfit.moc"
