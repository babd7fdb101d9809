#pragma once

#include <QString>
#include <QVector>

class QLabel;
class QObject;
class QPushButton;
class QWidget;

enum class ArrowFamily { Left, Right, Top, Down };

#include <cstdint>

#include "model/MacData.h"

// What a speaker map draws: each output's speaker type and sound, the current output.
struct SpeakerState {
    uint8_t type[kChannelSlots] = {};
    bool soundOn[kChannelSlots] = {};
    int current = 0;
    int outputs = 0;
    int groupMode = 0;  // delayGroupMode of the channel settings dialog
};
// Read in one hold of gMac.modelMutex.
SpeakerState readSpeakerState();
// Makes the lowest output carrying `type` current (output 0 when none does) and returns it.
int selectOutputOfType(int type);

// One speaker position on a car picture: the button speakN of speaker type N.
struct SpeakerSpot {
    int x;
    int y;
    ArrowFamily family;
};

// The arrow buttons that the delay and speaker pages lay over their car
// picture, one per speaker type 1..count, built from a position table.
class SpeakerButtons {
public:
    // Builds speak1..speakN on `box` in type order, `side` pixels square,
    // transparent so only the arrow shows.
    SpeakerButtons(QWidget *box, const SpeakerSpot *spots, int count, int side);

    int count() const { return buttons.size(); }
    // The button of speaker type `type`, or nullptr outside 1..count.
    QPushButton *button(int type) const;
    // The speaker type of a button of this map, 0 for anything else.
    int typeOf(const QObject *sender) const;

    void hideAll();
    void show(int type);
    void setIcon(int type, bool pressed, bool soundOn);
    // Shows the button of every output's type, plain and muted or not (a later
    // output wins a shared button), then presses the current output's.
    void drawOutputs(const SpeakerState &state);
    // Presses the buttons of the current output's delay group in the state's group mode.
    void pressGroup(const SpeakerState &state);

private:
    QVector<QPushButton *> buttons;
    QVector<ArrowFamily> families;
};

// ":/images/" + family + "_press" or "_normal" + "_mute" when muted + ".png".
QString speakerArrowImage(ArrowFamily family, bool pressed, bool soundOn);

// Puts the car seen from above into `label`, scaled to it, beneath its siblings.
void showCarPicture(QLabel *label);
