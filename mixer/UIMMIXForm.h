#pragma once

#include <array>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
class QWidget;
class UIMixItemI;

// The form of the mixer matrix page: 29 source rows of a row button and 16
// mixer cells in a scroll area, and below it the output header with the
// optical/coaxial switch and the 16 column labels. The rows are one template,
// so they are built in a loop; every object carries its form name.
class Ui_UIMMIX {
public:
    static constexpr int kRows = 29;
    static constexpr int kColumns = 16;

    QVBoxLayout *verticalLayout_2;
    QGroupBox *gbCon;
    QVBoxLayout *verticalLayout;
    QScrollArea *scrollArea;
    QWidget *scrollAreaWidgetContents;
    QVBoxLayout *verticalLayout_3;
    // Row n + 1: gbMixCh_<n+1>, its layout, btnMCH_<n+1> and M<n+1>_CH_1 to _16.
    std::array<QGroupBox *, kRows> gbMixCh;
    std::array<QHBoxLayout *, kRows> rowLayout;
    std::array<QPushButton *, kRows> btnMCH;
    std::array<std::array<UIMixItemI *, kColumns>, kRows> cell;
    QGroupBox *gbOutCh;
    QHBoxLayout *horizontalLayout_5;
    QGroupBox *groupBox;
    QHBoxLayout *horizontalLayout_31;
    QSpacerItem *horizontalSpacer;
    QLabel *lbCol;
    QPushButton *btnOCSelect;
    QSpacerItem *horizontalSpacer_2;
    std::array<QLabel *, kColumns> lbch;

    void setupUi(QWidget *UIMMIX);
    void retranslateUi(QWidget *UIMMIX);
};
