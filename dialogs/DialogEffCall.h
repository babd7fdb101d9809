#pragma once

#include "PresetDialog.h"

namespace Ui {
class DialogEffCall;
}

// Recalls one of the amplifier's ten presets: a click emits callGroup; a
// confirmed right click deletes the preset. Stays open until closed.
class DialogEffCall : public PresetDialog {
    Q_OBJECT

public:
    explicit DialogEffCall(QWidget *parent);
    ~DialogEffCall() override;

    void updateUI() override;

signals:
    void callGroup(int group);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void presetClicked(int n) override;

private:
    Ui::DialogEffCall *ui;
};
