#pragma once

#include <QObject>

class QWidget;

// Fits a widget's text again whenever the widget is resized: a layout gives
// a widget its width only when it is shown, after its text was set.
class TextFit : public QObject {
    Q_OBJECT

public:
    // Follows the label, button or combo box from now on (once per widget).
    static void follow(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TextFit(QWidget *widget);
};
