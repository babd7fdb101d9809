/*
 * Turns a click on a preset into a stored, named preset. presetClicked leads to the name input,
 * whose answer comes back later through sendOKMsg to recInputStr. That slot writes the name into
 * the shared model first and emits saveGroup afterwards, so a receiver finds the new name there.
 * namedPreset carries the preset number across the wait, because the answer holds only the text.
 */
#include "DialogEffSave.h"

#include "DialogInputStr.h"
#include "DialogLook.h"
#include "PresetName.h"
#include "base/LangTable.h"
#include "model/MacState.h"
#include "ui_DialogEffSave.h"
#include "model/LogCategories.h"


DialogEffSave::DialogEffSave(QWidget *parent)
    : PresetDialog(parent), ui(new Ui::DialogEffSave), nameInput(this, [this](DialogInputStr *input) {
          connect(input, &DialogInputStr::sendOKMsg, this, &DialogEffSave::recInputStr);
      })
{
    ui->setupUi(this);
    setDialogFrame(this, ui->titleBar);
    ui->titleBar->setTitle(langText("保存音效"));
    setUpPresets(ui->gBa, ui->groupBox,
                 {ui->btnEFF_1, ui->btnEFF_2, ui->btnEFF_3, ui->btnEFF_4, ui->btnEFF_5, ui->btnEFF_6, ui->btnEFF_7,
                  ui->btnEFF_8, ui->btnEFF_9, ui->btnEFF_10});
}

DialogEffSave::~DialogEffSave()
{
    delete ui;
}

void DialogEffSave::updateUI()
{
    ui->titleBar->setTitle(langText("保存音效"));
    ui->lbIndex->setText(langText("*鼠标右键可删除预置音效"));
    ui->lbIndex->setStyleSheet("border-width:0px;");
    showNames();
}

void DialogEffSave::presetClicked(int n)
{
    highlightPreset(n);
    editPresetName(n);
}

void DialogEffSave::editPresetName(int n)
{
    if (!gMac.var.isConnected) {
        showMsg(kMsgConnection, langText("提示"), langText("设备未连接！"), MsgStay::UntilDismissed);
        return;
    }
    namedPreset = n;
    QString name;
    {
        // The name is copied out under the lock, which is released before the input's widgets are
        // touched.
        MutexLock lock(gMac.modelMutex);
        name = gMac.data.groupName[n];
    }
    nameInput->show();
    // setGroup empties the edit, so the stored name has to be set after it.
    nameInput->setGroup(n);
    nameInput->setText(name);
}

void DialogEffSave::recInputStr(QString Str)
{
    const int p = namedPreset;
    if (!Str.isEmpty()) {
        int encodedLen = 0;
        {
            MutexLock lock(gMac.modelMutex);
            gMac.data.groupName[p] = Str;
            encodePresetName(Str, gMac.data.groupNameBytes[p]);
            // The count stops at kGroupNameLen, so a name filling the whole field without a
            // closing zero is still measured within it.
            encodedLen = int(qstrnlen(reinterpret_cast<const char *>(gMac.data.groupNameBytes[p]), kGroupNameLen));
        }
        updateUI();
        qCDebug(lcDialogs).noquote() << "Name:" << Str << ",Len:" << encodedLen;
    }
    emit saveGroup(p);
    // A refused store has given the preset its old name back.
    updateUI();
}
