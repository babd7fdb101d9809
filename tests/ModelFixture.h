#pragma once

#include "model/Defaults.h"
#include "model/MacState.h"

#include <algorithm>
#include <iterator>
#include <new>

#include <QByteArray>
#include <QString>

// Puts the model back to the state the program starts in: every live field of
// var to its initial value, then the defaults into every record copy, so one
// test's edits never leak into the next. Call with no link thread running.
inline void resetModel()
{
    MutexLock lock(gMac.modelMutex);
    gMac.var.~MacVar();
    new (&gMac.var) MacVar();
    gMac.sendQueue.clear();
    std::fill(std::begin(gMac.txHead), std::end(gMac.txHead), 0);
    gMac.isProgressShown = false;
    gMac.isReadAllGroups = false;
    gMac.wholeDeviceSave = WholeDeviceSave::None;
    gMac.keyOwner = gMac.outBandField = gMac.inBandField = gMac.delayItemField = 0;
    gMac.outSettingsGroup = 0;
    std::fill(&gMac.savedOutGains[0][0], &gMac.savedOutGains[0][0] + sizeof gMac.savedOutGains / sizeof(int32_t), 0);
    std::fill(&gMac.savedInGains[0][0], &gMac.savedInGains[0][0] + sizeof gMac.savedInGains / sizeof(int32_t), 0);
    std::fill(std::begin(gMac.statusBytes), std::end(gMac.statusBytes), 0);
    std::fill(std::begin(gMac.statusFlags), std::end(gMac.statusFlags), 0);
    // The defaults fill only the channels in use; records beyond them start empty.
    gMac.data = gMac.dataSent = gMac.dataDefault = gMac.dataSpare = MacData{};
    initGlobalData();
}

// A channel counted from the end when negative (-1 the last in use), so a
// table row can name the last output or input before the model is set up.
inline int outputAt(int ch)
{
    MutexLock lock(gMac.modelMutex);
    return ch < 0 ? gMac.outputCount + ch : ch;
}

inline int inputAt(int ch)
{
    MutexLock lock(gMac.modelMutex);
    return ch < 0 ? gMac.inputCount + ch : ch;
}

// Every byte of the working copy, the preset names included.
inline QByteArray workingCopyBytes()
{
    MutexLock lock(gMac.modelMutex);
    const char *base = reinterpret_cast<const char *>(&gMac.data);
    QByteArray bytes(base, int(offsetof(MacData, groupName)));
    bytes.append(base + offsetof(MacData, softwarePassword), int(sizeof(MacData) - offsetof(MacData, softwarePassword)));
    for (const QString &name : gMac.data.groupName)
        bytes.append(name.toUtf8()).append('\0');
    return bytes;
}
