#include "UIEQItem.h"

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
#include "ui_UIEQItem.h"

namespace {

constexpr int kOwnerBandEditor = 1;
constexpr int kFieldFreq = 1;
constexpr int kFieldQ = 2;
constexpr int kFieldGain = 3;
constexpr int kFactoryQIndex = 7;
constexpr int kFieldFontPx = 10;

} // namespace

UIEQItem::UIEQItem(QWidget *parent) : QWidget(parent), ui(new Ui::UIEQItem)
{
    ui->setupUi(this);
    iconPress = QIcon(":/images/eq_reset_press.png");
    iconNormal = QIcon(":/images/eq_reset_normal.png");
    iconAllPass = QIcon(":/images/eq_reset_APnormal.png");

    const QFont font = appFont(kFieldFontPx);
    for (QWidget *w : {static_cast<QWidget *>(ui->lbId), static_cast<QWidget *>(ui->leF),
                       static_cast<QWidget *>(ui->leQ), static_cast<QWidget *>(ui->leG)})
        w->setFont(font);
    ui->leF->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]+$"), this));
    ui->leQ->setValidator(new QRegularExpressionValidator(QRegularExpression("[.0-9]+$"), this));
    ui->leG->setValidator(new QRegularExpressionValidator(QRegularExpression("[-.0-9]+$"), this));
    ui->sbG->setRange(0, 240);
    // A thin frame without the platform's inner margins, so five digits fit a column.
    ui->gbCon->setStyleSheet(kEditorFrameStyle);
    ui->cbType->setStyleSheet(kTypeComboStyle);
    ui->sbG->setStyleSheet(gainSliderStyle(-18));
    for (QWidget *w : {static_cast<QWidget *>(ui->leF), static_cast<QWidget *>(ui->leQ),
                       static_cast<QWidget *>(ui->leG), static_cast<QWidget *>(ui->sbG)})
        w->installEventFilter(this);
    for (QLineEdit *field : {ui->leF, ui->leQ, ui->leG})
        field->setContextMenuPolicy(Qt::NoContextMenu);

    connect(ui->leF, &QLineEdit::returnPressed, this, &UIEQItem::leF_returnPress);
    connect(ui->leQ, &QLineEdit::returnPressed, this, &UIEQItem::leQ_returnPress);
    connect(ui->leG, &QLineEdit::returnPressed, this, &UIEQItem::leG_returnPress);
    connect(ui->leF, &QLineEdit::textChanged, this, &UIEQItem::leF_textChanged);
    connect(ui->leQ, &QLineEdit::textChanged, this, &UIEQItem::leQ_textChanged);
    connect(ui->leG, &QLineEdit::textChanged, this, &UIEQItem::leG_textChanged);
    setMouseTracking(true);
}

UIEQItem::~UIEQItem()
{
    delete ui;
}

void UIEQItem::setChannel(int ch)
{
    channel = isChannelIndex(ch) ? ch : 0;
}

void UIEQItem::setId(int bandId)
{
    id = bandId >= 0 && bandId < kBandSlots ? bandId : 0;
    ui->lbId->setText(QString::number(bandId + 1));
}

UIEQItem::View UIEQItem::read() const
{
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
    const OutputChannel &o = gMac.data.output[channel];
    return View{o.band[id], o.eqMode != 0, gMac.gainMin, gMac.gainSpan, gMac.gainMax, gMac.gainRange,
                gMac.var.curOutBand, gMac.keyOwner, gMac.outBandField, gMac.outputBandCount};
}

EqBand &UIEQItem::band()
{
    return gMac.data.output[channel].band[id];
}

void UIEQItem::takeKeys()
{
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
    gMac.keyOwner = kOwnerBandEditor;
}

// --- showing

void UIEQItem::updateValues()
{
    showQ();
    showFreq();
    {
        const QSignalBlocker block(ui->cbType);
        ui->cbType->setCurrentIndex(std::clamp<int>(read().band.type, 0, ui->cbType->count() - 1));
    }
    showGain();
}

