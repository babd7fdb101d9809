#pragma once

#include <QDialog>

namespace Ui {
class DialogDebug;
}

// Diagnostic text in a read-only browser that clears itself once it holds
// more than kMaxChars and follows the newest line. The text is shown as
// written: markup in a diagnostic line is never interpreted.
class DialogDebug : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMaxChars = 10000;

    explicit DialogDebug(QWidget *parent);
    ~DialogDebug() override;

    void addLine(const QString &text);
    void showText(const QString &text);

private:
    void clearWhenFull();
    void followEnd();

    Ui::DialogDebug *ui;
};
