/*
 * Turns a button press into the model's current input channel, using a table row picked by the
 * model's input source. Clicks and updateUI both end in selectChannel, which highlights the
 * button, stores the channel under the model lock and then calls the EQ page's updateUI. The
 * channel must be stored before that last call, because the call passes none.
 */
#include "UIMinput.h"

#include "common/PageInputGuard.h"
#include "common/PageLook.h"
#include "base/LangTable.h"
#include "inputs/UIEQInput.h"
#include "model/MacState.h"
#include "ui_UIMinput.h"

namespace {

constexpr int kButtons = 4;

// The buttons of an input source: their texts, how many are shown and the
// first input channel they stand for.
struct SourceChannels {
    uint8_t source;
    const char *texts[kButtons];
    int shown;
    int firstChannel;
};

constexpr SourceChannels kSourceChannels[] = {
    {1, {"高电平1", "高电平2", "高电平3", "高电平4"}, 4, 0},
    {3, {"低电平1", "低电平2", "低电平3", "低电平4"}, 4, 4},
    {2, {"蓝牙左", "蓝牙右", nullptr, nullptr}, 2, 8},
};

// The row of `source`; none for the optical and coaxial inputs, which leave the page as it is.
const SourceChannels *channelsOf(int source)
{
    for (const SourceChannels &row : kSourceChannels) {
        if (row.source == source)
            return &row;
    }
    return nullptr;
}

int inputSource()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.inputSourceData.inputSource;
}

} // namespace

UIMinput::UIMinput(QWidget *parent) : QWidget(parent), ui(new Ui::UIMinput)
{
    ui->setupUi(this);
    PageInputGuard::whileLocked(this);
    ui->gbCon->setStyleSheet("QGroupBox{border:0px;border-radius:0px;background-color:#26282b;}"
                             "QGroupBox::title{subcontrol-origin:margin;subcontrol-position:top center;}");
    ui->OutEQQW->setStyleSheet("background-color:#000000;color:#ffffff;");
    // curButton still holds kNoButton here, so no button is highlighted until a channel is
    // selected.
    updateButtons();
}

UIMinput::~UIMinput()
{
    delete ui;
}

void UIMinput::updateButtons()
{
    QPushButton *buttons[kButtons] = {ui->btnCh_1, ui->btnCh_2, ui->btnCh_3, ui->btnCh_4};
    for (int i = 0; i < kButtons; ++i)
        buttons[i]->setStyleSheet(channelButtonLook(i == curButton));
}

void UIMinput::selectChannel(int index)
{
    curButton = index;
    updateButtons();
    if (const SourceChannels *channels = channelsOf(inputSource())) {
        MutexLock lock(gMac.modelMutex);
        // With source 3 the third button gives 4 + 2 = 6; with source 2 the second gives 8 + 1 =
        // 9.
        gMac.var.curInCh = uint16_t(channels->firstChannel + index);
    }
    ui->OutEQQW->updateUI();
}

void UIMinput::updateUI()
{
    curButton = 0;
    {
        MutexLock lock(gMac.modelMutex);
        // For a source without a row selectChannel stores no channel, so this reset leaves it at
        // 0.
        gMac.var.curInCh = 0;
    }
    if (const SourceChannels *channels = channelsOf(inputSource())) {
        QPushButton *buttons[kButtons] = {ui->btnCh_1, ui->btnCh_2, ui->btnCh_3, ui->btnCh_4};
        // Stops at shown, so the null texts of the two-button row never reach langText.
        for (int i = 0; i < channels->shown; ++i)
            buttons[i]->setText(langText(channels->texts[i]));
        // Set both ways, so the buttons come back when a four-channel source follows the
        // two-channel one.
        ui->btnCh_3->setVisible(channels->shown > 2);
        ui->btnCh_4->setVisible(channels->shown > 3);
    }
    selectChannel(0);
}

void UIMinput::on_btnCh_1_clicked()
{
    selectChannel(0);
}

void UIMinput::on_btnCh_2_clicked()
{
    selectChannel(1);
}

void UIMinput::on_btnCh_3_clicked()
{
    selectChannel(2);
}

void UIMinput::on_btnCh_4_clicked()
{
    selectChannel(3);
}
