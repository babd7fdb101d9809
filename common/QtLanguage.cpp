/*
 * Keeps one QTranslator for Qt's own texts and installs or removes it to follow gMac.var.language.
 * The installed flag remembers the present state, so a call that finds the two in agreement
 * returns at once.
 */
#include "QtLanguage.h"

#include "model/MacState.h"
#include "model/LogCategories.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

constexpr uint16_t kGerman = 2;

struct QtTranslation {
    QTranslator translator;
    bool installed = false;
};

QtTranslation &qtTranslation()
{
    static QtTranslation translation;
    return translation;
}

} // namespace

void speakQtInProgramLanguage()
{
    QtTranslation &qt = qtTranslation();
    const bool german = gMac.var.language == kGerman;
    if (german == qt.installed)
        return;
    if (!german) {
        QCoreApplication::removeTranslator(&qt.translator);
        qt.installed = false;
        return;
    }
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (!qt.translator.load(QStringLiteral("qtbase_de"), folder)) {
        // Without Debian's qttranslations5-l10n Qt's dialogs stay English.
        qCWarning(lcCommon).noquote() << "Qt's German translation is missing in" << folder;
        // The flag is still false here, so the next call made in German tries the load again.
        return;
    }
    qt.installed = QCoreApplication::installTranslator(&qt.translator);
}
