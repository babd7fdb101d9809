#pragma once

#include <QWidget>

#include <functional>

// Paints connector lines over a frame's own fill but under its children: the
// frame's opaque background would hide lines drawn on the dialog beneath it.
// The painter works in the coordinates of the frame's parent.
class ConnectorLayer : public QWidget {
    Q_OBJECT

public:
    using Painting = std::function<void(QPainter &)>;

    ConnectorLayer(QWidget *frame, Painting paint);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Painting paint;
};
