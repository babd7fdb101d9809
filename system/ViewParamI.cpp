/*
 * Builds the widget from its generated form and owns that form object.
 */
#include "ViewParamI.h"

#include "ui_ViewParamI.h"

ViewParamI::ViewParamI(QWidget *parent) : QWidget(parent), ui(new Ui::ViewParamI)
{
    ui->setupUi(this);
}

ViewParamI::~ViewParamI()
{
    delete ui;
}
