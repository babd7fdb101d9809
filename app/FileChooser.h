#pragma once

#include <QString>

#include <functional>

class QWidget;

// Every scene and firmware file chooser of the window goes through here, so a
// test can answer with a path instead of a dialog.
enum class FileChoice { Open, Save };

// An empty result means the user cancelled.
using FileChooserFunction = std::function<QString(QWidget *parent, FileChoice choice, const QString &caption,
                                                  const QString &folder, const QString &suffix)>;

// The platform's file dialog with one filter "*.suffix"; a save adds the suffix
// to a name typed without it.
QString chooseFile(QWidget *parent, FileChoice choice, const QString &caption, const QString &folder,
                   const QString &suffix);

// Replaces the chooser; an empty function restores the file dialogs.
void setFileChooser(FileChooserFunction chooser);
