#include "FittedComboBox.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace {

constexpr QRgb kCurrentMark = 0xFFCBAF87;
constexpr QRgb kCurrentMarkEdge = 0xFF000000;

// Draws each entry as the list's own delegate does, then the mark of the
// current one over its left edge, whatever the entry's state.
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
        const QRect bar(option.rect.left(), option.rect.top(), FittedComboBox::kCurrentMarkWidth, option.rect.height());
        painter->fillRect(bar, FittedComboBox::currentMarkColour());
        painter->fillRect(QRect(bar.right() + 1, bar.top(), 1, bar.height()), FittedComboBox::currentMarkEdgeColour());
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return drawn->sizeHint(option, index);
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

QColor FittedComboBox::currentMarkColour()
{
    return QColor::fromRgba(kCurrentMark);
}

QColor FittedComboBox::currentMarkEdgeColour()
{
    return QColor::fromRgba(kCurrentMarkEdge);
}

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