void UIEQItem::showFreq()
{
    const QString text = freqText(read().band.freq);
    // Five digits fit a column only a size smaller.
    const int px = text.size() > 4 ? kFieldFontPx - 1 : kFieldFontPx;
    if (ui->leF->font().pixelSize() != px)
        ui->leF->setFont(appFont(px));
    showText(ui->leF, text);
}

void UIEQItem::showQ()
{
    const EqBand b = read().band;
    showText(ui->leQ, qText(b.type, b.qIndex));
}

void UIEQItem::showQFixed()
{
    showText(ui->leQ, qText(0, read().band.qIndex));
}

void UIEQItem::showGainText()
{
    const EqBand b = read().band;
    setStyleIfChanged(ui->leG, b.type == kAllPassType ? kStyleAllPass : b.gain == kZeroGain ? kStyleNormal : kStyleChanged);
    showText(ui->leG, gainText(b.gain));
}

void UIEQItem::showGainSlider()
{
    const View v = read();
    const int pos = sliderPosition(v.band.gain, v.gainMin, v.gainSpan, v.gainRange);
    if (ui->sbG->value() != pos) {
        const QSignalBlocker block(ui->sbG);
        ui->sbG->setValue(pos);
    }
}

void UIEQItem::showResetIcon()
{
    const QIcon &icon = read().band.gain == kZeroGain ? iconNormal : iconPress;
    if (shownIcon != &icon) {
        shownIcon = &icon;
        ui->btnRG->setIcon(icon);
    }
}

void UIEQItem::showAllPassGain(bool bypassClicked)
{
    // Only moves a focus the gain field holds: a refresh never pulls it.
    if (ui->leG->hasFocus())
        ui->leF->setFocus();
    if (!bypassClicked) {
        // An all-pass band holds 0 dB, also when it is only being shown.
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        if (band().gain != kZeroGain)
            band().gain = kZeroGain;
    }
    if (shownIcon != &iconAllPass) {
        shownIcon = &iconAllPass;
        ui->btnRG->setIcon(iconAllPass);
    }
    if (!bypassClicked) {
        showGainText();
        showGainSlider();
    }
    ui->sbG->setEnabled(false);
    ui->leG->setEnabled(false);
}

void UIEQItem::showGain()
{
    if (read().band.type == kAllPassType) {
        showAllPassGain(false);
        return;
    }
    ui->sbG->setEnabled(true);
    ui->leG->setEnabled(true);
    showGainText();
    showGainSlider();
    showResetIcon();
}

// --- edits

// A commit clears the field's edited flag, so the focus loss that follows
// a Return does not commit (and report) the same text a second time.
void UIEQItem::leF_returnPress()
{
    fEdited = false;
    takeKeys();
    const View v = read();
    if (!v.graphic) {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        band().freq = uint16_t(typedFreq(ui->leF->text(), band().freq));
    }
    showFreq();
    if (!v.graphic)
        emit sendEQItem_singals_Update(1, id);
}

void UIEQItem::leQ_returnPress()
{
    qEdited = false;
    takeKeys();
    if (read().graphic) {
        showQFixed();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        band().qIndex = uint16_t(typedQIndex(ui->leQ->text(), band().type, band().qIndex));
    }
    showQ();
    emit sendEQItem_singals_Update(2, id);
}

void UIEQItem::leG_returnPress()
{
    gEdited = false;
    takeKeys();
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        band().gain = uint16_t(typedGain(ui->leG->text(), band().gain, gMac.gainMin, gMac.gainMax, GainRounding::HalfAway));
    }
    showGain();
    emit sendEQItem_singals_Update(3, id);
}

void UIEQItem::leF_textChanged(QString edit)
{
    qDebug().noquote() << "leF_textChanged:" << edit;
    fEdited = true;
}

void UIEQItem::leQ_textChanged(QString edit)
{
    qDebug().noquote() << "leQ_textChanged:" << edit;
    qEdited = true;
}

void UIEQItem::leG_textChanged(QString edit)
{
    qDebug().noquote() << "leG_textChanged:" << edit;
    gEdited = true;
}

void UIEQItem::announceIfNotCurrent()
{
    if (read().curBand != id)
        emit sendEQItem_singals_Update(0, id);
}

