#include "ModalGuard.h"
#include "SourceScan.h"
#include "common/AppFont.h"
#include "dialogs/DialogACK.h"
#include "dialogs/DialogLook.h"
#include "dialogs/DialogShowMsg.h"
#include "dialogs/MsgCountdown.h"
#include "dialogs/UIDialogTitleBar.h"
#include "model/MacState.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

enum class AckAction { Ok, Cancel, CloseButton, Escape };

QImage labelImage(QWidget *dialog)
{
    return dialog->findChild<QLabel *>("lbImg")->pixmap(Qt::ReturnByValue).toImage();
}

QString childText(QWidget *parent, const char *name)
{
    if (auto *label = parent->findChild<QLabel *>(name))
        return label->text();
    return parent->findChild<QPushButton *>(name)->text();
}

void sendMouse(QWidget *target, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::MouseButtons held)
{
    QMouseEvent event(type, local, target->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

Q_DECLARE_METATYPE(AckAction)

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void init() { gMac.var.language = 1; }

    void everyNamedImageLoads()
    {
        const QRegularExpression path(QStringLiteral("(:/images/[A-Za-z0-9_./-]+)"));
        const QList<SourceMatch> paths = scanSources(path, {"*.cpp", "*.h", "*.ui"});
        QVERIFY(!paths.isEmpty());
        for (const SourceMatch &image : paths)
            QVERIFY2(!QImage(image.text).isNull(), qPrintable(image.file + ": " + image.text));
    }

    void msgIconByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("icon");
        QTest::newRow("result") << 0 << ":/images/alert.png";
        QTest::newRow("question") << 1 << ":/images/alarm.png";
        QTest::newRow("connection") << 2 << ":/images/usb_connect.png";
        QTest::newRow("above 2") << 3 << ":/images/alarm.png";
        QTest::newRow("negative") << -1 << ":/images/alarm.png";
    }
    void msgIconByType()
    {
        QFETCH(int, type);
        QFETCH(QString, icon);
        QWidget owner;
        DialogShowMsg box(&owner);
        box.setMsg(type, "Tips", "Save success!");
        QCOMPARE(labelImage(&box), QPixmap(icon).toImage());
        QCOMPARE(childText(&box, "lbTitle"), QString("Tips"));
        QCOMPARE(childText(&box, "lbMsg"), QString("Save success!"));
        QVERIFY(box.isHidden());

        DialogACK question(&owner);
        question.setMsg(type, "Tips", "Reset?");
        QCOMPARE(labelImage(&question), QPixmap(icon).toImage());
    }

    void countdownHidesBoxAfter20Ticks()
    {
        QWidget owner;
        MsgCountdown messages(&owner);
        messages.showMsg(kMsgResult, "Tips", "Save success!");
        for (int i = 1; i < MsgCountdown::kTicks; ++i)
            messages.tick();
        QVERIFY(messages.box()->isVisible());
        QVERIFY(messages.box()->isModal());
        messages.tick();
        QVERIFY(messages.box()->isHidden());
        QVERIFY(!messages.isCounting());
        messages.tick();
        QVERIFY(messages.box()->isHidden());
    }

    void secondMessageRestartsCountdown()
    {
        QWidget owner;
        MsgCountdown messages(&owner);
        messages.showMsg(kMsgResult, "Tips", "first");
        for (int i = 0; i < 10; ++i)
            messages.tick();
        messages.showMsg(kMsgConnection, "Tips", "second");
        for (int i = 1; i < MsgCountdown::kTicks; ++i)
            messages.tick();
        QVERIFY(messages.box()->isVisible());
        QCOMPARE(childText(messages.box(), "lbMsg"), QString("second"));
        messages.tick();
        QVERIFY(messages.box()->isHidden());
    }

    void closedBoxStaysHiddenWhenCountdownEnds()
    {
        QWidget owner;
        MsgCountdown messages(&owner);
        messages.showMsg(kMsgResult, "Tips", "Save success!");
        messages.box()->findChild<QPushButton *>("btnClose")->click();
        QVERIFY(messages.box()->isHidden());
        for (int i = 0; i < MsgCountdown::kTicks; ++i)
            messages.tick();
        QVERIFY(messages.box()->isHidden());
        messages.showMsg(kMsgResult, "Tips", "again");
        QVERIFY(messages.box()->isVisible());
    }

    void ackResult_data()
    {
        QTest::addColumn<AckAction>("action");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << AckAction::Ok << 1;
        QTest::newRow("Cancel") << AckAction::Cancel << 0;
        QTest::newRow("close button") << AckAction::CloseButton << 0;
        QTest::newRow("Escape") << AckAction::Escape << 0;
    }
    void ackResult()
    {
        QFETCH(AckAction, action);
        QFETCH(int, result);
        QWidget owner;
        DialogACK question(&owner);
        question.setModal(true);
        question.show();
        question.setMsg(kMsgQuestion, "Tips", "Restore factory settings?");
        modalguard::expect([&question](const QWidget *w) { return w == &question; });
        QTimer::singleShot(0, &question, [&] {
            switch (action) {
            case AckAction::Ok:
                question.findChild<QPushButton *>("btnOK")->click();
                break;
            case AckAction::Cancel:
                question.findChild<QPushButton *>("btnCancel")->click();
                break;
            case AckAction::CloseButton:
                question.findChild<QPushButton *>("btnClose")->click();
                break;
            case AckAction::Escape:
                QTest::keyClick(&question, Qt::Key_Escape);
                break;
            }
            // An action that did not end the run must not hang the test.
            if (question.isVisible())
                question.done(-1);
        });
        QCOMPARE(question.exec(), result);
    }

    void ackRelabelsOnlyWhenLanguageChanged()
    {
        QWidget owner;
        DialogACK question(&owner);
        QCOMPARE(childText(&question, "btnOK"), QString("OK"));
        gMac.var.language = 2;
        QCOMPARE(childText(&question, "btnOK"), QString("OK"));
        question.setMsg(kMsgQuestion, "Hinweis", "?");
        QCOMPARE(childText(&question, "btnOK"), QString("OK"));
        QCOMPARE(childText(&question, "btnCancel"), QString("Abbrechen"));
        QCOMPARE(childText(&question, "lbTitle"), QString("Hinweis"));

        question.findChild<QPushButton *>("btnOK")->setText("unchanged");
        question.setMsg(kMsgQuestion, "Hinweis", "?");
        QCOMPARE(childText(&question, "btnOK"), QString("unchanged"));
    }

    void titleBarDoubleClickTogglesMaximise()
    {
        QDialog dialog;
        UIDialogTitleBar bar(&dialog);
        bar.hideBtnMax(true);
        dialog.show();
        const auto maxIcon = [&] {
            return bar.findChild<QPushButton *>("btnMax")->icon().pixmap(20).toImage();
        };
        QTest::mouseDClick(&bar, Qt::LeftButton);
        QVERIFY(dialog.isMaximized());
        QCOMPARE(maxIcon(), QIcon(":/images/res.png").pixmap(20).toImage());
        QTest::mouseDClick(&bar, Qt::LeftButton);
        QVERIFY(!dialog.isMaximized());
        QCOMPARE(maxIcon(), QIcon(":/images/exp.png").pixmap(20).toImage());
    }

    void dragMovesDialogWithLeftButtonOnly_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QPoint>("moved");
        QTest::newRow("left") << int(Qt::LeftButton) << QPoint(37, -12);
        QTest::newRow("right") << int(Qt::RightButton) << QPoint(0, 0);
    }
    void dragMovesDialogWithLeftButtonOnly()
    {
        QFETCH(int, button);
        QFETCH(QPoint, moved);
        const auto held = Qt::MouseButton(button);
        QDialog dialog;
        dialog.setWindowFlags(kDialogWindowFlags);
        UIDialogTitleBar bar(&dialog);
        dialog.move(200, 200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint start = dialog.pos();
        const QPoint grip(150, 10);
        const QPoint delta(37, -12);
        sendMouse(&bar, QEvent::MouseButtonPress, grip, held, held);
        sendMouse(&bar, QEvent::MouseMove, grip + delta, Qt::NoButton, held);
        sendMouse(&bar, QEvent::MouseButtonRelease, grip + delta, held, Qt::NoButton);
        QTRY_COMPARE(dialog.pos(), start + moved);
    }

    void appFontRendersChinese()
    {
        const QFont font = appFont(12);
        QCOMPARE(font.family(), QString(kAppFontFamily));
        QCOMPARE(font.pixelSize(), 12);
        const QFontInfo shown(font);
        QVERIFY2(QFontDatabase().writingSystems(shown.family()).contains(QFontDatabase::SimplifiedChinese),
                 qPrintable(shown.family()));
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
