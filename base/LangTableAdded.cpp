#include "LangTable.h"

#include <iterator>

// Texts the screens show that the table's 351 rows lack, each with its English
// and German. Kept in blocks by screen area, so the areas grow apart.
constexpr LangEntry langTableAdded[] = {
    // window and main-window dialogs
    {u"秒", u"s", u"s"},
    {u"数据传输中，请稍后再试！", u"Data transfer in progress, please try again later!",
     u"Datenübertragung läuft, bitte später erneut versuchen!"},
    // EQ pages
    // output channels
    // inputs and mixing
    // matrix mixer pages
    {u"提示消息", u"Message", u"Meldung"},
    // delay and speaker pages
    // system and surround pages
};

const int kLangAddedRowCount = int(std::size(langTableAdded));
