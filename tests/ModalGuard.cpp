/*
 * Fails the running test when a modal run opens that it did not announce, and closes the window so
 * the test can go on. An application-wide event filter notices modal windows being shown and
 * schedules checkRun, which asks the live RunsExpected scopes first and the expectations added by
 * expect second. A scope covers matching runs for as long as it lives; an expectation covers one
 * run and lapses with its test case or context.
 */
#include "ModalGuard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace modalguard {
namespace {

struct Expectation {
    std::function<bool(const QWidget *)> matches;
    QPointer<const QObject> context;
    // Tells an expectation made without a context from one whose context was destroyed; the
    // pointer is null in both.
    bool hasContext = false;
    QByteArray testCase;
};

std::vector<Expectation> expectations;
std::vector<const RunsExpected *> runsExpected;

QByteArray runningCase()
{
    const char *function = QTest::currentTestFunction();
    if (!function)
        return QByteArray();
    const char *tag = QTest::currentDataTag();
    // The data tag is part of the name, so an expectation made in one data row lapses in the next.
    return QByteArray(function) + '/' + (tag ? tag : "");
}

// Takes the first live expectation of the running case that accepts `window`.
bool takeExpectation(const QWidget *window)
{
    const QByteArray now = runningCase();
    for (auto it = expectations.begin(); it != expectations.end();) {
        const bool lapsed = it->testCase != now || (it->hasContext && !it->context);
        if (lapsed) {
            it = expectations.erase(it);
            continue;
        }
        if (it->matches(window)) {
            expectations.erase(it);
            return true;
        }
        ++it;
    }
    return false;
}

void closeRun(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->done(-1);
    else
        window->close();
}

// Called once the shown window's first events are handled: inside its own
// event loop when it runs modally, back in the caller's when it was only shown.
void checkRun(const QPointer<QWidget> &window, int loopLevelAtShow)
{
    if (!window || !window->isVisible() || QApplication::activeModalWidget() != window)
        return;
    // A modal run has its own event loop: shown at level 1, it is checked at level 2. A window
    // that was only shown is checked back at level 1 and passes.
    if (QThread::currentThread()->loopLevel() <= loopLevelAtShow)
        return;
    // Scopes are asked first, so a run they cover uses up no expectation.
    const bool inScope = std::any_of(runsExpected.begin(), runsExpected.end(),
                                     [&window](const RunsExpected *scope) { return scope->accepts(window); });
    if (inScope || takeExpectation(window))
        return;
    const QString what = QStringLiteral("A modal window the case did not expect opened: ") + describe(window);
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
    else
        qWarning("%s", qPrintable(what));
    closeRun(window);
}

class Guard : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!widget->isWindow() || !widget->isModal())
            return false;
        const QPointer<QWidget> window(widget);
        const int level = QThread::currentThread()->loopLevel();
        // At the Show event the modal loop has not started yet, so the check is put off until
        // events are next handled. With widget as context, it is dropped if the window is
        // destroyed first.
        QTimer::singleShot(0, widget, [window, level] { checkRun(window, level); });
        return false;
    }
};

void install()
{
    auto *guard = new Guard;
    guard->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(guard);
}

} // namespace

// Runs install when the application object is constructed, so a test program need not call it.
Q_COREAPP_STARTUP_FUNCTION(install)

void expect(const std::function<bool(const QWidget *)> &matches, const QObject *context)
{
    expectations.push_back({matches, context, context != nullptr, runningCase()});
}

RunsExpected::RunsExpected(std::function<bool(const QWidget *)> matches) : matches(std::move(matches))
{
    runsExpected.push_back(this);
}

RunsExpected::~RunsExpected()
{
    // The list holds bare addresses; one left behind would be used by checkRun after its object is
    // gone.
    runsExpected.erase(std::find(runsExpected.begin(), runsExpected.end(), this));
}

QString describe(const QWidget *window)
{
    QString text = QString::fromLatin1(window->metaObject()->className()) + " \"" + window->windowTitle() + '"';
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            text += " | " + label->text();
    }
    return text;
}

} // namespace modalguard
