/*
 * Shows one output channel and edits its record directly in gMac.data. Handlers that change the
 * record check pageEditsLocked, write under gMac.modelMutex, release it and only then redraw or
 * signal the panel, since both read records under the same mutex. A volume edit also moves the
 * other members of the channel's link group by the same step. An event filter over the strip and
 * its widgets handles selection, hover styles, arrow keys and the commit of typed text when a
 * field loses the focus. The last pressed value field also decides what the wheel changes.
 */
#include "UIOutChItem.h"

#include "OutputLook.h"
#include "UIGroupLinkABC.h"
#include "ValueEdit.h"
#include "common/AppFont.h"
#include "common/CurrentMark.h"
#include "common/DelayEntry.h"
#include "common/TypedNumber.h"
#include "base/LangTable.h"
#include "eq/EqLook.h"
#include "model/DataLock.h"
#include "model/DelayEdits.h"
#include "model/MacState.h"
#include "model/RecordHelpers.h"
#include "ui_UIOutChItem.h"
#include "model/LogCategories.h"

#include <QAction>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <cmath>

namespace {

// Both channel styles have the same border width and radius, so switching between them changes
// colours without moving the layout.
constexpr char kChannelStyleSheet[] =
    "background:qradialgradient(cx:0.5, cy:0.5, radius: 1, fx:0.8, fy:0.8, stop:0.3 #333333, "
    "stop:1 #333333);color:#ffffff;border-color:#ffffff;border-radius:3px;border-width:1px;"
    "border-style: solid;";
constexpr char kChannelSelectedStyleSheet[] =
    "background:qradialgradient(cx:0.5, cy:0.5, radius: 1, fx:0.4, fy:0.4,  stop:0.5 #333333, "
    "stop:1 #333333);color:#CBAF87;border-color:#CBAF87;border-radius:3px;border-width:1px;"
    "border-style: solid;";
constexpr char kButtonStyleSheet[] =
    "background: qradialgradient(cx:0.5, cy:0.5, radius: 1, fx:0.8, fy:0.8, stop:0.3 #333333, "
    "stop:1 #333333);color:#ffffff;border-color:#888888;border-radius:0px;border-width:1px;"
    "border-style: solid;";
constexpr char kButtonLitStyleSheet[] =
    "background: qradialgradient(cx:0.5, cy:0.5, radius: 1, fx:0.8, fy:0.8, stop:0.3 #333333, "
    "stop:1 #333333);color:#CBAF87;border-color:#CBAF87;border-radius:0px;border-width:1px;"
    "border-style: solid;";
constexpr char kTitleStyleSheet[] = "color:#888888;";
// The #gbAll selector keeps this style on the frame box; a bare rule would cascade into the
// widgets inside it. The first byte of #00333333 is alpha, so the background is fully transparent.
constexpr char kFrameSelectedStyleSheet[] =
    "#gbAll{background-color:#00333333;color:#CDD6E1;border-color:#CBAF87;border-radius:0px;"
    "border-width:0px;border-style: solid;}";
constexpr char kFrameNormalStyleSheet[] =
    "#gbAll{background-color:#00333333;color:#CDD6E1;border-color:#000000;border-radius:0px;"
    "border-width:0px;border-style: solid;}";

constexpr char kSpeakOnIcon[] = ":/images/speakon.png";
constexpr char kSpeakOffIcon[] = ":/images/speakoff.png";
// In raw volume units of 0.1 dB, so one press of a volume button moves 0.5 dB. The wheel and the
// arrow keys move one unit.
constexpr int kVolumeButtonStep = 5;
// The raw volume that stands for 0.0 dB. Raw 0 is therefore -60.0 dB, the lowest level the edits
// here can store.
constexpr int kVolumeZero = 600;
constexpr int kPopupRows = 6;
constexpr int kPopupPadding = 20;
constexpr int kSmallFontPx = 10;
constexpr int kFontPx = 12;
constexpr int kChannelFontExtraPx = 3;

// The delay-unit names, by delayUnit.
constexpr const char16_t *kDelayUnitNames[] = {u"毫秒", u"厘米", u"英寸"};

// The volume field's text reduced to a number: "-12.5dB" gives 475.
bool parseVolume(const QString &text, int &raw)
{
    long tenths = 0;
    // When the text can't be read, raw is left untouched, so callers must test the result before
    // using it.
    if (!typedSteps(text, TypedEntry::OutputVolume, tenths))
        return false;
    // Entries beyond the range are held at its ends: if the text reads as -70 dB, tenths is -700,
    // the sum is -100 and raw becomes 0.
    raw = int(qBound<long>(0, tenths + kVolumeZero, gMac.outVolMax));
    return true;
}

// Returns a copy taken under the mutex, so callers can update widgets without holding the lock.
// Writing to the copy changes nothing in the model. The channel isn't checked here; setChannel
// keeps it in range.
OutputChannel outputRecord(int ch)
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.output[ch];
}

} // namespace