void UIEQItem::on_sbG_valueChanged(int value)
{
    takeKeys();
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        band().gain = uint16_t(gainAtSlider(value, gMac.gainMin, gMac.gainSpan, gMac.gainRange));
    }
    showGainText();
    showGainSlider();
    showResetIcon();
    announceIfNotCurrent();
    emit sendEQItem_singals_Update(3, id);
}

void UIEQItem::on_btnRG_clicked()
{
    takeKeys();
    if (read().band.type == kAllPassType) {
        showAllPassGain(true);
        announceIfNotCurrent();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        int32_t &saved = gMac.savedOutGains[channel][id];
        if (band().gain == kZeroGain) {
            band().gain = uint16_t(saved);
        } else {
            saved = band().gain;
            band().gain = kZeroGain;
        }
    }
    showGainText();
    showGainSlider();
    showResetIcon();
    announceIfNotCurrent();
    emit sendEQItem_singals_Update(3, id);
}

void UIEQItem::on_cbType_currentIndexChanged(int index)
{
    takeKeys();
    {
        const QSignalBlocker block(ui->cbType);
        ui->cbType->setCurrentIndex(index);
    }
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        EqBand &b = band();
        b.type = uint8_t(index);
        // The same Q over the other table.
        b.qIndex = uint16_t(kMaxQIndex - std::min<int>(b.qIndex, kMaxQIndex));
        if (index == kAllPassType)
            gMac.var.isAPTrigger[channel][id] = 1;
    }
    updateValues();
    emit sendEQItem_singals_Update(0, id);
}

// --- steps

void UIEQItem::stepFreq(bool up)
{
    takeKeys();
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        band().freq = uint16_t(steppedFreq(band().freq, up));
    }
    showFreq();
    emit sendEQItem_singals_Update(1, id);
}

void UIEQItem::stepQ(bool up)
{
    takeKeys();
    {
        // Up widens the band: a lower Q, whichever table the band uses.
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        const bool allPass = band().type == kAllPassType;
        band().qIndex = uint16_t(steppedQIndex(std::min<int>(band().qIndex, kMaxQIndex), allPass != up));
    }
    showQ();
    emit sendEQItem_singals_Update(2, id);
}

void UIEQItem::stepGain(bool up)
{
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        band().gain = uint16_t(steppedGain(band().gain, up, gMac.gainMin, gMac.gainSpan));
    }
    showGain();
    emit sendEQItem_singals_Update(3, id);
}

void UIEQItem::wheelEvent(QWheelEvent *event)
{
    event->accept();
    const View v = read();
    if ((event->modifiers() & Qt::ControlModifier) || v.curBand != id)
        return;
    const bool up = event->angleDelta().y() > 0;
    if (v.field == kFieldFreq && !v.graphic)
        stepFreq(up);
    else if (v.field == kFieldQ && !v.graphic)
        stepQ(up);
    else if (v.field == kFieldGain)
        stepGain(up);
}

// --- keys, presses and focus

bool UIEQItem::eventFilter(QObject *watched, QEvent *event)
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

void UIEQItem::handleKey(QObject *watched, int key)
{
    const View v = read();
    if (v.keyOwner != kOwnerBandEditor) {
        uint16_t page;
        {
            std::lock_guard<std::mutex> lock(gMac.modelMutex);
            page = gMac.var.curPage;
        }
        qDebug().noquote() << "Not in PAGE_FUN_OUTPUT!->" << page;
        return;
    }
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
    // Past either end of the row the active field moves on, so Left and
    // Right walk through every field of every band.
    static constexpr int kBack[4] = {0, kFieldGain, kFieldFreq, kFieldQ};
    static constexpr int kOn[4] = {0, kFieldQ, kFieldGain, kFieldFreq};
    int target = key == Qt::Key_Left ? id - 1 : id + 1;
    int field = v.field;
    if (target < 0) {
        target = v.bandCount - 1;
        field = field >= 1 && field <= 3 ? kBack[field] : field;
    } else if (target >= v.bandCount) {
        target = 0;
        field = field >= 1 && field <= 3 ? kOn[field] : field;
    }
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        gMac.outBandField = field;
    }
    clearSelections(this);
    emit sendEQItem_singals_Update(0, target);
}

