/*
 * Puts a question to the user and hands the answer back as the dialog's result. setMsg fills in
 * icon, window title and text before each run, so one object can serve many questions; either
 * button then ends the run through done.
 */
#include "DialogACK.h"

#include "common/SharpPixmap.h"
#include "DialogLook.h"
#include "base/LangTable.h"
#include "model/MacState.h"
#include "ui_DialogACK.h"

DialogACK::DialogACK(QWidget *parent) : QDialog(parent), ui(new Ui::DialogACK)
{
    ui->setupUi(this);
    setStyleSheet(kDialogStyleSheet);
    ui->gbCon->setStyleSheet(kPanelStyleSheet);
    ui->lbImg->setStyleSheet(kClearStyleSheet);
    ui->lbMsg->setStyleSheet(kClearStyleSheet);
    ui->btnOK->setStyleSheet(buttonStyleSheet);
    ui->btnCancel->setStyleSheet(buttonStyleSheet);
    relabel();
    setDialogFrame(this, ui->titleBar);
    ui->lbMsg->setWordWrap(true);
}

DialogACK::~DialogACK()
{
    delete ui;
}

void DialogACK::setMsg(int type, const QString &title, const QString &msg)
{
    ui->lbImg->setPixmap(sharpPixmap(msgIconPath(type)));
    setWindowTitle(title);
    ui->lbMsg->setText(msg);
    // The fixed captions are renewed only when the language differs from the one last seen: after
    // a run in language 0, a change to 1 relabels once.
    if (gMac.var.language != lastLanguage) {
        lastLanguage = gMac.var.language;
        relabel();
    }
}

void DialogACK::relabel()
{
    ui->titleBar->setTitle(langText("提示"));
    ui->btnCancel->setText(langText("取消"));
    ui->btnOK->setText(langText("确认"));
}

void DialogACK::on_btnOK_clicked()
{
    done(QDialog::Accepted);
}

void DialogACK::on_btnCancel_clicked()
{
    done(QDialog::Rejected);
}
