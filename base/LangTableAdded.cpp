#include "LangTable.h"

#include <iterator>

// Texts the screens show that the table's 351 rows lack, each with its English
// and German. Kept in blocks by screen area, so the areas grow apart.
constexpr LangEntry langTableAdded[] = {
    // window and main-window dialogs
    {u"数据传输中，请稍后再试！", u"Data transfer in progress, please try again later!",
     u"Datenübertragung läuft, bitte später erneut versuchen!"},
    {u"设备固件需要重新加载，请进行固件更新！", u"The amplifier's firmware must be loaded again: please run the firmware update!",
     u"Die Firmware des Verstärkers muss neu geladen werden: bitte das Firmware-Update ausführen!"},
    {u"需要固件", u"Firmware needed", u"Firmware fehlt"},
    {u"请更新固件!", u"Update the firmware!", u"Firmware aktualisieren!"},
    // EQ pages
    // output channels
    // inputs and mixing
    // matrix mixer pages
    {u"提示消息", u"Message", u"Meldung"},
    // delay and speaker pages
    // system and surround pages
};

const int kLangAddedRowCount = int(std::size(langTableAdded));
