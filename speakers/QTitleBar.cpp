/*
 * Draws a window's title bar and turns mouse input on it into actions on the top-level window
 * found through window(). The three buttons share one slot, which tells them apart by sender, and
 * a double click is routed through the maximise button's signal to reach the same code. In the
 * other direction, the event filter copies the window's title, icon and state into the bar; it
 * works only once the bar is installed as a filter on that window.
 */
#include "QTitleBar.h"
#include "model/LogCategories.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace {

constexpr int kButtonSize = 27;
constexpr int kIconSize = 20;
constexpr char kMaximizeProperty[] = "maximizeProperty";

// Screen coordinates are needed for dragging: the bar moves along with the window, so positions
// relative to the bar would shift under the cursor.
QPoint roundedGlobal(const QMouseEvent *event)
{
    return event->screenPos().toPoint();
}

} // namespace

QTitleBar::QTitleBar(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget(this);
    inner->setStyleSheet("QWidget{background-color:#12171B;color:#ffffff;}");
    outer->addWidget(inner);

    iconLabel = new QLabel(inner);
    iconLabel->setFixedSize(kIconSize, kIconSize);
    iconLabel->setScaledContents(true);
    titleLabel = new QLabel(inner);
    titleLabel->setObjectName("whiteLabel");
    titleLabel->setContentsMargins(5, 0, 0, 0);
    titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    minimizeButton = windowButton("minimizeButton", "Minimize", ":/images/nar.png");
    maximizeButton = windowButton("maximizeButton", "Maximize", ":/images/exp.png");
    closeButton = windowButton("closeButton", "Close", ":/images/clo.png");
    maximizeButton->setProperty(kMaximizeProperty, "maximize");

    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(7, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(iconLabel);
    row->addWidget(titleLabel);
    row->addStretch();
    row->addWidget(minimizeButton);
    row->addWidget(maximizeButton);
    row->addWidget(closeButton);
}

QTitleBar::~QTitleBar()
{
    qCDebug(lcSpeakers).noquote() << "~QTitleBar";
}

// The button starts as a child of the bar and moves to the inner widget when the row layout takes
// it in.
QPushButton *QTitleBar::windowButton(const char *name, const char *toolTip, const char *icon)
{
    auto *button = new QPushButton(this);
    button->setObjectName(name);
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setToolTip(toolTip);
    button->setIcon(QIcon(icon));
    connect(button, &QPushButton::clicked, this, &QTitleBar::onClicked);
    return button;
}

// Acts on the window, not on the bar. A sender that is none of the three buttons does nothing.
void QTitleBar::onClicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    QWidget *host = window();
    if (button == minimizeButton) {
        host->showMinimized();
    } else if (button == maximizeButton) {
        host->isMaximized() ? host->showNormal() : host->showMaximized();
    } else if (button == closeButton) {
        // The zero timer lets the click finish before the fade starts, and with host as its
        // context it does not fire if the window is gone by then. The window closes only when the
        // fade has finished after kFadeMs, and the animation then deletes itself.
        QTimer::singleShot(0, host, [host] {
            auto *fade = new QPropertyAnimation(host, "windowOpacity");
            fade->setDuration(kFadeMs);
            fade->setStartValue(1);
            fade->setEndValue(0);
            connect(fade, &QPropertyAnimation::finished, host, &QWidget::close);
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        });
    }
}

void QTitleBar::mousePressEvent(QMouseEvent *event)
{
    lastPos = roundedGlobal(event);
    isPressed = true;
}

// Moves the window by the distance since the last event, not since the press. From (100, 100) to
// (110, 105), a window at (20, 20) goes to (30, 25). lastPos must be updated each time, or the
// distance would be added again.
void QTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint current = roundedGlobal(event);
    if (isPressed && (event->buttons() & Qt::LeftButton))
        window()->move(window()->pos() + (current - lastPos));
    lastPos = current;
}

void QTitleBar::mouseReleaseEvent(QMouseEvent *)
{
    isPressed = false;
}

void QTitleBar::mouseDoubleClickEvent(QMouseEvent *)
{
    // Emitting the button's signal makes it the sender in onClicked; a direct call would not be
    // recognised as the maximise button.
    emit maximizeButton->clicked(false);
}

// The bar only follows: the window still gets every event for its own handlers.
bool QTitleBar::eventFilter(QObject *watched, QEvent *event)
{
    // Null when the watched object is not a widget; there is then no title or icon to read, and
    // only the maximise button is refreshed.
    auto *widget = qobject_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::WindowTitleChange:
        if (widget)
            titleLabel->setText(widget->windowTitle());
        else
            updateMaxButton();
        break;
    case QEvent::WindowIconChange:
        if (widget)
            iconLabel->setPixmap(widget->windowIcon().pixmap(iconLabel->size()));
        else
            updateMaxButton();
        break;
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        updateMaxButton();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// The icons are the reverse of the dialog title bar's, as this bar always had them.
void QTitleBar::updateMaxButton()
{
    if (window()->isMaximized()) {
        maximizeButton->setToolTip("Restore");
        maximizeButton->setProperty(kMaximizeProperty, "restore");
        maximizeButton->setIcon(QIcon(":/images/exp.png"));
    } else {
        maximizeButton->setProperty(kMaximizeProperty, "maximize");
        maximizeButton->setToolTip("Maximize");
        maximizeButton->setIcon(QIcon(":/images/res.png"));
    }
    // Setting the style again polishes the button anew, so that style rules depending on the
    // changed property can take effect.
    maximizeButton->setStyle(QApplication::style());
}