UIOutChItem::UIOutChItem(QWidget *parent)
    : QWidget(parent), ui(new Ui::UIOutChItem), groupPopup(nullptr)
{
    // Besides building the widgets, setupUi connects the on_<widget>_<signal> slots by name.
    // Renaming a button or its slot alone breaks that link without a compile error.
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);

    ui->btnCH->setStyleSheet(kChannelStyleSheet);
    for (QLineEdit *edit : {ui->leOutVol, ui->leDelayVal}) {
        edit->setStyleSheet(kValueEditStyleSheet);
        edit->setContextMenuPolicy(Qt::NoContextMenu);
    }
    for (QLabel *title : {ui->lbDelayTitle, ui->lbVolTitle, ui->lbMuteTitle, ui->lbPhaseTitle})
        title->setStyleSheet(kTitleStyleSheet);
    ui->btnPhase->setStyleSheet(kFlatStyleSheet);
    ui->btnMute->setStyleSheet(kFlatStyleSheet);
    // A click on a strip that is not current selects it, which moves the focus
    // into its edit; a button holding the focus would lose its click then.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setFocusPolicy(Qt::NoFocus);

    ui->btnIncDelay->setIcon(QIcon(":/images/index_up.png"));
    ui->btnIncVol->setIcon(QIcon(":/images/index_up.png"));
    ui->btnSubDelay->setIcon(QIcon(":/images/index_down.png"));
    ui->btnSubVol->setIcon(QIcon(":/images/index_down.png"));
    for (QPushButton *button : {ui->btnIncDelay, ui->btnIncVol, ui->btnSubDelay, ui->btnSubVol,
                                ui->btnDelayType, ui->btnLink, ui->btnLinkGroup})
        button->setStyleSheet(kButtonStyleSheet);

    ui->leOutVol->setFont(appFont(kSmallFontPx));
    ui->btnLinkGroup->setFont(appFont(kSmallFontPx));
    for (QWidget *w : std::initializer_list<QWidget *>{ui->leDelayVal, ui->lbDelayTitle, ui->btnDelayType,
                                                       ui->lbVolTitle, ui->btnPhase, ui->lbMuteTitle,
                                                       ui->lbPhaseTitle, ui->btnLink})
        w->setFont(appFont(kFontPx));
    // The two titles share their row in halves. Sized by their texts, each fit of
    // the long German delay title would shrink its own room and call for another.
    for (QLabel *title : {ui->lbVolTitle, ui->lbDelayTitle})
        title->setSizePolicy(QSizePolicy::Ignored, title->sizePolicy().verticalPolicy());
    QFont channelFont = appFont(gMac.fontPixelSize + kChannelFontExtraPx);
    channelFont.setWeight(QFont::Bold);
    ui->btnCH->setFont(channelFont);

    // The strip itself is in the list too, so that the pointer leaving it reaches handleHover,
    // which then closes the group pop-up.
    for (QObject *watched : std::initializer_list<QObject *>{
             ui->btnPhase, ui->btnMute, ui->btnIncDelay, ui->btnIncVol, ui->btnSubDelay, ui->btnSubVol,
             ui->btnLink, ui->btnLinkGroup, ui->btnDelayType, ui->lbDelayTitle, ui->lbMuteTitle, ui->lbNull,
             ui->lbPhaseTitle, ui->lbVolTitle, this, ui->leOutVol, ui->leDelayVal})
        watched->installEventFilter(this);

    takeTypedNumbers(ui->leOutVol, TypedEntry::OutputVolume);
    // The delay field gets a function instead of a fixed entry kind, because its rules depend on
    // delayUnit, which on_btnDelayType_clicked changes while the strip is in use.
    takeTypedNumbers(ui->leDelayVal, [] { return delayEntry(gMac.var.delayUnit); });

    connect(ui->leOutVol, SIGNAL(returnPressed()), this, SLOT(leOutVol_returnPress()));
    connect(ui->leDelayVal, SIGNAL(returnPressed()), this, SLOT(leDelayVal_returnPress()));
    connect(ui->leOutVol, SIGNAL(textChanged(QString)), this, SLOT(leOutVol_textChanged(QString)));
    connect(ui->leDelayVal, SIGNAL(textChanged(QString)), this, SLOT(leDelayVal_textChanged(QString)));

    groupPopup = new UIGroupLinkABC(this);
    groupPopup->hide();
    connect(groupPopup, SIGNAL(sendSignals_Update(int)), this, SLOT(recSignals_Update(int)));

    for (QGroupBox *box : {ui->gbAll, ui->gb_1, ui->gb_2, ui->gb_3, ui->gb_4, ui->gb_5, ui->gb_6, ui->gb_7,
                           ui->gb_8})
        box->setStyleSheet(kClearBoxStyleSheet);

    for (int k = 0; k < kSpeakerTypeCount; ++k) {
        typeActions[k] = new QAction(this);
        connect(typeActions[k], SIGNAL(triggered()), this, SLOT(actionsSlot()));
    }
    labelTypeActions();
    ch = 0;
}

