// The input EQ: its graph and band editor where they differ from the output
// twins, and the input EQ page alone and on the simulated amplifier.
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QtTest>

#include <cstring>

#include "TestWaits.h"
#include "UnitCheck.h"
#include "UnitKeptCheck.h"
#include "EqTestUtil.h"
#include "LinkHarness.h"
#include "ModelFixture.h"
#include "eq/EqLook.h"
#include "eq/UIEQGraphIn.h"
#include "eq/UIEQItemIN.h"
#include "inputs/UIEQInput.h"
#include "sim/SimControl.h"

namespace {

// These match the output graph at 1010 x 275: 4 px per grid step, 1 px per 0.1 dB and 0 dB at y
// 130. kZeroY depends on the height alone, so it also serves the narrow graph, which keeps the
// 275.
constexpr int kLeft = 40;
constexpr int kTop = 10;
constexpr int kZeroY = kTop + 120;

QLabel *bandHandle(QWidget *g, int b) { return g->findChild<QLabel *>(QString("F_%1").arg(b + 1)); }
// Half of the 16 px handle, in both directions.
QPoint centre(QLabel *h) { return h->pos() + QPoint(8, 8); }

// One band editor outside any page. updateValues() fills its fields from the input that is current
// at that moment, so a test sets curInCh and the band's values before building the editor, or
// calls updateValues() again afterwards.
struct Editor {
    explicit Editor(int band)
    {
        item.setId(band);
        item.updateValues();
        item.show();
        // Keyboard focus belongs to the active window. Without this, the tests that commit a text
        // by moving the focus away would see no commit.
        QApplication::setActiveWindow(&item);
    }
    QLineEdit *field(const char *name) { return item.findChild<QLineEdit *>(name); }
    void type(const char *name, const QString &text) { typeInto(field(name), text); }
    UIEQItemIN item{nullptr};
};

// The complete input EQ page. Building it already changes the model: the current input is switched
// to parametric mode, so its eqMode goes from 1 to 0. A snapshot of an input record must therefore
// be taken after the page is built.
struct Page {
    Page()
    {
        page.resize(1009, 395);
        page.show();
        QApplication::setActiveWindow(&page);
        page.updateUI();
    }
    QPushButton *button(const char *name) { return page.findChild<QPushButton *>(name); }
    UIEQItemIN *item(int b) { return page.findChild<UIEQItemIN *>(QString("eqItem_%1").arg(b + 1)); }
    // Every band editor has fields with the same object names, so the search starts at the band's
    // own editor. Searching from the page would not tell the bands apart.
    QLineEdit *field(int b, const char *name) { return item(b)->findChild<QLineEdit *>(name); }
    UIEQGraphIn *graph() { return page.findChild<UIEQGraphIn *>("eqGraph"); }
    // Setting curInCh changes the model only; updateUI() then loads the chosen input into the page
    // and switches it to parametric mode.
    void showInput(int ch)
    {
        withModel([ch] { gMac.var.curInCh = uint16_t(ch); });
        page.updateUI();
    }
    UIEQInput page{nullptr};
};

// Tenths of a dB with 600 as zero: 630 is +3.0 dB and 588 is -1.2 dB.
int inGain(int ch, int b) { return inBand(ch, b).gain; }

// Counts the input write frames that simulated unit 0 has received. A -1 leaves the channel or the
// item open, so inputWrites() is the total and inputWrites(0, 3) counts item 3 of input 0.
int inputWrites(int ch = -1, int id = -1)
{
    sim::FrameFilter f;
    f.frameType = FT_WRITE;
    f.dataType = DT_INPUT;
    f.channelId = ch;
    f.dataId = id;
    return sim::framesReceived(0, f);
}

} // namespace

