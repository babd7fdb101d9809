#pragma once

#include <QDialog>
#include <QTimer>

#include <array>

#include "MsgCountdown.h"
#include "common/ShownModel.h"

class DeviceControl;
class DialogACK;
class QGroupBox;
class QPushButton;

constexpr int kPresetButtonCount = 10;

// What the recall and the store dialog share: ten preset buttons named from
// the model with the current preset highlighted, the hit test of a mouse
// release, the right-click deletion with its confirmation (run by the
// controller it is given), and a message box hidden 2 s after its last
// message. A click on button n reaches presetClicked(n). Open, it shows the
// names the model holds again after the link gave one back (a refused store).
class PresetDialog : public QDialog, public ShownModel {
    Q_OBJECT

public:
    explicit PresetDialog(QWidget *parent);

    // The controller that deletes a preset; a dialog without one deletes nothing.
    void setControl(DeviceControl *deviceControl) { control = deviceControl; }
    virtual void updateUI() = 0;
    void showModel() override { showNames(); }
    void showMsg(int type, const QString &title, const QString &msg, MsgStay stay);
    void highlightPreset(int n);
    // Highlights the preset the unit plays (curGroup).
    void highlightPlaying();
    int presetAt(int x, int y) const;

protected:
    // Called once the form exists: `frame` holds the title bar and `groupBox` the buttons.
    void setUpPresets(QGroupBox *frame, QGroupBox *groupBox, const std::array<QPushButton *, kPresetButtonCount> &buttons);
    void showNames();
    virtual void presetClicked(int n) = 0;
    void mouseReleaseEvent(QMouseEvent *event) override;

private slots:
    void timeoutSlot();
    void on_btnEFF_1_clicked() { presetClicked(1); }
    void on_btnEFF_2_clicked() { presetClicked(2); }
    void on_btnEFF_3_clicked() { presetClicked(3); }
    void on_btnEFF_4_clicked() { presetClicked(4); }
    void on_btnEFF_5_clicked() { presetClicked(5); }
    void on_btnEFF_6_clicked() { presetClicked(6); }
    void on_btnEFF_7_clicked() { presetClicked(7); }
    void on_btnEFF_8_clicked() { presetClicked(8); }
    void on_btnEFF_9_clicked() { presetClicked(9); }
    void on_btnEFF_10_clicked() { presetClicked(10); }

private:
    std::array<QPushButton *, kPresetButtonCount> buttons{};
    MsgCountdown messages;
    DialogACK *question;
    DeviceControl *control = nullptr;
    QTimer timer;
    int lastX = 0;
    int lastY = 0;
};
