#include "DialogsOnScreen.h"

#include "ScreenFit.h"
#include "WindowLook.h"
#include "dialogs/UIDialogTitleBar.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The size a dialog had when it was first cut to a screen, kept on it, and
// the scroll area that holds its contents from then on.
constexpr char kWholeSize[] = "tessalyWholeSize";
constexpr char kScrollName[] = "dialogScreenScroll";

QRect areaOf(const QDialog *dialog)
{
    const QWidget *anchor = dialog->parentWidget() ? dialog->parentWidget()->window() : dialog;
    return availableAreaAt(anchor, anchor->frameGeometry().center());
}

QSize frameExtra(const QDialog *dialog)
{
    return dialog->frameGeometry().size() - dialog->size();
}

bool fitsIn(const QSize &size, const QSize &room)
{
    return size.width() <= room.width() && size.height() <= room.height();
}

// Moves what the dialog shows into a scroll area that fills it, the dialog's
// title bar (first in its layout) left above it, so it stays in view.
QScrollArea *scrollContents(QDialog *dialog, const QSize &whole)
{
    const QList<QWidget *> children = dialog->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QList<QWidget *> shown;
    for (QWidget *child : children) {
        if (!child->isWindow() && !child->isHidden())
            shown << child;
    }
    auto *content = new QWidget;
    QSize contentSize = whole;
    QWidget *bar = nullptr;
    if (QLayout *layout = dialog->layout()) {
        layout->activate();
        if (layout->count() > 0)
            bar = qobject_cast<UIDialogTitleBar *>(layout->itemAt(0)->widget());
        // The layout takes the widgets it places along to its new widget.
        content->setLayout(layout);
        if (bar) {
            layout->removeWidget(bar);
            contentSize.rheight() -= bar->height() + qMax(0, layout->spacing());
        }
    }
    for (QWidget *child : children) {
        if (child->isWindow() || child->parentWidget() != dialog)
            continue;
        const QPoint at = child->pos();
        child->setParent(content);
        child->move(at);
    }
    content->setMinimumSize(contentSize);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(kScrollName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // On the bars alone, as in the window's page area.
    scroll->verticalScrollBar()->setStyleSheet(kScrollBarStyleSheet);
    scroll->horizontalScrollBar()->setStyleSheet(kScrollBarStyleSheet);
    scroll->setWidget(content);
    auto *frame = new QVBoxLayout(dialog);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    if (bar)
        frame->addWidget(bar);
    frame->addWidget(scroll);
    for (QWidget *child : shown)
        child->show();
    return scroll;
}

// The size the dialog has of its own: its size now, or the one it had when it
// was first cut to a screen.
QSize wholeSize(QDialog *dialog, const QScrollArea *scroll)
{
    if (!scroll)
        dialog->setProperty(kWholeSize, dialog->size());
    return dialog->property(kWholeSize).toSize();
}

// Cuts the dialog to the area. A dialog of fixed size (every one the program
// builds) has its contents scrolled where they are larger, and opens whole
// again where the area has the room; one the user may resize is only made no
// larger than the area.
void boundSize(QDialog *dialog, const QRect &area)
{
    const QSize room = area.size() - frameExtra(dialog);
    if (dialog->minimumSize() != dialog->maximumSize()) {
        if (!fitsIn(dialog->size(), room))
            dialog->resize(dialog->size().boundedTo(room));
        return;
    }
    auto *scroll = dialog->findChild<QScrollArea *>(kScrollName, Qt::FindDirectChildrenOnly);
    const QSize whole = wholeSize(dialog, scroll);
    if (fitsIn(whole, room)) {
        if (dialog->size() != whole)
            dialog->setFixedSize(whole);
        return;
    }
    if (!scroll)
        scroll = scrollContents(dialog, whole);
    // Where one side scrolls, the other takes room for its scroll bar, as the window does.
    const int bar = scroll->verticalScrollBar()->sizeHint().width();
    dialog->setFixedSize(openingFrame(whole, bar, QRect(QPoint(), room)).size());
}

// A dialog placed by its owner is moved into the area; one that is not is
// centred on its owner by Qt, inside the area too.
void keepInside(QDialog *dialog, const QRect &area)
{
    const QRect frame = dialog->frameGeometry();
    const QPoint kept = keptOnScreen(frame.topLeft(), frame.size(), area);
    if (kept != frame.topLeft())
        dialog->move(kept);
}

} // namespace

void DialogsOnScreen::install()
{
    static DialogsOnScreen *const rule = [] {
        auto *filter = new DialogsOnScreen(qApp);
        qApp->installEventFilter(filter);
        return filter;
    }();
    (void)rule;
}

bool DialogsOnScreen::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Move)
        return false;
    auto *dialog = qobject_cast<QDialog *>(watched);
    if (!dialog || !dialog->isWindow())
        return false;
    const QRect area = areaOf(dialog);
    if (type == QEvent::Show) {
        boundSize(dialog, area);
        if (dialog->testAttribute(Qt::WA_Moved))
            keepInside(dialog, area);
    } else if (dialog->isVisible()) {
        keepInside(dialog, area);
    }
    return false;
}
