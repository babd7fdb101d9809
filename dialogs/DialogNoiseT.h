#pragma once

#include <QDialog>

#include <cstdint>

class QGroupBox;
class QLineEdit;
class QPushButton;
class UIDialogTitleBar;

// Edits the amplifier's noise-gate threshold, -144 dB to -30 dB or off,
// straight in the model; the change sync sends it. Typed text is applied on
// Return and when the field loses the focus after an edit.
class DialogNoiseT : public QDialog {
    Q_OBJECT

public:
    explicit DialogNoiseT(QWidget *parent);

    void updateUI();
    void updateText();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private slots:
    void on_BtnOK_clicked();
    void leNoise_textChanged(QString edit);
    void leNoise_returnPress();

private:
    void relabel();
    void step(int by);

    UIDialogTitleBar *titleBar;
    QGroupBox *gbCon;
    QLineEdit *leNoise;
    QPushButton *BtnOK;
    bool isEdited = false;
    int32_t lastLanguage = 255;
};

// The stored threshold code for a typed entry: its sign and digits read as
// whole decibels (rounded half away from zero when it has a decimal point),
// clamped to off .. -30 dB. False when the entry holds no number.
bool noiseGateCodeOf(const QString &entry, uint8_t &code);
