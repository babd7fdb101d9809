/*
 * Gives a dialog its own title row, acting on the top-level window that contains it. The button
 * slots and the drag look up window() when they run, so the bar keeps no pointer to its dialog. A
 * press records the global mouse position, each move shifts the window by the distance since the
 * last event, and the release ends the drag. The toggle sets the maximise icon itself;
 * updateMaxIcon sets it again from the window's actual state.
 */
#include "UIDialogTitleBar.h"

#include "DialogLook.h"
#include "ui_UIDialogTitleBar.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QStyle>

namespace {

constexpr char kBarStyleSheet[] =
    "background-color:#181617;color:#ffffff;border-color:#00CBAF87;border-radius:0px;"
    "border-width:0px;border-style: solid;";
constexpr char kProductName[] = "Tessaly";
constexpr char kMaxIcon[] = ":/images/exp.png";
constexpr char kRestoreIcon[] = ":/images/res.png";
constexpr QSize kAppIconSize(24, 24);
constexpr QSize kButtonIconSize(20, 20);

// Screen coordinates, rounded to whole pixels. Coordinates relative to the bar would not do for
// dragging, as the bar itself moves with the window.
QPoint globalPos(const QMouseEvent *event)
{
    return event->screenPos().toPoint();
}

} // namespace

UIDialogTitleBar::UIDialogTitleBar(QWidget *parent) : QWidget(parent), ui(new Ui::UIDialogTitleBar)
{
    // setupUi also connects slots such as on_btnMax_clicked by their names, so renaming a button
    // or its slot breaks the click without a compile error.
    ui->setupUi(this);
    setStyleSheet(kBarStyleSheet);
    for (QWidget *child : {static_cast<QWidget *>(ui->btnApp), static_cast<QWidget *>(ui->lbTitle),
                           static_cast<QWidget *>(ui->btnMax), static_cast<QWidget *>(ui->btnMin),
                           static_cast<QWidget *>(ui->btnClose)})
        child->setStyleSheet(kClearStyleSheet);
    ui->lbTitle->setText(kProductName);
    for (QPushButton *button : {ui->btnApp, ui->btnMax, ui->btnMin, ui->btnClose})
        button->setAttribute(Qt::WA_TranslucentBackground);

    ui->btnApp->setIconSize(kAppIconSize);
    ui->btnApp->setIcon(QIcon(":/images/appss.ico"));
    ui->btnMin->setIconSize(kButtonIconSize);
    ui->btnMin->setIcon(QIcon(":/images/nar.png"));
    ui->btnMax->setIconSize(kButtonIconSize);
    ui->btnMax->setIcon(QIcon(kMaxIcon));
    ui->btnClose->setIconSize(kButtonIconSize);
    ui->btnClose->setIcon(QIcon(":/images/clo.png"));

    for (QPushButton *button : {ui->btnMax, ui->btnMin, ui->btnClose})
        button->installEventFilter(this);
    ui->btnApp->hide();
}

UIDialogTitleBar::~UIDialogTitleBar()
{
    // Frees only the struct of pointers; the child widgets belong to this widget and go with it.
    delete ui;
}

void UIDialogTitleBar::setTitle(const QString &title)
{
    ui->lbTitle->setText(title);
}

void UIDialogTitleBar::hideBtnMax(bool hide)
{
    ui->btnMax->setHidden(hide);
}

void UIDialogTitleBar::hideBtnMin(bool hide)
{
    ui->btnMin->setHidden(hide);
}

void UIDialogTitleBar::hideBtnClose(bool hide)
{
    ui->btnClose->setHidden(hide);
}

void UIDialogTitleBar::hideBtnApp(bool hide)
{
    ui->btnApp->setHidden(hide);
}

void UIDialogTitleBar::updateMaxIcon()
{
    QWidget *top = window();
    if (!top->isWindow())
        return;
    ui->btnMax->setIcon(QIcon(top->isMaximized() ? kRestoreIcon : kMaxIcon));
    // Re-polishing makes the button repaint with its new icon at once.
    ui->btnMax->setStyle(QApplication::style());
}

bool UIDialogTitleBar::eventFilter(QObject *watched, QEvent *event)
{
    // Null for a watched object that is no widget; the title and icon cases then have nothing to
    // copy and refresh the maximise icon instead.
    auto *widget = qobject_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::WindowTitleChange:
        if (widget)
            ui->lbTitle->setText(widget->windowTitle());
        else
            updateMaxIcon();
        return true;
    case QEvent::WindowIconChange:
        if (widget)
            ui->btnApp->setIcon(widget->windowIcon());
        else
            updateMaxIcon();
        return true;
    case QEvent::WindowStateChange:
    case QEvent::Resize:
        updateMaxIcon();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void UIDialogTitleBar::mousePressEvent(QMouseEvent *event)
{
    lastGlobalPos = globalPos(event);
    isPressed = true;
}

void UIDialogTitleBar::mouseReleaseEvent(QMouseEvent *)
{
    isPressed = false;
}

void UIDialogTitleBar::mouseDoubleClickEvent(QMouseEvent *)
{
    // Qt sends the second press of a double click here in place of mousePressEvent, so isPressed
    // stays false and moving on does not drag the resized window.
    on_btnMax_clicked();
}

void UIDialogTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = globalPos(event);
    QWidget *top = window();
    // Only the step since the last event is added: a mouse going from (100, 50) to (103, 48) takes
    // a window at (10, 10) to (13, 8).
    if (top->isWindow() && isPressed && (event->buttons() & Qt::LeftButton))
        top->move(top->pos() + (pos - lastGlobalPos));
    lastGlobalPos = pos;
}

void UIDialogTitleBar::on_btnClose_clicked()
{
    // close() goes through the window's closeEvent, which can refuse it.
    if (window()->isWindow())
        window()->close();
}

void UIDialogTitleBar::on_btnMax_clicked()
{
    QWidget *top = window();
    if (!top->isWindow())
        return;
    if (top->isMaximized()) {
        top->showNormal();
        ui->btnMax->setIcon(QIcon(kMaxIcon));
    } else {
        top->showMaximized();
        ui->btnMax->setIcon(QIcon(kRestoreIcon));
    }
}

void UIDialogTitleBar::on_btnMin_clicked()
{
    if (window()->isWindow())
        window()->showMinimized();
}
