#pragma once

// The look that the title bar, the top panel and the page area share.

// The window's own sheet, which every part below it takes: black, borderless
// (so group boxes keep no room for a title they do not have).
constexpr char kWindowStyleSheet[] =
    "background-color:#000000;color:#ffffff;border-radius:0px;border-width:0px;border-style: solid;";

// A text button at rest, and while the pointer is over it or the state it shows is on.
constexpr char kGreyButtonStyleSheet[] =
    "background-color:#333333;color:#ffffff;border-color:#aaaaaa;border-radius:3px;border-width:1px;"
    "border-style: solid;";
constexpr char kGoldButtonStyleSheet[] =
    "background-color:#333333;color:#CBAF87;border-color:#CBAF87;border-radius:3px;border-width:1px;"
    "border-style: solid;";
constexpr char kBorderlessStyleSheet[] = "border-style: none;";

// The page area's scroll bars: slim, so a window one bar wider than the page
// scrolls in one direction only, and in the window's colours.
constexpr char kScrollBarStyleSheet[] =
    "QScrollBar{background-color:#12171b;border:none;}"
    "QScrollBar:vertical{width:8px;}QScrollBar:horizontal{height:8px;}"
    "QScrollBar::handle{background-color:#666666;border-radius:3px;}"
    "QScrollBar::handle:vertical{min-height:24px;}QScrollBar::handle:horizontal{min-width:24px;}"
    "QScrollBar::handle:hover{background-color:#CBAF87;}"
    "QScrollBar::add-line,QScrollBar::sub-line{width:0px;height:0px;border:none;}"
    "QScrollBar::add-page,QScrollBar::sub-page{background:none;}";
