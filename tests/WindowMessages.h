/*
 * Catches the window's messages by replacing Qt's process-wide message handler. Lines with the
 * showMsg prefix go into one static list behind a mutex, since logging may come from several
 * threads. Keep one object alive at a time: destroying one clears the list for all.
 */
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <mutex>

// Every message the main window showed while this object lives, title and
// text, from its debug log: a message replaced at once is still seen.
class WindowMessages {
public:
    WindowMessages()
    {
        QLoggingCategory::setFilterRules("tessaly.*.debug=true");
        previous = qInstallMessageHandler(&WindowMessages::handler);
    }
    ~WindowMessages()
    {
        qInstallMessageHandler(previous);
        // Turns debug output off everywhere rather than restoring earlier rules.
        QLoggingCategory::setFilterRules("*.debug=false");
        std::lock_guard<std::mutex> lock(mutex());
        shown().clear();
    }
    static bool contains(const QString &text)
    {
        std::lock_guard<std::mutex> lock(mutex());
        // Matches a whole entry, not part of one.
        return shown().contains(text);
    }
    static QStringList all()
    {
        std::lock_guard<std::mutex> lock(mutex());
        return shown();
    }

private:
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList &shown()
    {
        static QStringList l;
        return l;
    }
    static void handler(QtMsgType, const QMessageLogContext &, const QString &line)
    {
        static const QString prefix("showMsg: ");
        // Other lines are dropped, warnings included.
        if (!line.startsWith(prefix))
            return;
        std::lock_guard<std::mutex> lock(mutex());
        shown() << line.mid(prefix.size());
    }
    QtMessageHandler previous;
};
