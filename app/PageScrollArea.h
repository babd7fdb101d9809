#pragma once

#include <QScrollArea>

// The window's page area: the top panel and the pages, scrolled when the
// window is smaller than they are. Its size hint is its page shown whole, so
// a window laid out at its hint shows nothing scrolled.
class PageScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit PageScrollArea(QWidget *parent);

    QSize sizeHint() const override;
};
