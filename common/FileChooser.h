#pragma once

#include <QString>

#include <functional>

#include "control/FileChoice.h"

class QWidget;

// Every scene and firmware file chooser of the window goes through here, so a
// test can answer with a path instead of a dialog.

// An empty result means the user cancelled. `filter` is a file dialog filter
// such as "Program file(*.bin *.BIN)"; `suffix` is added to a name saved without one.
using FileChooserFunction = std::function<QString(QWidget *parent, FileChoice choice, const QString &caption,
                                                  const QString &folder, const QString &suffix,
                                                  const QString &filter)>;

// The platform's file dialog; an empty filter offers "*.suffix".
QString chooseFile(QWidget *parent, FileChoice choice, const QString &caption, const QString &folder,
                   const QString &suffix, const QString &filter = QString());

// Replaces the chooser; an empty function restores the file dialogs.
void setFileChooser(FileChooserFunction chooser);
