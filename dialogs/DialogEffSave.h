#pragma once

#include <QDialog>
#include <QTimer>

#include <cstdint>
#include <memory>

class DialogInputStr;
class PresetGrid;

namespace Ui {
class DialogEffSave;
}

// Stores the current settings as one of the ten presets: a click asks for the
// preset's name, which goes into the model as text and as GB2312 bytes before
// saveGroup is emitted; a confirmed right click deletes the preset.
class DialogEffSave : public QDialog {
    Q_OBJECT

public:
    explicit DialogEffSave(QWidget *parent);
    ~DialogEffSave() override;

    void updateUI();
    void showMsg(int type, const QString &title, const QString &msg);
    void highlightPreset(int n);
    int presetAt(int x, int y) const;
    void editPresetName(int n);

signals:
    void saveGroup(int group);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private slots:
    void timeoutSlot();
    void recInputStr(QString Str);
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
    void presetClicked(int n);

    Ui::DialogEffSave *ui;
    std::unique_ptr<PresetGrid> presets;
    DialogInputStr *nameInput;
    int32_t namedPreset = 0;
    QTimer timer;
};
