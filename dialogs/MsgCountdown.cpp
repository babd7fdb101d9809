/*
 * Shows one message box and hides it after a number of ticks worked out from its text. showMsg
 * sets the count and starts the owner's timer if one was given, tick counts down and stops that
 * timer at zero, and endReading cuts the count short. A count of zero means nothing is running
 * down, which is also the state of a message waiting to be dismissed.
 */
#include "MsgCountdown.h"

#include "DialogShowMsg.h"

#include <QRegularExpression>
#include <QTimer>

namespace {

// Reading speed: seven words in twenty ticks (two seconds).
constexpr int kWordsPerStep = 7;
constexpr int kTicksPerStep = 20;
// Two characters of Chinese read as one word.
constexpr int kHanPerWord = 2;

int wordCount(const QString &text)
{
    int words = 0;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const QString &word : text.split(space, Qt::SkipEmptyParts)) {
        int han = 0;
        for (const QChar c : word)
            han += c.script() == QChar::Script_Han ? 1 : 0;
        // Three Han characters make (3 + 1) / 2 = 2 words; other characters in the same run add
        // nothing.
        words += han == 0 ? 1 : (han + kHanPerWord - 1) / kHanPerWord;
    }
    return words;
}

} // namespace

MsgCountdown::MsgCountdown(QWidget *owner) : msgBox(new DialogShowMsg(owner)) {}

int MsgCountdown::readingTicks(const QString &text)
{
    // Rounded up: 8 words give (160 + 6) / 7 = 23 ticks, while 7 or fewer give the minimum of 20.
    const int ticks = (wordCount(text) * kTicksPerStep + kWordsPerStep - 1) / kWordsPerStep;
    return qMax(kMinTicks, ticks);
}

void MsgCountdown::showMsg(int type, const QString &title, const QString &msg, MsgStay stay)
{
    untilDismissed = stay == MsgStay::UntilDismissed;
    // Sized for its text before it shows, so it opens centred whole.
    msgBox->setMsg(type, title, msg, untilDismissed);
    if (msgBox->isHidden()) {
        msgBox->setModal(true);
        msgBox->show();
    }
    msgCountdown = untilDismissed ? 0 : readingTicks(msg);
    if (!timer)
        return;
    if (untilDismissed)
        timer->stop();
    else if (!timer->isActive())
        timer->start();
}

void MsgCountdown::tick()
{
    if (msgCountdown == 0)
        return;
    if (--msgCountdown != 0)
        return;
    msgBox->hide();
    if (timer)
        timer->stop();
}

void MsgCountdown::endReading()
{
    if (untilDismissed || msgBox->isHidden())
        return;
    msgCountdown = 0;
    msgBox->hide();
    if (timer)
        timer->stop();
}

bool MsgCountdown::isCounting() const
{
    return msgCountdown != 0 || (untilDismissed && msgBox->isVisible());
}
