/*
 * Supplies the rows that langText() searches after the main table, 27 entries fixed at compile
 * time. Keys must be equal to match, so punctuation counts: 请更新固件! ends in an ASCII mark where
 * most others end in a full-width ！, and a caller has to spell it the same way. A key the main
 * table already holds is answered from there, and a row for it here would not show. Three keys
 * carry %1; their English and German need it too, or the preset text filled in by the caller has
 * no place to go.
 */
#include "LangTable.h"

#include <iterator>

// Texts the screens show that the table's 351 rows lack, each with its English
// and German. Kept in blocks by screen area, so the areas grow apart.
constexpr LangEntry langTableAdded[] = {
    // window and main-window dialogs
    {u"秒", u"s", u"s"},
    {u"恢复出厂设置后功放没有重新启动！", u"The amplifier did not restart after the factory reset. Check its power and its USB cable.",
     u"Der Verstärker ist nach dem Zurücksetzen auf Werkseinstellungen nicht neu gestartet. Bitte Stromversorgung und USB-Kabel prüfen."},
    {u"数据传输中，请稍后再试！", u"Data transfer in progress, please try again later!",
     u"Datenübertragung läuft, bitte später erneut versuchen!"},
    {u"设备固件需要重新加载，请进行固件更新！", u"The amplifier's firmware must be loaded again: please run the firmware update!",
     u"Die Firmware des Verstärkers muss neu geladen werden: bitte das Firmware-Update ausführen!"},
    {u"需要固件", u"Firmware needed", u"Firmware fehlt"},
    {u"放大器拒绝了该设置！", u"The amplifier refused the setting: it keeps its previous value.",
     u"Der Verstärker hat die Einstellung abgelehnt: Er behält den bisherigen Wert."},
    {u"请更新固件!", u"Update the firmware!", u"Firmware-Update ausführen!"},
    {u"读取功放数据失败，未生成文件！", u"The amplifier did not answer every read: no file was made.",
     u"Der Verstärker hat nicht jede Abfrage beantwortet: Es wurde keine Datei angelegt."},
    {u"连接已断开，未生成文件！", u"The link to the amplifier was lost: no file was made.",
     u"Die Verbindung zum Verstärker ist abgebrochen: Es wurde keine Datei angelegt."},
    {u"连接已断开，预设调用未完成！",
     u"The link was lost before the preset recall finished: the amplifier may stay muted until the preset is recalled again.",
     u"Die Verbindung brach vor dem Ende des Preset-Abrufs ab: Der Verstärker bleibt womöglich stumm, bis das Preset erneut abgerufen wird."},
    {u"连接已断开，预设 %1 未保存完成，可能仍保留部分旧设置！",
     u"The link was lost before preset %1 was stored: it may still hold part of its old settings.",
     u"Die Verbindung brach vor dem Ende des Speicherns von Preset %1 ab: Es enthält womöglich noch einen Teil seiner alten Einstellungen."},
    {u"连接已断开，整机场景未加载完成，预设 %1 可能仍保留部分旧设置！",
     u"The link was lost before the scene file was loaded: presets %1 may still hold part of their old settings.",
     u"Die Verbindung brach vor dem Ende des Ladens der Szenendatei ab: Die Presets %1 enthalten womöglich noch einen Teil ihrer alten Einstellungen."},
    {u"连接已断开，整机场景未加载完成，当前设置可能混合了新旧设置！",
     u"The link was lost before the scene file was loaded: the amplifier may now play a mix of its old and the new live settings.",
     u"Die Verbindung brach vor dem Ende des Ladens der Szenendatei ab: Der Verstärker spielt womöglich eine Mischung aus alten und neuen aktuellen Einstellungen."},
    {u"连接已断开，整机场景未加载完成，当前设置可能混合了新旧设置，预设 %1 可能仍保留部分旧设置！",
     u"The link was lost before the scene file was loaded: the amplifier may now play a mix of its old and the new live settings, and presets %1 may still hold part of their old settings.",
     u"Die Verbindung brach vor dem Ende des Ladens der Szenendatei ab: Der Verstärker spielt womöglich eine Mischung aus alten und neuen aktuellen Einstellungen, und die Presets %1 enthalten womöglich noch einen Teil ihrer alten Einstellungen."},
    {u"连接已断开，场景文件未加载完成！",
     u"The link was lost before the scene file was loaded: load it again once the amplifier is back.",
     u"Die Verbindung brach vor dem Ende des Ladens der Szenendatei ab: bitte erneut laden, sobald der Verstärker wieder verbunden ist."},
    {u"固件文件只有文件头，没有程序！", u"The firmware file holds only its header, no program.",
     u"Die Firmware-Datei enthält nur ihren Kopf, kein Programm."},
    {u"功放无法保存 ä、ö、ß 等字符。", u"The amplifier cannot store characters such as ä, ö or ß in a name.",
     u"Der Verstärker kann Zeichen wie ä, ö oder ß in einem Namen nicht speichern."},
    {u"保存失败：磁盘空间不足！", u"Saving failed: there is not enough space on the disk for the file.",
     u"Speichern fehlgeschlagen: Auf dem Datenträger ist nicht genug Platz für die Datei."},
    {u"保存失败：没有写入权限！", u"Saving failed: there is no permission to write there.",
     u"Speichern fehlgeschlagen: Dort besteht keine Schreibberechtigung."},
    {u"保存失败：找不到该文件夹！", u"Saving failed: the folder was not found.",
     u"Speichern fehlgeschlagen: Der Ordner wurde nicht gefunden."},
    {u"数据已加密，请先解密再加载场景文件！", u"The data are encrypted: decrypt them before loading a scene file!",
     u"Die Daten sind verschlüsselt: vor dem Laden einer Szenendatei bitte entschlüsseln!"},
    {u"放大器拒绝了恢复出厂设置！", u"The amplifier refused the factory reset: its settings are unchanged.",
     u"Der Verstärker hat das Zurücksetzen auf Werkseinstellungen abgelehnt: Seine Einstellungen sind unverändert."},
    {u"数据已加密，恢复出厂设置被拒绝，请先解密！", u"Factory reset refused: the data are encrypted. Decrypt them first!",
     u"Zurücksetzen auf Werkseinstellungen abgelehnt: Die Daten sind verschlüsselt. Bitte zuerst entschlüsseln!"},
    {u"固件升级中，命令被拒绝，请在升级结束后再试！",
     u"Refused: a firmware update is running. Try again once it has ended, and do not cut the power off!",
     u"Abgelehnt: Ein Firmware-Update läuft. Bitte nach seinem Ende erneut versuchen und den Strom nicht unterbrechen!"},
    {u"放大器没有接受该密码！", u"The amplifier did not take the code: it keeps the one it had.",
     u"Der Verstärker hat den Code nicht übernommen: Er behält den bisherigen."},
    {u"数据已加密，请先解密再保存场景文件！", u"The data are encrypted: decrypt them before saving a scene file!",
     u"Die Daten sind verschlüsselt: vor dem Speichern einer Szenendatei bitte entschlüsseln!"},
    // EQ pages
    // output channels
    // inputs and mixing
    // matrix mixer pages
    {u"提示消息", u"Message", u"Meldung"},
    // delay and speaker pages
    // system and surround pages
};

// std::size() counts the rows at compile time, 27 at present, so adding a row needs no number
// changed, unlike kLangRowCount, which the header fixes at 351. The count has to be taken beside
// the definition: the header declares the array without a bound, so code elsewhere cannot measure
// it and needs this value to know where the rows end. The header's extern declarations also give
// the array and this constant external linkage; without that include, both would be private to
// this source file and the linker would find neither.
const int kLangAddedRowCount = int(std::size(langTableAdded));
