#pragma once

#include "OnFirstUse.h"
#include "PresetDialog.h"

#include <cstdint>

class DialogInputStr;

namespace Ui {
class DialogEffSave;
}

// Stores the current settings as one of the ten presets: a click asks for the
// preset's name, which goes into the model as text and as GB2312 bytes before
// saveGroup is emitted; a confirmed right click deletes the preset.
class DialogEffSave : public PresetDialog {
    Q_OBJECT

public:
    explicit DialogEffSave(QWidget *parent);
    ~DialogEffSave() override;

    void updateUI() override;
    void editPresetName(int n);

signals:
    void saveGroup(int group);

protected:
    void presetClicked(int n) override;

private slots:
    void recInputStr(QString Str);

private:
    Ui::DialogEffSave *ui;
    // Built on first use: its shake timer runs from then on.
    OnFirstUse<DialogInputStr> nameInput;
    int32_t namedPreset = 0;
};
