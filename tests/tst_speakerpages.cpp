/*
 * Tests the speaker pages from single widgets up to a simulated amplifier: channel rows, the
 * settings dialog, the speaker-map panel that owns this dialog, the phase and volume widget and
 * its gauge. A test edits gMac through editModel(), builds a widget, acts on it, then checks the
 * model, the texts shown and the signals sent. Two indexes run side by side: outputs count from 0,
 * while speakers are found by type, and data.speakerType links an output to its type. The current
 * output in gMac.var.outCh and the mode in gMac.outSettingsGroup are shared by dialog and panel,
 * so tests that depend on them set them first.
 */
#include "ModalGuard.h"
#include "TestWaits.h"
#include "LinkHarness.h"
#include "UnitCheck.h"
#include "UnitKeptCheck.h"
#include "ModelFixture.h"
#include "common/NoDefaultButtons.h"
#include "PageTestUtil.h"
#include "model/DataLock.h"
#include "model/MacState.h"
#include "model/RecordHelpers.h"
#include "model/SpeakerTypes.h"
#include "speakers/DialogOutSettings.h"
#include "speakers/UICircularVol.h"
#include "speakers/UIOSCH.h"
#include "speakers/UIOSTitle.h"
#include "speakers/UIOutPhaseVol.h"
#include "speakers/UIOutSpeakerDelay.h"
#include "sim/SimControl.h"

#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QSlider>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {


// Closes the modal dialog that a click runs, once its event loop has started;
// done(-1) ends it whatever happens inside.
void closeWhenModal(QDialog *dialog, const std::function<void()> &inside = {})
{
    // Must be called before the click, because the click blocks in the dialog's own event loop
    // until done() runs. The zero timer waits for an event loop to turn, and with the dialog as
    // its context it is dropped if the dialog is destroyed first.
    modalguard::expect([dialog](const QWidget *w) { return w == dialog; }, dialog);
    QTimer::singleShot(0, dialog, [dialog, inside] {
        if (inside)
            inside();
        dialog->done(-1);
    });
}

// Puts the given types on outputs 0, 1, 2 and so on, after clearing all of them to 0, which means
// no speaker; default types would otherwise take part in a group. The list must fit into the
// speakerType array.
void setTypes(std::initializer_list<int> types)
{
    editModel([&] {
        std::fill(std::begin(gMac.data.speakerType), std::end(gMac.data.speakerType), 0);
        int i = 0;
        for (int t : types)
            gMac.data.speakerType[i++] = uint8_t(t);
    });
}

// Delay edits are named by speaker type, not by output: delayEdit(dialog, 1) is the entry of type
// 1, whichever output carries it.
QLineEdit *delayEdit(QWidget *dialog, int type) { return child<QLineEdit>(dialog, QString("leSpeakDelay%1").arg(type)); }
// Rows are named from 1, while ch counts from 0: row(dialog, 4) is OutCh5.
UIOSCH *row(QWidget *dialog, int ch) { return child<UIOSCH>(dialog, QString("OutCh%1").arg(ch + 1)); }
bool isRowMarked(UIOSCH *r) { return child<QPushButton>(r, "btnCh")->styleSheet().contains("#40A8FF"); }
// Raw volume, ten units to a dB with 600 as 0 dB: 580 is -2 dB.
int volumeOf(int ch) { return output(ch).volume; }

// Drags `text` from elsewhere onto the middle of `target` and drops it there
// if the window takes it, as the window system does; true when it was taken.
bool dropText(QWidget *target, const QString &text)
{
    // The events go to the native window and not to the widget, so Qt's own routing picks the
    // widget under the point. The window must have been shown before, or there is no handle to
    // send to.
    QWindow *window = target->window()->windowHandle();
    const QPoint at = target->mapTo(target->window(), target->rect().center());
    QMimeData mime;
    mime.setText(text);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    if (!enter.isAccepted() || !move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(window, &leave);
        return false;
    }
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

} // namespace

class TestSpeakerPages : public QObject {
    Q_OBJECT

private slots:
    // As the program has it: Return in an entry presses no button.
    void initTestCase() { NoDefaultButtons::install(); }
    void init()
    {
        resetModel();
        gMac.var.language = 1;
    }

    // --- channel settings rows

    void rowTypedVolume_data()
    {
        // The number is rounded to a whole dB, halves away from zero, held between -60 dB and the
        // top, then stored as (dB + 60) * 10: -1.5 becomes -2 and 580. With volMax 660 the top is
        // +6 dB, so 9 is stored as 660. Text that is no number keeps the starting 500, shown as
        // -10dB.
        QTest::addColumn<int>("volMax");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("-1.5 to the nearest dB") << 600 << "-1.5" << 580 << "-2dB";
        QTest::newRow("above 0 dB") << 600 << "3" << 600 << "0dB";
        QTest::newRow("spaces and unit") << 600 << "- 20 dB" << 400 << "-20dB";
        QTest::newRow("below -60 dB") << 600 << "-100" << 0 << "-60dB";
        QTest::newRow("+3 dB allowed at 660") << 660 << "3" << 630 << "3dB";
        QTest::newRow("above +6 dB at 660") << 660 << "9" << 660 << "6dB";
        QTest::newRow("letters only") << 600 << "abc" << 500 << "-10dB";
        QTest::newRow("minus alone") << 600 << "-" << 500 << "-10dB";
        QTest::newRow("minus after a digit") << 600 << "5-" << 500 << "-10dB";
        QTest::newRow("-3.5 to the nearest dB") << 600 << "-3.5" << 560 << "-4dB";
        QTest::newRow("-3.4 to the nearest dB") << 600 << "-3.4dB" << 570 << "-3dB";
        QTest::newRow("2.5 at 660") << 660 << "2.5" << 630 << "3dB";
        QTest::newRow("two points") << 600 << "1.2.3" << 500 << "-10dB";
        // This number does not fit a 32-bit integer; it must still end at the bottom and not wrap
        // into some other level.
        QTest::newRow("far below") << 600 << "-123456789012" << 0 << "-60dB";
    }
    void rowTypedVolume()
    {
        QFETCH(int, volMax);
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(QString, shown);
        gMac.outVolMax = uint16_t(volMax);
        editModel([] { gMac.data.output[3].volume = 500; });
        UIOSCH r;
        r.setChannel(3);
        QSignalSpy channel(&r, &UIOSCH::send_Signals_Fun_ChannelChange);
        QLineEdit *vol = child<QLineEdit>(&r, "leVol");
        typeAndReturn(vol, typed);
        QCOMPARE(volumeOf(3), stored);
        QCOMPARE(vol->text(), shown);
        // Rejected text leaves 500 and sends no signal; an accepted one sends exactly one.
        QCOMPARE(channel.count(), stored == 500 ? 0 : 1);
    }

