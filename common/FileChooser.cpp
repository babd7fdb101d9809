/*
 * Sends each file request through one replaceable function, a modal dialog until setFileChooser
 * puts another in its place. chooseFile settles the filter before the call, so a replacement
 * receives the same one the dialog would.
 */
#include "FileChooser.h"

#include "QtLanguage.h"

#include <QFileDialog>

namespace {

QString fileDialog(QWidget *parent, FileChoice choice, const QString &caption, const QString &folder,
                   const QString &suffix, const QString &filter)
{
    speakQtInProgramLanguage();
    QFileDialog dialog(parent, caption, folder, filter);
    if (choice == FileChoice::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

FileChooserFunction &currentChooser()
{
    // Built on first use, so it holds the dialog whether choosing or replacing comes first.
    static FileChooserFunction chooser = fileDialog;
    return chooser;
}

} // namespace

QString chooseFile(QWidget *parent, FileChoice choice, const QString &caption, const QString &folder,
                   const QString &suffix, const QString &filter)
{
    const QString offered = filter.isEmpty() ? QString("*.%1").arg(suffix) : filter;
    return currentChooser()(parent, choice, caption, folder, suffix, offered);
}

void setFileChooser(FileChooserFunction chooser)
{
    // Calling an empty std::function throws, so the dialog takes its place here.
    currentChooser() = chooser ? std::move(chooser) : FileChooserFunction(fileDialog);
}
