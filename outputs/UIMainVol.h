#pragma once

#include <QIcon>
#include <QWidget>

namespace Ui {
class UIMainVol;
}

// The master volume and mute beside the output strips: a second view of the
// MASTER_DATA values the top panel also edits. Neither view tells the other;
// each shows the shared values at its next refresh.
class UIMainVol : public QWidget {
    Q_OBJECT

public:
    explicit UIMainVol(QWidget *parent);
    ~UIMainVol() override;

    void updateUI();
    void updateVolumeText();
    void updateVolumeSlider();
    void updateVolume();
    void updateMuteButton();
    void stepVolume(bool up);

private slots:
    void on_sbVol_valueChanged(int value);
    void on_btnMute_clicked();
    void leVol_textChanged(QString edit);
    void leVol_returnPress();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    Ui::UIMainVol *ui;
    int lastLanguage = 255;
    bool isEdited = false;
    QIcon iconMutePress;
    QIcon iconMuteNormal;
};
