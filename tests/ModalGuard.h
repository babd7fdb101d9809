#pragma once

// Every test executable links this guard. A modal run (a dialog's exec(), or
// any modal window whose own event loop started) that the running case did not
// declare fails the case at once, naming the window's class, title and texts,
// and is closed, so the case goes on instead of waiting for CTest's timeout.
// Windows shown modally without a loop of their own (the message boxes) are
// left alone: they block nothing. A run is told by the event loop its window's
// first events are handled in, so a case that starts an event loop of its own
// (QEventLoop::exec) while such a box is up is taken for one: the tests wait
// with QTest::qWait, which starts none.

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace modalguard {

// The running case expects one modal run of a window that `matches` accepts;
// the first such run takes it. It lapses when the case (function and data row)
// ends or `context` is destroyed.
void expect(const std::function<bool(const QWidget *)> &matches, const QObject *context = nullptr);

// While it lives, every modal run of a window that `matches` accepts (without
// one: every modal run) is expected: for a case that ends the runs itself, such
// as one that clicks every button and closes whatever opens.
class RunsExpected {
public:
    explicit RunsExpected(std::function<bool(const QWidget *)> matches = {});
    ~RunsExpected();
    RunsExpected(const RunsExpected &) = delete;
    RunsExpected &operator=(const RunsExpected &) = delete;

    bool accepts(const QWidget *window) const { return !matches || matches(window); }

private:
    std::function<bool(const QWidget *)> matches;
};

// The class, window title and every label's text of `window`, for a failure message.
QString describe(const QWidget *window);

} // namespace modalguard

// The running case expects one modal run of a window of type T.
template <typename T>
void expectModalRun(const QObject *context = nullptr)
{
    modalguard::expect([](const QWidget *w) { return qobject_cast<const T *>(w) != nullptr; }, context);
}
