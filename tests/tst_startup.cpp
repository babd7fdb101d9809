// The program as a process: its start-up log and the single-instance guard.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <QSettings>
#include <QSharedMemory>

namespace {

constexpr int kStartMs = 20000;
constexpr char kWindowBuilt[] = "tessaly.window: flashCurPage";

// One copy of tessaly-sim on the offscreen platform, with its own settings
// folder and single-instance key.
class Copy {
public:
    // Without `loggingRules` the program logs as it does by default.
    Copy(const QString &configHome, const QString &key, const QString &loggingRules = QString()) : key(key)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", configHome);
        env.insert("TESSALY_INSTANCE_KEY", key);
        env.remove("QT_LOGGING_RULES");
        env.remove("QT_MESSAGE_PATTERN");
        if (!loggingRules.isEmpty())
            env.insert("QT_LOGGING_RULES", loggingRules);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(TESSALY_SIM_PROGRAM, QStringList());
    }
    ~Copy()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        freeOrphan();
    }

    // A killed copy leaves its segment behind; the last one to detach frees it.
    void freeOrphan()
    {
        QSharedMemory orphan(key);
        if (orphan.attach())
            orphan.detach();
    }

    // Waits until the log holds `line` at the start of a line; the log so far stays in `log`.
    bool waitForLine(const char *line)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kStartMs) {
            process.waitForReadyRead(100);
            log += QString::fromUtf8(process.readAllStandardError());
            if (log.startsWith(line) || log.contains(QString('\n') + line))
                return true;
            if (process.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }

    QString key;
    QProcess process;
    QString log;
};

QString uniqueKey()
{
    return QString("TessalyTest-%1-%2").arg(QCoreApplication::applicationPid()).arg(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void logsScreenBeforeWindow();
    void debugLinesSilencedByArea_data();
    void debugLinesSilencedByArea();
    void secondCopyRefused_data();
    void secondCopyRefused();
    void crashedCopyLocksNobodyOut();
};

void TestStartup::logsScreenBeforeWindow()
{
    QTemporaryDir config;
    Copy first(config.path(), uniqueKey());
    QVERIFY(first.waitForLine(kWindowBuilt));
    const int scale = first.log.indexOf("tessaly.window: screenScale:");
    const int screen = first.log.indexOf("tessaly.window: 当前屏分辨率:");
    const int design = first.log.indexOf("tessaly.window: 执行屏分辨率: 1260 x 720");
    const int window = first.log.indexOf(kWindowBuilt);
    QVERIFY(scale >= 0);
    QVERIFY(scale < screen && screen < design && design < window);
}

void TestStartup::debugLinesSilencedByArea_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("windowLines");
    QTest::addColumn<bool>("linkLines");
    QTest::newRow("on by default") << QString() << true << true;
    QTest::newRow("link silenced") << "tessaly.link.debug=false" << true << false;
    QTest::newRow("all but the window") << "tessaly.*.debug=false\ntessaly.window.debug=true" << true << false;
}

// Each line starts with its area's category and keeps its text, one to a line;
// each area can be silenced alone, by the category name the line shows.
void TestStartup::debugLinesSilencedByArea()
{
    QFETCH(QString, rules);
    QFETCH(bool, windowLines);
    QFETCH(bool, linkLines);
    QTemporaryDir config;
    Copy copy(config.path(), uniqueKey(), rules);
    // The receiving thread logs this as the window builds the link, before the window is done.
    constexpr char kLinkLine[] = "tessaly.link: USBThread hid_init success!";
    constexpr char kWindowLine[] = "tessaly.window: screenScale:";
    QVERIFY2(copy.waitForLine(kWindowBuilt), qPrintable(copy.log.right(300)));
    QCOMPARE(copy.log.contains(QString('\n') + kWindowLine) || copy.log.startsWith(kWindowLine), windowLines);
    QCOMPARE(copy.log.contains(QString('\n') + kLinkLine + '\n'), linkLines);
}

void TestStartup::secondCopyRefused_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");
    QTest::newRow("English") << "1" << "The program has been run and cannot be opened repeatedly!";
    QTest::newRow("German") << "2" << "Das Programm läuft bereits und kann nicht erneut geöffnet werden!";
}

void TestStartup::secondCopyRefused()
{
    QFETCH(QString, stored);
    QFETCH(QString, message);
    QTemporaryDir config;
    QSettings(config.filePath("Vornak/Tessaly/settings.ini"), QSettings::IniFormat).setValue("SETTINGS_LANGUAGE", stored);
    const QString key = uniqueKey();
    Copy first(config.path(), key);
    QVERIFY(first.waitForLine(kWindowBuilt));
    Copy second(config.path(), key);
    QVERIFY(second.process.waitForFinished(kStartMs));
    QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process.exitCode(), 255);
    const QString secondLog = QString::fromUtf8(second.process.readAllStandardError());
    QVERIFY2(secondLog.contains(message), qPrintable(secondLog.right(300)));
    QVERIFY(!secondLog.contains(kWindowBuilt));
    QTest::qWait(300);
    QCOMPARE(first.process.state(), QProcess::Running);
}

void TestStartup::crashedCopyLocksNobodyOut()
{
    QTemporaryDir config;
    const QString key = uniqueKey();
    {
        Copy crashing(config.path(), key);
        QVERIFY(crashing.waitForLine(kWindowBuilt));
        crashing.process.kill();  // SIGKILL: the segment outlives it
        QVERIFY(crashing.process.waitForFinished());
    }
    Copy next(config.path(), key);
    QVERIFY2(next.waitForLine(kWindowBuilt), qPrintable(next.log.right(300)));
    Copy refused(config.path(), key);
    QVERIFY(refused.process.waitForFinished(kStartMs));
    QCOMPARE(refused.process.exitCode(), 255);
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
