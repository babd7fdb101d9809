#pragma once

#include "model/Defaults.h"
#include "model/MacState.h"

#include <algorithm>
#include <iterator>
#include <new>

#include <QByteArray>
#include <QString>

// Puts the model back to the state the program starts in (resetModelToStart),
// so one test's edits never leak into the next. Call with no link thread running.
inline void resetModel()
{
    resetModelToStart();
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
