/*
 * Tests the output EQ page on its own against the global model gMac. Page builds and shows a UIEQ;
 * the tests find its widgets by object name, send clicks, keys or signals, then read back the
 * model, the texts and the styles. init() resets the model before each test row, so a test changes
 * the model first and builds its Page second, because building a Page also refreshes it. Gains are
 * stored as 600 plus ten times the dB value: 630 is shown as 3.0 and 600 as 0.0.
 */
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <cstring>

#include "ModalGuard.h"
#include "EqTestUtil.h"
#include "ModelFixture.h"
#include "eq/EqLook.h"
#include "eq/UIEQ.h"
#include "eq/UIEQGraph.h"
#include "eq/UIEQItem.h"

namespace {

struct Page {
    // The window is made active before any input is sent, because Qt gives keyboard focus only to
    // widgets of the active window. updateUI() comes last and puts the current model into the
    // widgets, so values set before the Page is built are the ones shown.
    Page()
    {
        page.resize(1091, 467);
        page.show();
        QApplication::setActiveWindow(&page);
        page.updateUI();
    }
    QPushButton *button(const char *name) { return page.findChild<QPushButton *>(name); }
    // Looks for a label first and a button second, so one list of names can mix labels with
    // BtnResetGain.
    QString text(const char *name)
    {
        if (auto *l = page.findChild<QLabel *>(name))
            return l->text();
        return button(name)->text();
    }
    // Bands count from 0 in the model and from 1 in the object names: band 30 is eqItem_31.
    UIEQItem *item(int b) { return page.findChild<UIEQItem *>(QString("eqItem_%1").arg(b + 1)); }
    // The field names repeat from band to band, so the search starts at the band's item and not at
    // the page.
    QLineEdit *field(int b, const char *name) { return item(b)->findChild<QLineEdit *>(name); }
    UIEQGraph *graph() { return page.findChild<UIEQGraph *>("eqGraph"); }
    UIEQ page{nullptr};
};

// Counts the dialogs met by answerNextQuestion(). init() does not clear it, so a test that reads
// it sets it to 0 first.
int questionsAsked = 0;

// Answers the next confirmation with OK or Cancel; closes it in any case so nothing hangs.
void answerNextQuestion(bool ok)
{
    expectModalRun<QDialog>();
    // Must be armed before the click that asks: the click does not return while the dialog runs
    // its own event loop, and the zero timer fires inside that loop. ok is captured by value
    // because the lambda runs after this function has returned.
    QTimer::singleShot(0, [ok] {
        QWidget *box = QApplication::activeModalWidget();
        // With no dialog open nothing is counted, which is how a test can tell that no question
        // came.
        if (!box)
            return;
        ++questionsAsked;
        if (auto *b = box->findChild<QPushButton *>(ok ? "btnOK" : "btnCancel"))
            b->click();
        // Takes effect when the button is absent or its click left the dialog open. -1 is neither
        // Accepted (1) nor Rejected (0).
        if (auto *d = qobject_cast<QDialog *>(box); d && d->isVisible())
            d->done(-1);
    });
}

// Returned as int so that QCOMPARE, which wants one type on both sides, takes plain literals.
int outGain(int ch, int b) { return outBand(ch, b).gain; }

// Renders the graph off screen and looks for one pixel of exactly this colour. Blended edge pixels
// do not match, so a curve has to reach its full colour somewhere to count as drawn.
bool curveDrawn(UIEQGraph *graph, const QColor &colour)
{
    QImage image(graph->size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    graph->render(&image);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (QColor(image.pixel(x, y)) == colour)
                return true;
        }
    }
    return false;
}

} // namespace

class TestEqPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("*.debug=false"); }
    // Runs before each test function and each data row. Language 1 is English, and the tests
    // compare English texts unless they set another language.
    void init()
    {
        resetModel();
        gMac.var.language = 1;
    }

    // Closing the page while a band field holds a typed, uncommitted text: the
    // text is dropped, and the focus moving on during the teardown reaches no
    // half-destroyed page.
    void closingThePageDropsAPendingBandEdit_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<QString>("field");
        QTest::newRow("first band, frequency") << 0 << "leF";
        QTest::newRow("first band, gain") << 0 << "leG";
        QTest::newRow("last band, Q") << 30 << "leQ";
        QTest::newRow("last band, gain") << 30 << "leG";
    }
    void closingThePageDropsAPendingBandEdit()
    {
        QFETCH(int, band);
        QFETCH(QString, field);
        // The whole output record is compared byte for byte, so a commit into another band or
        // field would show as well.
        const OutputChannel before = gMac.data.output[0];
        // On the heap, so that the delete below runs the teardown while the text is still
        // uncommitted.
        auto *p = new Page;
        typeInto(p->field(band, qPrintable(field)), "4");
        delete p;
        QCOMPARE(std::memcmp(&gMac.data.output[0], &before, sizeof before), 0);
    }

    void editorReportsSelectOnlyForType0_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("selects");
        QTest::newRow("frequency changed") << 1 << false;
        QTest::newRow("become current") << 0 << true;
    }
    void editorReportsSelectOnlyForType0()
    {
        QFETCH(int, type);
        QFETCH(bool, selects);
        Page p;
        // The signal is sent by hand in the editor's place. Both rows make band 7 current in the
        // model, but with type 1 the active style stays on band 0, where the fresh page has it.
        emit p.item(7)->sendEQItem_singals_Update(type, 7);
        QCOMPARE(int(gMac.var.curOutBand), 7);
        QCOMPARE(p.field(7, "leG")->styleSheet() == kStyleActive, selects);
        QCOMPARE(p.field(0, "leG")->styleSheet() == kStyleActive, !selects);
    }

    // Neighbouring pairs of outputs (1 and 2, 3 and 4, ...) share a link group in the factory image.
    void bypassAllAndRestore_data()
    {
        QTest::addColumn<int>("output");
        QTest::addColumn<int>("band");
        QTest::addColumn<int>("partner");
        QTest::addColumn<int>("outsider");
        QTest::newRow("first output") << 0 << 2 << 1 << 2;
        QTest::newRow("CH3, between outputs that differ") << 2 << 17 << 3 << 1;
        // Negative numbers count back from the last output: with ten outputs, -1, -2 and -3 give
        // output 9, its partner 8 and the outsider 7.
        QTest::newRow("last output, last band") << -1 << 30 << -2 << -3;
    }
    void bypassAllAndRestore()
    {
        QFETCH(int, band);
        QFETCH(int, output);
        QFETCH(int, partner);
        QFETCH(int, outsider);
        output = outputAt(output);
        partner = outputAt(partner);
        outsider = outputAt(outsider);
        withModel([&] {
            gMac.var.outCh = uint16_t(output);
            // Every other output holds a gain of its own there, so a press that reads another row shows.
            for (int ch = 0; ch < gMac.outputCount; ++ch)
                gMac.data.output[ch].band[band].gain = uint16_t(610 + ch);
            // Set after the loop, which writes this output's row too. In the CH3 row the loop
            // leaves 610, 611, 612 and 613 in outputs 0 to 3, and this turns the 612 into 630.
            gMac.data.output[output].band[band].gain = 630;
        });
        Page p;
        // One gain away from 600 is enough for the button to offer the bypass.
        QCOMPARE(p.text("BtnResetGain"), QString("All Bypass"));
        QCOMPARE(p.button("BtnResetGain")->styleSheet(), QString(kBypassOnStyle));
        QTest::mouseClick(p.button("BtnResetGain"), Qt::LeftButton);
        for (int b = 0; b < 31; ++b)
            QCOMPARE(outGain(output, b), 600);
        QCOMPARE(p.text("BtnResetGain"), QString("Restore"));
        QCOMPARE(p.button("BtnResetGain")->styleSheet(), QString(kPlainButtonStyle));
        QCOMPARE(p.field(band, "leG")->text(), QString("0.0"));
        // The link group follows; an output outside it keeps its gain.
        QCOMPARE(outGain(partner, band), 600);
        QCOMPARE(outGain(outsider, band), 610 + outsider);

        QTest::mouseClick(p.button("BtnResetGain"), Qt::LeftButton);
        QCOMPARE(outGain(output, band), 630);
        // The partner does not get back its own earlier gain, 613 in the CH3 row: it follows the
        // shown output to 630.
        QCOMPARE(outGain(partner, band), 630);
        QCOMPARE(outGain(outsider, band), 610 + outsider);
        QCOMPARE(p.field(band, "leG")->text(), QString("3.0"));
        QCOMPARE(p.text("BtnResetGain"), QString("All Bypass"));
    }

    void movedGainWhileRestoreShows()
    {
        withModel([] { gMac.data.output[0].band[2].gain = 630; });
        Page p;
        QTest::mouseClick(p.button("BtnResetGain"), Qt::LeftButton);
        QCOMPARE(p.text("BtnResetGain"), QString("Restore"));
        QTest::mouseClick(p.field(4, "leG"), Qt::LeftButton);
        QTest::keyClick(p.field(4, "leG"), Qt::Key_Up);
        // One press of Up adds 0.1 dB, so 600 becomes 601. A gain now differs from 0.0 again, and
        // the button goes back to offering the bypass.
        QCOMPARE(outGain(0, 4), 601);
        QCOMPARE(p.text("BtnResetGain"), QString("All Bypass"));
        // The edit of band 4 must not replace what the bypass saved for band 2.
        withModel([] { QCOMPARE(gMac.savedOutGains[0][2], 630); });
    }

    void languageSwitchKeepsTheRestoreState()
    {
        withModel([] { gMac.data.output[0].band[2].gain = 630; });
        Page p;
        QTest::mouseClick(p.button("BtnResetGain"), Qt::LeftButton);
        gMac.var.language = 2;
        p.page.updateUI();
        // All gains are still 600, so the refreshed button has to read "restore" in the new
        // language and not fall back to its bypass text.
        QCOMPARE(p.text("BtnResetGain"), QString("Wiederherstellen"));
    }

    void labelsFollowTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");
        // The model is fresh and its gains are 600, which is why BtnResetGain is expected to offer
        // the restore here.
        QTest::newRow("English") << 1
                                 << QStringList{"NO.", "Type", "Freq.", "Q Val.", "Gain", "Bypass", "Restore", "+6dB", "-12dB"};
        QTest::newRow("German") << 2
                                << QStringList{"Nr.", "Typ", "Freq.", "Q-Wert", QString::fromUtf8("Verstärkung"), "Bypass", "Wiederherstellen", "+6dB", "-12dB"};
    }
    void labelsFollowTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        gMac.var.language = uint16_t(language);
        Page p;
        // Kept in the same order as the texts in the rows, since the two are matched by index.
        const char *names[] = {"lbID", "lbType", "lbFreq", "lbQ", "lbG", "lbR", "BtnResetGain", "lbGMax", "lbGMin"};
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(p.text(names[i]), texts[i]);
    }

    void channelButtonsToggleCurves()
    {
        // 660 is +6.0 dB, which gives output 2 a peak that the untouched output 0 does not have.
        // Its button is BtnEQCH_3, counted from 1.
        withModel([] { gMac.data.output[2].band[17].gain = 660; });
        Page p;
        const QColor colour("#00D1DB");
        // The colour must be absent at first, or finding it after the click would prove nothing.
        QVERIFY(!curveDrawn(p.graph(), colour));
        QTest::mouseClick(p.button("BtnEQCH_3"), Qt::LeftButton);
        QVERIFY(p.button("BtnEQCH_3")->styleSheet().contains("color:#00D1DB"));
        QVERIFY(curveDrawn(p.graph(), colour));
        QTest::mouseClick(p.button("BtnEQCH_3"), Qt::LeftButton);
        QCOMPARE(p.button("BtnEQCH_3")->styleSheet(), QString(kChannelOffStyle));
        QVERIFY(!curveDrawn(p.graph(), colour));
        // Toggling a curve leaves the shown output as it was.
        QCOMPARE(int(gMac.var.outCh), 0);
    }

    void unusedChannelButtonsAreHidden()
    {
        Page p;
        // isHidden() tells whether the button itself was hidden, whatever its parents do. Button
        // 10 is the last in use and 11 the first spare one.
        QVERIFY(!p.button("BtnEQCH_10")->isHidden());
        QVERIFY(p.button("BtnEQCH_11")->isHidden());
        QVERIFY(p.button("BtnEQCH_16")->isHidden());
    }

    void modeSwitchAsksFirst_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void modeSwitchAsksFirst()
    {
        QFETCH(bool, ok);
        // Differs from the defaults in each value checked below, so a kept band can be told from a
        // reset one: frequency 777 against 40, gain 630 against 600.
        withModel([] { gMac.data.output[0].band[3] = EqBand{777, 630, 40, 1, 2}; });
        Page p;
        // The row before this one leaves its count behind.
        questionsAsked = 0;
        answerNextQuestion(ok);
        p.button("RBGEQ")->click();
        QCOMPARE(questionsAsked, 1);
        // A QCOMPARE that fails in here returns from the lambda only, and the test function goes
        // on.
        withModel([&] {
            QCOMPARE(int(gMac.data.output[0].eqMode), ok ? 1 : 0);
            const EqBand b = gMac.data.output[0].band[3];
            QCOMPARE(int(b.freq), ok ? 40 : 777);
            QCOMPARE(int(b.gain), ok ? 600 : 630);
            QCOMPARE(int(b.qIndex), ok ? 7 : 40);
            QCOMPARE(int(b.type), ok ? 0 : 2);
        });
        // After the switch to mode 1 the frequency field is disabled and dimmed; after Cancel it
        // stays editable.
        QCOMPARE(p.field(3, "leF")->isEnabled(), !ok);
        QCOMPARE(p.field(3, "leF")->styleSheet() == kStyleDim, ok);

        // Asking for the mode already set asks nothing.
        answerNextQuestion(false);
        (ok ? p.button("RBGEQ") : p.button("RBPEQ"))->click();
        // Lets the pending timer run now. It finds no dialog, so the count stays 1, where a second
        // question would have made it 2. The button clicked is the one of the mode in force: RBGEQ
        // after OK, RBPEQ after Cancel.
        QCoreApplication::processEvents();
        QCOMPARE(questionsAsked, 1);
    }

    void eqResetAsksFirst()
    {
        withModel([] {
            gMac.data.output[0].band[3] = EqBand{777, 630, 40, 1, 2};
            gMac.data.output[0].eqMode = 0;
        });
        Page p;
        answerNextQuestion(true);
        p.button("BtnResetEQ")->click();
        QCOMPARE(int(outBand(0, 3).freq), 40);
        // The reset also puts the 630 back to 600, and with no gain left to bypass the button
        // offers the restore.
        QCOMPARE(p.text("BtnResetGain"), QString("Restore"));
    }

    // The focus leaving a typed field must not make its band current again under the drag.
    void graphDragAfterTypingMovesThePressedBand()
    {
        Page p;
        QTest::mouseClick(p.field(6, "leG"), Qt::LeftButton);
        // Selects the old text so that the typed 2 replaces it; it is stored as 620.
        QTest::keyClick(p.field(6, "leG"), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(p.field(6, "leG"), "2");
        QTest::keyClick(p.field(6, "leG"), Qt::Key_Return);
        // Handle F_21 belongs to band 20. The offset of 8 pixels moves the press off the label's
        // corner and into it.
        QLabel *h = p.graph()->findChild<QLabel *>("F_21");
        const QPoint from = h->pos() + QPoint(8, 8);
        pressAt(p.graph(), from);
        QCOMPARE(int(gMac.var.curOutBand), 20);
        // y grows downwards, so -30 drags upwards and raises the gain.
        moveTo(p.graph(), from + QPoint(0, -30));
        QCOMPARE(int(gMac.var.curOutBand), 20);
        QVERIFY(outGain(0, 20) > 600);
        QCOMPARE(outGain(0, 6), 620);
    }

    void refreshWritesNothing_data()
    {
        QTest::addColumn<int>("group");
        QTest::newRow("output in no group") << 0;
        // The shown output's group partner holds other bands: a refresh must not copy over them.
        QTest::newRow("grouped outputs that differ") << 1;
    }
    void refreshWritesNothing()
    {
        QFETCH(int, group);
        withModel([&] {
            gMac.var.outCh = 0;
            gMac.data.output[0].linkGroup = uint8_t(group);
            gMac.data.output[2].linkGroup = uint8_t(group);
            gMac.data.output[2].band[4].gain = 640;
            gMac.data.output[2].band[9].freq = 1234;
            gMac.data.output[2].crossover.hpFreq = 300;
        });
        // Taken before the Page exists, so the refresh in its constructor is covered too. Only the
        // output array is compared, because MacData also holds QString names, whose raw bytes do
        // not tell whether the texts are equal.
        const MacData before = gMac.data;
        Page p;  // shows the page and refreshes it
        p.page.updateUI();
        p.page.updateUI();
        QVERIFY(std::memcmp(&before.output, &gMac.data.output, sizeof before.output) == 0);
    }
};

QTEST_MAIN(TestEqPage)
#include "tst_eqpage.moc"
