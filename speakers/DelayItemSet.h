#pragma once

#include <QString>
#include <QVector>

#include <functional>

class UIDelayItemI;

// The delay items of a page or dialog, item n showing output n, and the
// marking they share: the current output and the other members of its delay group.
class DelayItemSet {
public:
    // drawSpeakers redraws the owner's car picture after the current output changed.
    DelayItemSet(const QVector<UIDelayItemI *> &items, std::function<void()> drawSpeakers);

    // Binds item n to output n.
    void bind();
    void updateAll();
    void updateIndicators();
    // Unmarks every item, then marks ch and the other members of the current output's group.
    void selectChannel(int ch);
    // Re-shows the delay of the other members of the current output's group.
    void updateGroupDelays();
    // Marks the current output and redraws the car.
    void updateSelection();
    // An item asked for ch to become current or for its marking to be redone.
    void followChannel(int ch);
    // An item changed ch's data: follow ch when it is another output, then the group's delays.
    void followData(int ch);
    // Makes the lowest output of `type` current; type 0 selects nothing.
    void selectSpeakerType(int type);
    UIDelayItemI *item(int ch) const;
    const QVector<UIDelayItemI *> &all() const { return items; }

private:
    QVector<int> otherGroupMembers() const;

    QVector<UIDelayItemI *> items;
    std::function<void()> drawSpeakers;
};

// The delay of output ch in milliseconds, "%.3f".
QString delayMsText(int ch);
