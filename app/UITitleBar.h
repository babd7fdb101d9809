/*
 * Declares the strip that serves as a frame for its top-level window: input arrives through the
 * overridden mouse events, the event filter and slots named after widgets, and leaves as two
 * signals. The owner passes state back in through the three public update methods, since a click
 * alone changes no link or connect display.
 */
#pragma once

#include <QPoint>
#include <QWidget>

#include "MenuCodes.h"

class QAction;
class QMenu;

namespace Ui {
class UITitleBar;
}

// The main window's title bar: logo and name, the File and Option menus and
// the window buttons. A menu choice leaves as a menu code; dragging the bar
// moves the window.
class UITitleBar : public QWidget {
    Q_OBJECT

public:
    explicit UITitleBar(QWidget *parent);
    ~UITitleBar() override;

    void setConnectState(bool connected);
    void setLinkState(bool on);
    void updateLanguage();

signals:
    void send_Signals_Connect();
    void sendUITitleBar_Signals_MenuOpt(int opt);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private slots:
    void actionsSlot();
    void on_btnClose_clicked();
    void on_btnMax_clicked();
    void on_btnMin_clicked();
    void on_btnConnect_clicked();
    void on_btnInputSource_clicked();
    void on_btnMenu_clicked();
    void on_btnOption_clicked();
    void on_btnFile_clicked();
    void on_btnLink_clicked();
    void on_btnEncrypt_clicked();

private:
    // Must equal the number of rows in the action table of the source file, which shares its index
    // with `actions`.
    static constexpr int kActionCount = 12;

    void updateEncryptState();
    void createMenus();
    void updateMaxIcon();
    QAction *action(MenuCode code) const;
    QMenu *newMenu(int minimumWidth);
    void popUnder(QMenu *menu, QWidget *button);

    Ui::UITitleBar *ui;
    // Screen coordinates, because the bar itself moves during a drag and positions relative to it
    // would shift.
    QPoint lastGlobalPos;
    bool isPressed = false;
    // Null until createMenus() first runs; owned as children of this widget.
    QAction *actions[kActionCount] = {};
    QString menuStyleSheet;
};
