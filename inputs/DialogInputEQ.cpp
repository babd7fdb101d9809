/*
 * Runs the input dialog: a source choice decides how many rows are shown and which inputs they
 * stand for, and the selected row decides which input the equaliser beside them edits. updateUI
 * rebuilds everything for a new source, while showModel refreshes values and keeps the selection
 * as long as the source is unchanged. Delay edits come from typed text, arrow keys or the wheel,
 * go into the model under modelMutex and are then shown again from it. Rows count from 0 in the
 * code, but widget names and wheelTarget count from 1.
 */
#include "DialogInputEQ.h"

#include "ConnectorLayer.h"
#include "InputsLook.h"
#include "SourceRows.h"
#include "WheelDelta.h"
#include "common/AppFont.h"
#include "common/DelayEntry.h"
#include "common/PendingEntry.h"
#include "common/TypedNumber.h"
#include "base/LangTable.h"
#include "dialogs/DialogLook.h"
#include "model/DelayEdits.h"
#include "model/MacState.h"
#include "model/RecordHelpers.h"
#include "UIEQInput.h"
#include "ui_DialogInputEQ.h"
#include "model/LogCategories.h"

#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace {

constexpr char kClearPanelStyleSheet[] =
    "background-color:#001B1B1B;color:#ffffff;border-color:#00CBAF87;border-radius:0px;border-width:0px;"
    "border-style: solid;";

// A title in its fixed 61-pixel cell, in a smaller font where the language's
// word is longer ("Verzögerung").
void setFittingText(QLabel *label, const QString &text, int pixelSize)
{
    label->setFont(fittingFont(appFont(pixelSize), text, label->width()));
    label->setText(text);
}

// Takes the lock itself for a single read, so the callers here use it without holding modelMutex.
int inputSource()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.inputSourceData.inputSource;
}

void setCurrentInput(int input)
{
    MutexLock lock(gMac.modelMutex);
    gMac.var.curInCh = uint16_t(input);
}

} // namespace

DialogInputEQ::DialogInputEQ(QWidget *parent) : QDialog(parent), ui(new Ui::DialogInputEQ)
{
    ui->setupUi(this);
    setWindowFlags(kDialogWindowFlags);
    // Fixes the size that setupUi has just applied, so it has to follow that call.
    setFixedSize(size());
    ui->titleBar->setTitle(langText("输入"));
    ui->titleBar->hideBtnMax(false);
    ui->titleBar->hideBtnMin(false);
    setStyleSheet(kInputsDialogStyleSheet);
    ui->gbCon->setStyleSheet(kInputsFrameStyleSheet);
    ui->gb_1->setStyleSheet(kClearPanelStyleSheet);
    ui->gb_2->setStyleSheet(kClearPanelStyleSheet);
    ui->OutEQQW->setStyleSheet(kClearPanelStyleSheet);

    for (int r = 0; r < kRows; ++r) {
        // Row 0 maps to btnCh_1, leDelay_1 and gbLy_1. The pointers are used unchecked from here
        // on, so the form must hold all three widgets for every row.
        const QString n = QString::number(r + 1);
        rowButtons[size_t(r)] = findChild<QPushButton *>("btnCh_" + n);
        delayFields[size_t(r)] = findChild<QLineEdit *>("leDelay_" + n);
        rowBoxes[size_t(r)] = findChild<QGroupBox *>("gbLy_" + n);
        // The filter gives the buttons their hover look; for the delay fields it also handles
        // presses, keys and loss of focus.
        rowButtons[size_t(r)]->installEventFilter(this);
        rowButtons[size_t(r)]->setStyleSheet(kRowStyleSheet);
    }
    setSourceComboTexts(ui->cbInputSource);
    ui->cbInputSource->setStyleSheet(kSourceComboStyleSheet);
    for (QLineEdit *field : delayFields) {
        field->setStyleSheet(kRowStyleSheet);
        field->setContextMenuPolicy(Qt::NoContextMenu);
        field->installEventFilter(this);
        // The unit is read whenever the entry rule is asked for, so it need not be installed again
        // after a change of unit.
        takeTypedNumbers(field, [] { return delayEntry(gMac.var.delayUnit); });
    }
    // These slot names lack the on_ prefix by which setupUi connects slots on its own, so they are
    // connected by hand; the row buttons and the source box rely on that prefix.
    connect(ui->leDelay_1, &QLineEdit::returnPressed, this, &DialogInputEQ::leDelay_1_returnPress);
    connect(ui->leDelay_2, &QLineEdit::returnPressed, this, &DialogInputEQ::leDelay_2_returnPress);
    connect(ui->leDelay_3, &QLineEdit::returnPressed, this, &DialogInputEQ::leDelay_3_returnPress);
    connect(ui->leDelay_4, &QLineEdit::returnPressed, this, &DialogInputEQ::leDelay_4_returnPress);
    connect(ui->leDelay_5, &QLineEdit::returnPressed, this, &DialogInputEQ::leDelay_5_returnPress);
    connect(ui->leDelay_6, &QLineEdit::returnPressed, this, &DialogInputEQ::leDelay_6_returnPress);
    connect(ui->leDelay_1, &QLineEdit::textChanged, this, &DialogInputEQ::leDelay_1_textChanged);
    connect(ui->leDelay_2, &QLineEdit::textChanged, this, &DialogInputEQ::leDelay_2_textChanged);
    connect(ui->leDelay_3, &QLineEdit::textChanged, this, &DialogInputEQ::leDelay_3_textChanged);
    connect(ui->leDelay_4, &QLineEdit::textChanged, this, &DialogInputEQ::leDelay_4_textChanged);
    connect(ui->leDelay_5, &QLineEdit::textChanged, this, &DialogInputEQ::leDelay_5_textChanged);
    connect(ui->leDelay_6, &QLineEdit::textChanged, this, &DialogInputEQ::leDelay_6_textChanged);
    // Created once the form exists, as a child of gbCon, which therefore owns it.
    connectors = new ConnectorLayer(ui->gbCon, [this](QPainter &p) { paintConnectors(p); });
    updateChButtons();
}