UIOutChItem::~UIOutChItem()
{
    delete ui;
}

void UIOutChItem::setChannel(int channel)
{
    if (isChannelIndex(channel))
        ch = channel;
}

void UIOutChItem::labelTypeActions()
{
    for (int k = 0; k < kSpeakerTypeCount; ++k)
        typeActions[k]->setText(speakerTypeName(k));
}

void UIOutChItem::updateUI()
{
    const OutputChannel rec = outputRecord(ch);
    ui->btnCH->setText(QString::asprintf("CH%d", ch + 1));
    setStyleIfChanged(ui->btnCH, gMac.var.outCh == ch ? kChannelSelectedStyleSheet : kChannelStyleSheet);
    updateLinkButton();
    updateLinkGroup();
    showMute(rec.soundOn != 0);
    showPhase(rec.phase != 0);
    updateDelayText();
    updateVolumeText();
    // The captions are translated again only after a change of language. lastLanguage starts at
    // 255, so the first call with any other language number fills them in.
    if (gMac.var.language != lastLanguage) {
        lastLanguage = gMac.var.language;
        ui->btnLink->setText(langText("联调"));
        setFittingText(ui->lbDelayTitle, langText("延时"));
        ui->lbVolTitle->setText(langText("音量"));
        ui->lbMuteTitle->setText(langText("静音"));
        ui->lbPhaseTitle->setText(langText("相位"));
        labelTypeActions();
    }
}

