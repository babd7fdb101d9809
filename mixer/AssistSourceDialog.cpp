/*
 * Edits copies of the auxiliary source and the main attenuation, and touches the model only on OK.
 * updateUI() loads both values from gMac.data.auxSourceData into the two fields and sets the
 * controls from them; the radio and combo slots then change just the fields. OK writes the fields
 * back under the model lock, emits updateSource() and closes, while the cancel button closes and
 * leaves the model as it was.
 */
#include "AssistSourceDialog.h"

#include "base/LangTable.h"
#include "common/AppFont.h"
#include "common/PageInputGuard.h"
#include "dialogs/DialogLook.h"
#include "inputs/InputsLook.h"
#include "model/MacState.h"
#include "ui_AssistSourceDialog.h"

#include <iterator>
#include <mutex>

namespace {

// The rows top to bottom: caption key and the code of byte 4 (255 is off).
struct AuxChoice {
    const char *key;
    int source;
};
// Row i belongs to radios[i] and to the caption on pushButton_<i+1>. The five radio slots index
// this table by fixed number, so reordering rows changes what each radio stores.
constexpr AuxChoice kChoices[] = {{"高电平", 1}, {"蓝牙", 2}, {"低电平", 3}, {"播放器", 4}, {"关闭", 255}};

// The attenuation of each combo item, in percent.
constexpr int kAttenuations[] = {0, 30, 50, 80, 100};

// Gives the combo index of a percentage, so 50 gives 2, or -1 for a value outside the list, on
// which updateUI() leaves the combo alone.
int attenuationIndex(int percent)
{
    const auto it = std::find(std::begin(kAttenuations), std::end(kAttenuations), percent);
    return it == std::end(kAttenuations) ? -1 : int(it - std::begin(kAttenuations));
}

} // namespace

AssistSourceDialog::AssistSourceDialog(QWidget *parent) : QDialog(parent), ui(new Ui::AssistSourceDialog)
{
    ui->setupUi(this);
    PageInputGuard::whileLocked(this);
    setWindowFlags(kDialogWindowFlags);
    setFixedSize(size());
    radios = {ui->radioButton_1, ui->radioButton_2, ui->radioButton_3, ui->radioButton_4, ui->radioButton_5};
    setStyleSheet(kDialogStyleSheet);
    ui->titleBar->setTitle(langText("提示消息"));
    ui->titleBar->hideBtnMax(true);
    ui->titleBar->hideBtnMin(true);
    ui->lbbg->setStyleSheet(kLightPanelStyleSheet);
    ui->label_5->setStyleSheet(kChoiceStyleSheet);
    ui->cbTypeL->setStyleSheet(kLightChoiceListStyleSheet);
    fitEntries(ui->cbTypeL);
    for (QWidget *w : {ui->pushButton_1, ui->pushButton_2, ui->pushButton_3, ui->pushButton_4, ui->pushButton_5})
        w->setStyleSheet(kChoiceStyleSheet);
    for (QRadioButton *radio : radios)
        radio->setStyleSheet(kChoiceRadioStyleSheet);
    ui->BtnCannel->setStyleSheet(buttonStyleSheet);
    ui->BtnOK->setStyleSheet(buttonStyleSheet);
    ui->BtnCannel->setText(langText("取消"));
    ui->BtnOK->setText(langText("确认"));
    updateUI();
}

AssistSourceDialog::~AssistSourceDialog()
{
    delete ui;
}

void AssistSourceDialog::updateUI()
{
    int language = 0;
    {
        MutexLock lock(gMac.modelMutex);
        language = gMac.var.language;
        auxSource = gMac.data.auxSourceData.auxSource;
        attenuation = gMac.data.auxSourceData.mainAttenuation;
    }
    // lastLanguage starts at 255, so the call from the constructor sets the texts for any other
    // language number.
    if (language != lastLanguage) {
        lastLanguage = language;
        setWindowTitle(langText("辅助源选择"));
        QPushButton *captions[] = {ui->pushButton_1, ui->pushButton_2, ui->pushButton_3, ui->pushButton_4,
                                   ui->pushButton_5};
        for (size_t i = 0; i < std::size(kChoices); ++i)
            captions[i]->setText(langText(kChoices[i].key));
        ui->label_5->setText(langText("主音源谴衰减量"));
        ui->BtnCannel->setText(langText("取消"));
        ui->BtnOK->setText(langText("确认"));
    }
    // A stored source that matches no row leaves the radios as they are. setChecked() emits no
    // clicked(), so the radio slots do not run here.
    for (size_t i = 0; i < std::size(kChoices); ++i) {
        if (kChoices[i].source == auxSource)
            radios[i]->setChecked(true);
    }
    // Changing the index runs on_cbTypeL_currentIndexChanged(), which stores the same percentage
    // again: 80 gives index 3, and kAttenuations[3] is 80.
    const int index = attenuationIndex(attenuation);
    if (index >= 0)
        ui->cbTypeL->setCurrentIndex(index);
}

void AssistSourceDialog::on_cbTypeL_currentIndexChanged(int index)
{
    // Qt reports -1 when a combo has no current item; that and index 0 both give 0 percent.
    attenuation = index > 0 && index < int(std::size(kAttenuations)) ? kAttenuations[index] : 0;
}

void AssistSourceDialog::on_radioButton_1_clicked() { auxSource = kChoices[0].source; }
void AssistSourceDialog::on_radioButton_2_clicked() { auxSource = kChoices[1].source; }
void AssistSourceDialog::on_radioButton_3_clicked() { auxSource = kChoices[2].source; }
void AssistSourceDialog::on_radioButton_4_clicked() { auxSource = kChoices[3].source; }
void AssistSourceDialog::on_radioButton_5_clicked() { auxSource = kChoices[4].source; }

void AssistSourceDialog::on_BtnOK_clicked()
{
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.auxSourceData.auxSource = uint8_t(auxSource);
        gMac.data.auxSourceData.mainAttenuation = uint8_t(attenuation);
    }
    // Emitted after the lock's block ends, so a directly connected slot finds both values stored
    // and can lock the model itself.
    emit updateSource();
    close();
}

void AssistSourceDialog::on_BtnCannel_clicked()
{
    close();
}
