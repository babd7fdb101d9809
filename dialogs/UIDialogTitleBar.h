#pragma once

#include <QPoint>
#include <QWidget>

namespace Ui {
class UIDialogTitleBar;
}

// The title row of every dialog: title text and window buttons; dragging it
// moves the dialog, a double click toggles maximisation.
class UIDialogTitleBar : public QWidget {
    Q_OBJECT

public:
    explicit UIDialogTitleBar(QWidget *parent);
    ~UIDialogTitleBar() override;

    void setTitle(const QString &title);
    void hideBtnMax(bool hide);
    void hideBtnMin(bool hide);
    void hideBtnClose(bool hide);
    void hideBtnApp(bool hide);
    void updateMaxIcon();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private slots:
    void on_btnClose_clicked();
    void on_btnMax_clicked();
    void on_btnMin_clicked();

private:
    Ui::UIDialogTitleBar *ui;
    QPoint lastGlobalPos;
    bool isPressed = false;
};