void UIOutChItem::updateVolumeText()
{
    // The volume is stored unsigned but read as signed throughout this class: 65535 counts as -1
    // and would show as -60.1dB, while 475 shows as -12.5dB.
    const int raw = int16_t(outputRecord(ch).volume);
    // Without the blocker, setText would fire textChanged and set isVolEdited, and the next loss
    // of focus would commit a text that nobody typed. updateDelayText blocks its field for the
    // same reason.
    const QSignalBlocker blocker(ui->leOutVol);
    ui->leOutVol->setText(QString::asprintf("%.1fdB", (raw - kVolumeZero) / 10.0));
}

void UIOutChItem::updateDelayText()
{
    const int samples = outputRecord(ch).delay;
    const int unit = gMac.var.delayUnit;
    // Guards the index into kDelayUnitNames; with an unknown unit the field and the unit button
    // keep their last texts.
    if (unit >= kDelayUnitCount)
        return;
    const QSignalBlocker blocker(ui->leDelayVal);
    ui->leDelayVal->setText(delayText(samples, unit));
    ui->btnDelayType->setText(langText(QString::fromUtf16(kDelayUnitNames[unit])));
}

// Passing false doesn't always clear the mark: a strip that shares a non-zero link group with the
// current channel stays marked. With channel 2 current and in group 3, a strip in group 3 stays
// lit, while one in group 0 goes plain.
void UIOutChItem::setSelected(bool on)
{
    bool marked = on;
    if (!on) {
        MutexLock lock(gMac.modelMutex);
        const int g = gMac.data.output[ch].linkGroup;
        const int cur = gMac.var.outCh;
        marked = g != 0 && isChannelIndex(cur) && g == gMac.data.output[cur].linkGroup;
    }
    setStyleIfChanged(ui->btnCH, marked ? kChannelSelectedStyleSheet : kChannelStyleSheet);
    ui->gbAll->setStyleSheet(marked ? kFrameSelectedStyleSheet : kFrameNormalStyleSheet);
    // The focus goes to the field that the wheel also changes, so arrow keys and wheel act on the
    // same value. A field that loses the focus through this gets FocusOut and commits its typed
    // text.
    if (on)
        (wheelTarget == 1 ? ui->leDelayVal : ui->leOutVol)->setFocus();
    // Tests outCh and not the argument, because updateSelection first calls setSelected(false) on
    // the current strip too. Closing on false would shut the pop-up that on_btnLinkGroup_clicked
    // has just opened while selecting its strip.
    if (ch != gMac.var.outCh)
        hidePopup();
    ui->leOutVol->deselect();
    ui->leDelayVal->deselect();
}

void UIOutChItem::setLinkPartner(bool on)
{
    setStyleIfChanged(ui->btnCH, on ? kChannelSelectedStyleSheet : kChannelStyleSheet);
}

void UIOutChItem::setLocked(bool locked)
{
    Q_UNUSED(locked);
}

void UIOutChItem::updateLinkButton()
{
    const bool paired = outputRecord(ch).linkPaired != 0;
    setStyleIfChanged(ui->btnLink, paired ? kButtonLitStyleSheet : kButtonStyleSheet);
}

void UIOutChItem::updateLinkGroup()
{
    const int g = outputRecord(ch).linkGroup;
    // An unknown group number leaves the button's last label and style in place.
    if (g >= kLinkGroupCount)
        return;
    setStyleIfChanged(ui->btnLinkGroup, linkGroupStyleSheet(g));
    ui->btnLinkGroup->setText(linkGroupLabel(g));
}

void UIOutChItem::showMute(bool soundOn)
{
    ui->btnMute->setIcon(QIcon(soundOn ? kSpeakOnIcon : kSpeakOffIcon));
}

void UIOutChItem::showPhase(bool inverted)
{
    setStyleIfChanged(ui->btnPhase, inverted ? kFlatLitStyleSheet : kFlatStyleSheet);
    ui->btnPhase->setText(langText(inverted ? "反相" : "正相"));
}

