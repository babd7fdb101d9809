/*
 * Checks a debug text window and two small views against texts written out in full. The debug
 * window takes text through showText(), which replaces, and addLine(), which appends, and both
 * first empty a view holding more than 10000 characters. The tests read the result from the child
 * text browser rather than from the window itself.
 */
#include "ModelFixture.h"
#include "system/DialogDebug.h"
#include "system/ViewEFFName.h"
#include "system/ViewParamI.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBrowser>
#include <QtTest>

class TestSmallViews : public QObject {
    Q_OBJECT

private slots:
    void init() { resetModel(); }

    void debugWindowClearsOnlyAboveTheLimit_data()
    {
        QTest::addColumn<int>("present");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("at the limit") << 10000 << false;
        QTest::newRow("one above") << 10001 << true;
    }
    void debugWindowClearsOnlyAboveTheLimit()
    {
        QFETCH(int, present);
        QFETCH(bool, cleared);
        DialogDebug debug(nullptr);
        auto *browser = debug.findChild<QTextBrowser *>("textBrowser");
        const QString old(present, 'x');
        debug.showText(old);
        QCOMPARE(browser->toPlainText(), old);
        debug.addLine("next");
        // addLine() puts a line break before its text even in an empty view, so a cleared window
        // starts with a blank line.
        QCOMPARE(browser->toPlainText(), cleared ? QString("\nnext") : old + "\nnext");

        // Replacing the whole text clears first by the same rule.
        debug.showText(QString(10001, 'y'));
        debug.showText("new");
        QCOMPARE(browser->toPlainText(), QString("new"));
    }

    void debugWindowShowsMarkupLiterally()
    {
        DialogDebug debug(nullptr);
        QCOMPARE(debug.windowTitle(), QString("Debug"));
        auto *browser = debug.findChild<QTextBrowser *>("textBrowser");
        debug.addLine("first");
        debug.addLine("<b>bold</b> & <a href=\"x\">link</a>");
        debug.addLine("a < b");
        QCOMPARE(browser->toPlainText(), QString("\nfirst\n<b>bold</b> & <a href=\"x\">link</a>\na < b"));
        debug.showText("<h1>head</h1>");
        QCOMPARE(browser->toPlainText(), QString("<h1>head</h1>"));
    }

    void debugWindowFollowsTheNewestLine()
    {
        DialogDebug debug(nullptr);
        debug.show();
        auto *browser = debug.findChild<QTextBrowser *>("textBrowser");
        for (int i = 0; i < 200; ++i)
            debug.addLine(QString("line %1").arg(i));
        QCoreApplication::processEvents();
        // characterCount() includes the closing paragraph separator, so the last cursor position
        // is one less.
        QCOMPARE(browser->textCursor().position(), browser->document()->characterCount() - 1);
        // Without overflow the cursor would be visible anyway, so the next check needs a scroll
        // range above zero.
        QVERIFY(browser->verticalScrollBar()->maximum() > 0);
        QVERIFY(browser->viewport()->rect().contains(browser->cursorRect()));
    }

    void viewsKeepTheirTextsInEveryLanguage()
    {
        // The language is set before the views are built, so the same Chinese texts must come out
        // whichever value they see.
        for (int language : {0, 1, 2}) {
            gMac.var.language = uint16_t(language);
            ViewEFFName name(nullptr);
            ViewParamI param(nullptr);
            QCOMPARE(name.findChild<QLineEdit *>("leName")->text(), QString("音效"));
            QCOMPARE(param.findChild<QLabel *>("label")->text(), QString("参数"));
        }
        ViewEFFName name(nullptr);
        auto *field = name.findChild<QLineEdit *>("leName");
        QVERIFY(!field->isReadOnly());
        // The cursor stands after the preset text, so typed letters are appended.
        QTest::keyClicks(field, "ab");
        QCOMPARE(field->text(), QString("音效ab"));
    }
};

QTEST_MAIN(TestSmallViews)
#include "tst_smallviews.moc"
