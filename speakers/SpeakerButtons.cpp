/*
 * Builds the arrow buttons of a speaker map and draws them from a copy of the model's state. A
 * page takes the copy with readSpeakerState, hides all buttons, calls drawOutputs and then, if it
 * shows delay groups, pressGroup. Buttons and arrow families are kept in parallel lists at index
 * type - 1, and a type without a button is ignored.
 */
#include "SpeakerButtons.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <mutex>

#include "common/SharpPixmap.h"
#include "model/DelayEdits.h"
#include "model/MacState.h"
#include "model/SpeakerTypes.h"

namespace {

constexpr char kTransparentButton[] = "background-color:#0012171B;color:#00ffffff;border:none;";
constexpr char kCarPicture[] = ":images/delayset_mcar.png";

const char *familyName(ArrowFamily family)
{
    switch (family) {
    case ArrowFamily::Left:
        return "left";
    case ArrowFamily::Right:
        return "right";
    case ArrowFamily::Top:
        return "top";
    case ArrowFamily::Down:
        break;
    }
    return "down";
}

} // namespace

// A muted left arrow in its pressed state gives ":/images/left_press_mute.png".
QString speakerArrowImage(ArrowFamily family, bool pressed, bool soundOn)
{
    return QStringLiteral(":/images/%1_%2%3.png")
        .arg(QLatin1String(familyName(family)), QLatin1String(pressed ? "press" : "normal"),
             QLatin1String(soundOn ? "" : "_mute"));
}

void showCarPicture(QLabel *label)
{
    const QPixmap car = sharpPixmap(kCarPicture);
    // Scaled in device pixels: a 300 by 200 label at ratio 2 needs a 600 by 400 picture, which the
    // ratio set below brings back to 300 by 200. The label must have its final size before this
    // call, and the proportions follow the label.
    QPixmap fitted = car.scaled(label->size() * car.devicePixelRatio());
    fitted.setDevicePixelRatio(car.devicePixelRatio());
    label->setPixmap(fitted);
    label->lower();
}

// The buttons belong to box through Qt's parent rule; this class only keeps pointers and must not
// be used after box is destroyed.
SpeakerButtons::SpeakerButtons(QWidget *box, const SpeakerSpot *spots, int count, int side)
{
    const QIcon initial(speakerArrowImage(ArrowFamily::Top, false, true));
    for (int i = 0; i < count; ++i) {
        auto *b = new QPushButton(box);
        b->setObjectName(QStringLiteral("speak%1").arg(i + 1));
        b->setGeometry(spots[i].x, spots[i].y, side, side);
        b->setFixedSize(side, side);
        b->setIcon(initial);
        b->setIconSize(QSize(side, side));
        b->setStyleSheet(kTransparentButton);
        buttons.append(b);
        families.append(spots[i].family);
    }
}

QPushButton *SpeakerButtons::button(int type) const
{
    return type >= 1 && type <= buttons.size() ? buttons[type - 1] : nullptr;
}

int SpeakerButtons::typeOf(const QObject *sender) const
{
    // The cast yields nullptr for anything but a push button, which is not in the list and so ends
    // up as 0.
    const int i = buttons.indexOf(qobject_cast<QPushButton *>(const_cast<QObject *>(sender)));
    return i < 0 ? 0 : i + 1;
}

void SpeakerButtons::hideAll()
{
    for (QPushButton *b : buttons)
        b->hide();
}

void SpeakerButtons::show(int type)
{
    if (QPushButton *b = button(type))
        b->show();
}

void SpeakerButtons::setIcon(int type, bool pressed, bool soundOn)
{
    if (QPushButton *b = button(type))
        b->setIcon(QIcon(speakerArrowImage(families[type - 1], pressed, soundOn)));
}

void SpeakerButtons::drawOutputs(const SpeakerState &state)
{
    for (int i = 0; i < state.outputs; ++i) {
        setIcon(state.type[i], false, state.soundOn[i]);
        show(state.type[i]);
    }
    // Drawn after the loop so that the current output decides the icon of a button it shares with
    // another output.
    setIcon(state.type[state.current], true, state.soundOn[state.current]);
}

// Only adds pressed icons and never resets one, so it relies on drawOutputs having drawn the plain
// ones before.
void SpeakerButtons::pressGroup(const SpeakerState &state)
{
    const uint64_t group = speakerDelayGroup(state.groupMode, state.type[state.current]);
    for (int i = 0; i < state.outputs; ++i) {
        if (isInSpeakerGroup(group, state.type[i]))
            setIcon(state.type[i], true, state.soundOn[i]);
    }
}

SpeakerState readSpeakerState()
{
    SpeakerState s;
    MutexLock lock(gMac.modelMutex);
    // The limit keeps loops over outputs inside the fixed arrays, and an out-of-range current
    // output becomes 0 for the same reason.
    s.outputs = std::min<int>(gMac.outputCount, kChannelSlots);
    s.groupMode = gMac.outSettingsGroup;
    s.current = isChannelIndex(gMac.var.outCh) ? gMac.var.outCh : 0;
    for (int i = 0; i < kChannelSlots; ++i) {
        s.type[i] = uint8_t(outputTypeOf(i));
        s.soundOn[i] = gMac.data.output[i].soundOn != 0;
    }
    return s;
}

int selectOutputOfType(int type)
{
    // The search and the write share one hold, so the types cannot change between them.
    MutexLock lock(gMac.modelMutex);
    const int ch = outputIndexOfType(type);
    gMac.var.outCh = uint16_t(ch);
    return ch;
}
