#include "ViewEFFName.h"

#include "ui_ViewEFFName.h"

ViewEFFName::ViewEFFName(QWidget *parent) : QWidget(parent), ui(new Ui::ViewEFFName)
{
    ui->setupUi(this);
    // The panel's white is set for the group box alone; the field names its own.
    ui->leName->setStyleSheet("background-color:#00000000;border:0px;color:#ffffff;");
    ui->gbCon->setStyleSheet(
        "QGroupBox{background-color:#25303C;color:#ffffff;border:1px solid #496376;border-radius:10px;}");
}

ViewEFFName::~ViewEFFName()
{
    delete ui;
}
