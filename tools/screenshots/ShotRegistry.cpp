#include "ShotRegistry.h"

#include "base/LangTable.h"
#include "model/Defaults.h"
#include "model/MacState.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int kSettleMs = 150;
constexpr int kActivationBoundMs = 2000;

// A shown window turns active, and its first entry takes the focus, some
// events later: on a busy machine later than the settling pause.
void waitUntilActive(QWidget &widget)
{
    widget.activateWindow();
    settleShotUntil([&widget] { return QApplication::activeWindow() == widget.window(); }, kActivationBoundMs);
}

} // namespace

std::vector<Shot> &registeredShots()
{
    static std::vector<Shot> shots;
    return shots;
}

void settleShotUntil(const std::function<bool()> &done, int ms)
{
    // Wakes the wait at least this often, so the bound is kept with no event coming.
    QTimer wake;
    wake.start(10);
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void settleShot(int ms)
{
    settleShotUntil([] { return false; }, ms);
}

std::unique_ptr<QWidget> showShot(const Shot &shot, uint16_t language)
{
    // A picture shows the caret steadily, not in whatever phase of its blink it was taken.
    QApplication::setCursorFlashTime(0);
    // All of the model, preset names and the live state too: a screen shows
    // the same whichever screens were shown before it.
    resetModelToStart();
    gMac.var.language = language;
    std::unique_ptr<QWidget> widget = shot.build();
    widget->show();
    waitUntilActive(*widget);
    settleShot(kSettleMs);
    if (shot.act) {
        shot.act(*widget);
        settleShot(kSettleMs);
    }
    return widget;
}

QPixmap shotPicture(QWidget &widget)
{
    QPixmap picture = widget.grab();
    QPainter painter(&picture);
    for (QWidget *popup : QApplication::topLevelWidgets()) {
        const bool ownDialog = qobject_cast<QDialog *>(popup) && popup->parentWidget() == &widget;
        if (popup != &widget && popup->isVisible() && (popup->windowType() == Qt::Popup || ownDialog))
            painter.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - widget.mapToGlobal(QPoint(0, 0)), popup->grab());
    }
    return picture;
}

QStringList everyTableText()
{
    QStringList texts;
    const auto add = [&texts](const LangEntry &row) {
        const QString text = langText(QString::fromUtf16(row.zh.data(), int(row.zh.size())));
        texts << (text.contains("%1") ? text.arg(QStringLiteral("1, 2, 3, 4, 5, 6, 7, 8, 9, 10")) : text);
    };
    for (int i = 0; i < kLangRowCount; ++i)
        add(langTable[i]);
    for (int i = 0; i < kLangAddedRowCount; ++i)
        add(langTableAdded[i]);
    return texts;
}

QString longestTableText()
{
    QString longest;
    for (const QString &text : everyTableText()) {
        if (text.size() > longest.size())
            longest = text;
    }
    return longest;
}