// The tests go from a lone band editor to the graph, then to the page, and end with the page
// linked to a simulated amplifier. A slot ending in _data supplies rows to the slot it is named
// after, and init() runs again before each row.
class TestEqInput : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test and turns off the debug output of the logging categories.
    void initTestCase() { QLoggingCategory::setFilterRules("*.debug=false"); }
    void init()
    {
        resetModel();
        // Captions are compared as English text, which language 1 selects; 2 selects German. It is
        // set after the reset so that the reset cannot replace it.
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
        QTest::newRow("last band, gain") << kInputWireBands - 1 << "leG";
    }
    void closingThePageDropsAPendingBandEdit()
    {
        QFETCH(int, band);
        QFETCH(QString, field);
        // On the heap, so that the test decides when the page dies: the record has to be compared
        // after the teardown and its focus changes.
        auto *p = new Page;
        // Taken after the page is built, because building it changes eqMode in this same record.
        const InputChannel before = gMac.data.input[0];
        // If the teardown committed the text, a gain of 4 would be stored as 640 and the
        // comparison would fail.
        typeInto(p->field(band, qPrintable(field)), "4");
        delete p;
        QCOMPARE(std::memcmp(&gMac.data.input[0], &before, sizeof before), 0);
    }

    // --- band editor

    void typedGainIsCutTowardZero_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("gain");
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("band");
        // Committed by the focus leaving the field instead of by Return.
        QTest::addColumn<bool>("leave");
        // Whole tenths are kept and the rest is cut: 1.25 dB is 12.5 tenths, so 12, stored as 612.
        // -1.25 dB becomes -12 tenths and 588, where rounding down would give 587.
        QTest::newRow("fraction cut off") << "1.25" << 612 << 0 << 2 << false;
        QTest::newRow("negative fraction cut off") << "-1.25" << 588 << 0 << 2 << false;
        // 2.3 has no exact binary form, so a plain cut could lose a tenth and end at 622.
        QTest::newRow("a typed tenth stays") << "2.3" << 623 << 0 << 2 << false;
        // Typed gains are held to the same limits as dragged ones, +6 dB or 660 and -12 dB or 480.
        QTest::newRow("above range") << "9" << 660 << 0 << 2 << false;
        QTest::newRow("below range") << "-50" << 480 << 0 << 2 << false;
        QTest::newRow("first band, focus leaves") << "-1.25" << 588 << 0 << 0 << true;
        QTest::newRow("last input, last band") << "1.25" << 612 << -1 << 6 << false;
        QTest::newRow("last input, last band, focus leaves") << "2.3" << 623 << -1 << 6 << true;
    }
    void typedGainIsCutTowardZero()
    {
        QFETCH(QString, text);
        QFETCH(int, gain);
        QFETCH(int, input);
        QFETCH(int, band);
        QFETCH(bool, leave);
        input = inputAt(input);
        withModel([input] { gMac.var.curInCh = uint16_t(input); });
        Editor e(band);
        // Gives the focus somewhere to go in the rows that commit by leaving the field.
        auto *other = new QLineEdit(&e.item);
        other->show();
        e.type("leG", text);
        if (leave)
            other->setFocus();
        else
            QTest::keyClick(e.field("leG"), Qt::Key_Return);
        QCOMPARE(inGain(input, band), gain);
        // Input 0 must keep its factory gain; this catches an edit that goes to the first input
        // instead of the current one.
        if (input != 0)
            QCOMPARE(inGain(0, band), 600);
    }

    // The band's own bypass keeps the gain of the input it was pressed for: two inputs bypassed one
    // after the other each restore their own.
    void bandBypassAndRestore_data()
    {
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("neighbour");
        QTest::addColumn<int>("band");
        QTest::newRow("first input, first band") << 0 << 1 << 0;
        QTest::newRow("last input, last band") << -1 << -2 << 6;
    }
    void bandBypassAndRestore()
    {
        QFETCH(int, input);
        QFETCH(int, neighbour);
        QFETCH(int, band);
        input = inputAt(input);
        neighbour = inputAt(neighbour);
        withModel([&] {
            // The saved gains start flat and the two inputs get different gains, so a restored 630
            // or 545 can only come from the press made for that input.
            gMac.savedInGains[input][band] = gMac.savedInGains[neighbour][band] = 600;
            gMac.data.input[input].band[band].gain = 630;
            gMac.data.input[neighbour].band[band].gain = 545;
        });
        Editor e(band);
        auto *bypass = e.item.findChild<QPushButton *>("btnRG");
        // The editor does not follow curInCh by itself, so each switch of input needs
        // updateValues().
        const auto show = [&e](int ch) {
            withModel([ch] { gMac.var.curInCh = uint16_t(ch); });
            e.item.updateValues();
        };
        show(input);
        QTest::mouseClick(bypass, Qt::LeftButton);
        QCOMPARE(inGain(input, band), 600);
        QCOMPARE(e.field("leG")->text(), QString("0.0"));
        // The second input is bypassed while the first still waits for its restore. With one saved
        // gain per band, the 545 saved here would replace the 630, and the next press on the first
        // input would bring back the wrong gain.
        show(neighbour);
        QTest::mouseClick(bypass, Qt::LeftButton);
        QCOMPARE(inGain(neighbour, band), 600);
        show(input);
        QTest::mouseClick(bypass, Qt::LeftButton);
        QCOMPARE(inGain(input, band), 630);
        QCOMPARE(e.field("leG")->text(), QString("3.0"));
        show(neighbour);
        QTest::mouseClick(bypass, Qt::LeftButton);
        QCOMPARE(inGain(neighbour, band), 545);
    }

    void clearedFieldKeepsTheGainOnFocusLoss()
    {
        // 630 is chosen to differ from 600, the value an empty text read as 0 dB would store.
        withModel([] { gMac.data.input[0].band[2].gain = 630; });
        Editor e(2);
        auto *other = new QLineEdit(&e.item);
        other->show();
        e.type("leG", "");
        other->setFocus();
        QCOMPARE(inGain(0, 2), 630);
    }

    void unchangedQTextKeepsTheQ()
    {
        withModel([] { gMac.data.input[0].band[2].qIndex = 8; });
        Editor e(2);
        QTest::mouseClick(e.field("leQ"), Qt::LeftButton);
        // Return commits the text just as the editor showed it. Converting that text back must
        // find index 8 again and not a neighbouring step.
        QTest::keyClick(e.field("leQ"), Qt::Key_Return);
        QCOMPARE(int(inBand(0, 2).qIndex), 8);
    }

    void leftAndRightWrapWithinSevenBands_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("target");
        // The step wraps at the seven input bands: left from 0 goes to 6 and right from 6 goes to
        // 0.
        QTest::newRow("left from band 0") << 0 << int(Qt::Key_Left) << 6;
        QTest::newRow("right from band 6") << 6 << int(Qt::Key_Right) << 0;
        QTest::newRow("right from band 3") << 3 << int(Qt::Key_Right) << 4;
    }
    void leftAndRightWrapWithinSevenBands()
    {
        QFETCH(int, current);
        QFETCH(int, key);
        QFETCH(int, target);
        withModel([&] { gMac.var.curInBand = uint16_t(current); });
        Editor e(current);
        QSignalSpy spy(&e.item, &UIEQItemIN::sendEQItem_singals_Update);
        QTest::keyClick(e.field("leQ"), Qt::Key(key));
        QCOMPARE(int(gMac.var.curInBand), target);
        // The signal carries a report type and a band; type 0 says the band has become current.
        // Reading the last report leaves room for earlier ones.
        QCOMPARE(spy.last().at(0).toInt(), 0);
        QCOMPARE(spy.last().at(1).toInt(), target);
    }

    // A press picks the input editors' own active field and leaves the
    // output editors' field and key owner alone.
    void pressSetsOnlyTheInputField_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("eqMode");
        QTest::addColumn<int>("field");
        // The field codes are 1 for frequency, 2 for Q and 3 for gain; 0 means that no field is
        // active. In graphic mode the frequency is fixed, so a press on it must leave 0.
        QTest::newRow("frequency") << "leF" << 0 << 1;
        QTest::newRow("Q") << "leQ" << 0 << 2;
        QTest::newRow("gain") << "leG" << 0 << 3;
        QTest::newRow("graphic: frequency not taken") << "leF" << 1 << 0;
        QTest::newRow("graphic: gain") << "leG" << 1 << 3;
    }
    void pressSetsOnlyTheInputField()
    {
        QFETCH(QString, name);
        QFETCH(int, eqMode);
        QFETCH(int, field);
        withModel([eqMode] {
            gMac.data.input[0].eqMode = uint8_t(eqMode);
            // Marker values for the output side: a press that wrote to the output editors' state
            // would replace the 2 or the 7.
            gMac.outBandField = 2;
            gMac.keyOwner = 7;
        });
        Editor e(1);
        QTest::mouseClick(e.field(name.toLatin1().constData()), Qt::LeftButton);
        QCOMPARE(int(gMac.inBandField), field);
        QCOMPARE(int(gMac.outBandField), 2);
        QCOMPARE(int(gMac.keyOwner), 7);
    }

    void wheelOverAnotherEditorSelectsItFirst()
    {
        withModel([] {
            gMac.var.curInBand = 0;
            // Field 3 makes the wheel change the gain. Band 0 is current while the wheel turns
            // over the editor of band 4, so the selection has to come before the edit.
            gMac.inBandField = 3;
        });
        Editor e(4);
        QSignalSpy spy(&e.item, &UIEQItemIN::sendEQItem_singals_Update);
        QVERIFY(sendWheel(&e.item, QPoint(5, 60), 120));
        // The order matters: first type 0 for band 4 becoming current, then type 3 for its changed
        // gain. One wheel notch of 120 adds a tenth of a dB, from 600 to 601.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toInt(), 0);
        QCOMPARE(spy.at(0).at(1).toInt(), 4);
        QCOMPARE(spy.at(1).at(0).toInt(), 3);
        QCOMPARE(inGain(0, 4), 601);
        // With Ctrl held the wheel must leave the gain alone.
        sendWheel(&e.item, QPoint(5, 60), 120, Qt::ControlModifier);
        QCOMPARE(inGain(0, 4), 601);
    }

    void editorsFollowTheCurrentInput()
    {
        withModel([] { gMac.data.input[5].band[3] = EqBand{777, 640, 60, 0, 0}; });
        Editor e(3);
        // 632 Hz is the factory frequency of band 3, so the editor starts out on input 0. The 777
        // Hz of input 5 may appear only after curInCh changes and the values are reloaded.
        QCOMPARE(e.field("leF")->text(), QString("632"));
        withModel([] { gMac.var.curInCh = 5; });
        e.item.updateValues();
        QCOMPARE(e.field("leF")->text(), QString("777"));
        QCOMPARE(e.field("leG")->text(), QString("4.0"));
    }

    // The slider's handle shows the gain over the whole range, at the
    // editor's smallest height too.
    // Every input band is peaking, whatever its stored type byte says (3
    // would be all-pass on an output): the slider stands at the gain the
    // field shows.
    void storedTypeByteLeavesTheInputGainShown()
    {
        withModel([] { gMac.data.input[0].band[2].gain = 640; });
        Editor e(2);
        auto *slider = e.item.findChild<QSlider *>("sbG");
        // The reference position for 640 with the factory type; after the type byte changes, the
        // slider must stand at the same value.
        const int peaking = slider->value();
        withModel([] { gMac.data.input[0].band[2].type = 3; });
        e.item.updateValues();
        QCOMPARE(e.field("leG")->text(), QString("4.0"));
        QCOMPARE(slider->value(), peaking);
        QCOMPARE(inGain(0, 2), 640);
    }

    void sliderHandleStaysOnTheSlider_data()
    {
        QTest::addColumn<int>("gain");
        QTest::newRow("-12 dB") << 480;
        QTest::newRow("0 dB") << 600;
        QTest::newRow("+4 dB") << 640;
        QTest::newRow("+6 dB") << 660;
    }
    void sliderHandleStaysOnTheSlider()
    {
        QFETCH(int, gain);
        withModel([gain] { gMac.data.input[0].band[2].gain = uint16_t(gain); });
        Editor e(2);
        auto *slider = e.item.findChild<QSlider *>("sbG");
        slider->setFixedHeight(50);
        // Lets pending layout and resize events run, so that the slider has its new height before
        // the handle is measured.
        QApplication::processEvents();
        // QSlider's own initStyleOption() is protected, so the option that the style needs to
        // place the handle is filled in by hand.
        QStyleOptionSlider opt;
        opt.initFrom(slider);
        opt.orientation = slider->orientation();
        opt.minimum = slider->minimum();
        opt.maximum = slider->maximum();
        opt.sliderPosition = slider->sliderPosition();
        opt.sliderValue = slider->value();
        // Qt sets upsideDown the other way round for vertical sliders: their maximum is at the top
        // unless the appearance is inverted. Without this the handle would be measured at the
        // mirrored position.
        opt.upsideDown = slider->orientation() == Qt::Vertical ? !slider->invertedAppearance() : slider->invertedAppearance();
        opt.subControls = QStyle::SC_SliderHandle;
        const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider);
        QVERIFY2(handle.isValid() && slider->rect().contains(handle.center()),
                 qPrintable(QString("handle %1,%2 %3x%4 in height %5")
                                .arg(handle.x()).arg(handle.y()).arg(handle.width()).arg(handle.height())
                                .arg(slider->height())));
    }

    // --- graph

    void hiddenHandlesDoNotReact()
    {
        UIEQGraphIn graph(nullptr);
        graph.show();
        graph.resize(1010, 275);
        graph.updateCurve();
        // Watches for a selection through a hidden handle; none of the three presses may cause
        // one.
        QSignalSpy chosen(&graph, SIGNAL(sendEQGraphChChangeFun()));
        // Band slot 17 (1000 Hz in the output default) and the crossover handles are hidden.
        for (QLabel *h : {bandHandle(&graph, 17), graph.findChild<QLabel *>("PassH"), graph.findChild<QLabel *>("PassL")}) {
            QVERIFY(h->isHidden());
            pressAt(&graph, centre(h));
            // Had the press taken hold, a drag 30 px upwards would write a gain into the band's
            // record. Slot 17 lies beyond the seven input bands and must still hold 0 at the end.
            moveTo(&graph, centre(h) + QPoint(30, -30));
            releaseAt(&graph, centre(h));
        }
        QCOMPARE(chosen.count(), 0);
        QVERIFY(gMac.var.curInBand <= 6);
        QCOMPARE(int(inBand(0, 17).gain), 0);
    }

    void graphicModeDragsOnlyTheGainWithTheVerticalCursor()
    {
        withModel([] { gMac.data.input[0].eqMode = 1; });
        UIEQGraphIn graph(nullptr);
        graph.show();
        graph.resize(1010, 275);
        graph.updateCurve();
        QLabel *h = bandHandle(&graph, 3);
        const int x = h->x();
        moveTo(&graph, centre(h), false);
        QCOMPARE(graph.cursor().shape(), Qt::SizeVerCursor);
        pressAt(&graph, centre(h));
        // The column is far from the band's own, yet only the height may count: 30 px above the
        // zero line gives 630, while the frequency stays at 632 Hz.
        moveTo(&graph, QPoint(kLeft + 700, kZeroY - 30));
        QCOMPARE(int(inBand(0, 3).freq), 632);
        QCOMPARE(int(inBand(0, 3).gain), 630);
        QCOMPARE(h->x(), x);
    }

    void narrowPlotRightEdgeIs20kHz()
    {
        // A reset input is in graphic mode, where a drag leaves the frequency alone, so parametric
        // mode is set first.
        withModel([] { gMac.data.input[0].eqMode = 0; });
        UIEQGraphIn graph(nullptr);
        graph.show();
        // 530 px leave a plot of 480 px, or 2 px per grid step, with its right edge at x 520. The
        // move to x 600 lies beyond it and must end at the last frequency.
        graph.resize(530, 275);
        pressAt(&graph, centre(bandHandle(&graph, 6)));
        QCOMPARE(int(gMac.var.curInBand), 6);
        moveTo(&graph, QPoint(600, kZeroY));
        QCOMPARE(int(inBand(0, 6).freq), 20000);
    }

    // Outputs 0 and 1 share a link group but differ: a drag on an input
    // leaves both as they are.
    void inputDragLeavesEveryOutputRecord()
    {
        withModel([] {
            // Makes output 0 differ from its group partner, so copying one to the other during the
            // input drag would change the bytes compared below.
            gMac.data.output[0].band[5].gain = 650;
            gMac.data.input[0].eqMode = 0;
        });
        const QByteArray before(reinterpret_cast<const char *>(gMac.data.output), sizeof gMac.data.output);
        UIEQGraphIn graph(nullptr);
        graph.show();
        graph.resize(1010, 275);
        const int gain = inGain(0, 2);
        pressAt(&graph, centre(bandHandle(&graph, 2)));
        moveTo(&graph, centre(bandHandle(&graph, 2)) + QPoint(0, -20));
        QVERIFY(inGain(0, 2) > gain);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(gMac.data.output), sizeof gMac.data.output), before);
    }

    // --- page

    void showingAnInputMakesItParametric()
    {
        QCOMPARE(int(gMac.data.input[0].eqMode), 1);
        // Building the page is what switches the input from graphic to parametric mode; the check
        // before it confirms the starting value of 1.
        Page p;
        QCOMPARE(int(gMac.data.input[0].eqMode), 0);
        // The page holds 31 band editors but shows only those of bands 0 to 6.
        for (int b = 0; b < 31; ++b)
            QCOMPARE(p.item(b)->isHidden(), b >= 7);
        QCOMPARE(p.field(6, "leF")->text(), QString("5023"));
        QCOMPARE(p.button("BtnResetGain")->text(), QString("All Bypass"));
        QCOMPARE(p.button("BtnResetGain")->styleSheet(), QString(kPlainButtonStyle));
        QVERIFY(p.button("RBGEQ")->isHidden() && p.button("BtnResetEQ")->isHidden());
    }

    // The first input and the last, whose gain sits in its last band.
    void bypassAndRestorePerInput()
    {
        const int last = inputAt(-1);
        withModel([last] {
            gMac.data.input[0].band[2].gain = 650;
            gMac.data.input[last].band[6].gain = 560;
        });
        Page p;
        QCOMPARE(p.button("BtnResetGain")->text(), QString("All Bypass"));
        QTest::mouseClick(p.button("BtnResetGain"), Qt::LeftButton);
        QCOMPARE(inGain(0, 2), 600);
        QCOMPARE(p.button("BtnResetGain")->text(), QString("Restore"));
        // The button's caption belongs to the input on show: input 0 now offers a restore, while
        // the last input, not bypassed yet, must still offer the bypass.
        p.showInput(last);
        QCOMPARE(p.button("BtnResetGain")->text(), QString("All Bypass"));
        QTest::mouseClick(p.button("BtnResetGain"), Qt::LeftButton);
        QCOMPARE(inGain(last, 6), 600);
        // Both inputs are flat by now. Each restore must bring back that input's own gain, 650 in
        // band 2 or 560 in band 6, and leave the other band at 600.
        p.showInput(0);
        QTest::mouseClick(p.button("BtnResetGain"), Qt::LeftButton);
        QCOMPARE(inGain(0, 2), 650);
        QCOMPARE(inGain(0, 6), 600);
        p.showInput(last);
        QTest::mouseClick(p.button("BtnResetGain"), Qt::LeftButton);
        QCOMPARE(inGain(last, 6), 560);
        QCOMPARE(inGain(last, 2), 600);
    }

    // After a language change the button still names what a press will do.
    void languageChangeKeepsWhatTheBypassButtonOffers_data()
    {
        QTest::addColumn<bool>("bypassFirst");
        QTest::addColumn<QString>("german");
        QTest::addColumn<int>("gainAfterPress");
        // Pressing the button proves that the caption is true: where the bypass is offered the
        // gain drops from 650 to 600, and where the restore is offered it returns to 650.
        QTest::newRow("bypass offered") << false << "Alle auf Bypass" << 600;
        QTest::newRow("restore offered") << true << "Wiederherstellen" << 650;
    }
    void languageChangeKeepsWhatTheBypassButtonOffers()
    {
        QFETCH(bool, bypassFirst);
        QFETCH(QString, german);
        QFETCH(int, gainAfterPress);
        withModel([] { gMac.data.input[0].band[2].gain = 650; });
        Page p;
        if (bypassFirst)
            QTest::mouseClick(p.button("BtnResetGain"), Qt::LeftButton);
        withModel([] { gMac.var.language = 2; });
        // The captions change only when updateUI() runs; setting the language in the model does
        // not touch the button.
        p.page.updateUI();
        QCOMPARE(p.button("BtnResetGain")->text(), german);
        QTest::mouseClick(p.button("BtnResetGain"), Qt::LeftButton);
        QCOMPARE(inGain(0, 2), gainAfterPress);
    }

    void dragAfterBypassNeverRestoresStaleGains()
    {
        withModel([] { gMac.data.input[0].band[2].gain = 650; });
        Page p;
        QTest::mouseClick(p.button("BtnResetGain"), Qt::LeftButton);
        QCOMPARE(p.button("BtnResetGain")->text(), QString("Restore"));
        QLabel *h = bandHandle(p.graph(), 5);
        pressAt(p.graph(), centre(h));
        moveTo(p.graph(), centre(h) + QPoint(0, -25));
        releaseAt(p.graph(), centre(h));
        // Read back instead of calculated, because the graph has a different size inside the page
        // and a pixel need not be a tenth of a dB.
        const int dragged = inGain(0, 5);
        QVERIFY(dragged > 600);
        // The button offers the bypass again: pressing it flattens, it does not restore.
        QCOMPARE(p.button("BtnResetGain")->text(), QString("All Bypass"));
        QTest::mouseClick(p.button("BtnResetGain"), Qt::LeftButton);
        QCOMPARE(inGain(0, 5), 600);
        QCOMPARE(inGain(0, 2), 600);
        // The second bypass saved the gains as they were after the drag: band 5 at its dragged
        // value and band 2 at 600. The 650 saved by the first bypass must not return.
        QTest::mouseClick(p.button("BtnResetGain"), Qt::LeftButton);
        QCOMPARE(inGain(0, 5), dragged);
        QCOMPARE(inGain(0, 2), 600);
    }

    void editorReportTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("selects");
        QTest::newRow("become current") << 0 << true;
        QTest::newRow("gain changed") << 3 << false;
    }
    void editorReportTypes()
    {
        QFETCH(int, type);
        QFETCH(bool, selects);
        Page p;
        // Sends the report straight from the editor's signal, without mouse or keys. Either type
        // makes band 4 current in the model, but only type 0 also marks its gain field as active.
        emit p.item(4)->sendEQItem_singals_Update(type, 4);
        QCOMPARE(int(gMac.var.curInBand), 4);
        QCOMPARE(p.field(4, "leG")->styleSheet() == kStyleActive, selects);
    }

    void noOutputIsTouched()
    {
        Page p;
        const QByteArray before(reinterpret_cast<const char *>(gMac.data.output), sizeof gMac.data.output);
        // A press, a key step and a bypass each change input 0; the bytes of the output records
        // must come through all three unchanged.
        QTest::mouseClick(p.field(1, "leG"), Qt::LeftButton);
        QTest::keyClick(p.field(1, "leG"), Qt::Key_Up);
        QTest::mouseClick(p.button("BtnResetGain"), Qt::LeftButton);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(gMac.data.output), sizeof gMac.data.output), before);
    }

    void typedGainReachesTheAmplifierAsOneWrite()
    {
        sim::reset(1);
        sim::setTiming(sim::Timing::ideal());
        gMac.var.isLinkPaused = false;
        LinkHarness harness;
        // Created before start(), so the end of the first synchronisation cannot be missed. The
        // page is built only after it, and its mode switch then reaches the unit as a separate
        // write.
        QSignalSpy sync(&harness, &LinkHarness::syncDone);
        harness.start();
        QVERIFY(sync.wait(kLinkWaitMs));
        UnitKeptCheck kept;
        // The gain of band 3, and the EQ mode in byte 2 of item 7.
        kept.edited(UnitArea::Input, 0, 3 * sim::kItemLen + int(offsetof(EqBand, gain)), 2);
        kept.edited(UnitArea::Input, 0, 7 * sim::kItemLen + 2, 1);
        Page p;
        // Showing the input switched it to parametric mode: item 7 goes out once.
        QTRY_COMPARE_WITH_TIMEOUT(inputWrites(0, 7), 1, kLinkWaitMs);

        QLineEdit *g = p.field(3, "leG");
        QTest::mouseClick(g, Qt::LeftButton);
        // Selects the old text so that the typed characters replace it. They must cause no write
        // by themselves; Return sends the gain once.
        QTest::keyClick(g, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(g, "-2.5");
        QTest::keyClick(g, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(inputWrites(0, 3), 1, kLinkWaitMs);
        const sim::UnitState s = sim::state(0);
        // Items are 8 bytes long and the gain takes bytes 2 and 3, low byte first. -2.5 dB is 600
        // - 25 = 575, or 63 + 2 * 256.
        QCOMPARE(int(s.live.input[0][3 * 8 + 2] | s.live.input[0][3 * 8 + 3] << 8), 575);
        // One write for the mode in item 7 and one for the gain in item 3; a write per keystroke
        // would raise the total.
        QCOMPARE(inputWrites(), 2);
        sim::FrameFilter outputs;
        outputs.frameType = FT_WRITE;
        outputs.dataType = DT_OUTPUT;
        QCOMPARE(sim::framesReceived(0, outputs), 0);
        // Waits until nothing is under way any more, since the comparisons that follow need the
        // model and the unit at rest.
        QVERIFY(waitForLinkIdle());
        QVERIFY_MODEL_MATCHES_UNIT();
        QVERIFY_MIRROR_MATCHES_UNIT();
        QVERIFY_UNIT_KEPT_UNEDITED(kept);
        QVERIFY(harness.stop());
    }
};

QTEST_MAIN(TestEqInput)
#include "tst_eqinput.moc"