// Silent for the current channel, because signal 1 makes the panel run its whole selection pass,
// which also sets the focus again.
void UIOutChItem::selectUnlessCurrent()
{
    if (gMac.var.outCh != ch)
        emit sendOutItem_singals_Update(1, ch);
}

void UIOutChItem::hidePopup()
{
    if (groupPopup->isVisible())
        groupPopup->hide();
}

void UIOutChItem::actionsSlot()
{
    if (pageEditsLocked())
        return;
    auto *action = qobject_cast<QAction *>(sender());
    qCDebug(lcOutputs).noquote() << (action ? action->text() : QString()) + "triggerred!";
    // The action is matched by pointer because its text changes with the language. The lock lives
    // inside the loop body, so it is released before the signal makes the strips read their
    // records.
    for (int k = 0; k < kSpeakerTypeCount; ++k) {
        if (typeActions[k] == action) {
            MutexLock lock(gMac.modelMutex);
            setOutputType(ch, k);
        }
    }
    emit sendOutItem_singals_Update(0, ch);
}

// Works while edits are locked too, since it changes the selection and not the record.
void UIOutChItem::on_btnCH_clicked()
{
    gMac.var.curPage = PAGE_FUN_OUTPUT;
    emit sendOutItem_singals_Update(1, ch);
}

bool UIOutChItem::toggleFlag(uint8_t OutputChannel::*flag)
{
    MutexLock lock(gMac.modelMutex);
    uint8_t &value = gMac.data.output[ch].*flag;
    // Any non-zero byte counts as set, so a stored 2 becomes 0 and not 1.
    value = value == 0 ? 1 : 0;
    return value != 0;
}

void UIOutChItem::on_btnMute_clicked()
{
    if (pageEditsLocked())
        return;
    gMac.var.curPage = PAGE_FUN_OUTPUT;
    // The byte means sound on, not muted: a press on a channel holding 1 stores 0, toggleFlag
    // returns false and the speaker-off icon appears.
    showMute(toggleFlag(&OutputChannel::soundOn));
    emit sendOutItem_singals_Update(1, ch);
}

void UIOutChItem::on_btnLink_clicked()
{
    if (pageEditsLocked())
        return;
    gMac.var.curPage = PAGE_FUN_OUTPUT;
    toggleFlag(&OutputChannel::linkPaired);
    updateLinkButton();
    emit sendOutItem_singals_Update(1, ch);
}

void UIOutChItem::on_btnPhase_clicked()
{
    if (pageEditsLocked())
        return;
    gMac.var.curPage = PAGE_FUN_OUTPUT;
    showPhase(toggleFlag(&OutputChannel::phase));
    emit sendOutItem_singals_Update(1, ch);
}

// The unit is shared by all strips, so signal 3 makes the others rewrite their delay texts. The
// records keep their sample counts; only the display changes, which is why no edit lock is
// checked. The unit after the last one is 0 again.
void UIOutChItem::on_btnDelayType_clicked()
{
    gMac.var.curPage = PAGE_FUN_OUTPUT;
    const int next = gMac.var.delayUnit + 1;
    gMac.var.delayUnit = uint16_t(next >= kDelayUnitCount ? 0 : next);
    updateDelayText();
    emit sendOutItem_singals_Update(3, ch);
}

void UIOutChItem::leDelayVal_returnPress()
{
    int samples = 0;
    // Also called when the field loses the focus. A locked page or an entry that typedDelay
    // refuses puts the stored delay back into the field.
    if (pageEditsLocked()
        || !typedDelay(ui->leDelayVal->text(), outputRecord(ch).delay, gMac.var.delayUnit, gMac.delayMax, samples)) {
        updateDelayText();
        return;
    }
    {
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[ch].delay = uint16_t(samples);
    }
    updateDelayText();
    emit sendOutItem_singals_Update(1, ch);
}

