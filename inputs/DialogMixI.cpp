/*
 * Drives a grid of mix cells, sources down and output channels across, for the input source stored
 * in gMac. updateUI() reads that source under modelMutex, looks up its rows and points each shown
 * cell at its channel and source; showModel() only refreshes the cells unless the source has
 * changed. A choice in the combo is stored first, then shown through updateUI(), then announced by
 * a flag and a signal. The cells report back through recOpt(), which moves the selection.
 * Connector lines are painted from the current widget geometry.
 */
#include "DialogMixI.h"

#include "ConnectorLayer.h"
#include "InputsLook.h"
#include "SourceRows.h"
#include "UIMixItemI.h"
#include "common/AppFont.h"
#include "base/LangTable.h"
#include "dialogs/DialogLook.h"
#include "model/MacState.h"
#include "ui_DialogMixI.h"

#include <QPainter>

#include <cmath>
#include <mutex>

namespace {

constexpr int kTitleFontExtra = 5;
constexpr int kArrowHalfWidth = 5;
constexpr int kArrowLength = 10;
constexpr int kArrowBack = 2;

// A filled arrowhead at the end of `line`, pointing along it.
void drawArrowHead(QPainter &p, const QLine &line)
{
    // The direction is rounded to whole steps, so the corners stay on integer pixels. For a line
    // straight down, n is (0, 1) and u is (-1, 0): two corners lie 5 to either side and 2 above
    // the end, and the tip 10 below it.
    const QPointF d = line.p2() - line.p1();
    const double length = std::hypot(d.x(), d.y());
    if (length == 0)
        return;
    const QPoint n(int(std::lround(d.x() / length)), int(std::lround(d.y() / length)));
    const QPoint u(-n.y(), n.x());
    const QPoint e = line.p2();
    const QPoint corners[3] = {e + kArrowHalfWidth * u - kArrowBack * n, e + kArrowLength * n,
                               e - kArrowHalfWidth * u - kArrowBack * n};
    p.drawPolygon(corners, 3, Qt::OddEvenFill);
}

} // namespace

DialogMixI::DialogMixI(QWidget *parent) : QDialog(parent), ui(new Ui::DialogMixI)
{
    ui->setupUi(this);
    setWindowFlags(kDialogWindowFlags);
    setFixedSize(size());
    ui->titleBar->setTitle(langText("合频设置"));
    ui->titleBar->hideBtnMax(false);
    ui->titleBar->hideBtnMin(false);

    QFont labelFont = appFont(gMac.fontPixelSize + kTitleFontExtra);
    labelFont.setWeight(QFont::Bold);
    for (int c = 0; c < kColumns; ++c)
        findChild<QWidget *>(QString("lbch_%1").arg(c + 1))->setFont(labelFont);

    setStyleSheet(kInputsDialogStyleSheet);
    ui->gbCon->setStyleSheet(kInputsFrameStyleSheet);
    for (QWidget *box : {static_cast<QWidget *>(ui->gbIN), static_cast<QWidget *>(ui->gbMix),
                         static_cast<QWidget *>(ui->gbCH), static_cast<QWidget *>(ui->groupBox),
                         static_cast<QWidget *>(ui->gbSource), static_cast<QWidget *>(ui->groupBox_2)})
        box->setStyleSheet(kClearStyleSheet);
    for (int r = 0; r < kRows; ++r) {
        rowBoxes[size_t(r)] = findChild<QGroupBox *>(QString("gb_%1").arg(r + 1));
        rowBoxes[size_t(r)]->setStyleSheet(kClearStyleSheet);
        rowButtons[size_t(r)] = findChild<QPushButton *>(QString("btnMCH_%1").arg(r + 1));
        rowButtons[size_t(r)]->setStyleSheet(kRowStyleSheet);
    }

    setSourceComboTexts(ui->cbInputSource);
    ui->cbInputSource->setStyleSheet(kSourceComboStyleSheet);

    // Form names count from 1 and put the row first, while setChannel() takes the channel first:
    // M2_CH_3 becomes cells[1][2] and gets setChannel(2, 1). Each name must exist in the form,
    // since the cell found is used at once.
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            UIMixItemI *cell = findChild<UIMixItemI *>(QString("M%1_CH_%2").arg(r + 1).arg(c + 1));
            cells[size_t(r)][size_t(c)] = cell;
            cell->setChannel(c, r);
            connect(cell, &UIMixItemI::sendOpt, this, &DialogMixI::recOpt);
        }
    }
    // The layer's callback reads rowBoxes and cells, so both are filled before it is created.
    connectors = new ConnectorLayer(ui->gbCon, [this](QPainter &p) { paintConnectors(p); });
    recOpt(0, 0);
}

DialogMixI::~DialogMixI()
{
    delete ui;
}

void DialogMixI::syncSourceCombo()
{
    int source = 0;
    {
        MutexLock lock(gMac.modelMutex);
        source = gMac.data.inputSourceData.inputSource;
    }
    showSourceInCombo(ui->cbInputSource, source);
    connectors->update();
}

