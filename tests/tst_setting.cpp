/*
 * Checks that Setting keeps its values in a text file that can also be edited by hand, and that a
 * file dialog starts where the last chosen file lay. initTestCase moves the storage to Qt's test
 * location, and init deletes the file before each test or data row, so a test sees nothing but
 * what it stored itself. Results are judged through Setting's own reads and, where the exact
 * format matters, through fileText, which opens the file apart from Setting.
 */
#include "base/Setting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

class TestSetting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Must come before init's first file removal, or that could delete the user's real
        // settings. If the check below fails, QtTest runs none of the tests.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(!Setting::filePath().startsWith(QDir::homePath() + "/.config/"));
    }
    void init() { QFile::remove(Setting::filePath()); }

    void missingFileGivesEmptyValues()
    {
        QCOMPARE(Setting::value(SETTINGS_LANGUAGE), QString());
        QCOMPARE(Setting::value(Setting::noteKey(7)), QString());
        QCOMPARE(Setting::value(SETTINGS_FILEPATHLAST), QString());
        // Reading a missing key must not create the file.
        QVERIFY(!QFile::exists(Setting::filePath()));
    }

    void setValueIsOnDiskAtOnce()
    {
        Setting::setValue(SETTINGS_LANGUAGE, "2");
        QCOMPARE(fileText(), QString("[General]\nSETTINGS_LANGUAGE=2\n"));

        Setting::setValue(SETTINGS_LANGUAGE, "1");
        Setting::setValue(Setting::noteKey(32), "Sub links");
        QCOMPARE(Setting::value(SETTINGS_LANGUAGE), QString("1"));
        QCOMPARE(Setting::value("SETTINGS_NOTE32"), QString("Sub links"));

        Setting::remove(SETTINGS_LANGUAGE);
        QCOMPARE(fileText(), QString("[General]\nSETTINGS_NOTE32=Sub links\n"));
    }

    void handEditedValueReadsBack_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QByteArray("Sub left") << "Sub left";
        QTest::newRow("comma") << QByteArray("Front, left") << "Front, left";
        // Commas in an unquoted value come back followed by one space, so spacing typed without it
        // is not preserved.
        QTest::newRow("commas without spaces") << QByteArray("a,b,c") << "a, b, c";
        QTest::newRow("quoted comma") << QByteArray("\"Rear, right\"") << "Rear, right";
    }
    void handEditedValueReadsBack()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, value);
        // The folder may not exist yet, and opening with WriteOnly creates a file but no folder.
        QVERIFY(QDir().mkpath(QFileInfo(Setting::filePath()).path()));
        QFile file(Setting::filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nSETTINGS_NOTE3=" + line + "\n");
        file.close();
        QCOMPARE(Setting::value(Setting::noteKey(3)), value);
        // What the program writes itself reads back unchanged.
        Setting::setValue(Setting::noteKey(4), value);
        QCOMPARE(Setting::value(Setting::noteKey(4)), value);
    }

    void fileDialogStartFolder_data()
    {
        QTest::addColumn<QString>("lastPath");
        QTest::addColumn<QString>("folder");
        QTest::newRow("nothing stored") << "" << QDir::rootPath();
        QTest::newRow("scene file") << "C:/Scenes/car 1.qfxs" << "C:/Scenes/";
        QTest::newRow("firmware file") << "/home/tuner/fw/dsp.bin" << "/home/tuner/fw/";
        QTest::newRow("file at the root") << "/dsp.bin" << "/";
        QTest::newRow("folder with slash") << "D:/Presets/" << "D:/Presets/";
        // Without a slash the whole text counts as a folder and gets one appended.
        QTest::newRow("no slash at all") << "dsp.bin" << "dsp.bin/";
    }
    void fileDialogStartFolder()
    {
        QFETCH(QString, lastPath);
        QFETCH(QString, folder);
        Setting::rememberChosenFile(lastPath);
        QCOMPARE(Setting::fileDialogStartFolder(), folder);
    }

private:
    static QString fileText()
    {
        QFile file(Setting::filePath());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll());
    }
};

QTEST_GUILESS_MAIN(TestSetting)
#include "tst_setting.moc"
