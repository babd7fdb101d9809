#include "AppFont.h"
#include "model/LogCategories.h"

#include <QFontDatabase>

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
    // The static's initializer runs the search once per process, before the first font is built,
    // so a family installed later goes unnoticed.
    static const bool substituted = (substituteMissingFamily(), true);
    Q_UNUSED(substituted);
    QFont font(kAppFontFamily);
    font.setPixelSize(pixelSize);
    return font;
}
