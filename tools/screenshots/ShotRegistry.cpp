#include "ShotRegistry.h"

#include "model/Defaults.h"
#include "model/MacState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <mutex>

namespace {

constexpr int kSettleMs = 150;

} // namespace

std::vector<Shot> &registeredShots()
{
    static std::vector<Shot> shots;
    return shots;
}

void settleShot(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

std::unique_ptr<QWidget> showShot(const Shot &shot, uint16_t language)
{
    // A picture shows the caret steadily, not in whatever phase of its blink it was taken.
    QApplication::setCursorFlashTime(0);
    {
        MutexLock lock(gMac.modelMutex);
        initGlobalData();
    }
    gMac.var.language = language;
    std::unique_ptr<QWidget> widget = shot.build();
    widget->show();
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
        if (popup != &widget && popup->isVisible() && popup->windowType() == Qt::Popup)
            painter.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - widget.mapToGlobal(QPoint(0, 0)), popup->grab());
    }
    return picture;
}
