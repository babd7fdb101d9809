#include "EqLook.h"

#include <QWidget>

const QColor channelColors[16] = {
    QColor("#006C90"), QColor("#FF8576"), QColor("#00D1DB"), QColor("#FF5600"), QColor("#0000FF"), QColor("#FE00F5"),
    QColor("#00CC00"), QColor("#9900CC"), QColor("#952176"), QColor("#9B8576"), QColor("#CC1242"), QColor("#CDDD17"),
    QColor("#AA6148"), QColor("#AA5600"), QColor("#D6F547"), QColor("#24DFD0"),
};

void setStyleIfChanged(QWidget *w, const QString &style)
{
    if (w->styleSheet() != style)
        w->setStyleSheet(style);
}

QString gainSliderStyle(int handleTopMargin, int handleBottomMargin)
{
    return QString("QSlider::groove:vertical{background:#666666;width:5px;border-radius:2px;}"
                   "QSlider::add-page:vertical{background:#666666;width:5px;border-radius:1px;}"
                   "QSlider::sub-page:vertical{background:#666666;width:5px;border-radius:1px;}"
                   "QSlider::handle:vertical{image:url(:/images/sb_normal.png);margin:%1px -6px %2px -6px;height:10px;}"
                   "QSlider::handle:vertical:pressed{image:url(:/images/sb_press.png);}")
        .arg(handleTopMargin)
        .arg(handleBottomMargin);
}
