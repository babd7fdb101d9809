#include "AppFont.h"
#include "model/LogCategories.h"

#include "TextFit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace {

constexpr const char *kCjkStandIns[] = {"WenQuanYi Micro Hei", "Noto Sans CJK SC",
                                        "Droid Sans Fallback"};

void substituteMissingFamily()
{
    const QStringList families = QFontDatabase().families();
    if (families.contains(kAppFontFamily, Qt::CaseInsensitive))
        return;
    for (const char *standIn : kCjkStandIns) {
        if (families.contains(standIn, Qt::CaseInsensitive)) {
            QFont::insertSubstitution(kAppFontFamily, standIn);
            qCDebug(lcCommon).noquote() << "字体替换" << kAppFontFamily << "->" << standIn;
            return;
        }
    }
    qCDebug(lcCommon).noquote() << "缺少中文字体" << kAppFontFamily;
}

} // namespace

QFont appFont(int pixelSize)
{
    static const bool substituted = (substituteMissingFamily(), true);
    Q_UNUSED(substituted);
    QFont font(kAppFontFamily);
    font.setPixelSize(pixelSize);
    return font;
}

QFont fittingFont(QFont font, const QString &text, int width, int height)
{
    constexpr int kMinPixelSize = 8;
    const auto fits = [&] {
        const QFontMetrics metrics(font);
        const QStringList lines = text.split('\n');
        for (const QString &line : lines) {
            // The glyphs' ink may reach past the advance, and smoothing adds a pixel each side.
            if (std::max(metrics.horizontalAdvance(line), metrics.boundingRect(line).width() + 2) > width)
                return false;
        }
        return height <= 0 || (lines.size() - 1) * metrics.lineSpacing() + metrics.height() <= height;
    };
    // A font given in points shrinks in points, one in pixels in pixels.
    const bool inPixels = font.pixelSize() > 0;
    const auto pixels = [&] { return QFontInfo(font).pixelSize(); };
    while (pixels() > kMinPixelSize && !fits()) {
        if (inPixels)
            font.setPixelSize(font.pixelSize() - 1);
        else
            font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    return font;
}

namespace {

constexpr char kBaseFont[] = "tessalyBaseFont";

// The font the widget had before any text was fitted, so a shorter text
// after a language change gets its full size back.
QFont baseFont(QWidget *widget)
{
    if (!widget->property(kBaseFont).isValid())
        widget->setProperty(kBaseFont, widget->font());
    return widget->property(kBaseFont).value<QFont>();
}

} // namespace

void setFittingText(QLabel *label, const QString &text)
{
    TextFit::follow(label);
    const int margin = label->margin();
    const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    label->setFont(fittingFont(baseFont(label), text, room.width(), room.height()));
    label->setText(text);
}

void setFittingText(QAbstractButton *button, const QString &text)
{
    TextFit::follow(button);
    QStyleOptionButton option;
    option.initFrom(button);
    QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    if (!button->icon().isNull())
        room.setLeft(room.left() + button->iconSize().width() + 4);
    button->setFont(fittingFont(baseFont(button), text, room.width(), room.height()));
    button->setText(text);
}

void fitEntries(QComboBox *combo)
{
    TextFit::follow(combo);
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    // The style draws the entry one pixel in from each side of the field.
    const int width =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width() - 2;
    QFont font = baseFont(combo);
    for (int i = 0; i < combo->count(); ++i) {
        const int icon = combo->itemIcon(i).isNull() ? 0 : combo->iconSize().width() + 4;
        font = fittingFont(font, combo->itemText(i), width - icon);
    }
    combo->setFont(font);
}

void fitEntries(QComboBox *combo, int pixelSize)
{
    QFont font = baseFont(combo);
    font.setPixelSize(pixelSize);
    combo->setProperty(kBaseFont, font);
    fitEntries(combo);
}