void DialogMixI::updateUI()
{
    int source = 0;
    int language = 0;
    {
        MutexLock lock(gMac.modelMutex);
        gMac.var.curMixCursor = 0;
        source = gMac.data.inputSourceData.inputSource;
        language = gMac.var.language;
        gMac.var.curMixSource = uint16_t(sourceRowsOf(source).firstInput);
    }
    syncSourceCombo();

    const SourceRows &rows = sourceRowsOf(source);
    shownSource = source;
    shownRows = rows.count;
    firstSource = rows.firstInput;
    // Every source has at least two rows, so the first two boxes are never hidden.
    for (int r = 2; r < kRows; ++r)
        rowBoxes[size_t(r)]->setVisible(r < shownRows);
    for (int r = 0; r < shownRows; ++r)
        rowButtons[size_t(r)]->setText(langText(rows.labels[size_t(r)]));
    ui->lbSourceInputTitle->setText(langText("主音源"));

    // The same widgets serve another block of inputs: with the low-level source, firstSource is 6
    // and row 2 stands for source 8. Hidden rows keep their former numbers until a longer source
    // points them anew.
    for (int r = 0; r < shownRows; ++r) {
        for (int c = 0; c < kColumns; ++c)
            cells[size_t(r)][size_t(c)]->setChannel(c, firstSource + r);
    }

    if (language != lastLanguage) {
        lastLanguage = language;
        ui->titleBar->setTitle(langText("合频设置"));
        setSourceComboTexts(ui->cbInputSource);
    }
}

void DialogMixI::showModel()
{
    int source = 0;
    {
        MutexLock lock(gMac.modelMutex);
        source = gMac.data.inputSourceData.inputSource;
    }
    // shownSource is -1 until updateUI() has run, so the first call here builds the rows.
    if (source != shownSource) {
        updateUI();
        return;
    }
    for (int r = 0; r < shownRows; ++r) {
        for (UIMixItemI *cell : cells[size_t(r)])
            cell->updateUI();
    }
}

void DialogMixI::on_cbInputSource_currentIndexChanged(int index)
{
    // Stored first because updateUI() reads the source back from gMac. That call sets the combo
    // with its signals blocked, so this slot is not entered again.
    storeSourceChoice(index);
    updateUI();
    raiseSourceChanged();
    emit send_Signals_InputSourceChange();
}

void DialogMixI::recOpt(int cch, int cid)
{
    if (cch == this->cch && cid == this->cid)
        return;
    this->cch = cch;
    this->cid = cid;
    for (auto &row : cells) {
        for (UIMixItemI *cell : row)
            cell->setSelected(false);
    }
    // cid is a source number, not a row: 8 under the low-level source, whose first is 6, gives row
    // 2. A number outside the shown block leaves no cell selected.
    const int row = cid - firstSource;
    if (cch >= 0 && cch < kColumns && row >= 0 && row < shownRows)
        cells[size_t(row)][size_t(cch)]->setSelected(true);
}

void DialogMixI::paintConnectors(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(kConnectorGrey, kConnectorGrey, kConnectorGrey), 1, Qt::SolidLine, Qt::SquareCap,
                  Qt::BevelJoin));

    const int t = ui->titleBar->height();
    const QRect in = ui->gbIN->geometry();
    const QRect mix = ui->gbMix->geometry();
    const QRect row1 = rowBoxes[0]->geometry();
    // Child positions are relative to their parent, so those of the frame, the row box and the
    // cell are added up, and t allows for the height of the title bar.
    const int y1 = mix.y() + row1.y() + row1.height() / 2 + t;
    const int xb = in.x() + in.width();
    const int xe = in.x() + in.width() + mix.width();
    const int lastRowY = rowBoxes[size_t(shownRows - 1)]->y();

    p.drawLine(QLineF(xb, y1, xb, y1 + lastRowY));
    const QRect combo = ui->cbInputSource->geometry();
    const int ys = in.y() + in.height() / 2 + t;
    p.drawLine(QLineF(combo.x() + combo.width(), ys, xb, ys));
    p.drawLine(QLineF(xb, y1, xe, y1));
    for (int r = 1; r < shownRows; ++r) {
        const int y = y1 + rowBoxes[size_t(r)]->y();
        p.drawLine(QLineF(xb, y, xe, y));
    }

    const int yb = t + ui->groupBox->y() + ui->groupBox->height();
    QVector<QLine> columns;
    for (int c = 0; c < kColumns; ++c) {
        // Row 0 is never hidden, so its cells give the column centres for all rows.
        const QRect cell = cells[0][size_t(c)]->geometry();
        const int xc = mix.x() + row1.x() + cell.x() + cell.width() / 2;
        columns << QLine(xc, y1 - t, xc, yb);
        p.drawLine(QLineF(columns.last()));
    }
    p.setBrush(QBrush(Qt::gray, Qt::SolidPattern));
    for (const QLine &line : columns) {
        p.drawLine(line);
        drawArrowHead(p, line);
    }
}

void DialogMixI::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (connectors)
        connectors->update();
}
