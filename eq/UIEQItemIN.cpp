#include "UIEQItemIN.h"

#include <QDebug>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <algorithm>
#include <mutex>

#include "BandEditing.h"
#include "EqLook.h"
#include "app/AppFont.h"
#include "model/MacState.h"
#include "ui_UIEQItemIN.h"

namespace {

constexpr int kFieldFreq = 1;
constexpr int kFieldQ = 2;
constexpr int kFieldGain = 3;
constexpr int kFieldFontPx = 10;

int currentInput()
{
    return isChannelIndex(gMac.var.curInCh) ? gMac.var.curInCh : 0;
}

} // namespace

UIEQItemIN::UIEQItemIN(QWidget *parent) : QWidget(parent), ui(new Ui::UIEQItemIN)
{
    ui->setupUi(this);
    iconPress = QIcon(":/images/eq_reset_press1.png");
    iconNormal = QIcon(":/images/eq_reset_normal1.png");

    const QFont font = appFont(kFieldFontPx);
    for (QWidget *w : {static_cast<QWidget *>(ui->lbId), static_cast<QWidget *>(ui->leF),
                       static_cast<QWidget *>(ui->leQ), static_cast<QWidget *>(ui->leG)})
        w->setFont(font);
    ui->leF->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]+$"), this));
    ui->leQ->setValidator(new QRegularExpressionValidator(QRegularExpression("[.0-9]+$"), this));
    ui->leG->setValidator(new QRegularExpressionValidator(QRegularExpression("[-.0-9]+$"), this));
    ui->sbG->setStyleSheet(gainSliderStyle(-37));
    for (QWidget *w : {static_cast<QWidget *>(ui->leF), static_cast<QWidget *>(ui->leQ),
                       static_cast<QWidget *>(ui->leG), static_cast<QWidget *>(ui->sbG)})
        w->installEventFilter(this);
    for (QLineEdit *field : {ui->leF, ui->leQ, ui->leG})
        field->setContextMenuPolicy(Qt::NoContextMenu);
    connect(ui->leF, &QLineEdit::returnPressed, this, &UIEQItemIN::leF_returnPress);
    connect(ui->leQ, &QLineEdit::returnPressed, this, &UIEQItemIN::leQ_returnPress);
    connect(ui->leG, &QLineEdit::returnPressed, this, &UIEQItemIN::leG_returnPress);
    connect(ui->leF, &QLineEdit::textChanged, this, &UIEQItemIN::leF_textChanged);
    connect(ui->leQ, &QLineEdit::textChanged, this, &UIEQItemIN::leQ_textChanged);
    connect(ui->leG, &QLineEdit::textChanged, this, &UIEQItemIN::leG_textChanged);
    setMouseTracking(true);
}

UIEQItemIN::~UIEQItemIN()
{
    delete ui;
}

void UIEQItemIN::setId(int bandId)
{
    id = bandId >= 0 && bandId < kBandSlots ? bandId : 0;
    ui->lbId->setText(QString::number(bandId + 1));
}

UIEQItemIN::View UIEQItemIN::read() const
{
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
    const InputChannel &in = gMac.data.input[currentInput()];
    return View{in.band[id], in.eqMode != 0, gMac.inGainMin, gMac.inGainSpan, gMac.gainMax, gMac.inGainRange,
                gMac.var.curInBand, gMac.inBandField, gMac.inputBandCount};
}

EqBand &UIEQItemIN::band()
{
    return gMac.data.input[currentInput()].band[id];
}

// --- showing

void UIEQItemIN::updateValues()
{
    showQ();
    showGain();
    showFreq();
}

void UIEQItemIN::showFreq()
{
    showText(ui->leF, freqText(read().band.freq));
}

void UIEQItemIN::showQ()
{
    showText(ui->leQ, qText(0, read().band.qIndex));
}

void UIEQItemIN::showGainText()
{
    showText(ui->leG, gainText(read().band.gain));
}

