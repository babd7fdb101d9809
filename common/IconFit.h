#pragma once

#include <QObject>
#include <QSize>

class QAbstractButton;

// A button's icon at its own size where the layout gives the button room for
// it, and shrunk with a button the layout made smaller: a round icon cut by its
// button's edge loses a piece nothing else draws.
class IconFit : public QObject {
    Q_OBJECT

public:
    IconFit(QAbstractButton *button, const QSize &largest);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit();

    QAbstractButton *button;
    QSize largest;
};
