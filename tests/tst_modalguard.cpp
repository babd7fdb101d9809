// The modal guard every test links, seen from outside: the probe's cases
// that open a modal run nobody expected fail at once, naming what it shows.
#include <QProcess>
#include <QtTest>

#include "TestWaits.h"

class TestModalGuard : public QObject {
    Q_OBJECT

    QString log;

private slots:
    void initTestCase()
    {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(TESSALY_MODAL_PROBE, {"-o", "-,txt"});
        QVERIFY(probe.waitForStarted());
        // Each modal run the probe opens ends within its first events; a hang would run out here.
        QVERIFY(probe.waitForFinished(kLinkWaitMs));
        log = QString::fromUtf8(probe.readAll());
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit, qPrintable(log));
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("testCase");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("named");
        QTest::newRow("unexpected") << "questionNobodyExpected()" << "FAIL!"
                                    << "Restore factory settings?";
        QTest::newRow("expected") << "questionExpected()" << "PASS" << QString();
        QTest::newRow("second run") << "secondQuestionNobodyExpected()" << "FAIL!" << "Store the preset?";
        QTest::newRow("message") << "messageShown()" << "PASS" << QString();
        QTest::newRow("unused expectation") << "expectedButNotRun(declared)" << "PASS" << QString();
        QTest::newRow("next row") << "expectedButNotRun(run)" << "FAIL!" << "Unlock the data?";
        QTest::newRow("any run") << "anyRunExpected()" << "PASS" << QString();
    }
    void outcomes()
    {
        QFETCH(QString, testCase);
        QFETCH(QString, outcome);
        QFETCH(QString, named);
        const QString head = QString("%1 : ModalGuardProbe::%2").arg(outcome.leftJustified(6), testCase);
        const int at = log.indexOf(head);
        QVERIFY2(at >= 0, qPrintable(head + "\n" + log));
        if (named.isEmpty())
            return;
        const QString line = log.mid(at, log.indexOf('\n', at) - at);
        QVERIFY2(line.contains("A modal window the case did not expect opened: DialogACK \"Tips\""), qPrintable(line));
        QVERIFY2(line.contains(named), qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestModalGuard)
#include "tst_modalguard.moc"
