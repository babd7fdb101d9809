#pragma once

#include <QFont>

constexpr char kAppFontFamily[] = "Microsoft YaHei";

// "Microsoft YaHei" at the given pixel size. Where it is not installed, an
// installed CJK font stands in for it, so Chinese texts still render.
QFont appFont(int pixelSize);