void UIOutChItem::leOutVol_returnPress()
{
    int raw = 0;
    if (!parseVolume(ui->leOutVol->text(), raw) || pageEditsLocked()) {
        updateVolumeText();
        return;
    }
    int old;
    {
        MutexLock lock(gMac.modelMutex);
        // The old volume is read under the same lock as the write, so the difference passed to the
        // group matches the change made here.
        old = int16_t(gMac.data.output[ch].volume);
        gMac.data.output[ch].volume = uint16_t(raw);
    }
    updateVolumeText();
    // Enter leaves isVolEdited set, so the later loss of focus commits the same text again; old
    // then equals raw and the group doesn't move twice. Going from 600 to 580 passes 20, which
    // takes a member at 550 to 530.
    if (old != raw)
        applyVolumeToGroup(old - raw);
    selectUnlessCurrent();
}

// Reached by typing and not by updateVolumeText, which blocks the signal. The flag tells the
// FocusOut branch of eventFilter that there is text to commit.
void UIOutChItem::leOutVol_textChanged(QString edit)
{
    Q_UNUSED(edit);
    gMac.var.curPage = PAGE_FUN_OUTPUT;
    isVolEdited = true;
}

void UIOutChItem::leDelayVal_textChanged(QString edit)
{
    Q_UNUSED(edit);
    gMac.var.curPage = PAGE_FUN_OUTPUT;
    isDelayEdited = true;
}

void UIOutChItem::on_btnIncDelay_clicked()
{
    stepDelay(true);
}

void UIOutChItem::on_btnSubDelay_clicked()
{
    stepDelay(false);
}

void UIOutChItem::on_btnIncVol_clicked()
{
    if (pageEditsLocked())
        return;
    {
        MutexLock lock(gMac.modelMutex);
        uint16_t &volume = gMac.data.output[ch].volume;
        volume = uint16_t(qMin(int16_t(volume) + kVolumeButtonStep, int(gMac.outVolMax)));
    }
    // Negative for a rise, because applyVolumeToGroup subtracts its argument.
    applyVolumeToGroup(-kVolumeButtonStep);
    updateVolumeText();
    selectUnlessCurrent();
}

void UIOutChItem::on_btnSubVol_clicked()
{
    if (pageEditsLocked())
        return;
    {
        MutexLock lock(gMac.modelMutex);
        uint16_t &volume = gMac.data.output[ch].volume;
        volume = uint16_t(qMax(int16_t(volume) - kVolumeButtonStep, 0));
    }
    applyVolumeToGroup(kVolumeButtonStep);
    updateVolumeText();
    selectUnlessCurrent();
}

// The fine step of 0.1 dB, used by the wheel and by the Up and Down keys.
void UIOutChItem::stepVolume(bool up)
{
    if (pageEditsLocked())
        return;
    {
        MutexLock lock(gMac.modelMutex);
        uint16_t &volume = gMac.data.output[ch].volume;
        volume = uint16_t(up ? qMin(int16_t(volume) + 1, int(gMac.outVolMax)) : qMax(int16_t(volume) - 1, 0));
    }
    applyVolumeToGroup(up ? -1 : 1);
    updateVolumeText();
    selectUnlessCurrent();
}

void UIOutChItem::stepDelay(bool up)
{
    if (pageEditsLocked())
        return;
    {
        MutexLock lock(gMac.modelMutex);
        uint16_t &delay = gMac.data.output[ch].delay;
        // The sum is worked out as int, so a step down from 0 gives -1 and is held at 0 instead of
        // wrapping to 65535.
        delay = uint16_t(up ? qMin(delay + 1, int(gMac.delayMax)) : qMax(delay - 1, 0));
    }
    updateDelayText();
}

