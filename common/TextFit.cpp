/*
 * Hangs a filter object on a widget as its child and refits the text on each resize. The child is
 * destroyed with the widget, and its presence marks the widget as followed.
 */
#include "TextFit.h"

#include "AppFont.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLabel>

TextFit::TextFit(QWidget *widget) : QObject(widget)
{
    widget->installEventFilter(this);
}

void TextFit::follow(QWidget *widget)
{
    // Only direct children count, so a followed widget nested inside this one does not keep it
    // from getting its own filter.
    if (!widget->findChild<TextFit *>(QString(), Qt::FindDirectChildrenOnly))
        new TextFit(widget);
}

bool TextFit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (auto *label = qobject_cast<QLabel *>(watched))
            setFittingText(label, label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(watched))
            setFittingText(button, button->text());
        else if (auto *combo = qobject_cast<QComboBox *>(watched))
            fitEntries(combo);
    }
    return QObject::eventFilter(watched, event);
}
