#include "KeptComboBox.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "PaintKey.h"

// What QComboBox draws, through the kept layer. A box showing no item is
// left to QComboBox: the band editors' boxes always show one.
void KeptComboBox::paintEvent(QPaintEvent *event)
{
    if (currentIndex() < 0) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const auto detail = [&](PaintKey &out) {
        out << option.editable << option.popupRect << option.frame << option.currentText
            << option.currentIcon.cacheKey() << option.iconSize << int(option.subControls)
            << int(option.activeSubControls);
    };
    kept->paint(painter, option, detail, [&] {
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    });
}
