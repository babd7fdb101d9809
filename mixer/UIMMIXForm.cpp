/*
 * Builds the mixer page's widget tree in code and keeps pointers to its parts for the page.
 * setupUi() works from the outside in: a frame, a scroll area with the source rows, then the
 * output header beneath it. With everything in place it sets the texts through retranslateUi() and
 * connects the page's slots by object name. Widgets are owned by their Qt parents, so the struct
 * itself deletes nothing.
 */
#include "UIMMIXForm.h"

#include "inputs/UIMixItemI.h"

#include <QCoreApplication>

#include <algorithm>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Object names of the row layouts, which do not follow the row numbers.
constexpr std::array<int, Ui_UIMMIX::kRows> kRowLayoutNumber = {
    0, 2, 3, 4, 30, 29, 28, 8, 15, 27, 26, 25, 24, 17, 18, 23, 22, 21, 20, 19, 7, 6, 9, 10, 13, 12, 14, 16, 11};
// Row numbers counted from 1, so these are row indexes 7 and 28. The other rows keep the spacing
// that the widget style gives.
constexpr int kRowSpacedAt[] = {8, 29};
constexpr int kRowSpacing = 6;

// The form texts of the row buttons; the page relabels them through the language table.
constexpr std::array<const char *, Ui_UIMMIX::kRows> kRowFormTexts = {
    "高电平1", "高电平2", "高电平3", "高电平4", "高电平5", "高电平6", "高电平7", "高电平8",
    "高电平9", "高电平10", "高电平11", "高电平12", "高电平13", "高电平14", "高电平15", "高电平16",
    "低电平左", "低电平右", "蓝牙左", "蓝牙右", "数字左", "数字右", "天空声道前左", "天空声道前右",
    "天空声道中置", "天空声道左环绕", "天空声道右环绕", "天空声道左超低", "天空声道右超低"};

// 0 stands for the name without a suffix: row 0 gives horizontalLayout and row 4 gives
// horizontalLayout_30. The numbers 5 and 31 are missing from the table because the header's
// layouts use them.
QString rowLayoutName(int row)
{
    const int n = kRowLayoutNumber[size_t(row)];
    return n == 0 ? QStringLiteral("horizontalLayout") : QStringLiteral("horizontalLayout_%1").arg(n);
}

// Looks the text up in the UIMMIX translation context; Qt returns the text itself when no
// translation is installed.
QString tr(const char *text) { return QCoreApplication::translate("UIMMIX", text, nullptr); }

} // namespace

