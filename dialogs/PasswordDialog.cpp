/*
 * Runs a modal password dialog whose OK action a derived class supplies. run holds the caller's
 * confirmation for the length of one exec; the derived class can ask it through confirmed and
 * report a finished change through commit. Return in an entry takes the same path as OK.
 */
#include "PasswordDialog.h"

#include "model/DataLock.h"
#include "DialogLook.h"
#include "model/MacState.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

PasswordDialog::PasswordDialog(QWidget *parent) : QDialog(parent) {}

void PasswordDialog::setCommitted(Committed c)
{
    committed = std::move(c);
}

int PasswordDialog::run(const Confirm &c)
{
    confirm = c;
    const int result = exec();
    // Cleared so that a later exec cannot ask the confirmation of an earlier run.
    confirm = {};
    return result;
}

bool PasswordDialog::confirmed()
{
    // No confirmation set counts as consent.
    if (!confirm || confirm())
        return true;
    // Ends the exec inside run, which then returns Rejected (0).
    done(QDialog::Rejected);
    return false;
}

void PasswordDialog::commit(int result) const
{
    if (committed)
        committed(result);
}

void PasswordDialog::setUpEntries(QGroupBox *gbCon, std::initializer_list<QLineEdit *> entries, QPushButton *cancel,
                                  QPushButton *ok)
{
    setStyleSheet(kDialogStyleSheet);
    gbCon->setStyleSheet(kPanelStyleSheet);
    for (QLineEdit *entry : entries) {
        entry->setStyleSheet(kEditStyleSheet);
        entry->setEchoMode(QLineEdit::Password);
        entry->setMaxLength(kLockPasswordLen);
        connect(entry, &QLineEdit::returnPressed, this, &PasswordDialog::lePW_returnPress);
    }
    (*entries.begin())->setFocus();
    cancel->setStyleSheet(buttonStyleSheet);
    ok->setStyleSheet(buttonStyleSheet);
}

bool PasswordDialog::languageChanged()
{
    if (gMac.var.language == lastLanguage)
        return false;
    lastLanguage = gMac.var.language;
    return true;
}

void PasswordDialog::on_BtnCannel_clicked()
{
    done(QDialog::Rejected);
}

void PasswordDialog::lePW_returnPress()
{
    on_BtnOK_clicked();
}
