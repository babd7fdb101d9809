/*
 * Checks the message box, the yes/no question, the dialog title bar and the application font by
 * operating real widgets. MsgCountdown is driven by calling tick by hand, so times are counted in
 * ticks and no test waits for seconds to pass. A message shown for reading hides when its ticks
 * run out, while one shown until dismissed needs a button or Escape. Texts are checked by
 * recording what the box paints and comparing that with the label. The language lives in the
 * global gMac, and init sets it back to 1 before each test.
 */
#include "tools/screenshots/ShotRegistry.h"
#include "ModalGuard.h"
#include "PaintRecorder.h"
#include "SourceScan.h"
#include "base/LangTable.h"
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
#include <QScreen>
#include <QtTest>

namespace {

// These values travel through the test table as their own type, which needs the metatype
// declaration below; Dismiss is passed as an int instead and cast back.
enum class AckAction { Ok, Cancel, CloseButton, Escape };
enum class Dismiss { Ok, CloseButton, Escape };

// The comparison is made on images because QPixmap has no equality of contents, whereas QImage
// compares size and pixels.
QImage labelImage(QWidget *dialog)
{
    return dialog->findChild<QLabel *>("lbImg")->pixmap(Qt::ReturnByValue).toImage();
}

// Labels are tried first and push buttons second. The button lookup is not checked, so the name
// must belong to one of the two kinds.
QString childText(QWidget *parent, const char *name)
{
    if (auto *label = parent->findChild<QLabel *>(name))
        return label->text();
    return parent->findChild<QPushButton *>(name)->text();
}

// The global position is worked out from where the target is at this moment, so a window that has
// already moved shifts it as well. sendEvent delivers at once and leaves the real pointer alone.
// The caller must give the buttons as Qt reports them: a move has no button of its own, and a
// release no longer holds the one let go.
void sendMouse(QWidget *target, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::MouseButtons held)
{
    QMouseEvent event(type, local, target->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The program's font (app/main.cpp, set by setProgramLook).
constexpr int kProgramFontPixels = 12;
// Today's least time of a message: two seconds of 100 ms ticks.
constexpr int kTwoSeconds = 20;

// Word wrap breaks a text at spaces and does not paint them at the line ends, so painted and
// original text can be compared only with the white space removed.
QString withoutSpaces(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// What of the box's message is not drawn whole: the text's room at its font,
// every line as painted (none beyond the label or what the painter let
// through), its OK button, and the box within its screen.
QStringList cutParts(QDialog *box, bool withOk)
{
    QStringList faults;
    auto *label = box->findChild<QLabel *>("lbMsg");
    auto *panel = box->findChild<QWidget *>("gbCon");
    auto *ok = box->findChild<QPushButton *>("btnOK");
    const QString text = label->text();
    // The text is measured with the label's own width, alignment and wrapping, so a text that
    // needs more lines than fit gives a rectangle taller than the contents.
    const QRect needed = label->fontMetrics().boundingRect(label->contentsRect(),
                                                           int(label->alignment()) | Qt::TextWordWrap, text);
    if (!label->contentsRect().contains(needed))
        faults << QString("needs %1x%2, has %3x%4").arg(needed.width()).arg(needed.height())
                      .arg(label->width()).arg(label->height());
    // Rendering into the recorder keeps each painted text run with its rectangle and clip, which
    // reveals lines that were cut although the measurement above fitted.
    PaintRecorder recorder(box->size(), 1);
    box->render(&recorder);
    const QRectF room(QRect(label->mapTo(box, QPoint()), label->size()));
    QString drawn;
    for (const PaintRecorder::Text &run : recorder.texts) {
        // The title and the button captions are painted too; runs that do not touch the label's
        // area are left out.
        if (!run.rect.intersects(room))
            continue;
        drawn += run.text;
        // A null clip means the painter set none, so the label's area is the only limit. Otherwise
        // a run must lie within both, give or take half a pixel for rounding.
        const QRectF shown = run.clip.isNull() ? room : room & run.clip;
        if (!shown.adjusted(-0.5, -0.5, 0.5, 0.5).contains(run.rect))
            faults << QString("\"%1\" drawn from y %2 to %3, shown %4 to %5")
                          .arg(run.text).arg(run.rect.top()).arg(run.rect.bottom()).arg(shown.top()).arg(shown.bottom());
    }
    // Catches lines that were not painted at all, which the check of each run cannot see.
    if (withoutSpaces(drawn) != withoutSpaces(text))
        faults << "drawn: " + drawn;
    // geometry is relative to the parent widget, so this and the button check below depend on both
    // being direct children of the panel.
    if (!panel->rect().contains(label->geometry()))
        faults << "the text reaches past its panel";
    // isVisibleTo asks whether the button would show if the box did, so the answer does not depend
    // on the box being on screen.
    if (ok->isVisibleTo(box) != withOk)
        faults << QString("OK button shown: %1").arg(ok->isVisibleTo(box));
    if (withOk && (!panel->rect().contains(ok->geometry()) || ok->geometry().intersects(label->geometry())
                   || ok->fontMetrics().horizontalAdvance(ok->text()) > ok->width()))
        faults << "the OK button is not whole beside the text";
    // Sizes alone are compared; where the box stands on the screen is not looked at.
    const QSize area = box->screen()->availableGeometry().size();
    if (box->frameGeometry().width() > area.width() || box->frameGeometry().height() > area.height())
        faults << "larger than the screen";
    return faults;
}

// Ticks until the box hides, at most `bound`.
int ticksShown(MsgCountdown &messages, int bound)
{
    // Visibility is tested before each tick, so a hidden box gives 0 and a box that outlasts the
    // limit gives exactly `bound`. Callers that need to tell the two ends apart also check whether
    // the box is hidden.
    int ticks = 0;
    for (; ticks < bound && messages.box()->isVisible(); ++ticks)
        messages.tick();
    return ticks;
}

} // namespace

// The declaration specialises a Qt template, so it has to stand at global scope, outside the
// unnamed namespace, and ahead of the first addColumn that uses the type.
Q_DECLARE_METATYPE(AckAction)
Q_DECLARE_METATYPE(MsgStay)

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void init() { gMac.var.language = 1; }

    // A wrong resource path compiles and merely yields a null image at run time, so the paths are
    // collected from the source text and each one is loaded.
    void everyNamedImageLoads()
    {
        const QRegularExpression path(QStringLiteral("(:/images/[A-Za-z0-9_./-]+)"));
        const QList<SourceMatch> paths = scanSources(path, {"*.cpp", "*.h", "*.ui"});
        // Without this, a scan that found nothing would pass with no image tested.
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
        // Types outside 0 to 2 fall back to the question's icon, on the negative side as well.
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
        // setMsg only fills the box; showing it is left to the caller.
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
        // Starting at 1 gives one tick less than the minimum, so the box must still be up after
        // the loop and the next tick is the one that hides it.
        for (int i = 1; i < MsgCountdown::kMinTicks; ++i)
            messages.tick();
        QVERIFY(messages.box()->isVisible());
        QVERIFY(messages.box()->isModal());
        messages.tick();
        QVERIFY(messages.box()->isHidden());
        QVERIFY(!messages.isCounting());
        // A tick after the end must do nothing, since the caller's timer may fire once more.
        messages.tick();
        QVERIFY(messages.box()->isHidden());
    }

    void secondMessageRestartsCountdown()
    {
        QWidget owner;
        MsgCountdown messages(&owner);
        messages.showMsg(kMsgResult, "Tips", "first");
        // Ten ticks are used up before the second message. If the count went on from there, the
        // box would vanish partway through the next loop instead of lasting its full time.
        for (int i = 0; i < 10; ++i)
            messages.tick();
        messages.showMsg(kMsgConnection, "Tips", "second");
        for (int i = 1; i < MsgCountdown::kMinTicks; ++i)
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
        // The count is run past its end after the user closed the box, to show that running out
        // neither reopens it nor spoils the next message.
        for (int i = 0; i < MsgCountdown::kMinTicks; ++i)
            messages.tick();
        QVERIFY(messages.box()->isHidden());
        messages.showMsg(kMsgResult, "Tips", "again");
        QVERIFY(messages.box()->isVisible());
    }


    // One box shows every text in turn, as an owner's box does: each drawn
    // whole, the box grown with it within the screen and back again.
    void everyTextDrawnWholeInItsBox_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<MsgStay>("stay");
        QTest::newRow("English, read in time") << 1 << MsgStay::Reading;
        QTest::newRow("English, until dismissed") << 1 << MsgStay::UntilDismissed;
        QTest::newRow("German, read in time") << 2 << MsgStay::Reading;
        QTest::newRow("German, until dismissed") << 2 << MsgStay::UntilDismissed;
    }
    void everyTextDrawnWholeInItsBox()
    {
        QFETCH(int, language);
        QFETCH(MsgStay, stay);
        const QFont before = QApplication::font();
        // Text widths depend on the font, so the program's own is installed for the whole
        // application; the guard puts the old one back even when a check returns early.
        QApplication::setFont(appFont(kProgramFontPixels));
        const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
        gMac.var.language = uint16_t(language);
        QWidget owner;
        // The same object serves the whole loop, so a short text following a long one also tests
        // that the box shrinks again.
        MsgCountdown messages(&owner);
        const QStringList texts = everyTableText();
        // Guards the list itself: the hardest text must be among those drawn.
        QVERIFY(texts.contains(longestTableText()));
        // Faults are gathered over the full list and reported together, so one run names each text
        // that does not fit.
        QStringList faults;
        for (const QString &text : texts) {
            messages.showMsg(kMsgResult, langText("提示"), text, stay);
            for (const QString &fault : cutParts(messages.box(), stay == MsgStay::UntilDismissed))
                faults << text + ": " + fault;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // About a second for every three or four words, never less than two seconds.
    void readingTimeGrowsWithLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("language");
        QTest::newRow("two words") << "Save success!" << 1;
        QTest::newRow("seven words") << "one two three four five six seven" << 1;
        QTest::newRow("fourteen words") << QString("word ").repeated(14).trimmed() << 1;
        // An empty text stands for the longest one in the language tables, which the test body
        // looks up.
        QTest::newRow("the longest English") << QString() << 1;
        QTest::newRow("the longest German") << QString() << 2;
    }
    void readingTimeGrowsWithLength()
    {
        QFETCH(QString, text);
        QFETCH(int, language);
        // The language has to be set before the lookup below, because the longest text differs
        // from one language to the other.
        gMac.var.language = uint16_t(language);
        if (text.isEmpty())
            text = longestTableText();
        const int words = text.split(' ', Qt::SkipEmptyParts).size();
        QWidget owner;
        MsgCountdown messages(&owner);
        messages.showMsg(kMsgResult, "Tips", text);
        // The limit is far above any allowed time, and the check that the box is hidden proves
        // that the loop ended by itself and not at the limit.
        const int ticks = ticksShown(messages, 100 * words);
        QVERIFY(messages.box()->isHidden());
        QVERIFY(!messages.isCounting());
        QVERIFY2(ticks >= kTwoSeconds, qPrintable(QString::number(ticks)));
        // Ten ticks make a second, so four words a second is the lower bound and three the upper,
        // rounded up. Fourteen words must take between 140 / 4 = 35 and 142 / 3 = 47 ticks; two
        // words give an upper bound of 7, which the minimum raises to 20, so they take exactly 20.
        QVERIFY2(ticks >= words * 10 / 4, qPrintable(QString("%1 ticks for %2 words").arg(ticks).arg(words)));
        QVERIFY2(ticks <= qMax(kTwoSeconds, (words * 10 + 2) / 3),
                 qPrintable(QString("%1 ticks for %2 words").arg(ticks).arg(words)));
    }

    void untilDismissedOutlastsAnyCountdown_data()
    {
        QTest::addColumn<int>("dismiss");
        QTest::newRow("OK") << int(Dismiss::Ok);
        QTest::newRow("close button") << int(Dismiss::CloseButton);
        QTest::newRow("Escape") << int(Dismiss::Escape);
    }
    void untilDismissedOutlastsAnyCountdown()
    {
        QFETCH(int, dismiss);
        QWidget owner;
        // Declared before the countdown, so it is still alive when the countdown that refers to it
        // is destroyed.
        QTimer ownerTimer;
        MsgCountdown messages(&owner);
        messages.runWhileCounting(&ownerTimer);
        // A message read in time is replaced by a refusal: the refusal's stay holds.
        messages.showMsg(kMsgResult, "Tips", "Save success!");
        messages.showMsg(kMsgResult, "Tips", "The amplifier refused the preset recall.", MsgStay::UntilDismissed);
        // A message that waits for the user needs no ticks, so the owner's timer is stopped while
        // it is up.
        QVERIFY(!ownerTimer.isActive());
        // Ten thousand ticks of 100 ms would be over a quarter of an hour. The box still being
        // visible makes the function return its limit.
        QCOMPARE(ticksShown(messages, 10000), 10000);
        // endReading closes messages with a reading time and must leave this kind alone.
        messages.endReading();
        QVERIFY(messages.box()->isVisible());
        // isCounting stays true here although the timer is stopped: it tells that a message is
        // pending, not that ticks are running.
        QVERIFY(messages.isCounting());
        auto *ok = messages.box()->findChild<QPushButton *>("btnOK");
        QVERIFY(ok->isVisible());
        QCOMPARE(ok->text(), QString("OK"));
        switch (Dismiss(dismiss)) {
        case Dismiss::Ok:
            QTest::mouseClick(ok, Qt::LeftButton);
            break;
        case Dismiss::CloseButton:
            messages.box()->findChild<QPushButton *>("btnClose")->click();
            break;
        case Dismiss::Escape:
            QTest::keyClick(messages.box(), Qt::Key_Escape);
            break;
        }
        QVERIFY(messages.box()->isHidden());
        QVERIFY(!messages.isCounting());
        // The next message read in time hides by itself again, without the button.
        messages.showMsg(kMsgResult, "Tips", "Save success!");
        QVERIFY(!ok->isVisible());
        QVERIFY(ownerTimer.isActive());
        // Exactly 20 ticks shows that neither the long stay nor the ticks spent on it carry over
        // to the next message.
        QCOMPARE(ticksShown(messages, 10000), kTwoSeconds);
    }

    void readMessageEndsWhereRefusalStays()
    {
        QWidget owner;
        MsgCountdown messages(&owner);
        messages.showMsg(kMsgResult, "Tips", "Save success!");
        // Cuts the reading time short: the box goes at once and nothing is left counting.
        messages.endReading();
        QVERIFY(messages.box()->isHidden());
        QVERIFY(!messages.isCounting());
        messages.showMsg(kMsgConnection, "Tips", "The link was lost.", MsgStay::UntilDismissed);
        messages.endReading();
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
        // Announces the modal dialog that exec is about to run, picking it out by its address.
        modalguard::expect([&question](const QWidget *w) { return w == &question; });
        // exec blocks, so the action is queued beforehand and runs as soon as the dialog's own
        // event loop starts.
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
        // Changing the language alone touches no widget; the labels are renewed at the next
        // setMsg.
        QCOMPARE(childText(&question, "btnOK"), QString("OK"));
        question.setMsg(kMsgQuestion, "Hinweis", "?");
        QCOMPARE(childText(&question, "btnOK"), QString("OK"));
        // Cancel is the telling one, since OK reads the same in both languages.
        QCOMPARE(childText(&question, "btnCancel"), QString("Abbrechen"));
        QCOMPARE(childText(&question, "lbTitle"), QString("Hinweis"));

        // A second setMsg in the same language must leave this replaced caption in place.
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
        // Icons have no equality in Qt, so both sides are rendered at the same size and compared
        // as images.
        const auto maxIcon = [&] {
            return bar.findChild<QPushButton *>("btnMax")->icon().pixmap(20).toImage();
        };
        QTest::mouseDClick(&bar, Qt::LeftButton);
        QVERIFY(dialog.isMaximized());
        // The button shows what a click would do next: the restore picture while maximised and the
        // enlarge picture otherwise.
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
        // Window flags are set before show, because changing them on a visible window hides it.
        dialog.setWindowFlags(kDialogWindowFlags);
        UIDialogTitleBar bar(&dialog);
        dialog.move(200, 200);
        dialog.show();
        // The start position is read after the window is exposed, as the window system may still
        // place it until then.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint start = dialog.pos();
        const QPoint grip(150, 10);
        const QPoint delta(37, -12);
        sendMouse(&bar, QEvent::MouseButtonPress, grip, held, held);
        // Sent while the window is at its start, so the global position lies exactly the delta
        // away from the press: 37 to the right and 12 up.
        sendMouse(&bar, QEvent::MouseMove, grip + delta, Qt::NoButton, held);
        sendMouse(&bar, QEvent::MouseButtonRelease, grip + delta, held, Qt::NoButton);
        // A window system may apply a move later, so the position is polled for a while before the
        // comparison fails.
        QTRY_COMPARE(dialog.pos(), start + moved);
    }

    void appFontRendersChinese()
    {
        const QFont font = appFont(12);
        QCOMPARE(font.family(), QString(kAppFontFamily));
        QCOMPARE(font.pixelSize(), 12);
        // QFont holds what was asked for, while QFontInfo tells which font is really used. A
        // missing font would be replaced silently and pass the family check above.
        const QFontInfo shown(font);
        QVERIFY2(QFontDatabase().writingSystems(shown.family()).contains(QFontDatabase::SimplifiedChinese),
                 qPrintable(shown.family()));
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
