#include "DialogDebug.h"

#include <QTextCursor>

#include "ui_DialogDebug.h"

DialogDebug::DialogDebug(QWidget *parent) : QDialog(parent), ui(new Ui::DialogDebug)
{
    ui->setupUi(this);
    setWindowTitle("Debug");
    // White lines on a dark base: the style's own base is white.
    QPalette palette = ui->textBrowser->palette();
    palette.setColor(QPalette::Base, QColor(0x26, 0x28, 0x2b));
    palette.setColor(QPalette::Text, QColor(0xff, 0xff, 0xff));
    ui->textBrowser->setPalette(palette);
}

DialogDebug::~DialogDebug()
{
    delete ui;
}

void DialogDebug::clearWhenFull()
{
    if (ui->textBrowser->toPlainText().size() > kMaxChars)
        ui->textBrowser->clear();
}

void DialogDebug::followEnd()
{
    QTextCursor cursor = ui->textBrowser->textCursor();
    cursor.movePosition(QTextCursor::End);
    ui->textBrowser->setTextCursor(cursor);
}

// Appended at the end, so earlier lines are not parsed again.
void DialogDebug::addLine(const QString &text)
{
    clearWhenFull();
    QTextCursor cursor(ui->textBrowser->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText("\n" + text);
    followEnd();
}

void DialogDebug::showText(const QString &text)
{
    clearWhenFull();
    ui->textBrowser->setPlainText(text);
    followEnd();
}
