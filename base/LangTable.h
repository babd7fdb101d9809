#pragma once

#include <QString>

#include <string_view>

// One row of the language table: the Chinese key and its English and German texts.
struct LangEntry {
    std::u16string_view zh;
    std::u16string_view en;
    std::u16string_view de;
};

constexpr int kLangRowCount = 351;
extern const LangEntry langTable[kLangRowCount];

// The text of the current language for a Chinese source text; in English and
// German the first row with an equal key wins.
QString langText(QString zh);

// Rows the program adds after the table, searched after it.
extern const LangEntry langTableAdded[];
extern const int kLangAddedRowCount;
