#pragma once

#include <QDialog>

#include <array>

#include "common/ShownModel.h"

class ConnectorLayer;
class QGroupBox;
class QLineEdit;
class QPainter;
class QPushButton;

namespace Ui {
class DialogInputEQ;
}

// The input settings: the main source, the delay of each input of that
// source (up to six rows) and, beside them, the EQ of the selected input.
class DialogInputEQ : public QDialog, public ShownModel {
    Q_OBJECT

public:
    static constexpr int kRows = 6;

    explicit DialogInputEQ(QWidget *parent);
    ~DialogInputEQ() override;

    // Shows the source, its rows and their delays, and selects the first row.
    void updateUI();
    // The delays and the EQ again, on the row selected; another source shows its rows anew.
    void showModel() override;

signals:
    void send_Signals_InputSourceChange();

private slots:
    void on_btnCh_1_clicked();
    void on_btnCh_2_clicked();
    void on_btnCh_3_clicked();
    void on_btnCh_4_clicked();
    void on_btnCh_5_clicked();
    void on_btnCh_6_clicked();
    void on_cbInputSource_currentIndexChanged(int index);
    void leDelay_1_returnPress();
    void leDelay_2_returnPress();
    void leDelay_3_returnPress();
    void leDelay_4_returnPress();
    void leDelay_5_returnPress();
    void leDelay_6_returnPress();
    void leDelay_1_textChanged(QString edit);
    void leDelay_2_textChanged(QString edit);
    void leDelay_3_textChanged(QString edit);
    void leDelay_4_textChanged(QString edit);
    void leDelay_5_textChanged(QString edit);
    void leDelay_6_textChanged(QString edit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Input of `row` in the current source, -1 for a row it does not show.
    int inputOfShownRow(int row) const;
    void updateDelayText(int row, int input);
    void stepDelay(int row, bool up);
    void applyDelayText(int row);
    void updateChButtons();
    void selectRow(int row);
    void syncSourceCombo();
    void markEdited(int row, const QString &edit);
    // Lines from the source combo to the rows.
    void paintConnectors(QPainter &p);

    Ui::DialogInputEQ *ui;
    ConnectorLayer *connectors = nullptr;
    std::array<QPushButton *, kRows> rowButtons{};
    std::array<QLineEdit *, kRows> delayFields{};
    std::array<QGroupBox *, kRows> rowBoxes{};
    int selectedRow = 255;
    int lastLanguage = 255;
    int wheelTarget = 0;
    std::array<bool, kRows> isDelayEdited{};
    // The source whose rows are shown: a pending delay lands on the row's
    // input even after the amplifier switched the source.
    int shownSource = 0;
};
