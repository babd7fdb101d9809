/*
 * Finds the visible dialogs under a window and refreshes those that implement ShownModel.
 */
#include "ShownModel.h"

#include <QDialog>

void showModelInOpenDialogs(QWidget *window)
{
    for (QDialog *dialog : window->findChildren<QDialog *>()) {
        if (auto *shown = dynamic_cast<ShownModel *>(dialog); shown && dialog->isVisible())
            shown->showModel();
    }
}
