#pragma once

// The vertical volume and delay slider of the single-control widgets.
constexpr char kVerticalSliderStyle[] =
    "QSlider::groove:vertical{background:#cbcbcb;width:6px;border-radius:1px;padding-left:-1px;"
    "padding-right:-1px;padding-top:-1px;padding-bottom:-1px;}"
    "QSlider::sub-page:vertical{background:#cbcbcb;border-radius:2px;}"
    "QSlider::add-page:vertical{background:rgb(56,200,41);width:10px;border-radius:2px;}"
    "QSlider::handle:vertical{border-image:url(:/images/sbeq.png);height:16px;margin-top:1px;"
    "margin-bottom:1px;margin-left:-5px;margin-right:-5px;}";

// A chosen and an unchosen tab-like button: the rows' channel buttons and the delay-group buttons.
constexpr char kChosenButtonStyle[] =
    "QPushButton{color:#ffffff;background-color:#40A8FF;border-radius:5px;padding-left:0px;padding-right:0px;}";
constexpr char kUnchosenButtonStyle[] =
    "QPushButton{color:#000000;background-color:#F2F2F2;border-radius:5px;padding-left:0px;padding-right:0px;}";

// Looks shared by the surround and input pages.

// A channel button; the selected one in gold.
inline const char *channelButtonLook(bool selected)
{
    return selected ? "QPushButton{background-color:#333333;color:#CBAF87;border:1px solid #CBAF87;border-radius:3px;}"
                    : "QPushButton{background-color:#333333;color:#ffffff;border:1px solid #ffffff;border-radius:3px;}";
}
