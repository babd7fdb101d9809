/*
 * Shows the progress of a transfer as a title, a bar and a percentage, all styled once in the
 * constructor. The bar is a disabled slider: code moves it, the user cannot. The owner pushes
 * values and titles in, while the base font size and the language are read from the shared model.
 */
#include "RateOfProgressQW.h"

#include "common/AppFont.h"
#include "base/LangTable.h"
#include "model/MacState.h"
#include "ui_RateOfProgressQW.h"

namespace {

constexpr int kPercentPointSize = 9;
constexpr int kPercentWeight = 65;
constexpr int kTitleIndent = 5;
constexpr int kFull = 100;

constexpr char kBackgroundStyleSheet[] =
    "background-color:#000000;color:#ffffff;border-color:#12171b;border-radius:0px;border-width:0px;"
    "border-style: solid;";
constexpr char kPercentStyleSheet[] = "background-color:#00000000;border-width:0px;";
constexpr char kTitleStyleSheet[] =
    "background-color:#12171b;color:#ffffff;border-color:#12171b;border-radius:0px;border-width:1px;"
    "border-style: solid;";
constexpr char kBarStyleSheet[] =
    "QSlider::groove:horizontal {border: 0px solid #bbb;}"
    "QSlider::sub-page:horizontal {background:#CBAF87;border-radius: 0px;margin-top:0px;margin-bottom:0px;}"
    "QSlider::add-page:horizontal {background:#666666;border: 0px solid #777;border-radius: 0px;margin-top:0px;"
    "margin-bottom:0px;}"
    "QSlider::handle:horizontal {background: #00484848;width:0px;border: 0px solid #00484848;border-radius: 0px;"
    "margin-top:0px;margin-bottom:0px;}"
    "QSlider::handle:horizontal:hover { background: #00484848;width: 0px;border: 0px solid #00484848;"
    "border-radius: 0px;margin-top:0px;margin-bottom:0px;}";

} // namespace

RateOfProgressQW::RateOfProgressQW(QWidget *parent) : QWidget(parent), ui(new Ui::RateOfProgressQW)
{
    ui->setupUi(this);
    ui->lbbg->setStyleSheet(kBackgroundStyleSheet);
    ui->lbProgress->setStyleSheet(kPercentStyleSheet);
    ui->lbTile->setStyleSheet(kTitleStyleSheet);
    ui->hsProgress->setStyleSheet(kBarStyleSheet);
    ui->lbTile->setIndent(kTitleIndent);
    // appFont gets a positive size, 12 where the model holds none. setPointSize then replaces that
    // size, so the text is drawn at 9 points.
    QFont percentFont = appFont(gMac.fontPixelSize > 0 ? gMac.fontPixelSize : 12);
    percentFont.setPointSize(kPercentPointSize);
    percentFont.setWeight(kPercentWeight);
    ui->lbProgress->setFont(percentFont);
    ui->hsProgress->setMaximum(kFull);
    ui->hsProgress->setValue(0);
    ui->hsProgress->setEnabled(false);
}

RateOfProgressQW::~RateOfProgressQW()
{
    delete ui;
}

// The slider clamps to its range, whose top is 100, but the label prints the number as given, so
// the caller must keep it within the range.
void RateOfProgressQW::setValue(int percent)
{
    ui->hsProgress->setValue(percent);
    ui->lbProgress->setText(QString::asprintf("%d%%", percent));
}

void RateOfProgressQW::setText(const QString &text)
{
    ui->lbTile->setText(text);
}

// lastLanguage starts at 255, so the first call with a real language sets the title. Later calls
// in the same language return early and keep a title given through setText; a change of language
// overwrites it.
void RateOfProgressQW::updateLanguage()
{
    if (gMac.var.language == lastLanguage)
        return;
    lastLanguage = gMac.var.language;
    ui->lbTile->setText(langText("数据传输......"));
}
