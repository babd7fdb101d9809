#include "MsgCountdown.h"

#include "DialogShowMsg.h"

MsgCountdown::MsgCountdown(QWidget *owner) : msgBox(new DialogShowMsg(owner)) {}

void MsgCountdown::showMsg(int type, const QString &title, const QString &msg)
{
    if (msgBox->isHidden()) {
        msgBox->setModal(true);
        msgBox->show();
    }
    msgBox->setMsg(type, title, msg);
    msgCountdown = kTicks;
}

void MsgCountdown::tick()
{
    if (msgCountdown == 0)
        return;
    if (--msgCountdown == 0)
        msgBox->hide();
}
