/*
 * Keeps the program's settings as text in one INI file, which each read, write or removal opens
 * anew, so no values are cached in the object. The file dialogs' start folder is derived from the
 * last chosen path stored there.
 */
#include "Setting.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

constexpr char kRelativePath[] = "Vornak/Tessaly/settings.ini";

QSettings openFile()
{
    // Returned without a copy, which QSettings does not allow. Its destructor writes pending
    // changes, so an edit is on its way to disk when the caller returns.
    return QSettings(Setting::filePath(), QSettings::IniFormat);
}

} // namespace

Setting::Setting(QObject *parent) : QObject(parent) {}

QString Setting::filePath()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:/") + QLatin1String(kRelativePath);
#else
    // Under the generic config folder, which Qt's test mode moves aside.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/'
        + QLatin1String(kRelativePath);
#endif
}

void Setting::setValue(const QString &key, const QString &value)
{
    QSettings file = openFile();
    file.setValue(key, value);
}

QString Setting::value(const QString &key)
{
    const QVariant v = openFile().value(key);
    // An unquoted value with commas, as a hand edit leaves it, reads as a list.
    if (v.type() == QVariant::StringList)
        return v.toStringList().join(QStringLiteral(", "));
    // A missing key ends here as an empty string.
    return v.toString();
}

void Setting::remove(const QString &key)
{
    QSettings file = openFile();
    file.remove(key);
}

QString Setting::noteKey(int n)
{
    return QStringLiteral("SETTINGS_NOTE%1").arg(n);
}

QString Setting::startFolderFor(const QString &lastPath)
{
    if (lastPath.isEmpty())
        return QDir::rootPath();
    // "D:/scenes/a.dat" gives "D:/scenes/"; a path without a slash, "scenes", is taken as a folder
    // and gives "scenes/".
    const int slash = lastPath.lastIndexOf('/');
    return (slash < 0 ? lastPath : lastPath.left(slash)) + '/';
}

QString Setting::fileDialogStartFolder()
{
    return startFolderFor(value(SETTINGS_FILEPATHLAST));
}

void Setting::rememberChosenFile(const QString &path)
{
    setValue(SETTINGS_FILEPATHLAST, path);
}
