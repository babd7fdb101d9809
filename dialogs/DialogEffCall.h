#pragma once

#include <QDialog>
#include <QTimer>

#include <memory>

class PresetGrid;

namespace Ui {
class DialogEffCall;
}

// Recalls one of the amplifier's ten presets: a click emits callGroup; a
// confirmed right click deletes the preset. Stays open until closed.
class DialogEffCall : public QDialog {
    Q_OBJECT

public:
    explicit DialogEffCall(QWidget *parent);
    ~DialogEffCall() override;

    void updateUI();
    void showMsg(int type, const QString &title, const QString &msg);
    void highlightPreset(int n);
    int presetAt(int x, int y) const;

signals:
    void callGroup(int group);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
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
    void presetClicked(int n);

    Ui::DialogEffCall *ui;
    std::unique_ptr<PresetGrid> presets;
    QTimer timer;
};
