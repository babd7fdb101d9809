#pragma once

// The look that the title bar and the top panel share.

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
