#include "LangTable.h"

#include <iterator>

// Texts the screens show that the table's 351 rows lack, each with its English
// and German. Kept in blocks by screen area, so the areas grow apart.
constexpr LangEntry langTableAdded[] = {
    // window and main-window dialogs
    {u"秒", u"s", u"s"},
    {u"数据传输中，请稍后再试！", u"Data transfer in progress, please try again later!",
     u"Datenübertragung läuft, bitte später erneut versuchen!"},
    {u"设备固件需要重新加载，请进行固件更新！", u"The amplifier's firmware must be loaded again: please run the firmware update!",
     u"Die Firmware des Verstärkers muss neu geladen werden: bitte das Firmware-Update ausführen!"},
    {u"需要固件", u"Firmware needed", u"Firmware fehlt"},
    {u"请更新固件!", u"Update the firmware!", u"Firmware-Update ausführen!"},
    {u"读取功放数据失败，未生成文件！", u"The amplifier did not answer every read: no file was made.",
     u"Der Verstärker hat nicht jede Abfrage beantwortet: Es wurde keine Datei angelegt."},
    {u"连接已断开，未生成文件！", u"The link to the amplifier was lost: no file was made.",
     u"Die Verbindung zum Verstärker ist abgebrochen: Es wurde keine Datei angelegt."},
    {u"连接已断开，预设调用未完成！",
     u"The link was lost before the preset recall finished: the amplifier may stay muted until the preset is recalled again.",
     u"Die Verbindung brach vor dem Ende des Preset-Abrufs ab: Der Verstärker bleibt womöglich stumm, bis das Preset erneut abgerufen wird."},
    {u"固件文件只有文件头，没有程序！", u"The firmware file holds only its header, no program.",
     u"Die Firmware-Datei enthält nur ihren Kopf, kein Programm."},
    {u"功放无法保存 ä、ö、ß 等字符。", u"The amplifier cannot store characters such as ä, ö or ß in a name.",
     u"Der Verstärker kann Zeichen wie ä, ö oder ß in einem Namen nicht speichern."},
    {u"数据已加密，请先解密再加载场景文件！", u"The data are encrypted: decrypt them before loading a scene file!",
     u"Die Daten sind verschlüsselt: vor dem Laden einer Szenendatei bitte entschlüsseln!"},
    // EQ pages
    // output channels
    // inputs and mixing
    // matrix mixer pages
    {u"提示消息", u"Message", u"Meldung"},
    // delay and speaker pages
    // system and surround pages
};

const int kLangAddedRowCount = int(std::size(langTableAdded));
