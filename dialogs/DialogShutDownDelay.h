#pragma once

#include <QDialog>

namespace Ui {
class DialogShutDownDelay;
}

// Edits the amplifier's shutdown delay, 0 to 255 seconds, straight in the
// model; the change sync sends it.
class DialogShutDownDelay : public QDialog {
    Q_OBJECT

public:
    explicit DialogShutDownDelay(QWidget *parent);
    ~DialogShutDownDelay() override;

    void updateUI();
    void updateText();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private slots:
    void on_btnVolSub_clicked();
    void on_btnVolInc_clicked();
    void on_hsVol_valueChanged(int value);

private:
    void step(int by);
    void commitTyped();

    Ui::DialogShutDownDelay *ui;
};
