#pragma once

#include <Qt>

#include "control/MessageKind.h"

class QDialog;
class UIDialogTitleBar;

// The look that the dialogs of the program share.
constexpr char kDialogStyleSheet[] =
    "background-color:#333333;color:#ffffff;border-color:#12171b;border-radius:0px;"
    "border-width:0px;border-style: solid;";
constexpr char kPanelStyleSheet[] =
    "background-color:#000000;color:#ffffff;border-color:#12171b;border-radius:0px;"
    "border-width:0px;border-style: solid;";
constexpr char kClearStyleSheet[] = "background-color:#00000000;border-width:0px;";
// Light line edits on the dark panel.
constexpr char kEditStyleSheet[] =
    "background-color:#F0F0F0;color:#333333;border-color:#555E66;border-radius:0px;"
    "border-width:0px;border-style: solid;";

constexpr char buttonStyleSheet[] =
    "QPushButton {  color: white;  background-color:#333333;  border-radius: 3px;  border-width:1px;"
    "  border-style: solid;  border-color: #12171b;}"
    "QPushButton:hover {  color: white;  background-color:#333333;  border-radius: 3px;"
    "  border-width:1px;  border-style: solid;  border-color: #CBAF87;}"
    "QPushButton:pressed {  color: white;  background-color:#20272E;  border-radius: 3px;"
    "  border-width:1px;  border-style: solid;  border-color: #4c555d;}";

constexpr Qt::WindowFlags kDialogWindowFlags = Qt::Window | Qt::FramelessWindowHint
    | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;

// The icon of a message or question box of that type.
constexpr const char *msgIconPath(int type)
{
    return type == kMsgResult ? ":/images/alert.png"
        : type == kMsgConnection ? ":/images/usb_connect.png"
                                 : ":/images/alarm.png";
}

// Frameless, fixed at its current size, with only the title bar's close
// (and application) buttons left.
void setDialogFrame(QDialog *dialog, UIDialogTitleBar *titleBar);
