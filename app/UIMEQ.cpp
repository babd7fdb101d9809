/*
 * Keeps three editors of one output channel in step. They do not call each other: each signals an
 * edit to this page, which has the others read their values again. A change of channel refreshes
 * the two editors when the selection in the shared model really moved, and a change of channel
 * data refreshes all three.
 */
#include "UIMEQ.h"

#include "model/MacState.h"
#include "ui_UIMEQ.h"
#include "model/LogCategories.h"


#include <mutex>

namespace {

constexpr char kEditorStyleSheet[] = "background-color:#000000;color:#ffffff;";
constexpr char kLineStyleSheet[] =
    "background-color:#00333333;border-color:#CBAF87;border-radius:0px;border-width:3px;border-style: solid;";
constexpr char kFrameStyleSheet[] =
    "#gbConEQ{background-color:#00333333;border-color:#CBAF87;border-radius:0px;border-width:3px;"
    "border-style: solid;}";
// The crossover editor's delay-unit buttons report with this type.
constexpr int kDelayUnitChanged = 3;

} // namespace

UIMEQ::UIMEQ(QWidget *parent) : QWidget(parent), ui(new Ui::UIMEQ)
{
    ui->setupUi(this);
    // The casts give the list one element type, which the loop needs because the three editors are
    // of different classes.
    for (QWidget *editor : {static_cast<QWidget *>(ui->OutHLFilterQW), static_cast<QWidget *>(ui->OutEQQW),
                            static_cast<QWidget *>(ui->OutCHQW)}) {
        // Setting a sheet re-polishes every widget below; the strips carry this one already.
        if (editor->styleSheet() != kEditorStyleSheet)
            editor->setStyleSheet(kEditorStyleSheet);
    }
    ui->wgLine_1->setStyleSheet(kLineStyleSheet);
    ui->wgLine->setStyleSheet(kLineStyleSheet);
    ui->gbConEQ->setStyleSheet(kFrameStyleSheet);

    // These string-based connections are matched by signature at run time. A renamed signal or
    // slot still compiles and then fails with just a warning, so change both ends together.
    connect(ui->OutHLFilterQW, SIGNAL(sendDataChange()), this, SLOT(recDataChange_OutHLFilterQW()));
    connect(ui->OutHLFilterQW, SIGNAL(sendUIOutHLFilter_singals_Update(int,int)), this,
            SLOT(recUIOutHLFilter_singals_Update(int,int)));
    connect(ui->OutCHQW, SIGNAL(sendUIOutCh_Signals_Fun_UpdateChannelUI()), this,
            SLOT(recUIOutCh_Signals_Fun_UpdateChannelUI()));
    connect(ui->OutCHQW, SIGNAL(sendUIOutCh_Signals_Fun_UpdateChannelData()), this,
            SLOT(recUIOutCh_Signals_Fun_UpdateChannelData()));
    connect(ui->OutEQQW, SIGNAL(sendEQGraphHLPassDataChange()), this, SLOT(recEQGraphHLPassDataChange()));
}

UIMEQ::~UIMEQ()
{
    delete ui;
}

void UIMEQ::updateUI()
{
    ui->OutHLFilterQW->updateUI();
    ui->OutCHQW->updateUI();
    ui->OutEQQW->updateUI();
}

// The crossover editor sent this and already shows the edit, so the other two are refreshed.
void UIMEQ::recDataChange_OutHLFilterQW()
{
    ui->OutEQQW->updateUI();
    ui->OutCHQW->updateUI();
}

void UIMEQ::recEQGraphHLPassDataChange()
{
    ui->OutHLFilterQW->updateUI();
}

// A change of delay unit alters how delays are written, so the strips renew those texts alone
// instead of their whole display.
void UIMEQ::recUIOutHLFilter_singals_Update(int type, int ch)
{
    if (type == kDelayUnitChanged)
        ui->OutCHQW->updateDelayTexts();
    qCDebug(lcWindow) << ch;
}

void UIMEQ::recUIOutCh_Signals_Fun_UpdateChannelUI()
{
    // Clicking the current channel's strip again costs nothing.
    int32_t selected;
    {
        // The lock covers the copy alone and is released before the editors are refreshed below.
        MutexLock lock(gMac.modelMutex);
        selected = gMac.var.outCh;
    }
    if (selected == lastOutCh)
        return;
    // Remembered before the refresh. The member starts at 255, so the first selection of a real
    // channel gets past the test above.
    lastOutCh = selected;
    ui->OutHLFilterQW->updateUI();
    ui->OutEQQW->updateUI();
}

// No test of the channel here: the data can change while the selected channel stays the same.
void UIMEQ::recUIOutCh_Signals_Fun_UpdateChannelData()
{
    updateUI();
}
