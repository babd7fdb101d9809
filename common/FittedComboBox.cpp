#include "FittedComboBox.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include <algorithm>

void FittedComboBox::showPopup()
{
    // The entries, their language and the font may have changed since the last time.
    view()->setMinimumWidth(listWidth());
    QComboBox::showPopup();
}

// The widest room the list's delegate asks for an entry, around the list's
// frame and scroll bar. A menu-style entry takes its text's size from the
// rectangle it is offered, so it is offered its text's.
int FittedComboBox::listWidth() const
{
    QAbstractItemView *list = view();
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.decorationSize = iconSize();
    int widest = 0;
    for (int row = 0; row < count(); ++row) {
        const QModelIndex index = model()->index(row, modelColumn(), rootModelIndex());
        const QVariant entryFont = index.data(Qt::FontRole);
        const QFontMetrics metrics(entryFont.isValid() ? entryFont.value<QFont>() : font());
        const int icon = itemIcon(row).isNull() ? 0 : iconSize().width() + 4;
        option.rect = QRect(0, 0, metrics.horizontalAdvance(itemText(row)) + icon, metrics.height());
        widest = std::max(widest, list->itemDelegate(index)->sizeHint(option, index).width());
    }
    int around = 2 * list->frameWidth();
    if (count() > maxVisibleItems() && list->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        around += list->verticalScrollBar()->sizeHint().width();
    return widest + around;
}
