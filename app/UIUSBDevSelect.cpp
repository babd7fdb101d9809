/*
 * Offers one entry for each USB device counted in usbDevCount and puts the chosen row into
 * usbDevIndex, both under gMac.modelMutex. The constructor sets only the look, so updateDevList()
 * has to run before each showing to bring captions and list up to date.
 */
#include "UIUSBDevSelect.h"

#include "base/LangTable.h"
#include "link/UsbDevTable.h"
#include "model/MacState.h"
#include "ui_UIUSBDevSelect.h"

#include <mutex>

namespace {

constexpr char kChooserStyleSheet[] = "background-color:rgba(229, 229, 229,255);color:black;";

} // namespace

UIUSBDevSelect::UIUSBDevSelect(QWidget *parent) : QWidget(parent), ui(new Ui::UIUSBDevSelect)
{
    ui->setupUi(this);
    // A QWidget subclass does not paint a style sheet's background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(kChooserStyleSheet);
}

UIUSBDevSelect::~UIUSBDevSelect()
{
    delete ui;
}

void UIUSBDevSelect::updateDevList()
{
    setWindowTitle(langText("USB 设备"));
    ui->lbMsg->setText(langText("请选择要连接的USB设备"));
    ui->lbT->setText(langText("设备"));
    // The buttons too: a Chinese caption would be the only one in the chooser.
    ui->btnOK->setText(langText("确认"));
    ui->btnCanncel->setText(langText("取消"));
    // Copied out so that the mutex is not held while the combo box is filled. Two devices give
    // "USB 1" and "USB 2" for rows 0 and 1.
    int count;
    {
        MutexLock lock(gMac.modelMutex);
        count = usbDevCount;
    }
    ui->cbCon->clear();
    for (int i = 0; i < count; ++i)
        ui->cbCon->addItem(QString::asprintf("USB %d", i + 1), i);
}

void UIUSBDevSelect::on_btnOK_clicked()
{
    close();
    {
        MutexLock lock(gMac.modelMutex);
        // The row serves as the device index because the list is filled in index order; an empty
        // list gives -1.
        usbDevIndex = ui->cbCon->currentIndex();
    }
    // Emitted after the lock's scope has ended, so a directly connected slot can take modelMutex
    // itself.
    emit usbDevSelected();
}

// Leaves usbDevIndex as it was and emits nothing.
void UIUSBDevSelect::on_btnCanncel_clicked()
{
    close();
}