void UIEQItemIN::showGainSlider()
{
    const View v = read();
    const int pos = sliderPosition(v.band.gain, v.gainMin, v.gainSpan, v.gainRange);
    if (ui->sbG->value() != pos) {
        const QSignalBlocker block(ui->sbG);
        ui->sbG->setValue(pos);
    }
}

void UIEQItemIN::showResetIcon()
{
    const QIcon &icon = read().band.gain == kZeroGain ? iconNormal : iconPress;
    if (shownIcon != &icon) {
        shownIcon = &icon;
        ui->btnRG->setIcon(icon);
    }
}

void UIEQItemIN::showGain()
{
    showGainText();
    showGainSlider();
    showResetIcon();
}

// --- edits (a commit clears the field's edited flag, as in the output editor)

void UIEQItemIN::leF_returnPress()
{
    fEdited = false;
    if (read().graphic) {
        showFreq();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        band().freq = uint16_t(typedFreq(ui->leF->text(), band().freq));
    }
    showFreq();
    emit sendEQItem_singals_Update(1, id);
}

void UIEQItemIN::leQ_returnPress()
{
    qEdited = false;
    if (read().graphic) {
        showQ();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        band().qIndex = uint16_t(typedQIndex(ui->leQ->text(), 0, band().qIndex));
    }
    showQ();
    emit sendEQItem_singals_Update(2, id);
}

void UIEQItemIN::leG_returnPress()
{
    gEdited = false;
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        band().gain = uint16_t(typedGain(ui->leG->text(), band().gain, gMac.inGainMin, gMac.gainMax, GainRounding::TowardZero));
    }
    showGain();
    emit sendEQItem_singals_Update(3, id);
}

void UIEQItemIN::leF_textChanged(QString edit)
{
    qDebug().noquote() << "leF_textChanged:" << edit;
    fEdited = true;
}

void UIEQItemIN::leQ_textChanged(QString edit)
{
    qDebug().noquote() << "leQ_textChanged:" << edit;
    qEdited = true;
}

void UIEQItemIN::leG_textChanged(QString edit)
{
    qDebug().noquote() << "leG_textChanged:" << edit;
    gEdited = true;
}

void UIEQItemIN::announceIfNotCurrent()
{
    if (read().curBand != id)
        emit sendEQItem_singals_Update(0, id);
}

void UIEQItemIN::on_sbG_valueChanged(int value)
{
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        band().gain = uint16_t(gainAtSlider(value, gMac.inGainMin, gMac.inGainSpan, gMac.inGainRange));
    }
    showGain();
    announceIfNotCurrent();
    emit sendEQItem_singals_Update(3, id);
}

void UIEQItemIN::on_btnRG_clicked()
{
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        int32_t &saved = gMac.savedInGains[currentInput()][id];
        if (band().gain == kZeroGain) {
            band().gain = uint16_t(saved);
        } else {
            saved = band().gain;
            band().gain = kZeroGain;
        }
    }
    showGain();
    emit sendEQItem_singals_Update(3, id);
}

// --- steps

void UIEQItemIN::stepFreq(bool up)
{
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        band().freq = uint16_t(steppedFreq(band().freq, up));
    }
    showFreq();
    emit sendEQItem_singals_Update(1, id);
}

void UIEQItemIN::stepQ(bool up)
{
    {
        // Up widens the band: a lower Q.
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        band().qIndex = uint16_t(steppedQIndex(std::min<int>(band().qIndex, kMaxQIndex), up));
    }
    showQ();
    emit sendEQItem_singals_Update(2, id);
}

void UIEQItemIN::stepGain(bool up)
{
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        band().gain = uint16_t(steppedGain(band().gain, up, gMac.inGainMin, gMac.inGainSpan));
    }
    showGain();
    emit sendEQItem_singals_Update(3, id);
}

