#pragma once

#include <QWidget>

class Ui_UIMMIX;

// The mixer matrix page: 29 source rows by 16 output columns of mixer cells,
// of which rows 1 to 10 and columns 1 to 8 are shown. The cell the user
// operates becomes the program's current output channel and mix source.
class UIMMIX : public QWidget {
    Q_OBJECT

public:
    explicit UIMMIX(QWidget *parent);
    ~UIMMIX() override;

    // Shows the model again: the optical/coaxial switch, every cell, and the
    // row texts after a language change.
    void updateUI();
    void updateOCSelect();
    void selectItem(int ch, int id);
    void updateHeader();

private slots:
    void recOpt(int cch, int cid);
    void on_btnOCSelect_clicked();

private:
    Ui_UIMMIX *ui;
    int selCh = 255;
    int selId = 255;
    int lastLanguage = 255;
};
