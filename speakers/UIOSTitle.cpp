/*
 * Fills the channel, volume and phase captions through langText whenever updateLanguage is called;
 * the constructor does not call it.
 */
#include "UIOSTitle.h"

#include "base/LangTable.h"
#include "ui_UIOSTitle.h"

UIOSTitle::UIOSTitle(QWidget *parent) : QWidget(parent), ui(new Ui::UIOSTitle)
{
    ui->setupUi(this);
}

UIOSTitle::~UIOSTitle()
{
    delete ui;
}

void UIOSTitle::updateLanguage()
{
    ui->lbCh->setText(langText("通道"));
    ui->lbVol->setText(langText("音量"));
    ui->lbPhase->setText(langText("相位"));
}
