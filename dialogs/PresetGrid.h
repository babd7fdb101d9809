#pragma once

#include <array>
#include <functional>

#include "MsgCountdown.h"

class DialogACK;
class QDialog;
class QGroupBox;
class QMouseEvent;
class QPushButton;

constexpr int kPresetButtonCount = 10;

// The ten preset buttons that the recall and the store dialog share: their
// names from the model, the highlight of one preset, the hit test of a mouse
// release and the right-click deletion with its confirmation. The owning
// dialog's 100 ms timer calls tick() for the message box.
class PresetGrid {
public:
    PresetGrid(QDialog *dialog, QGroupBox *frame, QGroupBox *groupBox, const std::array<QPushButton *, kPresetButtonCount> &buttons);

    void showNames();
    void highlightPreset(int n);
    int presetAt(int x, int y) const;
    void showMsg(int type, const QString &title, const QString &msg);
    void tick() { messages.tick(); }
    // The dialog's mouse release: refuses while disconnected, deletes the
    // preset under a confirmed right click, then calls `refresh`.
    void handleRelease(QMouseEvent *event, const std::function<void()> &refresh);

private:
    QGroupBox *groupBox;
    std::array<QPushButton *, kPresetButtonCount> buttons;
    MsgCountdown messages;
    DialogACK *question;
    int lastX = 0;
    int lastY = 0;
};
