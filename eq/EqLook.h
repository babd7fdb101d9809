#pragma once

#include <QColor>
#include <QString>

class QWidget;

// Looks that the EQ graphs, band editors and EQ pages share.

// Curve colour of channel 0..15 in both EQ graphs.
extern const QColor channelColors[16];

// Graph handles.
constexpr char kHandleNormalStyle[] =
    "color: rgb(255, 255, 255);background-color:rgba(50, 76, 99,255);min-width: 16px; min-height: 16px;"
    "max-width:16px; max-height: 16px;border-radius: 8px;";
constexpr char kHandleSelectedStyle[] =
    "color:#CBAF87;background-color:rgba(50, 76, 99,255);min-width: 16px; min-height: 16px;"
    "max-width:16px; max-height: 16px;border-radius: 8px;";
constexpr char kHandleActiveStyle[] =
    "color: rgb(0, 0, 0);background-color:#CBAF87;min-width: 16px; min-height: 16px;"
    "max-width:16px; max-height: 16px;border-radius: 8px;";
constexpr char kBandwidthHandleStyle[] =
    "background-color:rgba(255, 255, 255,0);border-color: #CBAF87;border-width: 1px;border-style: solid;";
constexpr char kGraphTextStyle[] = "color: #CBAF87;background-color:rgba(255, 255, 255,0);";

// Band editor fields.
constexpr char kStyleDim[] = "background-color:#00000000;color:#666666;border-color:#666666;border-radius:3px;"
                             "border-width:1px;border-style: solid;";
constexpr char kStyleNormal[] = "background-color:#00000000;color:#aaaaaa;border-color:#aaaaaa;border-radius:3px;"
                                "border-width:1px;border-style: solid;";
constexpr char kStyleChanged[] = "background-color:#00000000;color:#CBAF87;border-color:#CBAF87;border-radius:3px;"
                                 "border-width:1px;border-style: solid;";
constexpr char kStyleAllPass[] = "background-color:#00000000;color:#E96A87;border-color:#E96A87;border-radius:3px;"
                                 "border-width:1px;border-style: solid;";
constexpr char kStyleActive[] = "background-color:#CBAF87;color:#000000;border-color:#CBAF87;border-radius:3px;"
                                "border-width:1px;border-style: solid;";
constexpr char kStyleActiveAllPass[] = "background-color:#E96A87;color:#FFFFFF;border-color:#E96A87;"
                                       "border-radius:3px;border-width:1px;border-style: solid;";

constexpr char kTypeComboStyle[] =
    "QComboBox{color:#ffffff;background-color:#0025303C;border:1px solid rgb(170, 170, 170);border-radius:2px;"
    "padding-left:2px;font-size:12px;}"
    "QComboBox QAbstractItemView{color:#ffffff;background-color:#26282b;selection-background-color:#CBAF87;}"
    "QComboBox::drop-down{width:10px;border:none;}"
    "QComboBox::down-arrow{image:url(:/images/downarrowready.png);width:8px;height:8px;}"
    "QComboBox::down-arrow:on{image:url(:/images/downarrowyes.png);}";
// No background of its own: the page's inherited black would otherwise fill it
// again as a rounded shape over the same black.
constexpr char kEditorFrameStyle[] = "QGroupBox{background:none;border:1px solid #333333;border-radius:2px;margin:0px;padding:0px;}";
// The gain slider; the editors differ in how far the handle image reaches up and down.
QString gainSliderStyle(int handleTopMargin, int handleBottomMargin = 1);

// EQ pages.
constexpr char kPlainButtonStyle[] =
    "background-color:#12171B;color:#ffffff;border-color:#757575;border-width:1px;border-style: solid;";
constexpr char kBypassOnStyle[] =
    "background-color:#12171B;color:#CBAF87;border-color:#CBAF87;border-width:1px;border-style: solid;";
constexpr char kChannelOffStyle[] = "background-color:#333333;color:#ffffff;border-color:#666666;border-radius:2px;"
                                    "border-width:1px;border-style: solid;";
constexpr char kModeOnIcon[] = ":/images/eq_reset_press.png";
constexpr char kModeOffIcon[] = ":/images/eq_reset_normal.png";

// Sets the style sheet only when it differs: every setStyleSheet re-polishes
// the widget and its children, even with the same text.
void setStyleIfChanged(QWidget *w, const QString &style);
