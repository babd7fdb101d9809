#pragma once

#include <QDialog>

#include "common/ShownModel.h"

namespace Ui {
class DialogShutDownDelay;
}

// Edits the amplifier's shutdown delay, 0 to 255 seconds, straight in the
// model; the change sync sends it. A value the link gave back is shown at once,
// so leaving the entry does not commit the given-back text again.
class DialogShutDownDelay : public QDialog, public ShownModel {
    Q_OBJECT

public:
    explicit DialogShutDownDelay(QWidget *parent);
    ~DialogShutDownDelay() override;

    void showModel() override;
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