// Subtracts delta from the volume of each other member of this channel's link group; the caller
// has already changed this channel. Group 0 means no group, so nothing moves and no signal is
// sent.
void UIOutChItem::applyVolumeToGroup(int delta)
{
    // Must be read before signal 5 goes out: the panel answers it by making this channel current,
    // and the test at the end would then find nothing to select.
    const bool wasCurrent = gMac.var.outCh == ch;
    bool moved = false;
    {
        MutexLock lock(gMac.modelMutex);
        const int g = gMac.data.output[ch].linkGroup;
        const int count = qMin<int>(gMac.outputCount, kChannelSlots);
        for (int i = 0; g != 0 && i < count; ++i) {
            OutputChannel &member = gMac.data.output[i];
            if (i == ch || member.linkGroup != g)
                continue;
            // Each member is held in range by itself: one at 3 that is lowered by 5 stops at 0.
            member.volume = uint16_t(qBound(0, int16_t(member.volume) - delta, int(gMac.outVolMax)));
            moved = true;
        }
    }
    if (!moved)
        return;
    emit sendOutItem_singals_Update(5, ch);
    // The group signal makes this channel current without selecting it; a wheel
    // over another strip would leave the editor and the EQ page on the old channel
    // while their next edit lands on this one.
    if (!wasCurrent)
        emit sendOutItem_singals_Update(1, ch);
}

void UIOutChItem::on_btnLinkGroup_clicked()
{
    if (pageEditsLocked())
        return;
    if (groupPopup->isHidden()) {
        // Wider than the button by the mark's room, reaching left over the strip.
        const int w = ui->btnLinkGroup->width() + CurrentMark::kRoom;
        const int h = kPopupRows * ui->btnLinkGroup->height() + kPopupPadding;
        groupPopup->setFixedSize(w, h);
        // The offset places the pop-up's bottom edge on the button's top edge, with their right
        // edges in line. A button 20 pixels high gives a height of 6 * 20 + 20 = 140.
        groupPopup->move(ui->btnLinkGroup->mapTo(this, QPoint(-CurrentMark::kRoom, -h)));
        groupPopup->show();
        groupPopup->raise();
        groupPopup->updateLanguage();
        groupPopup->markGroup(outputRecord(ch).linkGroup);
    } else {
        qCDebug(lcOutputs).noquote() << "已显示";
        groupPopup->hide();
    }
    selectUnlessCurrent();
}

void UIOutChItem::recSignals_Update(int group)
{
    if (pageEditsLocked())
        return;
    groupPopup->hide();
    {
        // One lock covers both the new group number and the EQ copy, so a reader that takes the
        // mutex never sees the first without the second. Group 0 skips the loop, and leaving a
        // group keeps the present EQ.
        MutexLock lock(gMac.modelMutex);
        gMac.data.output[ch].linkGroup = uint8_t(group);
        // Joining takes the EQ of the group's lowest other member.
        const int count = qMin<int>(gMac.outputCount, kChannelSlots);
        for (int i = 0; group != 0 && i < count; ++i) {
            if (i != ch && gMac.data.output[i].linkGroup == group) {
                copyOutputEq(i, ch);
                break;
            }
        }
    }
    updateLinkGroup();
    // Signal 0 and not 1, because joining a group can change the channel's EQ data and not just
    // the selection.
    emit sendOutItem_singals_Update(0, ch);
}

// Returns false in every case, so the key still reaches the field for normal editing. Left and
// Right move from the current channel and stop at the first and last output.
bool UIOutChItem::handleKey(QObject *watched, int key)
{
    if (gMac.var.curPage != PAGE_FUN_OUTPUT) {
        qCDebug(lcOutputs).noquote() << "Not in PAGE_FUN_OUTPUT!->" << gMac.var.curPage;
        return false;
    }
    switch (key) {
    case Qt::Key_Left:
        emit sendOutItem_singals_Update(1, qMax(gMac.var.outCh - 1, 0));
        break;
    case Qt::Key_Right:
        emit sendOutItem_singals_Update(1, qMin(gMac.var.outCh + 1, gMac.outputCount - 1));
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (watched == ui->leOutVol)
            stepVolume(key == Qt::Key_Up);
        else if (watched == ui->leDelayVal)
            stepDelay(key == Qt::Key_Up);
        break;
    default:
        break;
    }
    return false;
}

