/*
 * Shows fixed product data beside the firmware version held in the model. The constructor fills in
 * what never changes; updateUI adds the version and the two row captions, so it has to run before
 * the dialog is shown.
 */
#include "DialogAboutUs.h"

#include "DialogLook.h"
#include "base/LangTable.h"
#include "model/MacState.h"
#include "ui_DialogAboutUs.h"

namespace {
constexpr char kProductName[] = "Tessaly";
constexpr char kSoftwareVersion[] = "1.0.260116.0";
// The firmware's own number is the tail of the version text the amplifier reports.
constexpr int kFirmwareVersionChars = 5;
}

DialogAboutUs::DialogAboutUs(QWidget *parent) : QDialog(parent), ui(new Ui::DialogAboutUs)
{
    ui->setupUi(this);
    setDialogFrame(this, ui->titleBar);
    setStyleSheet(kDialogStyleSheet);
    ui->gbCon->setStyleSheet(kPanelStyleSheet);
    ui->titleBar->setTitle(langText("关于"));
    ui->lbMAC->setText(kProductName);
    ui->lbSWV->setText(kSoftwareVersion);
}

DialogAboutUs::~DialogAboutUs()
{
    delete ui;
}

void DialogAboutUs::updateUI()
{
    QString version;
    {
        MutexLock lock(gMac.modelMutex);
        version = gMac.mcuVersionText;
    }
    // A text shorter than the tail is shown whole, and an empty one leaves the label blank.
    ui->lbHDV->setText(version.right(kFirmwareVersionChars));
    // The version above is renewed on every call, the captions only after a language change.
    if (gMac.var.language == lastLanguage)
        return;
    lastLanguage = gMac.var.language;
    ui->lbSWVTitle->setText(langText("软件版本："));
    ui->lbHDVTitle->setText(langText("固件版本："));
    ui->titleBar->setTitle(langText("关于"));
}
