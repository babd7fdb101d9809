#pragma once

#include <QWidget>

namespace Ui {
class UIMixItemI;
}

// One cell of a mix matrix: the level (0 to 100, 0 meaning off) of one mix
// source in one output channel, shown as a number, a slider and a switch. It
// edits the level byte in data straight away; the host selects and refreshes
// it and hears from it through sendOpt.
class UIMixItemI : public QWidget {
    Q_OBJECT

public:
    explicit UIMixItemI(QWidget *parent);
    ~UIMixItemI() override;

    void setChannel(int ch, int id);
    void updateUI();
    void setSelected(bool selected);
    // The level of (ch, id); 0 for a pair without a level byte.
    int level() const;
    // Stores the level and shows its switch and frame; text and slider are the caller's.
    void setLevel(int value);

signals:
    // The user operated the cell, or its arrow keys moved the current cell to (ch, id).
    void sendOpt(int ch, int id);

private slots:
    void leVal_textChanged(QString edit);
    void leVal_returnPress();
    void on_btnSW_clicked();
    void on_sbVal_valueChanged(int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void setValueText(int value);
    void setSliderValue(int value);
    void showLevelState(int value);
    void showLook(const char *frame, const char *switchImage);
    void stepLevel(int step);
    void moveCurrentCell(int step);

    Ui::UIMixItemI *ui;
    int ch = 0;
    int id = 0;
    bool isEdited = false;
    const char *shownFrame = nullptr;
    const char *shownSwitch = nullptr;
};
