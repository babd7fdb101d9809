/*
 * Shows and edits the bass and treble levels of one input source, which live in gMac.data. A click
 * on a numbered or bypass button ends in setLevel, which stores the level under gMac.modelMutex
 * and then repaints that bar. updateUI goes the other way and paints both bars from the stored
 * levels. sourceIndex picks the stored record and the title, and setIndex repaints as soon as it
 * changes.
 */
#include "UIEQSigLevel.h"

#include "common/AppFont.h"
#include "base/LangTable.h"
#include "model/MacState.h"
#include "ui_UIEQSigLevel.h"

namespace {

const char *const kSourceLabels[kLoudnessSources] = {"高电平", "低电平", "蓝牙", "数字"};

constexpr char kConLook[] =
    "QGroupBox#gbCon{background-color:#333333;color:white;border:1px solid #666666;border-radius:10px;}";
// Dark figures on the gold of a lit level: white ones are lost on it.
constexpr char kLitLook[] = "QPushButton{background-color:#CBAF87;color:#000000;border-radius:5px;border:0px;}";
constexpr char kUnlitLook[] =
    "QPushButton{background-color:#333333;color:#888888;border-radius:5px;border:1px solid #888888;}";
constexpr char kBypassOffLook[] =
    "QPushButton{background-color:#333333;color:#CBAF87;border-radius:0px;border:1px solid #CBAF87;}";
constexpr char kBypassOnLook[] =
    "QPushButton{background-color:#333333;color:#FFFFFF;border-radius:0px;border:1px solid #888888;}";
constexpr char kCaptionLook[] = "background-color:#00000000;color:#aaaaaa;border:0px;";

} // namespace

UIEQSigLevel::UIEQSigLevel(QWidget *parent) : QWidget(parent), ui(new Ui::UIEQSigLevel)
{
    // setupUi also connects the on_btnByPass slots by name, so renaming a button or its slot cuts
    // the link without a compile error.
    ui->setupUi(this);
    ui->gbCon->setStyleSheet(kConLook);
    bass.band = LoudnessBand::Bass;
    bass.bypass = ui->btnByPassL;
    treble.band = LoudnessBand::Treble;
    treble.bypass = ui->btnByPassH;
    // Button names count from 1 and the array from 0: n = 3 finds btnSigL_3, keeps it in levels[2]
    // and sets level 3. The form has to hold both buttons for each n, as the pointers are used at
    // once.
    for (int n = 1; n <= kLoudnessLevelMax; ++n) {
        bass.levels[n - 1] = findChild<QPushButton *>(QString("btnSigL_%1").arg(n));
        treble.levels[n - 1] = findChild<QPushButton *>(QString("btnSigH_%1").arg(n));
        connect(bass.levels[n - 1], &QPushButton::clicked, this, [this, n] { setLevel(bass, n); });
        connect(treble.levels[n - 1], &QPushButton::clicked, this, [this, n] { setLevel(treble, n); });
    }
    showLevel(bass, 0);
    showLevel(treble, 0);
}

UIEQSigLevel::~UIEQSigLevel()
{
    delete ui;
}

void UIEQSigLevel::setIndex(int index)
{
    sourceIndex = index;
    updateUI();
}

void UIEQSigLevel::showLevel(Bar &bar, int level)
{
    // Level 3 lights buttons 1 to 3; level 0 lights none and marks the bypass button instead.
    for (int n = 1; n <= kLoudnessLevelMax; ++n)
        bar.levels[n - 1]->setStyleSheet(n <= level ? kLitLook : kUnlitLook);
    bar.bypass->setStyleSheet(level != 0 ? kBypassOffLook : kBypassOnLook);
}

void UIEQSigLevel::setLevel(Bar &bar, int level)
{
    {
        MutexLock lock(gMac.modelMutex);
        setLoudnessLevel(gMac.data, sourceIndex, bar.band, level);
    }
    showLevel(bar, level);
}

void UIEQSigLevel::on_btnByPassL_clicked()
{
    setLevel(bass, 0);
}

void UIEQSigLevel::on_btnByPassH_clicked()
{
    setLevel(treble, 0);
}

void UIEQSigLevel::updateUI()
{
    int bassLevel, trebleLevel, language;
    {
        MutexLock lock(gMac.modelMutex);
        bassLevel = loudnessLevel(gMac.data, sourceIndex, LoudnessBand::Bass);
        trebleLevel = loudnessLevel(gMac.data, sourceIndex, LoudnessBand::Treble);
        language = gMac.var.language;
    }
    showLevel(treble, trebleLevel);
    showLevel(bass, bassLevel);
    // lastLanguage starts at 255, so the first update writes the captions for any other language
    // value, and later ones only after a change.
    if (language != lastLanguage) {
        lastLanguage = language;
        relabel();
    }
}

void UIEQSigLevel::relabel()
{
    ui->lbSigLTitle->setText(langText("低音增强"));
    ui->lbSigHTitle->setText(langText("高音增强"));
    ui->lbSigLTitle->setStyleSheet(kCaptionLook);
    ui->lbSigHTitle->setStyleSheet(kCaptionLook);
    if (sourceIndex >= 0 && sourceIndex < kLoudnessSources)
        setFittingText(ui->lbSigTitle, langText(kSourceLabels[sourceIndex]));
    ui->btnByPassL->setText(langText("直通"));
    ui->btnByPassH->setText(langText("直通"));
}
