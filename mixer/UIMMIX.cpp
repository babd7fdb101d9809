/*
 * Drives the mixer matrix: it connects the cells to the model, keeps one output and source pair
 * current, and highlights that pair's cell, column label and row button. A cell's sendOpt reaches
 * recOpt(), which stores the pair in gMac.var and then calls selectItem() and updateHeader().
 * updateUI() goes the other way and refreshes the controls from the model. The model lock is held
 * only for short copies, since the cells and helpers called in between use the model too.
 */
#include "UIMMIX.h"

#include "common/PageInputGuard.h"
#include "UIMMIXForm.h"
#include "base/LangTable.h"
#include "dialogs/DialogLook.h"
#include "inputs/UIMixItemI.h"
#include "model/MacState.h"
#include "model/LogCategories.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <mutex>

namespace {

constexpr int kShownRows = 10;
constexpr int kShownColumns = 8;
constexpr char kColumnStyleSheet[] = "background-color:#00000000;color:#aaaaaa;border-width:0px;";
constexpr char kHighlightStyleSheet[] = "background-color:#00000000;color:#CBAF87;border-width:0px;";

// The frame's pieces stand one after the other, 41 spaces apart.
QString pageFrameStyleSheet()
{
    const QStringList pieces = {"QGroupBox {", "border: 0px solid #26282b;", "border-radius: 0px;",
                                "background: #26282b;", "}", "QGroupBox::title {", "subcontrol-origin: margin;",
                                "subcontrol-position: top center;", "}"};
    return pieces.join(QString(41, ' '));
}

// Language-table keys by row index. They replace the form's own texts at the first updateUI(), and
// the two differ in places: row index 4 is 高电平5 in the form and 低电平1 here.
constexpr std::array<const char *, Ui_UIMMIX::kRows> kRowTexts = {
    "高电平1", "高电平2", "高电平3", "高电平4", "低电平1", "低电平2", "低电平3", "低电平4",
    "蓝牙左", "蓝牙右", "高电平11", "高电平12", "高电平13", "高电平14", "高电平15", "高电平16",
    "低电平左", "低电平右", "蓝牙左", "蓝牙右", "数字左", "数字右", "全景声前左", "全景声前右",
    "全景声中置", "全景声左环绕", "全景声右环绕", "全景声左超低", "全景声右超低"};

} // namespace

UIMMIX::UIMMIX(QWidget *parent) : QWidget(parent), ui(new Ui_UIMMIX)
{
    ui->setupUi(this);
    PageInputGuard::whileLocked(this);
    ui->gbCon->setStyleSheet(pageFrameStyleSheet());
    ui->scrollArea->setFrameShape(QFrame::NoFrame);
    ui->scrollAreaWidgetContents->setStyleSheet(kClearStyleSheet);
    ui->btnOCSelect->hide();
    ui->lbCol->hide();
    // Hiding the group box hides the row's button and cells with it. A column has no such
    // container, so its label and its 29 cells are hidden one by one below.
    for (int r = kShownRows; r < Ui_UIMMIX::kRows; ++r)
        ui->gbMixCh[size_t(r)]->hide();
    for (QPushButton *button : ui->btnMCH)
        button->setStyleSheet(kClearStyleSheet);
    for (QLabel *label : ui->lbch)
        label->setStyleSheet(kColumnStyleSheet);
    ui->lbCol->setStyleSheet(kClearStyleSheet);
    ui->btnOCSelect->setStyleSheet(kClearStyleSheet);
    ui->btnOCSelect->setIcon(QIcon(":/images/switchL.png"));
    ui->btnOCSelect->setIconSize(QSize(28, 14));

    // setChannel() takes the output first, while the cell array is indexed by row first. Hidden
    // cells get their channel as well, because updateUI() refreshes them along with the shown
    // ones.
    for (int c = 0; c < Ui_UIMMIX::kColumns; ++c) {
        for (int r = 0; r < Ui_UIMMIX::kRows; ++r)
            ui->cell[size_t(r)][size_t(c)]->setChannel(c, r);
    }
    for (int c = kShownColumns; c < Ui_UIMMIX::kColumns; ++c)
        ui->lbch[size_t(c)]->hide();
    for (int c = kShownColumns; c < Ui_UIMMIX::kColumns; ++c) {
        for (int r = 0; r < Ui_UIMMIX::kRows; ++r)
            ui->cell[size_t(r)][size_t(c)]->hide();
    }
    for (int c = 0; c < Ui_UIMMIX::kColumns; ++c) {
        for (int r = 0; r < Ui_UIMMIX::kRows; ++r)
            connect(ui->cell[size_t(r)][size_t(c)], &UIMixItemI::sendOpt, this, &UIMMIX::recOpt);
    }
    // Makes output 0 and source 0 current, also in gMac.var, so creating the page resets the
    // shared selection. selCh and selId still hold 255 at this point, which lets the call through
    // to the highlighting.
    recOpt(0, 0);
}

