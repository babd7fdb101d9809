#include "PageScrollArea.h"

#include "WindowLook.h"

#include <QScrollBar>

PageScrollArea::PageScrollArea(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // On the bars alone: a sheet on the area would polish every page widget again.
    verticalScrollBar()->setStyleSheet(kScrollBarStyleSheet);
    horizontalScrollBar()->setStyleSheet(kScrollBarStyleSheet);
}

QSize PageScrollArea::sizeHint() const
{
    const QMargins frame = contentsMargins();
    const QSize page = widget() ? widget()->minimumSizeHint() : QSize();
    return page + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}
