#pragma once

#include <QDialog>

#include <array>

#include "common/ShownModel.h"

class ConnectorLayer;
class QGroupBox;
class QPainter;
class QPushButton;
class UIMixItemI;

namespace Ui {
class DialogMixI;
}

// The mix settings: the input-source mode, and for each output channel in use
// the level of every source of that mode, one mix cell each.
class DialogMixI : public QDialog, public ShownModel {
    Q_OBJECT

public:
    static constexpr int kRows = 6;
    static constexpr int kColumns = 10;

    explicit DialogMixI(QWidget *parent);
    ~DialogMixI() override;

    // Shows the mode, the rows of its sources and every shown cell's level.
    void updateUI();
    // Every shown cell's level again; another mode shows its rows anew.
    void showModel() override;
    void syncSourceCombo();

signals:
    void send_Signals_InputSourceChange();

private slots:
    void recOpt(int cch, int cid);
    void on_cbInputSource_currentIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Lines from the source combo into the rows and down the columns to the labels.
    void paintConnectors(QPainter &p);

    Ui::DialogMixI *ui;
    ConnectorLayer *connectors = nullptr;
    std::array<std::array<UIMixItemI *, kColumns>, kRows> cells{};
    std::array<QPushButton *, kRows> rowButtons{};
    std::array<QGroupBox *, kRows> rowBoxes{};
    int shownSource = -1;
    int shownRows = kRows;
    int firstSource = 0;
    int cch = 255;
    int cid = 255;
    int lastLanguage = 255;
};