void UIEQItem::handlePress(QObject *watched)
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
    } else if ((watched == ui->leG || watched == ui->sbG) && v.band.type != kAllPassType) {
        field = ui->leG;
        fieldCode = kFieldGain;
    }
    if (!field)
        return;
    {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        gMac.outBandField = fieldCode;
        gMac.keyOwner = kOwnerBandEditor;
    }
    selectAllWhenIdle(field);
    field->setFocus();
    emit sendEQItem_singals_Update(0, id);
}

void UIEQItem::handleFocusOut(QObject *watched)
{
    const View v = read();
    if (v.keyOwner != kOwnerBandEditor)
        return;
    if (watched == ui->leF && fEdited && !v.graphic)
        leF_returnPress();
    else if (watched == ui->leQ && qEdited && !v.graphic)
        leQ_returnPress();
    else if (watched == ui->leG && gEdited)
        leG_returnPress();
}

// --- selection look

void UIEQItem::setSelected(bool selected)
{
    const View v = read();
    const bool allPass = v.band.type == kAllPassType;
    const bool owner = v.keyOwner == kOwnerBandEditor;
    if (v.graphic) {
        setStyleIfChanged(ui->leF, kStyleDim);
        setStyleIfChanged(ui->leQ, kStyleDim);
        ui->leF->setEnabled(false);
        ui->leQ->setEnabled(false);
        ui->cbType->setEnabled(true);
        if (selected) {
            setStyleIfChanged(ui->leG, kStyleActive);
            std::lock_guard<std::mutex> lock(gMac.modelMutex);
            gMac.outBandField = kFieldGain;
        } else {
            setStyleIfChanged(ui->leG, kStyleNormal);
        }
        if (selected && owner)
            focusAndSelectAll(ui->leG);
        return;
    }
    ui->leF->setEnabled(true);
    ui->leQ->setEnabled(true);
    if (!selected) {
        if (allPass) {
            setStyleIfChanged(ui->leF, kStyleAllPass);
            setStyleIfChanged(ui->leQ, kStyleAllPass);
            setStyleIfChanged(ui->leG, kStyleDim);
        } else {
            setStyleIfChanged(ui->leF, v.band.freq == standardBandFreq(id) ? kStyleNormal : kStyleChanged);
            setStyleIfChanged(ui->leG, v.band.gain == kZeroGain ? kStyleNormal : kStyleChanged);
            setStyleIfChanged(ui->leQ, v.band.qIndex == kFactoryQIndex ? kStyleNormal : kStyleChanged);
        }
        clearSelections(this);
        return;
    }

    const char *styleF = allPass ? kStyleAllPass : kStyleNormal;
    const char *styleQ = styleF;
    const char *styleG = allPass ? kStyleDim : kStyleNormal;
    const char *active = allPass ? kStyleActiveAllPass : kStyleActive;
    QLineEdit *focus = nullptr;
    int field = v.field;
    if (field == kFieldFreq) {
        styleF = active;
        focus = owner ? ui->leF : nullptr;
    } else if (field == kFieldQ) {
        styleQ = active;
        focus = owner ? ui->leQ : nullptr;
    } else if (allPass && field == kFieldGain) {
        // The gain of an all-pass band cannot be edited: the frequency field takes over.
        field = kFieldFreq;
        styleF = kStyleActiveAllPass;
        focus = owner || ui->leG->hasFocus() ? ui->leF : nullptr;
    } else {
        field = kFieldGain;
        styleG = kStyleActive;
        focus = owner ? ui->leG : nullptr;
    }
    if (field != v.field) {
        std::lock_guard<std::mutex> lock(gMac.modelMutex);
        gMac.outBandField = field;
    }
    setStyleIfChanged(ui->leF, styleF);
    setStyleIfChanged(ui->leQ, styleQ);
    setStyleIfChanged(ui->leG, styleG);
    if (focus)
        focusAndSelectAll(focus);
}