void Ui_UIMMIX::setupUi(QWidget *UIMMIX)
{
    // A name the caller has already given is kept.
    if (UIMMIX->objectName().isEmpty())
        UIMMIX->setObjectName(QStringLiteral("UIMMIX"));
    UIMMIX->resize(1260, 558);
    UIMMIX->setMinimumSize(QSize(1260, 350));
    // A layout constructed with a widget becomes that widget's layout and is owned by it, so no
    // setLayout() call follows.
    verticalLayout_2 = new QVBoxLayout(UIMMIX);
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    gbCon = new QGroupBox(UIMMIX);
    gbCon->setObjectName(QStringLiteral("gbCon"));
    // One policy shared by the frame, the row buttons and the switch's label; setSizePolicy()
    // copies it.
    QSizePolicy expanding(QSizePolicy::Expanding, QSizePolicy::Expanding);
    expanding.setHorizontalStretch(0);
    expanding.setVerticalStretch(0);
    gbCon->setSizePolicy(expanding);
    gbCon->setMinimumSize(QSize(500, 461));
    verticalLayout = new QVBoxLayout(gbCon);
    verticalLayout->setSpacing(0);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    scrollArea = new QScrollArea(gbCon);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    // Lets the contents grow with the viewport but not shrink below their minimum size; past that
    // point the area scrolls.
    scrollArea->setWidgetResizable(true);
    // Created without a parent; setWidget() below hands it to the scroll area.
    scrollAreaWidgetContents = new QWidget();
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollAreaWidgetContents->setGeometry(QRect(0, 0, 1239, 1142));
    verticalLayout_3 = new QVBoxLayout(scrollAreaWidgetContents);
    verticalLayout_3->setSpacing(18);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);

    for (int r = 0; r < kRows; ++r) {
        // Object names count from 1 and the arrays from 0: the cell in cell[2][0] is named
        // M3_CH_1.
        const int n = r + 1;
        QGroupBox *box = new QGroupBox(scrollAreaWidgetContents);
        box->setObjectName(QStringLiteral("gbMixCh_%1").arg(n));
        QHBoxLayout *row = new QHBoxLayout(box);
        if (std::find(std::begin(kRowSpacedAt), std::end(kRowSpacedAt), n) != std::end(kRowSpacedAt))
            row->setSpacing(kRowSpacing);
        row->setObjectName(rowLayoutName(r));
        row->setContentsMargins(6, 0, 6, 0);
        QPushButton *button = new QPushButton(box);
        button->setObjectName(QStringLiteral("btnMCH_%1").arg(n));
        button->setSizePolicy(expanding);
        button->setMinimumSize(QSize(120, 20));
        button->setMaximumSize(QSize(100, 200));
        button->setIconSize(QSize(20, 20));
        row->addWidget(button);
        for (int c = 0; c < kColumns; ++c) {
            UIMixItemI *item = new UIMixItemI(box);
            item->setObjectName(QStringLiteral("M%1_CH_%2").arg(n).arg(c + 1));
            // Never lower than the cell's own content needs: ten rows then
            // scroll instead of squeezing the value and the switch out of sight.
            item->setMinimumSize(QSize(60, std::max(20, item->minimumSizeHint().height())));
            item->setMaximumSize(QSize(600, 200));
            row->addWidget(item);
            cell[size_t(r)][size_t(c)] = item;
        }
        verticalLayout_3->addWidget(box);
        gbMixCh[size_t(r)] = box;
        rowLayout[size_t(r)] = row;
        btnMCH[size_t(r)] = button;
    }

    // Called once the contents have their layout and rows, because Qt requires the layout to be in
    // place before setWidget().
    scrollArea->setWidget(scrollAreaWidgetContents);
    verticalLayout->addWidget(scrollArea);
    // Added to the frame's layout after the scroll area, so the header stays visible below the
    // rows while they scroll.
    gbOutCh = new QGroupBox(gbCon);
    gbOutCh->setObjectName(QStringLiteral("gbOutCh"));
    gbOutCh->setMinimumSize(QSize(0, 60));
    // With the minimum height also 60, the height is fixed; 16777215 is Qt's largest widget size
    // and leaves the width unbounded.
    gbOutCh->setMaximumSize(QSize(16777215, 60));
    horizontalLayout_5 = new QHBoxLayout(gbOutCh);
    horizontalLayout_5->setSpacing(6);
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    horizontalLayout_5->setContentsMargins(6, 0, 6, 0);
    // Stands below the row buttons and has the same size limits as they do.
    groupBox = new QGroupBox(gbOutCh);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setMinimumSize(QSize(120, 20));
    groupBox->setMaximumSize(QSize(100, 200));
    horizontalLayout_31 = new QHBoxLayout(groupBox);
    horizontalLayout_31->setSpacing(2);
    horizontalLayout_31->setObjectName(QStringLiteral("horizontalLayout_31"));
    horizontalLayout_31->setContentsMargins(0, 0, 0, 0);
    // Together with the spacer after the switch, this takes up the spare width on both sides and
    // keeps the label and the switch next to each other.
    horizontalSpacer = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_31->addItem(horizontalSpacer);
    lbCol = new QLabel(groupBox);
    lbCol->setObjectName(QStringLiteral("lbCol"));
    lbCol->setSizePolicy(expanding);
    lbCol->setMinimumSize(QSize(46, 20));
    lbCol->setMaximumSize(QSize(46, 200));
    lbCol->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    horizontalLayout_31->addWidget(lbCol);
    btnOCSelect = new QPushButton(groupBox);
    btnOCSelect->setObjectName(QStringLiteral("btnOCSelect"));
    btnOCSelect->setMinimumSize(QSize(28, 28));
    btnOCSelect->setMaximumSize(QSize(28, 28));
    horizontalLayout_31->addWidget(btnOCSelect);
    horizontalSpacer_2 = new QSpacerItem(15, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_31->addItem(horizontalSpacer_2);
    horizontalLayout_5->addWidget(groupBox);

    QFont font;
    font.setFamily(QStringLiteral("微软雅黑"));
    font.setPointSize(11);
    // The labels have the same width limits as the cells, 60 to 600, so that header and matrix
    // columns stretch alike.
    for (int c = 0; c < kColumns; ++c) {
        QLabel *label = new QLabel(gbOutCh);
        label->setObjectName(QStringLiteral("lbch_%1").arg(c + 1));
        label->setMinimumSize(QSize(60, 20));
        label->setMaximumSize(QSize(600, 200));
        label->setFont(font);
        label->setAlignment(Qt::AlignCenter);
        horizontalLayout_5->addWidget(label);
        lbch[size_t(c)] = label;
    }
    verticalLayout->addWidget(gbOutCh);
    verticalLayout_2->addWidget(gbCon);

    // Must come after all the widgets are created, since it uses the group boxes, buttons and
    // labels through their pointers.
    retranslateUi(UIMMIX);
    // Matches slots named on_<object>_<signal> with child object names. on_btnOCSelect_clicked()
    // is connected this way, so renaming the button or the slot silently cuts the connection.
    QMetaObject::connectSlotsByName(UIMMIX);
}

void Ui_UIMMIX::retranslateUi(QWidget *UIMMIX)
{
    UIMMIX->setWindowTitle(tr("Form"));
    gbCon->setTitle(QString());
    for (int r = 0; r < kRows; ++r) {
        gbMixCh[size_t(r)]->setTitle(QString());
        btnMCH[size_t(r)]->setText(tr(kRowFormTexts[size_t(r)]));
    }
    gbOutCh->setTitle(QString());
    groupBox->setTitle(QString());
    lbCol->setText(tr("同轴"));
    btnOCSelect->setText(QString());
    // Gives OUT1 to OUT16. The temporary byte array lives until the whole statement ends, so the
    // pointer passed to tr() stays valid during the call.
    for (int c = 0; c < kColumns; ++c)
        lbch[size_t(c)]->setText(tr(QStringLiteral("OUT%1").arg(c + 1).toUtf8().constData()));
}
