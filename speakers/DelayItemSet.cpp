/*
 * Keeps the marked delay items in step with the current output, gMac.var.outCh. The methods read
 * or set it under modelMutex and leave that scope before touching items or redrawing, because
 * otherGroupMembers takes the same mutex. Group members are found from outCh and not from the
 * channel passed in, so outCh must be set before selectChannel runs.
 */
#include "DelayItemSet.h"

#include "SpeakerButtons.h"
#include "UIDelayItemI.h"
#include "model/MacState.h"
#include "model/RecordHelpers.h"

#include <mutex>

DelayItemSet::DelayItemSet(const QVector<UIDelayItemI *> &items, std::function<void()> drawSpeakers)
    : items(items), drawSpeakers(std::move(drawSpeakers))
{
}

void DelayItemSet::bind()
{
    for (int n = 0; n < items.size(); ++n)
        items[n]->setChannel(n);
}

void DelayItemSet::updateAll()
{
    for (UIDelayItemI *item : items)
        item->updateUI();
}

void DelayItemSet::updateIndicators()
{
    for (UIDelayItemI *item : items)
        item->updateIndicator();
}

UIDelayItemI *DelayItemSet::item(int ch) const
{
    return ch >= 0 && ch < items.size() ? items[ch] : nullptr;
}

// Group 0 means no group. With groups 1, 1, 2, 0 and output 0 current, the result is just output
// 1; with output 3 current it is empty. The list is a copy, so callers use it without the lock.
QVector<int> DelayItemSet::otherGroupMembers() const
{
    QVector<int> members;
    MutexLock lock(gMac.modelMutex);
    const int current = gMac.var.outCh;
    const uint16_t group = gMac.var.delayGroup[current];
    for (int i = 0; i < gMac.outputCount; ++i) {
        if (gMac.var.delayGroup[i] != 0 && gMac.var.delayGroup[i] == group && i != current)
            members.append(i);
    }
    return members;
}

void DelayItemSet::selectChannel(int ch)
{
    for (UIDelayItemI *item : items)
        item->setSelected(false);
    if (UIDelayItemI *current = item(ch))
        current->setSelected(true);
    for (int i : otherGroupMembers()) {
        // The model may have more outputs than there are items; item() gives null for those.
        if (UIDelayItemI *member = item(i))
            member->setSelected(true);
    }
}

void DelayItemSet::updateGroupDelays()
{
    for (int i : otherGroupMembers()) {
        if (UIDelayItemI *member = item(i))
            member->updateDelay();
    }
}

void DelayItemSet::updateSelection()
{
    int current;
    {
        MutexLock lock(gMac.modelMutex);
        current = gMac.var.outCh;
    }
    selectChannel(current);
    drawSpeakers();
}

void DelayItemSet::followChannel(int ch)
{
    {
        MutexLock lock(gMac.modelMutex);
        gMac.var.outCh = uint16_t(ch);
    }
    selectChannel(ch);
    drawSpeakers();
}

void DelayItemSet::followData(int ch)
{
    bool moved;
    {
        MutexLock lock(gMac.modelMutex);
        // Compared before outCh is overwritten. Marking and picture are redone only on a real
        // move, but the group's delays are refreshed either way, as the data changed.
        moved = gMac.var.outCh != ch;
        gMac.var.outCh = uint16_t(ch);
    }
    if (moved) {
        selectChannel(ch);
        drawSpeakers();
    }
    updateGroupDelays();
}

void DelayItemSet::selectSpeakerType(int type)
{
    if (type == 0)
        return;
    const int ch = selectOutputOfType(type);
    drawSpeakers();
    selectChannel(ch);
}

// An index outside the channels is formatted as a delay of 0 samples.
QString delayMsText(int ch)
{
    int delay = 0;
    if (isChannelIndex(ch)) {
        MutexLock lock(gMac.modelMutex);
        delay = gMac.data.output[ch].delay;
    }
    return QString::asprintf("%.3f", samplesToMs(delay));
}
