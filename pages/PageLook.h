#pragma once

// Looks shared by the surround and input pages.

// A channel button; the selected one in gold.
inline const char *channelButtonLook(bool selected)
{
    return selected ? "QPushButton{background-color:#333333;color:#CBAF87;border:1px solid #CBAF87;border-radius:3px;}"
                    : "QPushButton{background-color:#333333;color:#ffffff;border:1px solid #ffffff;border-radius:3px;}";
}