// The wheel acts on the editor under the pointer, which first becomes current.
void UIEQItemIN::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (event->modifiers() & Qt::ControlModifier)
        return;
    const View v = read();
    const bool up = event->angleDelta().y() > 0;
    const bool steps = (v.field == kFieldFreq || v.field == kFieldQ) ? !v.graphic : v.field == kFieldGain;
    if (!steps)
        return;
    announceIfNotCurrent();
    if (v.field == kFieldFreq)
        stepFreq(up);
    else if (v.field == kFieldQ)
        stepQ(up);
    else
        stepGain(up);
}

// --- keys, presses and focus

bool UIEQItemIN::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched != ui->sbG)
            handleKey(watched, static_cast<QKeyEvent *>(event)->key());
        break;
    case QEvent::MouseButtonPress:
        handlePress(watched);
        break;
    case QEvent::FocusOut:
        handleFocusOut(watched);
        break;
    case QEvent::Wheel:
        if (watched == ui->sbG)
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void UIEQItemIN::handleKey(QObject *watched, int key)
{
    const View v = read();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        const bool up = key == Qt::Key_Up;
        if (watched == ui->leF && !v.graphic)
            stepFreq(up);
        else if (watched == ui->leQ && !v.graphic)
            stepQ(up);
        else if (watched == ui->leG)
            stepGain(up);
        return;
    }
    if (key != Qt::Key_Left && key != Qt::Key_Right)
        return;
    const int count = std::max(1, v.bandCount);
    const int cur = std::min(v.curBand, count - 1);
    const int target = key == Qt::Key_Left ? (cur == 0 ? count - 1 : cur - 1) : (cur + 1 >= count ? 0 : cur + 1);
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        gMac.var.curInBand = uint16_t(target);
    }
    emit sendEQItem_singals_Update(0, target);
}

void UIEQItemIN::handlePress(QObject *watched)
{
    const View v = read();
    QLineEdit *field = nullptr;
    int fieldCode = 0;
    if (watched == ui->leF && !v.graphic) {
        field = ui->leF;
        fieldCode = kFieldFreq;
    } else if (watched == ui->leQ && !v.graphic) {
        field = ui->leQ;
        fieldCode = kFieldQ;
    } else if (watched == ui->leG) {
        field = ui->leG;
        fieldCode = kFieldGain;
    }
    if (!field)
        return;
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        gMac.inBandField = fieldCode;
    }
    focusAndSelectAll(field);
    emit sendEQItem_singals_Update(0, id);
}

void UIEQItemIN::handleFocusOut(QObject *watched)
{
    const bool graphic = read().graphic;
    if (watched == ui->leF && fEdited && !graphic)
        leF_returnPress();
    else if (watched == ui->leQ && qEdited && !graphic)
        leQ_returnPress();
    else if (watched == ui->leG && gEdited)
        leG_returnPress();
}

// --- selection look

void UIEQItemIN::setSelected(bool selected)
{
    const View v = read();
    if (v.graphic) {
        setStyleIfChanged(ui->leF, kStyleDim);
        setStyleIfChanged(ui->leQ, kStyleDim);
        setStyleIfChanged(ui->leG, selected ? kStyleActive : kStyleNormal);
        if (selected) {
            {
                std::lock_guard<std::mutex> lock(gMac.modelMutex);
                gMac.inBandField = kFieldGain;
            }
            ui->leG->setFocus();
        }
        return;
    }
    if (!selected) {
        for (QLineEdit *f : {ui->leF, ui->leQ, ui->leG})
            setStyleIfChanged(f, kStyleNormal);
        clearSelections(this);
        return;
    }
    int field = v.field;
    if (field != kFieldFreq && field != kFieldQ && field != kFieldGain) {
        field = kFieldGain;
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        gMac.inBandField = field;
    }
    QLineEdit *active = field == kFieldFreq ? ui->leF : field == kFieldQ ? ui->leQ : ui->leG;
    for (QLineEdit *f : {ui->leF, ui->leQ, ui->leG})
        setStyleIfChanged(f, f == active ? kStyleActive : kStyleChanged);
    focusAndSelectAll(active);
}
