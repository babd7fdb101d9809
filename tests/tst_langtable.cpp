/*
 * Checks the translation table behind langText from two sides: what a lookup returns for a key and
 * a language, and whether the rows keep the rules that lookups and screens rely on. Rows come from
 * langTable and langTableAdded, and small helpers turn their UTF-16 views into QString for
 * comparing and searching. Checks that name row positions walk langTable itself and count from 1,
 * while several wording checks read shownRows, which leaves out repeated keys. The last check
 * scans the program's sources for keys passed to langText. The language in gMac is shared state:
 * lookup sets it and cleanup puts it back.
 */
#include "SourceScan.h"
#include "base/LangTable.h"
#include "model/MacState.h"

#include <QSet>
#include <QtTest>

namespace {

// The length is passed along because a string_view need not end in a terminator; an empty view
// gives an empty QString.
QString str(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), int(text.size()));
}

// Exact comparison over both tables: blanks, letter case and full-width marks all count. True says
// only that the row exists, not that its translations are filled in.
bool hasRow(const QString &key)
{
    for (const LangEntry &row : langTable) {
        if (str(row.zh) == key)
            return true;
    }
    for (int i = 0; i < kLangAddedRowCount; ++i) {
        if (str(langTableAdded[i].zh) == key)
            return true;
    }
    return false;
}

// The rows langText can reach, table then added rows: a key's later repeats are never shown.
QList<LangEntry> shownRows()
{
    QList<LangEntry> rows;
    QSet<QString> keys;
    for (const LangEntry &row : langTable) {
        // The first row of a key wins: "升级" stands at rows 35 and 287, and only row 35 is kept.
        if (!keys.contains(str(row.zh)))
            rows << row;
        keys.insert(str(row.zh));
    }
    // Added rows go in without a look at keys; addedRowsAreNewAndTranslated is what keeps them
    // free of repeats.
    for (int i = 0; i < kLangAddedRowCount; ++i)
        rows << langTableAdded[i];
    return rows;
}

