#include "MsgCountdown.h"

#include "DialogShowMsg.h"

#include <QTimer>

MsgCountdown::MsgCountdown(QWidget *owner) : msgBox(new DialogShowMsg(owner)) {}

void MsgCountdown::showMsg(int type, const QString &title, const QString &msg)
{
    if (msgBox->isHidden()) {
        msgBox->setModal(true);
        msgBox->show();
    }
    msgBox->setMsg(type, title, msg);
    msgCountdown = kTicks;
    if (timer && !timer->isActive())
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