    void rowShowsWholeDecibels_data()
    {
        // A stored level between two whole dB is cut toward zero: (595 - 600) / 10 is 0. So 585,
        // which is -1.5 dB, reads -1dB here, though typing -1.5 stores -2 dB.
        QTest::addColumn<int>("volume");
        QTest::addColumn<QString>("shown");
        QTest::newRow("595") << 595 << "0dB";
        QTest::newRow("585") << 585 << "-1dB";
        QTest::newRow("0") << 0 << "-60dB";
        QTest::newRow("600") << 600 << "0dB";
    }
    void rowShowsWholeDecibels()
    {
        QFETCH(int, volume);
        QFETCH(QString, shown);
        editModel([&] { gMac.data.output[7].volume = uint16_t(volume); });
        UIOSCH r;
        r.setChannel(7);
        QCOMPARE(child<QLineEdit>(&r, "leVol")->text(), shown);
        QCOMPARE(child<QPushButton>(&r, "btnCh")->text(), QString("CH-8"));
    }

    void rowWheelStepsTenRaw_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("emitted");
        // At a limit the value stays but the signal is still sent, so a count of 1 does not mean
        // that the volume changed.
        QTest::newRow("up at 600 keeps 600") << 600 << 120 << int(Qt::NoModifier) << 600 << 1;
        QTest::newRow("down at 5") << 5 << -120 << int(Qt::NoModifier) << 0 << 1;
        QTest::newRow("up at 595") << 595 << 120 << int(Qt::NoModifier) << 600 << 1;
        // Only a delta above zero counts as up; zero is taken as a step down, 300 to 290.
        QTest::newRow("zero delta steps down") << 300 << 0 << int(Qt::NoModifier) << 290 << 1;
        QTest::newRow("control held") << 300 << 120 << int(Qt::ControlModifier) << 300 << 0;
    }
    void rowWheelStepsTenRaw()
    {
        QFETCH(int, start);
        QFETCH(int, delta);
        QFETCH(int, mods);
        QFETCH(int, stored);
        QFETCH(int, emitted);
        editModel([&] { gMac.data.output[2].volume = uint16_t(start); });
        UIOSCH r;
        r.setChannel(2);
        QSignalSpy vol(&r, &UIOSCH::send_Signals_Fun_VolChange);
        sendWheel(&r, delta, Qt::KeyboardModifiers(mods));
        QCOMPARE(volumeOf(2), stored);
        QCOMPARE(vol.count(), emitted);
    }

    void rowPhaseAndChannelButtons()
    {
        // Phase 2 also counts as inverted: it reads 180° and a click takes it to 0, not to 1.
        editModel([] { gMac.data.output[1].phase = 2; });
        UIOSCH r;
        r.setChannel(1);
        QPushButton *phase = child<QPushButton>(&r, "btnPhase");
        QCOMPARE(phase->text(), QString("180°"));
        QVERIFY(phase->styleSheet().contains("#FF0000"));
        QSignalSpy flipped(&r, &UIOSCH::send_Signals_Fun_PhaseChange);
        QTest::mouseClick(phase, Qt::LeftButton);
        QCOMPARE(int(output(1).phase), 0);
        QCOMPARE(phase->text(), QString("0°"));
        QCOMPARE(flipped.count(), 1);
        QSignalSpy channel(&r, &UIOSCH::send_Signals_Fun_ChannelChange);
        QTest::mouseClick(child<QPushButton>(&r, "btnCh"), Qt::LeftButton);
        QVERIFY(isRowMarked(&r));
        QCOMPARE(channel.count(), 1);
        QCOMPARE(channel.at(0).at(0).toInt(), 1);
    }

    // --- channel settings dialog

    void dialogTypedDelayPerUnit_data()
    {
        // Delays are stored in samples, 48 to the millisecond and at most 960: 1.5 ms is 72, while
        // 25 ms would be 1200 and is held at 960, or 20 ms. In cm and inch the stored count reads
        // back as the typed number: 12 cm gives 17 samples, shown as 12 again.
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("5 ms") << 0 << "5" << 240 << "5.000";
        QTest::newRow("1.5 ms") << 0 << "1.5" << 72 << "1.500";
        QTest::newRow("25 ms") << 0 << "25" << 960 << "20.000";
        QTest::newRow("-3 ms") << 0 << "-3" << 0 << "0.000";
        QTest::newRow("100 cm") << 1 << "100" << 139 << "100";
        QTest::newRow("1 cm") << 1 << "1" << 2 << "1";
        QTest::newRow("1000 cm") << 1 << "1000" << 960 << "692";
        // Zero inch stores 1 sample, not 0, and still reads 0, as one sample is well under an
        // inch.
        QTest::newRow("0 inch") << 2 << "0" << 1 << "0";
        QTest::newRow("10 inch") << 2 << "10" << 36 << "10";
        QTest::newRow("letters") << 0 << "abc" << 50 << "1.042";
        QTest::newRow("number and unit") << 1 << "12cm" << 17 << "12";
        QTest::newRow("empty") << 0 << "" << 50 << "1.042";
        // The spellings nan and inf are ones a text-to-number conversion can accept, so they need
        // refusing apart from plain letters. The old 50 samples stay, shown as 1.042 ms, 36 cm or
        // 14 inch.
        QTest::newRow("nan") << 0 << "nan" << 50 << "1.042";
        QTest::newRow("inf") << 0 << "inf" << 50 << "1.042";
        QTest::newRow("-inf cm") << 1 << "-inf" << 50 << "36";
        QTest::newRow("+INF inch") << 2 << "+INF" << 50 << "14";
    }
    void dialogTypedDelayPerUnit()
    {
        QFETCH(int, unit);
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(QString, shown);
        editModel([] {
            gMac.data.output[6].delay = 50;  // output 6 carries FL Treble, type 1
            gMac.var.outCh = 6;
            // Mode 4 ties no speakers together, so the typed delay moves output 6 alone.
            gMac.outSettingsGroup = 4;
        });
        DialogOutSettings dialog;
        child<QComboBox>(&dialog, "cbDelayUnit")->setCurrentIndex(unit);
        QSignalSpy delay(&dialog, &DialogOutSettings::send_Signals_Fun_DelayChange);
        typeAndReturn(delayEdit(&dialog, 1), typed);
        QCOMPARE(delayOf(6), stored);
        QCOMPARE(delayEdit(&dialog, 1)->text(), shown);
        // Letters the field does not take leave its shown value, and Return on it changes nothing.
        QCOMPARE(delay.count(), stored == 50 ? 0 : 1);
        // The two labels give the current delay in the units not chosen: with ms selected, 240
        // samples are 173 cm and 68 inch.
        if (unit == 0 && stored == 240) {
            QCOMPARE(child<QLabel>(&dialog, "lbDelayVal1")->text(), QString("173"));
            QCOMPARE(child<QLabel>(&dialog, "lbDelayVal2")->text(), QString("68"));
            QCOMPARE(child<QLabel>(&dialog, "lbDelayUnit2")->text(), QString("inch"));
        }
    }

    void delayGroupModes_data()
    {
        // Types listed in moved follow the typed speaker; the remaining ones are there to stay
        // put. In the front stage row, 3 takes 1, 2, 4 and 5 along, while 6 and 11 keep their
        // delay.
        QTest::addColumn<int>("button");
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<int>("typed");
        QTest::addColumn<QList<int>>("moved");
        QTest::addColumn<QString>("label");  // the English text of the mode's button
        QTest::newRow("front stage") << 1 << QList<int>{3, 1, 2, 4, 5, 6, 11} << 3 << QList<int>{1, 2, 4, 5} << QString("Front");
        QTest::newRow("rear stage") << 2 << QList<int>{16, 17, 11, 20, 6} << 17 << QList<int>{16, 20} << QString("Rear");
        QTest::newRow("subwoofers") << 3 << QList<int>{25, 26, 27, 29} << 25 << QList<int>{26} << QString("Subwoofer");
        QTest::newRow("subwoofer 27 has no group") << 3 << QList<int>{25, 26, 27} << 27 << QList<int>{} << QString("Subwoofer");
        QTest::newRow("whole stage") << 4 << QList<int>{12, 1, 5, 11, 15, 6, 16, 21} << 12 << QList<int>{1, 5, 11, 15} << QString("All");
        QTest::newRow("whole stage, centre") << 4 << QList<int>{22, 21, 24, 23, 25} << 22 << QList<int>{21, 24, 23} << QString("All");
        // Type 1 sits on the tenth output here, so a search for group members that stops short
        // would miss it.
        QTest::newRow("whole stage, member on the last output") << 4 << QList<int>{12, 6, 21, 25, 16, 7, 22, 26, 17, 1} << 12
                                                               << QList<int>{1} << QString("All");
        QTest::newRow("none") << 5 << QList<int>{3, 1, 2} << 3 << QList<int>{} << QString("None");
    }
    void delayGroupModes()
    {
        QFETCH(int, button);
        QFETCH(QList<int>, types);
        QFETCH(int, typed);
        QFETCH(QList<int>, moved);
        QFETCH(QString, label);
        setTypes({});
        editModel([&] {
            for (int i = 0; i < types.size(); ++i) {
                gMac.data.speakerType[i] = uint8_t(types[i]);
                gMac.data.output[i].delay = 10;
            }
        });
        DialogOutSettings dialog;
        QSignalSpy channel(&dialog, &DialogOutSettings::send_Signals_Fun_ChannelChange);
        QCOMPARE(child<QPushButton>(&dialog, QString("btnGroup%1").arg(button))->text(), label);
        QTest::mouseClick(child<QPushButton>(&dialog, QString("btnGroup%1").arg(button)), Qt::LeftButton);
        // Buttons count from 1 and stored modes from 0: btnGroup5, none, is mode 4.
        QCOMPARE(gMac.outSettingsGroup, button - 1);
        QCOMPARE(channel.count(), 1);
        for (int b = 1; b <= 5; ++b)
            QCOMPARE(child<QPushButton>(&dialog, QString("btnGroup%1").arg(b))->styleSheet().contains("#40A8FF"), b == button);
        // Choosing a mode copies nothing by itself.
        for (int i = 0; i < types.size(); ++i)
            QCOMPARE(delayOf(i), 10);
        typeAndReturn(delayEdit(&dialog, typed), "5");
        for (int i = 0; i < types.size(); ++i) {
            const bool expected = types[i] == typed || moved.contains(types[i]);
            QCOMPARE(delayOf(i), expected ? 240 : 10);
            if (moved.contains(types[i]))
                QCOMPARE(delayEdit(&dialog, types[i])->text(), QString("5.000"));
        }
        // The typed speaker's group is drawn pressed.
        for (int t : moved)
            QVERIFY(speakerImage(&dialog, t) != fileImage(speakerArrowImage(ArrowFamily::Left, false, true))
                    && speakerImage(&dialog, t) != fileImage(speakerArrowImage(ArrowFamily::Right, false, true))
                    && speakerImage(&dialog, t) != fileImage(speakerArrowImage(ArrowFamily::Top, false, true))
                    && speakerImage(&dialog, t) != fileImage(speakerArrowImage(ArrowFamily::Down, false, true)));
    }

    void arrowClickTogglesTheOutputOfItsType()
    {
        // Type 7 stands on output 3 while output 0 is current, so the test can tell the clicked
        // speaker's output from the current one. The click mutes output 3 and leaves outCh alone;
        // the signal carries 0 here, not 3.
        setTypes({5, 10, 15, 7, 20});
        editModel([] { gMac.var.outCh = 0; });
        DialogOutSettings dialog;
        QSignalSpy vol(&dialog, &DialogOutSettings::send_Signals_Fun_VolChange);
        QTest::mouseClick(child<QPushButton>(&dialog, "speak7"), Qt::LeftButton);
        QCOMPARE(int(output(3).soundOn), 0);
        QCOMPARE(speakerImage(&dialog, 7), fileImage(":/images/right_normal_mute.png"));
        QCOMPARE(int(gMac.var.outCh), 0);
        QCOMPARE(vol.count(), 1);
        QCOMPARE(vol.at(0).at(0).toInt(), 0);
        QTest::mouseClick(child<QPushButton>(&dialog, "speak7"), Qt::LeftButton);
        QCOMPARE(int(output(3).soundOn), 1);
        QCOMPARE(speakerImage(&dialog, 7), fileImage(":/images/right_normal.png"));
    }

    void rowsShownByOutputCount_data()
    {
        // The number of rows is not always the number of outputs: 7 outputs show all 16 rows and
        // 12 show 14.
        QTest::addColumn<int>("outputs");
        QTest::addColumn<int>("shown");
        QTest::newRow("6") << 6 << 6;
        QTest::newRow("7") << 7 << 16;
        QTest::newRow("8") << 8 << 8;
        QTest::newRow("10") << 10 << 10;
        QTest::newRow("12") << 12 << 14;
        QTest::newRow("16") << 16 << 16;
    }
    void rowsShownByOutputCount()
    {
        QFETCH(int, outputs);
        QFETCH(int, shown);
        gMac.outputCount = uint16_t(outputs);
        DialogOutSettings dialog;
        // isHidden() is asked because the dialog itself is never shown here: isVisible() would be
        // false for all rows.
        for (int ch = 0; ch < 16; ++ch)
            QCOMPARE(row(&dialog, ch)->isHidden(), ch >= shown);
    }

    void unitChangeRewritesTheEditsOnly()
    {
        editModel([] {
            gMac.data.output[6].delay = 139;
            gMac.var.outCh = 6;
        });
        DialogOutSettings dialog;
        QCOMPARE(delayEdit(&dialog, 1)->text(), QString("2.896"));
        // A unit change must not write the rounded display back, so the whole record is compared
        // byte for byte. The rounding is real: 139 / 48 is 2.8958 ms, shown as 2.896.
        const QByteArray before = recordBytes();
        QSignalSpy delay(&dialog, &DialogOutSettings::send_Signals_Fun_DelayChange);
        QSignalSpy channel(&dialog, &DialogOutSettings::send_Signals_Fun_ChannelChange);
        child<QComboBox>(&dialog, "cbDelayUnit")->setCurrentIndex(1);
        QCOMPARE(delayEdit(&dialog, 1)->text(), QString("100"));
        QCOMPARE(child<QLabel>(&dialog, "lbDelayVal1")->text(), QString("2.896"));
        QCOMPARE(child<QLabel>(&dialog, "lbDelayUnit1")->text(), QString("ms"));
        QCOMPARE(child<QLabel>(&dialog, "lbDelayVal2")->text(), QString::number(samplesToInch(139)));
        QCOMPARE(recordBytes(), before);
        QCOMPARE(delay.count() + channel.count(), 0);
    }

    void rowPhaseFlipMakesItsChannelCurrent()
    {
        DialogOutSettings dialog;
        // Both signals feed one list, because the order counts: the phase signal comes first and
        // the channel signal follows. Two separate spies would give counts but not the order.
        QList<QString> order;
        connect(&dialog, &DialogOutSettings::send_Signals_Fun_PhaseChange, [&](int ch) { order << QString("phase %1").arg(ch); });
        connect(&dialog, &DialogOutSettings::send_Signals_Fun_ChannelChange, [&](int ch) { order << QString("channel %1").arg(ch); });
        QTest::mouseClick(child<QPushButton>(row(&dialog, 4), "btnPhase"), Qt::LeftButton);
        QCOMPARE(order, QList<QString>({"phase 4", "channel 4"}));
        QCOMPARE(int(gMac.var.outCh), 4);
        QCOMPARE(int(output(4).phase), 1);
        for (int ch = 0; ch < 10; ++ch)
            QCOMPARE(isRowMarked(row(&dialog, ch)), ch == 4);
        QCOMPARE(child<QLabel>(&dialog, "lbChannelSpeakType")->text(), QString("FC Midrange"));
        QCOMPARE(speakerImage(&dialog, 22), fileImage(":/images/top_press.png"));
    }

    // The wheel works on a delay only while its edit is selected. The delay starts one sample
    // below the limit: without focus nothing moves, then two notches go from 959 to 960 and stay
    // there, yet both send the signal.
    void wheelStepsTheSelectedSpeaker()
    {
        editModel([] {
            gMac.data.output[6].delay = 959;
            gMac.outSettingsGroup = 4;
        });
        DialogOutSettings dialog;
        dialog.show();
        // A widget gets focus only in the active window, and the focus is what selects the speaker
        // here.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QSignalSpy delay(&dialog, &DialogOutSettings::send_Signals_Fun_DelayChange);
        sendWheel(&dialog, 120);
        QCOMPARE(delayOf(6), 959);
        QCOMPARE(delay.count(), 0);
        delayEdit(&dialog, 1)->setFocus();
        QCOMPARE(int(gMac.var.outCh), 6);
        sendWheel(&dialog, 120);
        sendWheel(&dialog, 120);
        QCOMPARE(delayOf(6), 960);
        QCOMPARE(delay.count(), 2);
        sendWheel(&dialog, 120, Qt::ControlModifier);
        QCOMPARE(delay.count(), 2);
        sendWheel(&dialog, -120);
        QCOMPARE(delayOf(6), 959);
        QCOMPARE(delayEdit(&dialog, 1)->text(), QString("19.979"));
        // A release on the picture, outside the edit, ends the wheel's hold.
        QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
        sendWheel(&dialog, 120);
        QCOMPARE(delayOf(6), 959);
    }

    // The edit grabs the keyboard; the dialog must give it back.
    void keyboardGrabEndsWithTheEdit()
    {
        // Tries four ways of leaving the edit: focus to another entry, a release on the picture,
        // hiding, and done(). A grab left behind would send later key presses to this edit,
        // whichever widget has the focus. The edit is focused again before each way, so that there
        // is a grab to lose.
        DialogOutSettings dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QLineEdit *edit = delayEdit(&dialog, 12);
        edit->setFocus();
        QCOMPARE(QWidget::keyboardGrabber(), edit);
        child<QLineEdit>(row(&dialog, 2), "leVol")->setFocus();
        QCOMPARE(QWidget::keyboardGrabber(), nullptr);
        edit->setFocus();
        QCOMPARE(QWidget::keyboardGrabber(), edit);
        QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
        QCOMPARE(QWidget::keyboardGrabber(), nullptr);
        edit->setFocus();
        dialog.hide();
        QCOMPARE(QWidget::keyboardGrabber(), nullptr);
        dialog.show();
        edit->setFocus();
        dialog.done(0);
        QCOMPARE(QWidget::keyboardGrabber(), nullptr);
    }

    // Return in a delay edit presses none of the buttons clicked before it.
    void returnAppliesOnlyTheDelay()
    {
        editModel([] { gMac.outSettingsGroup = 4; });
        DialogOutSettings dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // These clicks leave buttons behind that Return might press again: a mute, a mode and a
        // phase. The phase click on row 3 also moves the current output, so focusing the edit of
        // type 12 must bring it back to output 1.
        QTest::mouseClick(child<QPushButton>(&dialog, "speak12"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&dialog, "btnGroup5"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(row(&dialog, 3), "btnPhase"), Qt::LeftButton);
        delayEdit(&dialog, 12)->setFocus();
        QCOMPARE(int(gMac.var.outCh), 1);
        const QByteArray before = recordBytes();
        const int oldDelay = delayOf(1);
        QSignalSpy channel(&dialog, &DialogOutSettings::send_Signals_Fun_ChannelChange);
        QSignalSpy vol(&dialog, &DialogOutSettings::send_Signals_Fun_VolChange);
        QSignalSpy phase(&dialog, &DialogOutSettings::send_Signals_Fun_PhaseChange);
        typeAndReturn(delayEdit(&dialog, 12), "2");
        QCOMPARE(delayOf(1), 96);
        QCOMPARE(gMac.outSettingsGroup, 4);
        QCOMPARE(int(gMac.var.outCh), 1);
        QCOMPARE(channel.count() + vol.count() + phase.count(), 0);
        // Undoing the one intended change makes the record equal to the earlier bytes, provided
        // Return touched nothing else.
        editModel([&] { gMac.data.output[1].delay = uint16_t(oldDelay); });
        QCOMPARE(recordBytes(), before);
    }

    // --- speaker-map panel

    void panelClickOpensTheDialogModally()
    {
        UIOutSpeakerDelay panel;
        panel.updateUI();
        auto *dialog = panel.findChild<DialogOutSettings *>();
        QVERIFY(dialog);
        QSignalSpy channel(&panel, &UIOutSpeakerDelay::send_Fun_ChannelChange);
        // Set inside the modal loop, because by the time the click returns the dialog is closed
        // again.
        bool wasModal = false;
        closeWhenModal(dialog, [&] { wasModal = dialog->isVisible() && QApplication::activeModalWidget() == dialog; });
        QTest::mouseClick(child<QPushButton>(&panel, "speak22"), Qt::LeftButton);
        QVERIFY(wasModal);
        QVERIFY(dialog->isHidden());
        QCOMPARE(int(gMac.var.outCh), 4);
        QCOMPARE(channel.count(), 1);
        // A speaker no output carries names output 0.
        closeWhenModal(dialog);
        child<QPushButton>(&panel, "speak2")->click();
        QCOMPARE(int(gMac.var.outCh), 0);
    }

    void panelMarksTheDelayGroup_data()
    {
        // The marked group follows from the mode and the current output's type. Output 0 carries
        // 3, and whole-stage mode marks 3, 1, 12, 11 and 15; output 9 carries 15 of the same group
        // and gives the same set. Type 1 in subwoofer mode has no partner and is marked alone.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("pressed");
        // Outputs carry 3, 1, 12, 6, 25, 26, 30, 11, nothing and 15; output 2 is muted.
        QTest::newRow("whole stage, type 3") << 3 << 0 << QList<int>{3, 1, 12, 11, 15};
        QTest::newRow("whole stage, the last output current") << 3 << 9 << QList<int>{3, 1, 12, 11, 15};
        QTest::newRow("subwoofers, type 1") << 2 << 1 << QList<int>{1};
        QTest::newRow("subwoofers, type 25") << 2 << 4 << QList<int>{25, 26};
        QTest::newRow("front stage, type 6") << 0 << 3 << QList<int>{6};
        QTest::newRow("none") << 4 << 0 << QList<int>{3};
        QTest::newRow("current type 30") << 3 << 6 << QList<int>{};
    }
    void panelMarksTheDelayGroup()
    {
        QFETCH(int, mode);
        QFETCH(int, current);
        QFETCH(QList<int>, pressed);
        setTypes({3, 1, 12, 6, 25, 26, 30, 11, 0, 15});
        editModel([&] {
            // Muting output 2, which carries type 12, brings the muted picture into the check,
            // pressed and not pressed.
            gMac.data.output[2].soundOn = 0;
            gMac.outSettingsGroup = mode;
            gMac.var.outCh = uint16_t(current);
        });
        UIOutSpeakerDelay panel;
        panel.updateUI();
        // Types 30 and 0 show no speaker, so ten outputs give eight arrows.
        QCOMPARE(visibleSpeakers(&panel, 29),
                 QStringList({"speak1", "speak3", "speak6", "speak11", "speak12", "speak15", "speak25", "speak26"}));
        const QMap<int, ArrowFamily> family = {{1, ArrowFamily::Left}, {3, ArrowFamily::Left}, {6, ArrowFamily::Right},
            {11, ArrowFamily::Left}, {12, ArrowFamily::Left}, {15, ArrowFamily::Left}, {25, ArrowFamily::Down},
            {26, ArrowFamily::Down}};
        for (auto it = family.begin(); it != family.end(); ++it) {
            const bool muted = it.key() == 12;
            QCOMPARE(speakerImage(&panel, it.key()), fileImage(speakerArrowImage(it.value(), pressed.contains(it.key()), !muted)));
        }
    }

    void panelRelaysTheDialogSignals()
    {
        UIOutSpeakerDelay panel;
        panel.updateUI();
        auto *dialog = panel.findChild<DialogOutSettings *>();
        editModel([] { gMac.var.outCh = 2; gMac.outSettingsGroup = 4; });
        QSignalSpy delay(&panel, &UIOutSpeakerDelay::send_Fun_DelayChange);
        QSignalSpy vol(&panel, &UIOutSpeakerDelay::send_Fun_VolChange);
        typeAndReturn(delayEdit(dialog, 15), "3");  // output 2 carries RL Fullrange
        // Changes the current output behind the dialog's back. setText() and the key sent
        // afterwards do not give the edit focus, so outCh stays at 5 while the delay signal is
        // still sent.
        editModel([] { gMac.var.outCh = 5; });
        delayEdit(dialog, 15)->setText("4");
        QTest::keyClick(delayEdit(dialog, 15), Qt::Key_Return);
        QCOMPARE(delay.count(), 2);
        QCOMPARE(int(gMac.var.outCh), 5);
        sendWheel(row(dialog, 7), -120);
        QCOMPARE(vol.count(), 1);
        QCOMPARE(int(gMac.var.outCh), 7);
    }

    // Dragged text is input like a key: a locked screen's guard refuses it,
    // and a number entry takes none at all; leaving the entry then changes nothing.
    void dropReachesNoEntry_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("onNumber");
        QTest::addColumn<bool>("taken");
        QTest::newRow("volume entry, locked") << true << true << false;
        QTest::newRow("volume entry, unlocked") << false << true << false;
        QTest::newRow("text entry, locked") << true << false << false;
        // The drop itself reaches a plain entry of an unlocked screen.
        QTest::newRow("text entry, unlocked") << false << false << true;
    }
    void dropReachesNoEntry()
    {
        QFETCH(bool, locked);
        QFETCH(bool, onNumber);
        QFETCH(bool, taken);
        // The lock lives in two places, the mark in the first output's encryptBytes and the
        // isEncrypted flag; both are set so that they agree.
        editModel([&] {
            gMac.data.output[0].encryptBytes[0] = locked ? '1' : kDataOpenMark;
            gMac.data.output[3].volume = 600;
        });
        gMac.var.isEncrypted = locked;
        UIOSCH r;
        r.setChannel(3);
        r.updateUI();
        auto *plain = new QLineEdit(&r);
        plain->move(r.width() - plain->width(), 0);
        QVERIFY(showActive(&r));
        QLineEdit *target = onNumber ? child<QLineEdit>(&r, "leVol") : plain;
        const QString shown = target->text();
        target->setFocus(Qt::MouseFocusReason);
        QCOMPARE(dropText(target, "-60"), taken);
        (onNumber ? plain : child<QLineEdit>(&r, "leVol"))->setFocus(Qt::MouseFocusReason);
        // Dropped text lands in front of what was there; the plain entry starts empty, so it holds
        // just -60. The focus has moved to the other entry by now, so a value taken by the volume
        // entry would already have been stored.
        QCOMPARE(target->text(), taken ? "-60" + shown : shown);
        QCOMPARE(volumeOf(3), 600);
    }

    // --- phase and volume widget

    void phaseVolSteps_data()
    {
        // The buttons move the slider, which counts whole dB: raw / 10, with the rest cut off.
        // From 595 the slider stands at 59, so plus gives 60 and 600 while minus gives 58 and 580,
        // a fall of 15 raw units. Two signals are sent when the slider moves and one when it is
        // already at its end, as with plus at 600.
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("slider");
        QTest::addColumn<int>("emitted");
        QTest::newRow("minus at 5") << 5 << "btnOutVolSub" << 0 << 0 << 1;
        QTest::newRow("plus at 595") << 595 << "btnOutVolInc" << 600 << 60 << 2;
        QTest::newRow("plus at 600") << 600 << "btnOutVolInc" << 600 << 60 << 1;
        QTest::newRow("minus at 595 falls to 580") << 595 << "btnOutVolSub" << 580 << 58 << 2;
        QTest::newRow("minus at 600") << 600 << "btnOutVolSub" << 590 << 59 << 2;
    }
    void phaseVolSteps()
    {
        QFETCH(int, start);
        QFETCH(QString, button);
        QFETCH(int, stored);
        QFETCH(int, slider);
        QFETCH(int, emitted);
        editModel([&] {
            gMac.var.outCh = 3;
            gMac.data.output[3].volume = uint16_t(start);
        });
        UIOutPhaseVol widget;
        QSignalSpy changed(&widget, &UIOutPhaseVol::sendDataChange);
        QTest::mouseClick(child<QPushButton>(&widget, button), Qt::LeftButton);
        QCOMPARE(volumeOf(3), stored);
        QCOMPARE(child<QSlider>(&widget, "vsVol")->value(), slider);
        QCOMPARE(changed.count(), emitted);
        QCOMPARE(child<UICircularVol>(&widget, "QWOutVolGP")->value(), stored / 10);
    }

    void phaseVolRefreshShowsWithoutWriting()
    {
        // 595 is no whole dB, so a refresh that let the slider write back would turn it into 590.
        // The slider shows 59, and the gauge prints 59 - 60 = -1.
        editModel([] {
            gMac.var.outCh = 1;
            gMac.data.output[1].volume = 595;
            gMac.data.output[1].phase = 2;
        });
        UIOutPhaseVol widget;
        QSignalSpy changed(&widget, &UIOutPhaseVol::sendDataChange);
        editModel([] { gMac.var.outCh = 1; });
        widget.updateUI();
        QCOMPARE(volumeOf(1), 595);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(child<QSlider>(&widget, "vsVol")->value(), 59);
        QCOMPARE(child<QLabel>(child<UICircularVol>(&widget, "QWOutVolGP"), "lbVol")->text(), QString("-1"));
        QCOMPARE(child<QPushButton>(&widget, "btnPhaseB")->text(), QString("180°"));
        QCOMPARE(iconImage(child<QPushButton>(&widget, "btnPhase")->icon()), fileImage(":/images/phase_press.png"));
        QTest::mouseClick(child<QPushButton>(&widget, "btnPhaseB"), Qt::LeftButton);
        QCOMPARE(int(output(1).phase), 0);
        QCOMPARE(changed.count(), 1);
        // Unlike the refresh, a slider moved from outside does write: 30 is stored as 300 and
        // sends one signal.
        child<QSlider>(&widget, "vsVol")->setValue(30);
        QCOMPARE(volumeOf(1), 300);
        QCOMPARE(changed.count(), 2);
    }

    void gaugeArcs_data()
    {
        // Start and span are in sixteenths of a degree, as QPainter wants them, so 4320 is 270
        // degrees and a full circle is 5760. The sweep runs clockwise from the bottom: 59 of 60 is
        // 354 degrees, split at the right-hand zero into 4320 and 84 * 16 = 1344, which starts at
        // 5760 - 1344 = 4416.
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("volMax");
        QTest::addColumn<QList<int>>("arcs");
        QTest::newRow("59 at 600: two arcs") << 59 << 600 << QList<int>{0, 4320, 4416, 1344};
        QTest::newRow("45 at 600: exactly 270") << 45 << 600 << QList<int>{0, 4320};
        QTest::newRow("0 at 600") << 0 << 600 << QList<int>{4320, 0};
        // Full scale at 660 comes to 270 + 1424 / 16 = 359 degrees, one short of the circle.
        QTest::newRow("66 at 660") << 66 << 660 << QList<int>{0, 4320, 4336, 1424};
        QTest::newRow("59 at 660") << 59 << 660 << QList<int>{0, 4320, 4944, 816};
        QTest::newRow("45 at 660: one arc, single precision") << 45 << 660 << QList<int>{397, 3923};
    }
    void gaugeArcs()
    {
        QFETCH(int, value);
        QFETCH(int, volMax);
        QFETCH(QList<int>, arcs);
        QList<int> got;
        // The leading :: reaches the free function; inside the class the plain name means this
        // test slot.
        for (const GaugeArc &arc : ::gaugeArcs(value, volMax))
            got << arc.start << arc.span;
        QCOMPARE(got, arcs);
    }

    void gaugeShowsDecibels()
    {
        UICircularVol gauge;
        QCOMPARE(child<QLabel>(&gauge, "lbVol")->text(), QString("-4"));
        gauge.setValue(60);
        QCOMPARE(child<QLabel>(&gauge, "lbVol")->text(), QString("0"));
        // An odd size puts the centre on pixel 50, so the probes at 15 and 85 lie equally far from
        // it.
        gauge.resize(101, 101);
        QImage image(101, 101, QImage::Format_ARGB32);
        image.fill(Qt::black);
        gauge.setValue(30);
        gauge.render(&image);
        // Half a turn, clockwise from the bottom: the left side drawn yellow, the right side not.
        auto yellowNear = [&](int x0, int y0) {
            // Looks through 7 by 7 pixels for one that is strongly red with little blue, so a
            // shift by a pixel or smoothing at the arc's edge does no harm. The black ground
            // cannot pass by itself.
            for (int y = y0 - 3; y <= y0 + 3; ++y)
                for (int x = x0 - 3; x <= x0 + 3; ++x)
                    if (QColor(image.pixel(x, y)).red() > 200 && QColor(image.pixel(x, y)).blue() < 80)
                        return true;
            return false;
        };
        QVERIFY(yellowNear(15, 50));
        QVERIFY(!yellowNear(85, 50));
    }

    // --- every widget of this area

    void refreshLeavesDataByteIdentical_data()
    {
        QTest::addColumn<QString>("widget");
        for (const char *w : {"UIOSTitle", "UIOSCH", "DialogOutSettings", "UIOutSpeakerDelay", "UIOutPhaseVol", "UICircularVol"})
            QTest::newRow(w) << w;
    }
    void refreshLeavesDataByteIdentical()
    {
        QFETCH(QString, widget);
        // The values would give away a write-back of rounded figures: 592 on output 3 is no whole
        // dB, its 111 samples are 2.3125 ms, and output 2 has phase 2 rather than 1.
        editModel([] {
            gMac.var.outCh = 3;
            gMac.outSettingsGroup = 3;
            for (int ch = 0; ch < kChannelSlots; ++ch) {
                gMac.data.output[ch].volume = uint16_t(595 - ch);
                gMac.data.output[ch].delay = uint16_t(ch * 37);
                gMac.data.output[ch].phase = uint8_t(ch % 3);
            }
        });
        // Pairs a name with a function that builds the widget and refreshes it. The names must
        // match the rows of the _data() slot, as the lookup goes by text; a new widget needs both
        // entries.
        const WidgetBuilds builds = {
            {"UIOSTitle", [] { return built<UIOSTitle>([](UIOSTitle &t) { t.updateLanguage(); }); }},
            {"UIOSCH", [] { return built<UIOSCH>([](UIOSCH &r) { r.setChannel(3); r.updateUI(); r.setSelected(true); }); }},
            {"DialogOutSettings", [] { return built<DialogOutSettings>([](DialogOutSettings &d) { d.updateLanguage(); d.updateLanguage(); }); }},
            {"UIOutSpeakerDelay", [] { return built<UIOutSpeakerDelay>([](UIOutSpeakerDelay &p) { p.updateUI(); p.updateLanguage(); }); }},
            {"UIOutPhaseVol", [] { return built<UIOutPhaseVol>([](UIOutPhaseVol &v) { v.updateUI(); v.updateUI(); }); }},
            {"UICircularVol", [] { return built<UICircularVol>([](UICircularVol &g) { g.setValue(59); }); }},
        };
        QVERIFY(refreshKeepsData(builds.at(widget)));
    }

    // --- end to end on the simulated amplifier

    void panelEditsReachTheAmplifier()
    {
        const std::unique_ptr<LinkHarness> harness = connectedHarness();
        QVERIFY(harness);

        editModel([] { gMac.outSettingsGroup = 0; });
        // Lists the bytes the edits are meant to change, by output, field offset and size, so the
        // check at the end can tell them from bytes that had to stay. Two delays, one phase and
        // one volume make the four writes expected further down.
        UnitKeptCheck kept;
        for (int ch : {6, 7})
            kept.edited(UnitArea::Output, ch, offsetof(OutputChannel, delay), 2);
        kept.edited(UnitArea::Output, 2, offsetof(OutputChannel, phase), 1);
        kept.edited(UnitArea::Output, 5, offsetof(OutputChannel, volume), 2);
        UIOutSpeakerDelay panel;
        panel.updateUI();
        auto *dialog = panel.findChild<DialogOutSettings *>();
        closeWhenModal(dialog, [dialog] {
            typeAndReturn(delayEdit(dialog, 1), "5");   // output 6, FL Treble; its front-stage group: output 7, FL Mid Bass
            QTest::mouseClick(child<QPushButton>(row(dialog, 2), "btnPhase"), Qt::LeftButton);
            typeAndReturn(child<QLineEdit>(row(dialog, 5), "leVol"), "-12");
        });
        QTest::mouseClick(child<QPushButton>(&panel, "speak1"), Qt::LeftButton);
        // Waits for the edit made last: -12 dB is 480 raw, and its low byte is 480 - 256 = 224.
        QTRY_VERIFY_WITH_TIMEOUT(sim::state(0).live.output[5][250] == uint8_t(480 & 0xff), kLinkWaitMs);
        const sim::UnitState s = sim::state(0);
        QCOMPARE(int(s.live.output[6][252]), 240);
        QCOMPARE(int(s.live.output[7][252]), 240);
        QCOMPARE(int(s.live.output[2][249]), 1);

        sim::FrameFilter writes;
        writes.frameType = FT_WRITE;
        QCOMPARE(sim::framesReceived(0, writes), 4);
        // Model and unit are compared only when the link has gone quiet, as a frame under way
        // could make them differ for a moment.
        QVERIFY(waitForLinkIdle());
        QVERIFY_MODEL_MATCHES_UNIT();
        QVERIFY_MIRROR_MATCHES_UNIT();
        QVERIFY_UNIT_KEPT_UNEDITED(kept);
        QVERIFY(harness->stop());
    }
};

QTEST_MAIN(TestSpeakerPages)
#include "tst_speakerpages.moc"