UIMMIX::~UIMMIX()
{
    // The struct holds only pointers; the widgets belong to this page's object tree.
    delete ui;
}

void UIMMIX::recOpt(int cch, int cid)
{
    // Copies taken under the lock, so the log and the highlighting can use them after it is
    // released.
    uint16_t outCh = 0;
    uint16_t source = 0;
    {
        MutexLock lock(gMac.modelMutex);
        gMac.var.outCh = uint16_t(cch);
        gMac.var.curMixSource = uint16_t(cid);
        outCh = gMac.var.outCh;
        source = gMac.var.curMixSource;
    }
    qCDebug(lcMixer).noquote() << "recUIMixItemI_UpdateChannelUI outCh:" << outCh << ",mixCh:" << source;
    // Tested only after the store: operating the same cell again still puts its pair back into
    // gMac.var if something else changed it, and only the repainting is skipped.
    if (cch == selCh && cid == selId)
        return;
    selCh = cch;
    selId = cid;
    selectItem(outCh, source);
    updateHeader();
}

void UIMMIX::selectItem(int ch, int id)
{
    // Clears all cells instead of just the last one, so it needs no record of what was marked. A
    // pair outside the matrix leaves nothing marked.
    for (int c = 0; c < Ui_UIMMIX::kColumns; ++c) {
        for (int r = 0; r < Ui_UIMMIX::kRows; ++r)
            ui->cell[size_t(r)][size_t(c)]->setSelected(false);
    }
    if (ch >= 0 && ch < Ui_UIMMIX::kColumns && id >= 0 && id < Ui_UIMMIX::kRows)
        ui->cell[size_t(id)][size_t(ch)]->setSelected(true);
}

void UIMMIX::updateHeader()
{
    // Reads the pair from gMac.var and not from selCh and selId, so recOpt() must store it before
    // calling here.
    int outCh = 0;
    int source = 0;
    {
        MutexLock lock(gMac.modelMutex);
        outCh = gMac.var.outCh;
        source = gMac.var.curMixSource;
    }
    for (QPushButton *button : ui->btnMCH)
        button->setStyleSheet(kClearStyleSheet);
    for (QLabel *label : ui->lbch)
        label->setStyleSheet(kColumnStyleSheet);
    if (outCh < Ui_UIMMIX::kColumns)
        ui->lbch[size_t(outCh)]->setStyleSheet(kHighlightStyleSheet);
    if (source < Ui_UIMMIX::kRows)
        ui->btnMCH[size_t(source)]->setStyleSheet(kHighlightStyleSheet);
}

// Byte 7 of the master block chooses the digital input: 0 coaxial, else optical.
// The same byte is the shutdown delay and the lock flag elsewhere; the switch
// stays hidden, so no user toggles it from here.
void UIMMIX::updateOCSelect()
{
    bool isCoaxial = false;
    {
        MutexLock lock(gMac.modelMutex);
        isCoaxial = gMac.data.masterData.shutdownDelay == 0;
    }
    ui->btnOCSelect->setIcon(QIcon(isCoaxial ? ":/images/switchL.png" : ":/images/switchR.png"));
    ui->lbCol->setText(langText(isCoaxial ? "同轴" : "光纤"));
}

void UIMMIX::on_btnOCSelect_clicked()
{
    qCDebug(lcMixer).noquote() << "on_btnSW_clicked";
    {
        MutexLock lock(gMac.modelMutex);
        uint8_t &choice = gMac.data.masterData.shutdownDelay;
        // Any nonzero value goes to 0, and 0 goes to 1. The reference points into the model, so it
        // is used only while the lock is held.
        choice = choice == 0 ? 1 : 0;
    }
    updateOCSelect();
}

void UIMMIX::updateUI()
{
    // Runs on every call, so the switch's label follows a language change without the test below.
    updateOCSelect();
    for (int c = 0; c < Ui_UIMMIX::kColumns; ++c) {
        for (int r = 0; r < Ui_UIMMIX::kRows; ++r)
            ui->cell[size_t(r)][size_t(c)]->updateUI();
    }
    int language = 0;
    {
        MutexLock lock(gMac.modelMutex);
        language = gMac.var.language;
    }
    if (language == lastLanguage)
        return;
    lastLanguage = language;
    for (int r = 0; r < Ui_UIMMIX::kRows; ++r)
        ui->btnMCH[size_t(r)]->setText(langText(kRowTexts[size_t(r)]));
}
