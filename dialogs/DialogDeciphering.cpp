/*
 * Compares a typed password with the one in the model and removes the matching lock. setMode picks
 * the lock and empties the entry; the OK handler then checks the entry, asks for confirmation and
 * calls unlock, which compares and changes the model in one hold of the mutex. The result code
 * tells the caller which lock went.
 */
#include "DialogDeciphering.h"

#include "model/DataLock.h"
#include "DialogLook.h"
#include "base/LangTable.h"
#include "model/MacState.h"
#include "ui_DialogDeciphering.h"
#include "model/LogCategories.h"


#include <cstring>

DialogDeciphering::DialogDeciphering(QWidget *parent) : PasswordDialog(parent), ui(new Ui::DialogDeciphering)
{
    ui->setupUi(this);
    setDialogFrame(this, ui->titleBar);
    ui->titleBar->setTitle(langText("输入解密密码"));
    setUpEntries(ui->gbCon, {ui->lePW}, ui->BtnCannel, ui->BtnOK);
    relabel();
    ui->lbMsg->setText(langText("请输入6位数字密码！"));
    ui->lbMsg->setWordWrap(true);
}

DialogDeciphering::~DialogDeciphering()
{
    delete ui;
}

void DialogDeciphering::relabel()
{
    ui->BtnCannel->setText(langText("取消"));
    ui->BtnOK->setText(langText("确认"));
}

void DialogDeciphering::setMode(int m, const QString &title, const QString &prompt)
{
    mode = m;
    ui->titleBar->setTitle(title);
    ui->lbMsg->setText(prompt);
    ui->lePW->clear();
    if (languageChanged())
        relabel();
}

// Changes the model for a matching entry; the log never sees either password.
bool DialogDeciphering::unlock(const QString &entry)
{
    MutexLock lock(gMac.modelMutex);
    if (mode == 0) {
        // With no password stored, every entry is refused.
        if (gMac.encryptPasswordText.isEmpty() || entry != gMac.encryptPasswordText)
            return false;
        unlockData();
        qCDebug(lcDialogs).noquote() << "解密密码正确！";
        // Called with the mutex still held, so the change and its commit stay one step for other
        // threads.
        commit(kDataUnlocked);
        return true;
    }
    if (!deviceLockCodeMatches(entry))
        return false;
    qCDebug(lcDialogs).noquote() << "解锁密码正确！";
    // Must follow the comparison, as it wipes the code the entry is matched against.
    std::memset(gMac.data.deviceLockCode, 0, kLockPasswordLen);
    commit(kDeviceUnlocked);
    return true;
}

void DialogDeciphering::on_BtnOK_clicked()
{
    const QString entry = ui->lePW->text();
    if (entry.isEmpty()) {
        emit sendSignals_ShowMsg(kMsgQuestion, langText("提示"), langText("请输入6位数字密码！"));
        return;
    }
    // unlock takes every mode but 0 for the device lock, so an unknown mode has to end here.
    if (mode != 0 && mode != 1) {
        done(QDialog::Rejected);
        return;
    }
    if (!confirmed())
        return;
    if (!unlock(entry)) {
        emit sendSignals_ShowMsg(kMsgQuestion, langText("提示"), langText("请输入正确密码！"));
        return;
    }
    done(mode == 0 ? kDataUnlocked : kDeviceUnlocked);
}
