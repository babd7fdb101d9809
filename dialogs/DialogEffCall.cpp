/*
 * Lets the user pick a preset to recall and passes the choice on as a signal. The preset buttons
 * are handed to the base class, which also gets their events through the filter; updateUI
 * refreshes captions and names.
 */
#include "DialogEffCall.h"

#include "DialogLook.h"
#include "base/LangTable.h"
#include "model/MacState.h"
#include "ui_DialogEffCall.h"
#include "model/LogCategories.h"


DialogEffCall::DialogEffCall(QWidget *parent) : PresetDialog(parent), ui(new Ui::DialogEffCall)
{
    ui->setupUi(this);
    setDialogFrame(this, ui->titleBar);
    ui->titleBar->setTitle(langText("调用音效"));
    setUpPresets(ui->gBa, ui->groupBox,
                 {ui->btnEFF_1, ui->btnEFF_2, ui->btnEFF_3, ui->btnEFF_4, ui->btnEFF_5, ui->btnEFF_6, ui->btnEFF_7,
                  ui->btnEFF_8, ui->btnEFF_9, ui->btnEFF_10});
    for (QPushButton *button : ui->groupBox->findChildren<QPushButton *>())
        button->installEventFilter(this);
}

DialogEffCall::~DialogEffCall()
{
    delete ui;
}

void DialogEffCall::updateUI()
{
    {
        MutexLock lock(gMac.modelMutex);
        // Slot 0 is skipped, and the second bound keeps a large groupCount inside the name array:
        // a count of 3 logs slots 1 to 3.
        for (int i = 1; i <= gMac.groupCount && i < kGroupSlots; ++i)
            qCDebug(lcDialogs).noquote() << i << "->组名：" << gMac.data.groupName[i];
    }
    ui->titleBar->setTitle(langText("调用音效"));
    ui->lbIndex->setText(langText("*鼠标右键可删除预置音效"));
    ui->lbIndex->setStyleSheet("border-width:0px;");
    showNames();
}

// The base class decides: true from it keeps the event from the button.
bool DialogEffCall::eventFilter(QObject *watched, QEvent *event)
{
    return PresetDialog::eventFilter(watched, event);
}

// The connection is the main window's to check: it refuses the recall itself.
void DialogEffCall::presetClicked(int n)
{
    // Highlighted before the signal goes out, so the mark does not wait for the outcome of the
    // recall.
    highlightPreset(n);
    emit callGroup(n);
}
