#include "FittedComboBox.h"

#include "CurrentMark.h"

#include <QAbstractItemView>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace {

// Draws each entry as the list's own delegate does, wider by the room of the
// mark, then the mark of the current one at its right end, whatever the
// entry's state.
class CurrentEntryMark : public QAbstractItemDelegate {
public:
    CurrentEntryMark(QAbstractItemDelegate *drawn, FittedComboBox *combo)
        : QAbstractItemDelegate(combo), drawn(drawn), combo(combo)
    {
        drawn->setParent(this);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        drawn->paint(painter, option, index);
        if (index.row() != combo->currentIndex())
            return;
        // A menu-style entry asks for the width it is offered, so the rows may
        // reach past the list: the mark goes at the end of what the list shows.
        QRect entry = option.rect;
        if (const auto *list = qobject_cast<const QAbstractItemView *>(option.widget))
            entry.setRight(std::min(entry.right(), list->viewport()->width() - 1));
        CurrentMark::paint(painter, entry);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return drawn->sizeHint(option, index) + QSize(CurrentMark::kRoom, 0);
    }
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        return drawn->editorEvent(event, model, option, index);
    }

private:
    QAbstractItemDelegate *drawn;
    FittedComboBox *combo;
};

} // namespace

void FittedComboBox::showPopup()
{
    // The entries, their language and the font may have changed since the last time.
    markCurrentEntry();
    // The list lays its entries' check and icon column out at the size their
    // width is asked with; left unset, the list view takes a larger one.
    view()->setIconSize(iconSize());
    view()->setMinimumWidth(listWidth());
    QComboBox::showPopup();
}

// Wraps the delegate the list draws with, once; the view, not the combo, takes
// the new one, so the old one lives on inside it.
void FittedComboBox::markCurrentEntry()
{
    QAbstractItemDelegate *delegate = view()->itemDelegate();
    if (delegate && !dynamic_cast<CurrentEntryMark *>(delegate))
        view()->setItemDelegate(new CurrentEntryMark(delegate, this));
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
