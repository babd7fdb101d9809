/*
 * Checks two typed passwords, asks for confirmation and applies the result to the model under its
 * lock. setMode comes first, since the mode it stores decides which kind of lock OK sets. The
 * dialog's result stays Rejected unless the model took the password.
 */
#include "DialogEncryption.h"

#include "model/DataLock.h"
#include "DialogLook.h"
#include "base/LangTable.h"
#include "model/MacState.h"
#include "ui_DialogEncryption.h"

DialogEncryption::DialogEncryption(QWidget *parent) : PasswordDialog(parent), ui(new Ui::DialogEncryption)
{
    ui->setupUi(this);
    setDialogFrame(this, ui->titleBar);
    ui->titleBar->setTitle(langText("输入加密密码"));
    setUpEntries(ui->gbCon, {ui->lePW, ui->lePW_2}, ui->BtnCannel, ui->BtnOK);
    relabel();
}

DialogEncryption::~DialogEncryption()
{
    delete ui;
}

void DialogEncryption::relabel()
{
    ui->BtnCannel->setText(langText("取消"));
    ui->BtnOK->setText(langText("确认"));
    ui->lbFT->setText(langText("第一次"));
    ui->lbST->setText(langText("第二次"));
}

void DialogEncryption::setMode(int m, const QString &title, const QString &prompt)
{
    mode = m;
    ui->titleBar->setTitle(title);
    ui->lbMsg->setText(prompt);
    ui->lbMsg->setWordWrap(true);
    ui->lePW->clear();
    ui->lePW_2->clear();
    if (languageChanged())
        relabel();
}

// Only six digits are taken: the amplifier reports the password back as those
// characters, so anything else could never unlock again.
void DialogEncryption::on_BtnOK_clicked()
{
    const QString first = ui->lePW->text();
    const QString second = ui->lePW_2->text();
    // Only the second entry is checked for its form, because the comparison below extends that to
    // the first: 12345 typed twice stops here, 123456 against 123457 stops there.
    if (first.isEmpty() || !isLockPassword(second)) {
        emit sendSignals_ShowMsg(kMsgQuestion, langText("提示"), langText("请输入6位数字密码！"));
        return;
    }
    if (first != second) {
        emit sendSignals_ShowMsg(kMsgQuestion, langText("提示"), langText("两次密码输入不一致！"));
        return;
    }
    if (!confirmed())
        return;
    int result = QDialog::Rejected;
    {
        MutexLock lock(gMac.modelMutex);
        if (mode == 0 && lockData(first))
            result = kDataLockSet;
        else if (mode == 1 && setDeviceLockCode(first))
            result = kDeviceLockSet;
        // commit is called with the lock still held, so no other thread taking modelMutex can come
        // between the change and it.
        if (result != QDialog::Rejected)
            commit(result);
    }
    done(result);
}