// Splits at everything that is not a letter, so "Firmware-Update" gives "firmware" and "update",
// and "P.EQ" gives "p" and "eq". Lower case lets callers compare without regard to capitals.
QStringList wordsOf(const QString &text)
{
    QStringList words;
    // \p{L} takes letters of any script; a plain \w would break German words at their umlauts.
    const QRegularExpression word(QStringLiteral("\\p{L}+"));
    for (auto m = word.globalMatch(text); m.hasNext();)
        words << m.next().captured().toLower();
    return words;
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table whose rows are
// then fed one by one to the slot of the same name.
class TestLangTable : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test and every data row, also when a comparison failed and left the test
    // early, so no language leaks into the next one. 1 is English.
    void cleanup() { gMac.var.language = 1; }

    void lookup_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("expected");
        // What langText answers in any language but 0 when no row has the key.
        const QString missing = "语言出错！";
        QTest::newRow("chinese as written") << "提示" << 0 << "提示";
        // Language 0 gives the key back as it is, even one without a row.
        QTest::newRow("chinese not in table") << "没有这行" << 0 << "没有这行";
        QTest::newRow("chinese empty") << "" << 0 << "";
        // A heading over a warning.
        QTest::newRow("english") << "提示" << 1 << "Note";
        QTest::newRow("german") << "提示" << 2 << "Hinweis";
        QTest::newRow("german given") << "确认" << 2 << "OK";
        // A destructive question says what it destroys.
        QTest::newRow("factory reset question en") << "是否恢复出厂设置? 所有数据会丢失！" << 1
                                                   << "Do you really want to restore the factory settings? All data will be lost!";
        QTest::newRow("factory reset question de")
            << "是否恢复出厂设置? 所有数据会丢失！" << 2
            << "Möchten Sie die Werkseinstellungen wirklich wiederherstellen? Alle Daten gehen verloren!";
        QTest::newRow("EQ switch question en") << "是否由参量均衡切换到图示均衡？（所有设置将会丢失）" << 1
                                               << "Are you sure you want to switch from P.EQ to G.EQ? (All settings will be lost!)";
        QTest::newRow("EQ switch back question en") << "是否由图示均衡切换到参量均衡？（所有设置将会丢失）" << 1
                                                    << "Are you sure you want to switch from G.EQ to P.EQ? (All settings will be lost!)";
        // The option menu chooses one language and runs the reset.
        QTest::newRow("language menu de") << "语言" << 2 << "Sprache";
        QTest::newRow("factory reset command de") << "恢复出厂" << 2 << "Werkseinstellungen wiederherstellen";
        QTest::newRow("german ours") << "加载失败！" << 2 << "Laden fehlgeschlagen!";
        // An empty German cell shows the English text, not nothing.
        QTest::newRow("german empty row") << "前置左中低频" << 2 << "FL Mid Bass";
        // A refusal says that the command was refused and what to do about it.
        QTest::newRow("reset refused while locked en") << "数据已加密，恢复出厂设置被拒绝，请先解密！" << 1
                                                       << "Factory reset refused: the data are encrypted. Decrypt them first!";
        QTest::newRow("reset refused while locked de")
            << "数据已加密，恢复出厂设置被拒绝，请先解密！" << 2
            << "Zurücksetzen auf Werkseinstellungen abgelehnt: Die Daten sind verschlüsselt. Bitte zuerst entschlüsseln!";
        QTest::newRow("refused during an upgrade de")
            << "固件升级中，命令被拒绝，请在升级结束后再试！" << 2
            << "Abgelehnt: Ein Firmware-Update läuft. Bitte nach seinem Ende erneut versuchen und den Strom nicht unterbrechen!";
        QTest::newRow("upgrade without a file de") << "未加载程序！" << 2
                                                   << "Keine Firmware-Datei geladen: bitte zuerst eine laden!";
        // Each lock question names the action the button is about to take.
        QTest::newRow("unlock question en") << "确定解锁输出配置吗?" << 1
                                            << "Are you sure you want to unlock the output configuration?";
        QTest::newRow("unlock question de") << "确定解锁输出配置吗?" << 2 << "Ausgangskonfiguration wirklich entsperren?";
        QTest::newRow("lock question en") << "确定锁定输出配置吗?" << 1
                                          << "Are you sure you want to lock the output configuration?";
        QTest::newRow("lock question de") << "确定锁定输出配置吗?" << 2 << "Ausgangskonfiguration wirklich sperren?";
        // No pair to link is its own notice, not the empty-configuration one.
        QTest::newRow("no pair to link en") << "没有左右通道可以联调！" << 1 << "No left/right pair of outputs to link!";
        QTest::newRow("no pair to link de") << "没有左右通道可以联调！" << 2
                                            << "Kein linkes/rechtes Ausgangspaar zum Koppeln!";
        QTest::newRow("seconds en") << "秒" << 1 << "s";
        QTest::newRow("seconds de") << "秒" << 2 << "s";
        QTest::newRow("english last row") << "Bin 文件错误！" << 1 << "This is no firmware file of the amplifier!";
        QTest::newRow("german last row") << "Bin 文件错误！" << 2 << "Dies ist keine Firmware-Datei des Verstärkers!";
        // The ASCII "!" and the full-width "！" are different characters, so of these two keys only
        // the first finds its row.
        QTest::newRow("ascii mark") << "数据已加密!" << 1 << "Data is encrypted!";
        QTest::newRow("full-width mark") << "数据已加密！" << 1 << missing;
        QTest::newRow("first of duplicate en") << "升级" << 1 << "Update";
        QTest::newRow("first of duplicate de") << "升级" << 2 << "Update";
        QTest::newRow("first of duplicate bypass") << "直通" << 1 << "All Bypass";
        QTest::newRow("first of duplicate freq") << "频率" << 1 << "Freq.";
        QTest::newRow("leading blank is its own key") << " 直通" << 1 << "Bypass";
        QTest::newRow("line break in key") << "高电平9\nAUX-L" << 1 << "Hi.Level 9\nAUX-L";
        QTest::newRow("trailing blank en") << "提示 " << 1 << missing;
        QTest::newRow("trailing blank de") << "提示 " << 2 << missing;
        QTest::newRow("letter case") << "eq" << 1 << missing;
        QTest::newRow("empty en") << "" << 1 << missing;
        QTest::newRow("empty de") << "" << 2 << missing;
        // With a language that has no column, a key with a row and a key without one still give
        // different texts.
        QTest::newRow("unknown language, known key") << "提示" << 3 << "找不到！";
        QTest::newRow("unknown language, unknown key") << "没有这行" << 3 << missing;
        QTest::newRow("copyright caption") << "软件版权：" << 1 << "Software copyright:";
        QTest::newRow("copyright caption de") << "软件版权：" << 2 << "Software-Urheberrecht:";
        QTest::newRow("added row en") << "提示消息" << 1 << "Message";
        QTest::newRow("added row de") << "提示消息" << 2 << "Meldung";
    }
    void lookup()
    {
        QFETCH(QString, key);
        QFETCH(int, language);
        QFETCH(QString, expected);
        // langText is given only the key here, so the language has to be in gMac before the call.
        gMac.var.language = uint16_t(language);
        QCOMPARE(langText(key), expected);
    }

    // An added row that repeats a table key would never be reached, and one
    // without a translation would show an empty text.
    void addedRowsAreNewAndTranslated()
    {
        for (int i = 0; i < kLangAddedRowCount; ++i) {
            const LangEntry &added = langTableAdded[i];
            const QString key = str(added.zh);
            for (const LangEntry &row : langTable)
                QVERIFY2(str(row.zh) != key, qPrintable(key));
            // Looking back at earlier rows only compares each pair once; the first row has nothing
            // to compare with.
            for (int j = 0; j < i; ++j)
                QVERIFY2(str(langTableAdded[j].zh) != key, qPrintable(key));
            QVERIFY2(!added.en.empty() && !added.de.empty(), qPrintable(key));
        }
    }

    // Exactly these rows have no German text (they show the English one);
    // every other cell holds a text.
    void onlyTheKnownGermanCellsAreEmpty()
    {
        // Row numbers count from 1, as in repeatedKeys_data.
        QSet<int> expectedEmpty;
        for (int row = 195; row <= 234; ++row)
            expectedEmpty.insert(row);
        for (int row = 281; row <= 284; ++row)
            expectedEmpty.insert(row);
        for (int row = 326; row <= 333; ++row)
            expectedEmpty.insert(row);
        // Checks the list itself: 40 + 4 + 8 rows make 52 only if the ranges do not overlap, since
        // a set drops duplicates.
        QCOMPARE(expectedEmpty.size(), 52);

        for (int i = 0; i < kLangRowCount; ++i) {
            const int row = i + 1;
            QVERIFY2(!langTable[i].zh.empty() && !langTable[i].en.empty(), qPrintable(QString::number(row)));
            // The comparison works both ways: a German text that goes missing fails, and so does
            // one newly filled in while its row is still listed above.
            QVERIFY2(langTable[i].de.empty() == expectedEmpty.contains(row), qPrintable(str(langTable[i].zh)));
        }
    }

    // A row slipped in, dropped or mistyped shows up as a key that repeats at
    // other rows, or as a new repeat.
    void repeatedKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("sync") << "同步" << 3 << 173;
        QTest::newRow("update") << "升级" << 35 << 287;
        QTest::newRow("mixer") << "合频设置" << 81 << 158;
        QTest::newRow("subwoofer") << "超低" << 141 << 187;
        QTest::newRow("bypass") << "直通" << 162 << 172;
        QTest::newRow("reset") << "重置" << 165 << 237;
        QTest::newRow("freq") << "频率" << 169 << 257;
        QTest::newRow("sound import export") << "音效导入导出" << 282 << 283;
    }
    void repeatedKeys()
    {
        QFETCH(QString, key);
        QFETCH(int, first);
        QFETCH(int, second);
        QList<int> rows;
        for (int i = 0; i < kLangRowCount; ++i) {
            if (str(langTable[i].zh) == key)
                rows << i + 1;
        }
        // The whole list is compared, so a third occurrence fails as well as a shift. One row
        // inserted at the top would move "同步" from 3 and 173 to 4 and 174.
        QCOMPARE(rows, QList<int>({first, second}));
    }

    // repeatedKeys looks only at the keys it lists; this count catches the others. Each later
    // occurrence adds one, so the eight pairs listed there give 8, and a new repeat gives 9.
    // Whoever adds or removes a pair must change both.
    void noOtherKeyRepeats()
    {
        QSet<QString> seen;
        int repeats = 0;
        for (const LangEntry &row : langTable) {
            const QString key = str(row.zh);
            if (seen.contains(key))
                ++repeats;
            seen.insert(key);
        }
        QCOMPARE(repeats, 8);
    }

    // "Preset" names one thing on many screens (menus, preset buttons, the
    // name input): any other word that starts like it is a slip of the keys.
    void presetIsSpeltOneWay()
    {
        // Takes all rows, those hidden behind an earlier key included.
        QStringList texts;
        for (const LangEntry &row : langTable)
            texts << str(row.en) << str(row.de);
        for (int i = 0; i < kLangAddedRowCount; ++i)
            texts << str(langTableAdded[i].en) << str(langTableAdded[i].de);
        for (const QString &text : texts) {
            for (const QString &w : wordsOf(text)) {
                // Any word with this beginning is held to the two spellings, so a text using
                // "present" would fail too.
                if (w.startsWith("prese"))
                    QVERIFY2(w == "preset" || w == "presets", qPrintable(text));
            }
        }
    }

    // The firmware update is called by one word in each language, in the
    // menu, its dialog and the system page alike.
    void firmwareUpdateIsOneWord_data()
    {
        QTest::addColumn<bool>("german");
        QTest::newRow("English") << false;
        QTest::newRow("German") << true;
    }
    void firmwareUpdateIsOneWord()
    {
        QFETCH(bool, german);
        const QStringList stems{"update", "upgrad", "aktualis"};
        // Each stem has one entry, and a later text replaces the earlier one, so the size counts
        // stems in use, not texts.
        QMap<QString, QString> used;  // stem -> a text that uses it
        for (const LangEntry &row : shownRows()) {
            const QString text = str(german ? row.de : row.en);
            for (const QString &w : wordsOf(text)) {
                for (const QString &stem : stems) {
                    if (w.startsWith(stem))
                        used.insert(stem, text);
                }
            }
        }
        // Exactly one stem must turn up: "Update" beside "Aktualisierung" gives 2 and fails, and a
        // language using none gives 0 and fails too. The message shows one sample text per stem.
        QVERIFY2(used.size() == 1, qPrintable(QStringList(used.values()).join(" / ")));
    }

    // A question of the form "whether ...?" asks one in every language.
    void questionsAsk()
    {
        for (const LangEntry &row : shownRows()) {
            // Only this opening is covered; questions that start with "确定" are passed over.
            if (!str(row.zh).startsWith("是否"))
                continue;
            // The mark must be the ASCII one. An empty cell has none, so such a question needs its
            // own German text and cannot lean on the English one.
            for (std::u16string_view text : {row.en, row.de})
                QVERIFY2(str(text).contains('?'), qPrintable(str(text)));
        }
    }

    // English "a" never stands before a vowel ("a EFF").
    void englishArticleFitsItsWord()
    {
        // The \b keeps the last letter of "data" from counting as an article. The test goes by
        // letter, not sound, so "a unit" would be reported as well.
        const QRegularExpression slip(QStringLiteral("\\ba [AEIOUaeiou]"));
        for (const LangEntry &row : shownRows())
            QVERIFY2(!slip.match(str(row.en)).hasMatch(), qPrintable(str(row.en)));
    }

    // The passwords are six decimal digits, and every prompt says so in those terms.
    void passwordPromptsCountDigits()
    {
        for (const LangEntry &row : shownRows()) {
            if (!str(row.zh).contains("6位数字"))
                continue;
            QVERIFY2(str(row.en).contains("6-digit"), qPrintable(str(row.en)));
            const QString de = str(row.de);
            // "6-stellig" also covers its inflected forms, such as "6-stelliges".
            QVERIFY2(de.contains("6-stellig") || de.contains("6 Ziffern"), qPrintable(de));
        }
    }

    // Only calls whose sole argument is one string literal are matched; keys held in variables are
    // not checked here.
    void everyLangTextLiteralHasARow()
    {
        // The capture takes plain characters or a backslash with the character after it, so an
        // escaped quote does not end the literal early.
        const QRegularExpression call(QStringLiteral("\\blangText\\(\\s*\"((?:[^\"\\\\]|\\\\.)*)\"\\s*\\)"));
        const QList<SourceMatch> literals = scanSources(call, {"*.cpp", "*.h"});
        // Without this, a scan that found nothing would let the loop below pass unnoticed.
        QVERIFY(!literals.isEmpty());
        for (const SourceMatch &literal : literals) {
            // The source holds the escape as typed, the table the character it means: the
            // backslash and n in "高电平9\nAUX-L" must become a line break before the lookup.
            const QString key = unescapeLiteral(literal.text);
            QVERIFY2(hasRow(key), qPrintable(literal.file + ": " + key));
        }
    }
};

// Guiless: the tests run under a QCoreApplication and need no display.
QTEST_GUILESS_MAIN(TestLangTable)
#include "tst_langtable.moc"
