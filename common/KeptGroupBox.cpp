/*
 * Paints a group box through KeptPainting, which runs the given drawing or copies its earlier
 * result.
 */
#include "KeptGroupBox.h"

#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include "PaintKey.h"

// What QGroupBox draws, through the kept layer.
void KeptGroupBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // A field that alters the picture has to be written here, or a change in it alone could bring
    // back the old picture.
    const auto detail = [&](PaintKey &out) {
        out << int(option.features) << option.text << int(option.textAlignment) << option.textColor
            << option.lineWidth << option.midLineWidth << int(option.subControls) << int(option.activeSubControls);
    };
    kept->paint(painter, option, detail, [&] { painter.drawComplexControl(QStyle::CC_GroupBox, option); });
}