DialogInputEQ::~DialogInputEQ()
{
    // Frees only the struct of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

// Gives a negative value for a row that stands for no input; callers test for that before they
// index a record.
int DialogInputEQ::inputOfShownRow(int row) const
{
    return inputOfRow(shownSource, row);
}

void DialogInputEQ::updateUI()
{
    int source = 0;
    int language = 0;
    {
        MutexLock lock(gMac.modelMutex);
        source = gMac.data.inputSourceData.inputSource;
        language = gMac.var.language;
    }
    // A rebuild puts the selection back on the first row, since the old row may not exist under
    // the new source.
    selectedRow = 0;
    shownSource = source;
    // Titles change with the language alone, so other refreshes skip them; the row labels below
    // depend on the source too and are set each time.
    if (language != lastLanguage) {
        lastLanguage = language;
        ui->titleBar->setTitle(langText("输入"));
        setSourceComboTexts(ui->cbInputSource);
        for (int k = 1; k <= kRows; ++k)
            setFittingText(findChild<QLabel *>(QString("lbDelayTitle_%1").arg(k)), langText("延时"),
                           gMac.fontPixelSize);
        ui->lbSourceInputTitle->setText(langText("主音源"));
    }

    const SourceRows &rows = sourceRowsOf(source);
    for (int r = 0; r < rows.count; ++r)
        rowButtons[size_t(r)]->setText(langText(rows.labels[size_t(r)]));
    // The first two boxes are left alone. With four rows, boxes 2 and 3 are shown and 4 and 5
    // hidden.
    for (int r = 2; r < kRows; ++r)
        rowBoxes[size_t(r)]->setVisible(r < rows.count);
    // A field pressed in a mode with more rows may be hidden now; the wheel
    // must not step an input it no longer stands for.
    if (wheelTarget > rows.count)
        wheelTarget = 0;
    setCurrentInput(rows.firstInput);
    for (int r = 0; r < rows.count; ++r)
        updateDelayText(r, rows.firstInput + r);

    syncSourceCombo();
    // Comes last, because it updates the equaliser from the input that the selected row stands
    // for.
    selectRow(selectedRow);
}

// Meant for values that changed elsewhere. A different source needs the full rebuild, which also
// resets the selected row; otherwise only the delays and bands are redrawn.
void DialogInputEQ::showModel()
{
    if (inputSource() != shownSource) {
        updateUI();
        return;
    }
    const SourceRows &rows = sourceRowsOf(shownSource);
    for (int r = 0; r < rows.count; ++r)
        updateDelayText(r, rows.firstInput + r);
    ui->OutEQQW->showBands();
}

void DialogInputEQ::syncSourceCombo()
{
    showSourceInCombo(ui->cbInputSource, inputSource());
    // The number of connector lines follows the source, so they are repainted along with the box.
    connectors->update();
}

void DialogInputEQ::on_cbInputSource_currentIndexChanged(int index)
{
    // The choice is stored first because updateUI reads the source back from the model. Others are
    // told only after the dialog shows the new rows.
    storeSourceChoice(index);
    updateUI();
    raiseSourceChanged();
    emit send_Signals_InputSourceChange();
}

void DialogInputEQ::updateDelayText(int row, int input)
{
    if (row < 0 || row >= kRows || !isChannelIndex(input))
        return;
    int samples = 0;
    int unit = 0;
    {
        MutexLock lock(gMac.modelMutex);
        samples = gMac.data.input[input].delay;
        unit = gMac.var.delayUnit;
    }
    // An unknown unit leaves the old text in place, as there is no format to show it in.
    if (unit < 0 || unit >= kDelayUnitCount)
        return;
    QLineEdit *field = delayFields[size_t(row)];
    // Keeps textChanged from marking the field as edited; otherwise a mere refresh would be
    // applied as typed text at the next loss of focus.
    const QSignalBlocker blocker(field);
    field->setText(delayText(samples, unit));
}

void DialogInputEQ::stepDelay(int row, bool up)
{
    const int input = inputOfShownRow(row);
    if (input < 0)
        return;
    // The EQ beside the rows stays on the selected row's input: a delay of
    // another row must not move its next edit there.
    {
        MutexLock lock(gMac.modelMutex);
        uint16_t &delay = gMac.data.input[input].delay;
        // The sums are done as int, so stepping down from 0 gives -1 and is held at 0 instead of
        // wrapping to 65535. Stepping up stops at inDelayMax.
        delay = up ? std::min<int>(delay + 1, gMac.inDelayMax) : std::max(delay - 1, 0);
    }
    updateDelayText(row, input);
}

// Turns the typed text into samples, with the stored delay at hand for the conversion. When
// typedDelay refuses the text the record stays as it was, and the closing refresh puts the stored
// delay back into the field.
void DialogInputEQ::applyDelayText(int row)
{
    const int input = inputOfShownRow(row);
    if (input < 0)
        return;
    int stored = 0;
    {
        MutexLock lock(gMac.modelMutex);
        stored = gMac.data.input[input].delay;
    }
    int samples = 0;
    if (typedDelay(delayFields[size_t(row)]->text(), stored, gMac.var.delayUnit, gMac.inDelayMax, samples)) {
        MutexLock lock(gMac.modelMutex);
        gMac.data.input[input].delay = uint16_t(samples);
    }
    updateDelayText(row, input);
}

void DialogInputEQ::updateChButtons()
{
    // Clears every row first, which also removes a hover highlight; then only the selected one is
    // marked.
    for (QPushButton *button : rowButtons)
        button->setStyleSheet(kRowStyleSheet);
    if (selectedRow >= 0 && selectedRow < kRows)
        rowButtons[size_t(selectedRow)]->setStyleSheet(kRowSelectedStyleSheet);
}

void DialogInputEQ::selectRow(int row)
{
    // The EQ fields follow the current input: a pending text goes to the old one first.
    commitPendingEntry();
    selectedRow = row;
    updateChButtons();
    const int input = inputOfShownRow(row);
    // A row without an input can still be highlighted, but the equaliser stays on the input it
    // had.
    if (input < 0)
        return;
    setCurrentInput(input);
    ui->OutEQQW->updateUI();
}

void DialogInputEQ::markEdited(int row, const QString &edit)
{
    qCDebug(lcInputs).noquote() << edit;
    // Remembered until the field loses focus, when eventFilter applies the text and clears the
    // mark.
    isDelayEdited[size_t(row)] = true;
}

void DialogInputEQ::on_btnCh_1_clicked() { selectRow(0); }
void DialogInputEQ::on_btnCh_2_clicked() { selectRow(1); }
void DialogInputEQ::on_btnCh_3_clicked() { selectRow(2); }
void DialogInputEQ::on_btnCh_4_clicked() { selectRow(3); }
void DialogInputEQ::on_btnCh_5_clicked() { selectRow(4); }
void DialogInputEQ::on_btnCh_6_clicked() { selectRow(5); }
void DialogInputEQ::leDelay_1_returnPress() { applyDelayText(0); }
void DialogInputEQ::leDelay_2_returnPress() { applyDelayText(1); }
void DialogInputEQ::leDelay_3_returnPress() { applyDelayText(2); }
void DialogInputEQ::leDelay_4_returnPress() { applyDelayText(3); }
void DialogInputEQ::leDelay_5_returnPress() { applyDelayText(4); }
void DialogInputEQ::leDelay_6_returnPress() { applyDelayText(5); }
void DialogInputEQ::leDelay_1_textChanged(QString edit) { markEdited(0, edit); }
void DialogInputEQ::leDelay_2_textChanged(QString edit) { markEdited(1, edit); }
void DialogInputEQ::leDelay_3_textChanged(QString edit) { markEdited(2, edit); }
void DialogInputEQ::leDelay_4_textChanged(QString edit) { markEdited(3, edit); }
void DialogInputEQ::leDelay_5_textChanged(QString edit) { markEdited(4, edit); }
void DialogInputEQ::leDelay_6_textChanged(QString edit) { markEdited(5, edit); }

// Serves both groups of widgets. The place where the watched object is found gives its row, and
// all other objects go straight to the base class.
bool DialogInputEQ::eventFilter(QObject *watched, QEvent *event)
{
    const auto field = std::find(delayFields.begin(), delayFields.end(), watched);
    const auto button = std::find(rowButtons.begin(), rowButtons.end(), watched);
    const bool isField = field != delayFields.end();
    const bool isButton = button != rowButtons.end();
    if (!isField && !isButton)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        if (isButton)
            (*button)->setStyleSheet(kRowSelectedStyleSheet);
        // Returning true keeps the hover event from the widget itself, for fields as well as
        // buttons, so the styles set here are the only hover effect.
        return true;
    case QEvent::Leave:
        // Restores the look from selectedRow, so leaving the selected button does not clear its
        // highlight.
        if (isButton)
            updateChButtons();
        return true;
    default:
        break;
    }
    if (!isField)
        return QDialog::eventFilter(watched, event);
    const int row = int(field - delayFields.begin());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Makes this row the wheel's target until another field is pressed; 0 stands for no
        // target.
        wheelTarget = row + 1;
        // Queued to run after the press has been handled: the field places its cursor on a press,
        // which would undo a selection made now.
        QTimer::singleShot(0, *field, &QLineEdit::selectAll);
        (*field)->setFocus(Qt::OtherFocusReason);
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Each key press moves the delay by one sample. The event still goes on to the field
        // afterwards.
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            stepDelay(row, key == Qt::Key_Up);
        break;
    }
    case QEvent::FocusOut:
        // Focus passing through an untouched field applies nothing. The mark is cleared before the
        // text is applied, so one edit is taken once per loss of focus.
        if (isDelayEdited[size_t(row)]) {
            isDelayEdited[size_t(row)] = false;
            applyDelayText(row);
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void DialogInputEQ::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (event->modifiers() & Qt::ControlModifier)
        return;
    // Steps the delay field pressed last, not the one under the pointer, by one sample per event.
    // Before any field is pressed the wheel does nothing.
    if (wheelTarget >= 1 && wheelTarget <= kRows)
        stepDelay(wheelTarget - 1, wheelDelta(event) > 0);
}

