/*
 * Lets the user choose the copy direction of a channel link and hands it over through
 * gMac.var.linkDirection, with sendClickOK as the signal to act. The radio buttons write the
 * choice at once, and OK writes it again before emitting.
 */
#include "DialogOutLink.h"

#include "base/LangTable.h"
#include "dialogs/DialogLook.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "ui_DialogOutLink.h"

DialogOutLink::DialogOutLink(QWidget *parent) : QDialog(parent), ui(new Ui::DialogOutLink)
{
    ui->setupUi(this);
    setDialogFrame(this, ui->titleBar);
    ui->titleBar->setTitle(langText("通道联调"));
    setStyleSheet(kDialogStyleSheet);
    ui->gbCon->setStyleSheet(kPanelStyleSheet);
    ui->rbL->setStyleSheet(kClearStyleSheet);
    ui->rbR->setStyleSheet(kClearStyleSheet);
    ui->btnOK->setStyleSheet(buttonStyleSheet);
    ui->btnCancel->setStyleSheet(buttonStyleSheet);
    // setChecked does not emit clicked, so the value is set here to match the button.
    gMac.var.linkDirection = 0;
    ui->rbL->setChecked(true);
}

DialogOutLink::~DialogOutLink()
{
    delete ui;
}

void DialogOutLink::updateLanguage()
{
    // lastLanguage starts at 255, so the first call normally fills in the texts.
    if (gMac.var.language == lastLanguage)
        return;
    lastLanguage = gMac.var.language;
    ui->titleBar->setTitle(langText("通道联调"));
    ui->rbL->setText(langText("通道EQ、高低通从左到右复制"));
    ui->rbR->setText(langText("通道EQ、高低通从右到左复制"));
    ui->btnOK->setText(langText("确定"));
    ui->btnCancel->setText(langText("取消"));
}

void DialogOutLink::on_rbL_clicked()
{
    gMac.var.linkDirection = 0;
}

void DialogOutLink::on_rbR_clicked()
{
    gMac.var.linkDirection = 1;
}

void DialogOutLink::on_btnOK_clicked()
{
    // While edits are locked the dialog stays open and nothing is emitted.
    if (pageEditsLocked())
        return;
    // Several dialogs share linkDirection; OK copies the way this one shows.
    gMac.var.linkDirection = ui->rbR->isChecked() ? 1 : 0;
    // linkDirection must be set by now, since a directly connected slot runs inside this emit.
    emit sendClickOK();
    close();
}

void DialogOutLink::on_btnCancel_clicked()
{
    close();
}
