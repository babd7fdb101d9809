#pragma once

#include <QString>
#include <Qt>

// The look the input settings and mix dialogs share.
constexpr char kInputsDialogStyleSheet[] =
    "background-color:#181617;color:#ffffff;border-color:#00CBAF87;border-radius:0px;border-width:0px;"
    "border-style: solid;";
constexpr char kInputsFrameStyleSheet[] =
    "#gbCon{background-color:#181617;color:#ffffff;border-color:#CBAF87;border-radius:0px;border-width:1px;"
    "border-style: solid;}";
// Row buttons and delay fields; the gold variant marks the selected or hovered row.
constexpr char kRowStyleSheet[] =
    "background-color:#333333;color:#FFFFFF;border-radius:0px;border-color:#888888;border-width:1px;"
    "border-style: solid;";
constexpr char kRowSelectedStyleSheet[] =
    "background-color:#333333;color:#CBAF87;border-radius:0px;border-color:#CBAF87;border-width:1px;"
    "border-style: solid;";
constexpr char kSourceComboStyleSheet[] =
    "QComboBox{   color:white;  background-color:#0025303C;  border-radius: 2px;"
    "  border-top: 1px solid rgb(170, 170,170);  border-left: 1px solid rgb(170, 170, 170);"
    "  border-right: 1px solid rgb(170, 170, 170);  border-bottom: 1px solid rgb(170, 170, 170);"
    "  padding-left: 20px;}"
    "QComboBox QAbstractItemView {selection-color:black;border-radius:1px;padding-left:0px;padding-right:0px;"
    "margin-top:2px;outline: 0px solid #000000;border: 0px solid #666666;background-color:#26282b;"
    "selection-background-color:#CBAF87;} "
    "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: top right; width: 15px; border:none; } "
    "QComboBox::down-arrow { width: 15px;  background: transparent;  padding: 0px 3px 0px 0px;"
    "border-color:#00aaaaaa;border-width:0px;border-style: solid; image: url(:/images/downarrowready.png); } "
    "QComboBox::down-arrow:on { image: url(:/images/downarrowyes.png);}";
// Connector lines between the source combo, the rows and the columns.
constexpr int kConnectorGrey = 136;

// The light choice panels (main-source and auxiliary-source choosers) and their
// transparent captions and radio buttons.
constexpr char kLightPanelStyleSheet[] = "background-color:rgba(229, 229, 229,255);color:black;";
// A choice on such a panel: its list, a window of its own over the dark dialog, in the panel's colours too.
constexpr char kLightChoiceListStyleSheet[] =
    "QComboBox, QComboBox::item{background-color:rgba(229, 229, 229,255);color:black;}"
    "QComboBox::item:selected{background-color:#CBAF87;}";
constexpr char kChoiceStyleSheet[] =
    "background-color:#00222D37;border-color: #00222D37;border-width:1px;border-style: solid;color:#333333;";
// The radio buttons of those panels, with an indicator drawn on the light panel.
constexpr char kChoiceRadioStyleSheet[] =
    "QRadioButton{background-color:#00222D37;border-color: #00222D37;border-width:1px;border-style: solid;"
    "color:#333333;}"
    "QRadioButton::indicator{width:12px;height:12px;border:1px solid #333333;border-radius:7px;"
    "background-color:#ffffff;}"
    "QRadioButton::indicator:checked{background-color:qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5,"
    " stop:0 #333333, stop:0.55 #333333, stop:0.65 #ffffff);}";
// A dialog in the platform's own frame, without the help button.
constexpr Qt::WindowFlags kPlainDialogFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

