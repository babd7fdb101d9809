/*
 * Shows one button per link group and reports a click as the group number. The array from
 * groupButtons ties button order to group number, and styling, labelling and marking all go
 * through it. Choosing a group does not move the mark; that takes a call of markGroup.
 */
#include "UIGroupLinkABC.h"

#include "common/AppFont.h"
#include "common/CurrentMark.h"

#include "OutputLook.h"
#include "model/MacState.h"
#include "ui_UIGroupLinkABC.h"

namespace {

constexpr char kBoxStyleSheet[] =
    "QGroupBox{background-color:#333333;color:#CDD6E1;border-color:#aaaaaa;border-radius:0px;"
    "border-width:1px;border-style: solid;subcontrol-position: left;}";

} // namespace

UIGroupLinkABC::UIGroupLinkABC(QWidget *parent) : QWidget(parent), ui(new Ui::UIGroupLinkABC)
{
    ui->setupUi(this);
    ui->groupBox->setStyleSheet(kBoxStyleSheet);
    // Every entry keeps the mark's room, so the labels stay alike whichever is marked.
    const QString markRoom = QString("padding-right:%1px;").arg(CurrentMark::kRoom);
    const auto buttons = groupButtons();
    for (int g = 0; g < kLinkGroupCount; ++g)
        buttons[g]->setStyleSheet(linkGroupStyleSheet(g) + markRoom);
    mark = new CurrentMark(this);
}

UIGroupLinkABC::~UIGroupLinkABC()
{
    delete ui;
}

// The position in the array is the group number and must match the rows of kLinkGroups.
std::array<QPushButton *, kLinkGroupCount> UIGroupLinkABC::groupButtons() const
{
    return {ui->btnG_0, ui->btnG_1, ui->btnG_2, ui->btnG_3, ui->btnG_4, ui->btnG_5};
}

// The constructor sets styles but no labels, so this has to run before the list is shown.
void UIGroupLinkABC::updateLanguage()
{
    const auto buttons = groupButtons();
    for (int g = 0; g < kLinkGroupCount; ++g) {
        // The list's Chinese "no group" ends with a blank, unlike the strip's button.
        const bool chinese = gMac.var.language != 1 && gMac.var.language != 2;
        setFittingText(buttons[g], g == 0 && chinese ? linkGroupLabel(0) + ' ' : linkGroupLabel(g));
    }
}

void UIGroupLinkABC::markGroup(int group)
{
    // An index outside the array is turned into a null button here, before the array is read.
    mark->markOn(group >= 0 && group < kLinkGroupCount ? groupButtons()[group] : nullptr);
}

// setupUi connects these slots by their names, so renaming a button or a slot breaks the link
// without a compile error.
void UIGroupLinkABC::on_btnG_0_clicked() { emit sendSignals_Update(0); }
void UIGroupLinkABC::on_btnG_1_clicked() { emit sendSignals_Update(1); }
void UIGroupLinkABC::on_btnG_2_clicked() { emit sendSignals_Update(2); }
void UIGroupLinkABC::on_btnG_3_clicked() { emit sendSignals_Update(3); }
void UIGroupLinkABC::on_btnG_4_clicked() { emit sendSignals_Update(4); }
void UIGroupLinkABC::on_btnG_5_clicked() { emit sendSignals_Update(5); }
