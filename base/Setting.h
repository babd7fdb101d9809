#pragma once

#include <QObject>
#include <QString>

// Keys of the settings file; all lie in its general section.
constexpr char SETTINGS_LANGUAGE[] = "SETTINGS_LANGUAGE";
constexpr char SETTINGS_LANGUAGEAUTO[] = "SETTINGS_LANGUAGEAUTO";
constexpr char SETTINGS_NOTECAR[] = "SETTINGS_NOTECAR";
constexpr char SETTINGS_FILEPATHLAST[] = "SETTINGS_FILEPATHLAST";
constexpr int kSettingsNoteCount = 32;

// The program's INI settings file. Holds no state: every call opens the file
// anew and closes it before returning, so a value is on disk once it is set.
class Setting : public QObject {
    Q_OBJECT

public:
    explicit Setting(QObject *parent = nullptr);

    static void setValue(const QString &key, const QString &value);
    static QString value(const QString &key);
    static void remove(const QString &key);

    static QString filePath();
    // SETTINGS_NOTE1 .. SETTINGS_NOTE32, n counted from 1.
    static QString noteKey(int n);

    // Folder a scene or firmware file dialog starts in, from the last chosen path.
    static QString startFolderFor(const QString &lastPath);
    static QString fileDialogStartFolder();
    static void rememberChosenFile(const QString &path);
};
