/*
 * Shows the stored main source as a radio button and lets the user pick another. updateUI() copies
 * the source from gMac into chosenSource, the click slots change only that copy, and OK writes it
 * back under modelMutex and emits updateSource(). Each showing starts from the stored source
 * again, so a choice dropped by Cancel does not come back.
 */
#include "InputSourceDialog.h"

#include "InputsLook.h"
#include "base/LangTable.h"
#include "dialogs/DialogLook.h"
#include "model/MacState.h"
#include "ui_InputSourceDialog.h"

#include <mutex>

namespace {

// The rows top to bottom: caption key and source code. There is no coaxial
// row; 5 is the USB drive, which only this chooser stores.
struct SourceChoice {
    const char *key;
    int source;
};
// The position in this table ties caption, radio button and click slot together, so the order here
// must match the form's numbering: the fourth entry belongs to pushButton_4 and radioButton_4 and
// stores code 0.
constexpr SourceChoice kChoices[] = {{"高电平", 1}, {"蓝牙", 2}, {"低电平", 3}, {"光纤", 0}, {"U盘", 5}};

} // namespace

InputSourceDialog::InputSourceDialog(QWidget *parent) : QDialog(parent), ui(new Ui::InputSourceDialog)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    setWindowFlags(kPlainDialogFlags);
    setFixedSize(size());
    radios = {ui->radioButton_1, ui->radioButton_2, ui->radioButton_3, ui->radioButton_4, ui->radioButton_5};
    ui->gba->setStyleSheet(kLightPanelStyleSheet);
    for (QWidget *w : {ui->pushButton_1, ui->pushButton_2, ui->pushButton_3, ui->pushButton_4, ui->pushButton_5})
        w->setStyleSheet(kChoiceStyleSheet);
    for (QRadioButton *radio : radios)
        radio->setStyleSheet(kChoiceRadioStyleSheet);
    ui->BtnOK->setStyleSheet(buttonStyleSheet);
    ui->BtnCannel->setStyleSheet(buttonStyleSheet);
    updateUI();
}

InputSourceDialog::~InputSourceDialog()
{
    delete ui;
}

void InputSourceDialog::updateUI()
{
    setWindowTitle(langText("主音源选择"));
    QPushButton *captions[] = {ui->pushButton_1, ui->pushButton_2, ui->pushButton_3, ui->pushButton_4,
                               ui->pushButton_5};
    for (size_t i = 0; i < std::size(kChoices); ++i)
        captions[i]->setText(langText(kChoices[i].key));
    ui->BtnCannel->setText(langText("取消"));
    ui->BtnOK->setText(langText("确认"));

    {
        MutexLock lock(gMac.modelMutex);
        chosenSource = gMac.data.inputSourceData.inputSource;
    }
    // setChecked() does not emit clicked(), so the slots stay out of this. A stored 4 matches no
    // row: chosenSource stays 4, and OK without a click writes 4 back.
    for (size_t i = 0; i < std::size(kChoices); ++i) {
        if (kChoices[i].source == chosenSource)
            radios[i]->setChecked(true);
    }
}

// The source may have changed since the last showing; OK must store what is shown.
void InputSourceDialog::showEvent(QShowEvent *event)
{
    updateUI();
    QDialog::showEvent(event);
}

void InputSourceDialog::on_radioButton_1_clicked() { chosenSource = kChoices[0].source; }
void InputSourceDialog::on_radioButton_2_clicked() { chosenSource = kChoices[1].source; }
void InputSourceDialog::on_radioButton_3_clicked() { chosenSource = kChoices[2].source; }
void InputSourceDialog::on_radioButton_4_clicked() { chosenSource = kChoices[3].source; }
void InputSourceDialog::on_radioButton_5_clicked() { chosenSource = kChoices[4].source; }

void InputSourceDialog::on_BtnOK_clicked()
{
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.inputSourceData.inputSource = uint8_t(chosenSource);
    }
    // The locked block has ended, so slots connected directly run without this lock held.
    emit updateSource();
    close();
}

void InputSourceDialog::on_BtnCannel_clicked()
{
    close();
}
