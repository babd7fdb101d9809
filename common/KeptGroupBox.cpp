#include "KeptGroupBox.h"

#include <QDataStream>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

KeptGroupBox::KeptGroupBox(QWidget *parent)
    : QGroupBox(parent)
{
}

bool KeptGroupBox::event(QEvent *event)
{
    kept.watch(event);
    return QGroupBox::event(event);
}

// What QGroupBox draws, through the kept layer.
void KeptGroupBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    QByteArray detail;
    QDataStream out(&detail, QIODevice::WriteOnly);
    out << int(option.features) << option.text << int(option.textAlignment) << option.textColor << option.lineWidth
        << option.midLineWidth << int(option.subControls) << int(option.activeSubControls);
    kept.paint(this, painter, option, detail, [&] { painter.drawComplexControl(QStyle::CC_GroupBox, option); });
}