void UIOutChItem::handleHover(QObject *watched, bool entered)
{
    const bool isStepButton = watched == ui->btnIncVol || watched == ui->btnSubVol || watched == ui->btnIncDelay
        || watched == ui->btnSubDelay || watched == ui->btnDelayType;
    if (watched == ui->btnMute || watched == ui->btnPhase) {
        bool lit = true;
        // On leaving, the resting style is read from the record, as a click during the hover may
        // have changed it. Mute rests lit when soundOn is 0, phase when its byte is not 0.
        if (!entered) {
            const OutputChannel rec = outputRecord(ch);
            lit = watched == ui->btnMute ? rec.soundOn == 0 : rec.phase != 0;
        }
        static_cast<QWidget *>(watched)->setStyleSheet(lit ? kFlatLitStyleSheet : kFlatStyleSheet);
    } else if (isStepButton || watched == ui->btnLink || watched == ui->btnLinkGroup) {
        if (entered)
            static_cast<QWidget *>(watched)->setStyleSheet(kButtonLitStyleSheet);
        else if (watched == ui->btnLink)
            updateLinkButton();
        else if (watched == ui->btnLinkGroup)
            updateLinkGroup();
        else
            static_cast<QWidget *>(watched)->setStyleSheet(kButtonStyleSheet);
    } else if (watched == this && !entered) {
        hidePopup();
    }
}

bool UIOutChItem::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (watched != ui->btnLinkGroup)
            hidePopup();
        if (watched == ui->leOutVol || watched == ui->leDelayVal) {
            auto *edit = static_cast<QLineEdit *>(watched);
            // Set before selectUnlessCurrent, because the selection puts the focus into the field
            // that wheelTarget names; the old value could send it to the other field.
            wheelTarget = edit == ui->leDelayVal ? 1 : 0;
            selectAllWhenIdle(edit);
            gMac.keyOwner = PAGE_FUN_OUTPUT;
            gMac.var.curPage = PAGE_FUN_OUTPUT;
            selectUnlessCurrent();
        }
        return false;
    // The filter runs before the button handles its release, so the strip is already current when
    // the clicked slot starts.
    case QEvent::MouseButtonRelease:
        hidePopup();
        selectUnlessCurrent();
        return false;
    case QEvent::KeyPress:
        return handleKey(watched, static_cast<QKeyEvent *>(event)->key());
    case QEvent::FocusOut:
        if (watched == ui->leOutVol && isVolEdited) {
            // Cleared before the commit, because the commit can signal the panel, which may move
            // the focus and bring another FocusOut here.
            isVolEdited = false;
            leOutVol_returnPress();
            ui->leOutVol->deselect();
        } else if (watched == ui->leDelayVal && isDelayEdited) {
            isDelayEdited = false;
            leDelayVal_returnPress();
            ui->leDelayVal->deselect();
        }
        return false;
    case QEvent::Enter:
        handleHover(watched, true);
        // Returning true keeps Enter and Leave from the watched widget, so handleHover alone
        // decides its hover look.
        return true;
    case QEvent::Leave:
        handleHover(watched, false);
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void UIOutChItem::wheelEvent(QWheelEvent *event)
{
    // Accepted before the Ctrl test, so a wheel turn with Ctrl held changes nothing here and isn't
    // passed on to the parent either.
    event->accept();
    if (event->modifiers() & Qt::ControlModifier)
        return;
    // Only the direction counts: a turn of 120 and one of 240 in a single event both move the
    // value by one unit.
    const bool up = event->angleDelta().y() > 0;
    if (wheelTarget == 0)
        stepVolume(up);
    else
        stepDelay(up);
}
