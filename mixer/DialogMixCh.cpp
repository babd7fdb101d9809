/*
 * Shows a grid of mixing cells, indexed by output and then by source, over the mixLevel entries of
 * gMac.data.output. The constructor finds the form's widgets by name, gives each cell its output
 * and source, and hides the output columns not in use. The cells edit the model themselves and
 * report through sendOpt, from which recOpt() moves the selection mark. The mode buttons write
 * their levels straight to the model, so the cells must be refreshed afterwards.
 */
#include "DialogMixCh.h"

#include "common/EntryCommit.h"

#include "UIMixChItem.h"
#include "base/LangTable.h"
#include "dialogs/DialogLook.h"
#include "common/AppFont.h"
#include "common/PageInputGuard.h"
#include "inputs/InputsLook.h"
#include "model/MacState.h"
#include "ui_DialogMixCh.h"

#include <QScrollArea>

#include <mutex>

namespace {

constexpr char kSelectedStyleSheet[] =
    "color:#ffffff;background-color:#40A8FF;            border-top-left-radius:5px;"
    "            border-top-right-radius:5px;            border-bottom-left-radius:5px;"
    "            border-bottom-right-radius:5px;            padding-left:0px;padding-right:0px;";
constexpr char kNormalStyleSheet[] =
    "color:#000000;background-color:#F2F2F2;            border-top-left-radius:5px;"
    "            border-top-right-radius:5px;            border-bottom-left-radius:5px;"
    "            border-bottom-right-radius:5px;            padding-left:0px;padding-right:0px;";

// Language-table keys by source index: entry s labels btnMCH_<s+1>.
constexpr std::array<const char *, DialogMixCh::kSources> kSourceTexts = {
    "高电平1", "高电平2", "高电平3", "高电平4", "低电平左", "低电平右", "蓝牙左", "蓝牙右", "播放器左", "播放器右"};

// Output columns in use: the first six always, then pairs and a quartet as
// outputCount passes 7, 9, 11 and 15.
int shownOutputs(int outputCount)
{
    // A count of 9 still gives 8 columns, 10 gives 10, 15 gives 12 and 16 gives 16. The result
    // stays within 6 to kOutputs, so it can bound loops over the cells.
    if (outputCount > 15)
        return 16;
    if (outputCount > 11)
        return 12;
    if (outputCount > 9)
        return 10;
    return outputCount > 7 ? 8 : 6;
}

// The levels the mode buttons set: for each source, the outputs it feeds.
struct ModeLevels {
    int source;
    std::array<int, 4> outputs;
    // How many entries of outputs count. The rest are zero-filled and would otherwise be taken for
    // output 0.
    int count;
};
// The third row, for instance, lets source 2 feed outputs 0, 4 and 5. Sources 6 to 9 have no row,
// so the mode buttons leave their levels alone.
constexpr ModeLevels kModeLevels[] = {
    {0, {2}, 1}, {1, {3}, 1}, {2, {0, 4, 5}, 3}, {3, {1, 4, 5}, 3}, {4, {0, 2, 4, 5}, 4}, {5, {1, 3, 4, 5}, 4},
};

} // namespace

DialogMixCh::DialogMixCh(QWidget *parent) : QDialog(parent), ui(new Ui::DialogMixCh)
{
    ui->setupUi(this);
    PageInputGuard::whileLocked(this);
    setWindowTitle(langText("合频设置"));
    setWindowFlags(kPlainDialogFlags);
    setFixedSize(size());
    ui->btnA->setStyleSheet(kSelectedStyleSheet);
    ui->btnN->setStyleSheet(kNormalStyleSheet);
    ui->scrollArea->setStyleSheet(kClearStyleSheet);

    for (int s = 0; s < kSources; ++s)
        sourceButtons[size_t(s)] = findChild<QPushButton *>(QString("btnMCH_%1").arg(s + 1));
    // The form names put the source first and the array puts the output first: M3_CH_1 becomes
    // cells[0][2]. The form must hold every one of these names, because the pointer is used
    // without a null check.
    for (int o = 0; o < kOutputs; ++o) {
        outputLabels[size_t(o)] = findChild<QLabel *>(QString("lbch_%1").arg(o + 1));
        for (int s = 0; s < kSources; ++s) {
            UIMixChItem *cell = findChild<UIMixChItem *>(QString("M%1_CH_%2").arg(s + 1).arg(o + 1));
            cells[size_t(o)][size_t(s)] = cell;
            cell->setChannel(o, s);
        }
    }
    for (int o = shownOutputs(gMac.outputCount); o < kOutputs; ++o) {
        outputLabels[size_t(o)]->hide();
        for (UIMixChItem *cell : cells[size_t(o)])
            cell->hide();
    }
    for (const auto &column : cells) {
        for (UIMixChItem *cell : column)
            connect(cell, &UIMixChItem::sendOpt, this, &DialogMixCh::recOpt);
    }
}

DialogMixCh::~DialogMixCh()
{
    // A cell's pending entry would commit as its focus leaves while the
    // dialog is taken down, into a dialog that is no longer one.
    releaseEntries(this);
    // Frees only the form's struct of pointers; the widgets are children of the dialog and go with
    // it.
    delete ui;
}

void DialogMixCh::updateUI()
{
    // No lock is held here, because each cell locks the model itself when it reads its level.
    const int shown = shownOutputs(gMac.outputCount);
    for (int o = 0; o < shown; ++o) {
        for (UIMixChItem *cell : cells[size_t(o)])
            cell->updateUI();
    }
    int language = 0;
    {
        MutexLock lock(gMac.modelMutex);
        language = gMac.var.language;
    }
    // The constructor sets only the window title; the source and mode button texts come from the
    // first call, which gets past this test because lastLanguage starts at 255.
    if (language == lastLanguage)
        return;
    lastLanguage = language;
    for (int s = 0; s < kSources; ++s)
        setFittingText(sourceButtons[size_t(s)], langText(kSourceTexts[size_t(s)]));
    for (QPushButton *button : {ui->btnN, ui->btnA})
        setFittingText(button, langText(button == ui->btnN ? "被动输入" : "主动输入"));
    setWindowTitle(langText("合频设置"));
}

void DialogMixCh::setModeLevels(int level)
{
    {
        // One lock spans all the writes, so no other holder of the mutex sees half a mode. It must
        // be released before updateUI(), whose cells lock again.
        MutexLock lock(gMac.modelMutex);
        for (const ModeLevels &m : kModeLevels) {
            for (int i = 0; i < m.count; ++i)
                gMac.data.output[m.outputs[size_t(i)]].mixLevel[m.source] = uint8_t(level);
        }
    }
    updateUI();
}

void DialogMixCh::on_btnA_clicked()
{
    ui->btnA->setStyleSheet(kSelectedStyleSheet);
    ui->btnN->setStyleSheet(kNormalStyleSheet);
    setModeLevels(0);
}

void DialogMixCh::on_btnN_clicked()
{
    ui->btnN->setStyleSheet(kSelectedStyleSheet);
    ui->btnA->setStyleSheet(kNormalStyleSheet);
    setModeLevels(100);
}

void DialogMixCh::recOpt(int cch, int cid)
{
    // Both fields start at 255, which matches no cell, so the first report always gets through to
    // the marking.
    if (cch == curCh && cid == curId)
        return;
    curCh = cch;
    curId = cid;
    for (const auto &column : cells) {
        for (UIMixChItem *cell : column)
            cell->setSelected(false);
    }
    if (cch >= 0 && cch < kOutputs && cid >= 0 && cid < kSources)
        cells[size_t(cch)][size_t(cid)]->setSelected(true);
}
