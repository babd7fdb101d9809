#pragma once

#include <QPoint>
#include <QWidget>

class QLabel;
class QPushButton;

// The title bar of a frameless top-level window: its icon and title, and
// minimise, maximise/restore and close (with a fade). Dragging moves the
// window, a double click toggles maximised. Installed as the window's event
// filter it follows the window's title, icon and state, and lets every event
// on to the window.
class QTitleBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 30;
    static constexpr int kFadeMs = 1000;

    explicit QTitleBar(QWidget *parent);
    ~QTitleBar() override;

    void updateMaxButton();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onClicked();

private:
    QPushButton *windowButton(const char *name, const char *toolTip, const char *icon);

    QLabel *iconLabel;
    QLabel *titleLabel;
    QPushButton *minimizeButton;
    QPushButton *maximizeButton;
    QPushButton *closeButton;
    QPoint lastPos;
    bool isPressed = false;
};