void DialogInputEQ::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The pointer is tested because a resize can arrive before the constructor has created the
    // layer.
    if (connectors)
        connectors->update();
}

// Draws one vertical line at the right edge of the source panel, a stub from the source box to it
// and a branch for each shown row. The title bar's height is added to each y because the layer
// paints in the coordinates of the frame's parent.
void DialogInputEQ::paintConnectors(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(kConnectorGrey, kConnectorGrey, kConnectorGrey), 1, Qt::SolidLine));
    const int shown = sourceRowsOf(inputSource()).count;
    const int h = ui->titleBar->height();
    const QRect source = ui->gb_2->geometry();
    const int x0 = source.x() + source.width();
    // The middle of the first row: a panel at y 10, a box 40 high and a title bar of 30 give 10 +
    // 20 + 30 = 60.
    const int y0 = source.y() + rowBoxes[0]->height() / 2 + h;
    // Ends level with the last shown row: with y0 at 60 and that box at y 150, the line runs to
    // 210. The index needs at least one row in the source's table.
    p.drawLine(x0, y0, x0, y0 + rowBoxes[size_t(shown - 1)]->y());
    const QRect combo = ui->cbInputSource->geometry();
    const int y1 = source.y() + source.height() / 2 + h;
    p.drawLine(combo.x() + combo.width(), y1, x0, y1);
    const QRect rowsColumn = ui->gb_1->geometry();
    // The branches end where the delay fields begin, taking those as flush with the right edge of
    // the rows column.
    const int x2 = rowsColumn.x() + rowsColumn.width() - ui->leDelay_1->width();
    for (int k = 0; k < shown; ++k) {
        const int y = y0 + rowBoxes[size_t(k)]->y();
        p.drawLine(x0, y, x2, y);
    }
}
