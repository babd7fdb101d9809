// Cases run by tst_modalguard as a process: some open modal runs the guard
// must fail, some it must let pass.
#include <QtTest>

#include "DialogTestUtil.h"
#include "dialogs/DialogACK.h"
#include "dialogs/DialogLook.h"
#include "dialogs/MsgCountdown.h"

class ModalGuardProbe : public QObject {
    Q_OBJECT

private slots:
    // A confirmation where the case expects a refusal: it must fail, not wait.
    void questionNobodyExpected()
    {
        QWidget owner;
        DialogACK question(&owner);
        question.setMsg(kMsgQuestion, "Tips", "Restore factory settings?");
        QCOMPARE(question.exec(), -1);
    }

    void questionExpected()
    {
        QWidget owner;
        DialogACK question(&owner);
        question.setMsg(kMsgQuestion, "Tips", "Restore factory settings?");
        whenShown<DialogACK>([](DialogACK *d) { d->findChild<QPushButton *>("btnOK")->click(); });
        QCOMPARE(question.exec(), 1);
    }

    // One expectation answers one run only.
    void secondQuestionNobodyExpected()
    {
        QWidget owner;
        DialogACK question(&owner);
        question.setMsg(kMsgQuestion, "Tips", "Load the scene file?");
        whenShown<DialogACK>([](DialogACK *d) { d->findChild<QPushButton *>("btnOK")->click(); });
        QCOMPARE(question.exec(), 1);
        question.setMsg(kMsgQuestion, "Tips", "Store the preset?");
        question.exec();
    }

    // A message shown modally blocks nothing: no failure.
    void messageShown()
    {
        QWidget owner;
        MsgCountdown messages(&owner);
        messages.showMsg(kMsgResult, "Tips", "The data are locked");
        QTest::qWait(20);
        QVERIFY(messages.box()->isVisible());
    }

    // An expectation a case left unused does not answer the next case's run.
    void expectedButNotRun_data()
    {
        QTest::addColumn<bool>("run");
        QTest::newRow("declared") << false;
        QTest::newRow("run") << true;
    }
    void expectedButNotRun()
    {
        QFETCH(bool, run);
        if (!run) {
            expectModalRun<DialogACK>();
            return;
        }
        QWidget owner;
        DialogACK question(&owner);
        question.setMsg(kMsgQuestion, "Tips", "Unlock the data?");
        QCOMPARE(question.exec(), -1);
    }

    // A case that closes whatever opens says so once.
    void anyRunExpected()
    {
        modalguard::RunsExpected closedHere;
        QWidget owner;
        DialogACK question(&owner);
        question.setMsg(kMsgQuestion, "Tips", "Restore factory settings?");
        QTimer::singleShot(10, &question, [&question] { question.done(0); });
        QCOMPARE(question.exec(), 0);
    }
};

QTEST_MAIN(ModalGuardProbe)
#include "modal_guard_probe.moc"
