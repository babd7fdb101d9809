#pragma once

#include <QString>

#include <cstdint>

// Looks and labels the output-channel widgets share.

// Which part of the output page owns the arrow keys and the wheel (curPage).
constexpr uint16_t PAGE_FUN_CROSSOVER = 3;
constexpr uint16_t PAGE_FUN_OUTPUT = 4;

constexpr char kFlatStyleSheet[] =
    "background-color:#333333;color:#FFFFFF;border-radius:0px;border-color:#888888;"
    "border-width:1px;border-style: solid;";
constexpr char kFlatLitStyleSheet[] =
    "background-color:#333333;color:#CBAF87;border-radius:0px;border-color:#CBAF87;"
    "border-width:1px;border-style: solid;";
constexpr char kValueEditStyleSheet[] =
    "background: qradialgradient(cx:0.5, cy:0.5, radius: 1, fx:0.8, fy:0.8, stop:0.3 #000000, "
    "stop:1 #000000);color:#FFFFFF;border-color:#888888;border-radius:0px;border-width:1px;"
    "border-style: solid;";
// Transparent, frameless group boxes; without a border style the box would keep
// the frame margins of the platform style and clip its fixed-height rows.
constexpr char kClearBoxStyleSheet[] = "background-color:#00000000;border-width:0px;border-style:none;";
constexpr char kBlackPanelStyleSheet[] = "background-color:#000000;color:#ffffff;";
constexpr char kGoldLineStyleSheet[] =
    "background-color:#00333333;border-color:#CBAF87;border-radius:0px;border-width:3px;"
    "border-style: solid;";

// Link groups: 0 none, 1 to 5 groups A to E.
constexpr int kLinkGroupCount = 6;

struct LinkGroupLook {
    const char *background;
    const char *text;
    const char16_t *zh;
    const char *en;
    const char *de;
};

constexpr LinkGroupLook kLinkGroups[kLinkGroupCount] = {
    {"#333333", "#FFFFFF", u"空", "NoGroup", "k.Gruppe"},
    {"#E1A752", "#000000", u"A组", "GroupA", "GruppeA"},
    {"#AEC0B1", "#000000", u"B组", "GroupB", "GruppeB"},
    {"#C3ABD3", "#000000", u"C组", "GroupC", "GruppeC"},
    {"#EAE0BB", "#000000", u"D组", "GroupD", "GruppeD"},
    {"#ADD0E7", "#000000", u"E组", "GroupE", "GruppeE"},
};

// Style sheet of a button that shows group g (0..5).
QString linkGroupStyleSheet(int g);
// Label of group g in the current language; the group names are not translated
// through the language table but chosen by language (1 English, 2 German, else Chinese).
QString linkGroupLabel(int g);
