/*
 * Edits the phase and volume of one output directly in the shared model and redraws the widgets
 * from what is stored there. setChannel picks the output, and later reads and writes go through
 * that index. An edit is stored under the mutex first, and the signal with the channel number
 * follows after the lock is released.
 */
#include "UIOSCH.h"

#include "common/PageInputGuard.h"
#include "common/PageLook.h"
#include "common/EntryCommit.h"
#include "common/TypedNumber.h"
#include "base/LangTable.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "ui_UIOSCH.h"

#include <QWheelEvent>

#include <algorithm>
#include <mutex>

namespace {

// Stored volumes are tenths of a decibel, with 600 at 0 dB: a stored 0 is -60 dB and 550 is -5 dB.
constexpr int kVolumeZeroDb = 600;
constexpr int kVolumeMinDb = -60;
constexpr int kWheelStep = 10;

constexpr char kPhaseNormal[] =
    "QPushButton{background-color:#222D37;border:1px solid #32434F;color:#8B929C;}";
constexpr char kPhaseInverted[] =
    "QPushButton{background-color:#222D37;border:1px solid #32434F;color:#FF0000;}";

} // namespace

UIOSCH::UIOSCH(QWidget *parent) : QWidget(parent), ui(new Ui::UIOSCH)
{
    ui->setupUi(this);
    PageInputGuard::whileLocked(this);
    selectedStyle = kChosenButtonStyle;
    normalStyle = kUnchosenButtonStyle;
    ui->leVol->setAlignment(Qt::AlignCenter);
    ui->leVol->setContextMenuPolicy(Qt::NoContextMenu);
    takeTypedNumbers(ui->leVol, TypedEntry::ChannelVolume);
    new EntryCommit(ui->leVol, [this] { on_leVol_returnPress(); });
    updatePhase();
    updateVolume();
}

UIOSCH::~UIOSCH()
{
    releaseEntries(this);
    delete ui;
}

void UIOSCH::setChannel(int ch)
{
    // An index that is refused falls back to output 0, because the value goes on to index the
    // output array.
    channel = isChannelIndex(ch) ? ch : 0;
    ui->btnCh->setText(QString::asprintf("CH-%d", channel + 1));
    updatePhase();
    updateVolume();
}

void UIOSCH::updateUI()
{
    updatePhase();
    updateVolume();
}

void UIOSCH::setSelected(bool selected)
{
    ui->btnCh->setStyleSheet(selected ? selectedStyle : normalStyle);
}

void UIOSCH::updatePhase()
{
    bool inverted;
    {
        MutexLock lock(gMac.modelMutex);
        inverted = gMac.data.output[channel].phase != 0;
    }
    ui->btnPhase->setText(langText(inverted ? "反相" : "正相"));
    ui->btnPhase->setStyleSheet(inverted ? kPhaseInverted : kPhaseNormal);
}

void UIOSCH::updateVolume()
{
    int volume;
    {
        MutexLock lock(gMac.modelMutex);
        volume = int16_t(gMac.data.output[channel].volume);
    }
    const QSignalBlocker block(ui->leVol);
    // The division drops the fraction towards zero: a stored 555 gives -45 / 10 and shows as -4dB.
    ui->leVol->setText(QString::asprintf("%ddB", (volume - kVolumeZeroDb) / 10));
}

void UIOSCH::on_btnCh_clicked()
{
    setSelected(true);
    emit send_Signals_Fun_ChannelChange(channel);
}

void UIOSCH::on_btnPhase_clicked()
{
    {
        MutexLock lock(gMac.modelMutex);
        uint8_t &phase = gMac.data.output[channel].phase;
        phase = phase == 0 ? 1 : 0;
    }
    updatePhase();
    emit send_Signals_Fun_PhaseChange(channel);
}

void UIOSCH::on_leVol_returnPress()
{
    long typed = 0;
    // Locked edits and text that cannot be read store nothing; the stored volume replaces what was
    // typed.
    if (pageEditsLocked() || !typedSteps(ui->leVol->text(), TypedEntry::ChannelVolume, typed)) {
        updateVolume();
        return;
    }
    {
        MutexLock lock(gMac.modelMutex);
        // The top follows outVolMax: at 660 it is 6 dB, so a typed 10 becomes 6 and is stored as
        // 660.
        const int db = int(std::clamp<long>(typed, kVolumeMinDb, (int(gMac.outVolMax) - kVolumeZeroDb) / 10));
        gMac.data.output[channel].volume = uint16_t(db * 10 + kVolumeZeroDb);
    }
    updateVolume();
    emit send_Signals_Fun_ChannelChange(channel);
}

void UIOSCH::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (event->modifiers() & Qt::ControlModifier)
        return;
    {
        MutexLock lock(gMac.modelMutex);
        uint16_t &volume = gMac.data.output[channel].volume;
        const int max = gMac.outVolMax;
        // One notch is 1 dB, cut at the ends: with a maximum of 660, 655 goes up to 660, and 5
        // goes down to 0.
        volume = uint16_t(event->angleDelta().y() > 0 ? std::min(volume + kWheelStep, max)
                                                      : std::max(volume - kWheelStep, 0));
    }
    emit send_Signals_Fun_VolChange(channel);
    updateVolume();
}
