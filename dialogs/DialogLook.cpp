/*
 * Gives a dialog the shared frame and freezes its size, which callers set beforehand.
 */
#include "DialogLook.h"

#include "UIDialogTitleBar.h"

#include <QDialog>

void setDialogFrame(QDialog *dialog, UIDialogTitleBar *titleBar)
{
    dialog->setWindowFlags(kDialogWindowFlags);
    dialog->setFixedSize(dialog->size());
    titleBar->hideBtnMax(true);
    titleBar->hideBtnMin(true);
}
