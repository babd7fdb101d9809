/*
 * Works the mix source dialog through its own radio buttons, combo box and OK or cancel button,
 * then checks which source and attenuation the global model holds. Tests put a starting choice
 * into the model before they build the dialog, because it shows what is stored there. All of them
 * share that one model, so it is reset before each test and each data row. Further tests check
 * that a confirmed choice queues no frame and that the texts change with the language.
 */
#include "InputsTestUtil.h"
#include "LinkTestUtil.h"
#include "ModelFixture.h"
#include "link/ChangeSync.h"
#include "mixer/AssistSourceDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

void setAux(int source, int attenuation)
{
    MutexLock lock(gMac.modelMutex);
    gMac.data.auxSourceData.auxSource = uint8_t(source);
    gMac.data.auxSourceData.mainAttenuation = uint8_t(attenuation);
}

// Both bytes are read in one hold of the mutex, so the pair belongs to one state of the model.
QPair<int, int> aux()
{
    MutexLock lock(gMac.modelMutex);
    return {gMac.data.auxSourceData.auxSource, gMac.data.auxSourceData.mainAttenuation};
}



} // namespace

class TestAssistSource : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initScreenTests(); }
    void init() { resetScreenTest(); }

    void showsAndStoresTheChoice_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("attenuation");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("index");
        // An empty radio name means that no source is clicked, and item -1 that no attenuation is
        // picked; OK must then write back what was stored.
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("newSource");
        QTest::addColumn<int>("newAttenuation");
        QTest::newRow("factory bytes written back") << 0 << 0 << 0 << 0 << "" << -1 << 0 << 0;
        QTest::newRow("100 % kept") << 2 << 100 << 2 << 4 << "" << -1 << 2 << 100;
        // The combo's items are 0, 30, 50, 80 and 100 %. 40 is none of them, so item 0 is shown,
        // yet OK without a pick keeps 40.
        QTest::newRow("40 % kept") << 4 << 40 << 4 << 0 << "" << -1 << 4 << 40;
        // Source 255 is off and shows as row 5; the codes 0 to 4 show as the row of the same
        // number.
        QTest::newRow("off and 80 % chosen") << 1 << 0 << 1 << 0 << "radioButton_5" << 3 << 255 << 80;
        QTest::newRow("player chosen") << 255 << 30 << 5 << 1 << "radioButton_4" << -1 << 4 << 30;
        // Each row gives its own code, the first and the last attenuation too.
        QTest::newRow("high level, the first row, and 100 % chosen")
            << 3 << 50 << 3 << 2 << "radioButton_1" << 4 << 1 << 100;
        QTest::newRow("Bluetooth chosen") << 4 << 30 << 4 << 1 << "radioButton_2" << -1 << 2 << 30;
        QTest::newRow("low level and 0 % chosen") << 255 << 80 << 5 << 3 << "radioButton_3" << 0 << 3 << 0;
    }
    void showsAndStoresTheChoice()
    {
        QFETCH(int, source);
        QFETCH(int, attenuation);
        QFETCH(int, row);
        QFETCH(int, index);
        QFETCH(QString, radio);
        QFETCH(int, item);
        QFETCH(int, newSource);
        QFETCH(int, newAttenuation);
        setAux(source, attenuation);
        AssistSourceDialog dialog(nullptr);
        dialog.show();
        QCOMPARE(checkedRow(dialog), row);
        auto *combo = dialog.findChild<QComboBox *>("cbTypeL");
        QCOMPARE(combo->currentIndex(), index);
        if (!radio.isEmpty())
            click(dialog, radio);
        if (item >= 0)
            chooseWithKeys(combo, item);
        // Started after the choices are made, so it counts only what the OK click sends.
        QSignalSpy updated(&dialog, &AssistSourceDialog::updateSource);
        click(dialog, "BtnOK");
        QCOMPARE(aux(), qMakePair(newSource, newAttenuation));
        QCOMPARE(updated.count(), 1);
        QVERIFY(dialog.isHidden());
    }

    void cancelWritesNothing()
    {
        setAux(3, 50);
        AssistSourceDialog dialog(nullptr);
        dialog.show();
        click(dialog, "radioButton_2");
        QSignalSpy updated(&dialog, &AssistSourceDialog::updateSource);
        click(dialog, "BtnCannel");
        QCOMPARE(aux(), qMakePair(3, 50));
        QCOMPARE(updated.count(), 0);
        // The click had moved the mark to another row; updateUI reads the model again and brings
        // back row 3.
        dialog.updateUI();
        QCOMPARE(checkedRow(dialog), 3);
    }

    void reopenedAfterCancelShowsTheStoredAttenuation_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("chosen");  // the combo item picked before the cancel
        QTest::newRow("0 %, 80 % picked") << 0 << 3;
        QTest::newRow("100 %, 0 % picked") << 100 << 0;
    }
    // The user picks another attenuation and cancels; opened again and
    // refreshed, as its owner does, the dialog shows the stored one.
    void reopenedAfterCancelShowsTheStoredAttenuation()
    {
        QFETCH(int, stored);
        QFETCH(int, chosen);
        setAux(3, stored);
        AssistSourceDialog dialog(nullptr);
        dialog.show();
        auto *combo = dialog.findChild<QComboBox *>("cbTypeL");
        chooseWithKeys(combo, chosen);
        // Proves that the pick took effect; without it the last check could pass with nothing for
        // updateUI to restore.
        QCOMPARE(combo->currentIndex(), chosen);
        click(dialog, "BtnCannel");
        QVERIFY(dialog.isHidden());
        dialog.show();
        dialog.updateUI();
        QCOMPARE(combo->currentText(), QString("%1%").arg(stored));
    }

    // The choice stays in the model: the auxiliary block's wire order carries
    // other bytes in its place, so the change sync sends nothing for it.
    void confirmedChoiceIsKeptNotSent()
    {
        AssistSourceDialog dialog(nullptr);
        dialog.show();
        click(dialog, "radioButton_3");
        click(dialog, "BtnOK");
        MutexLock lock(gMac.modelMutex);
        // The unit is marked as connected by hand. The mutex stays held over the sync and the
        // checks, so no other holder of it can take a frame from the queue in between.
        gMac.var.isConnected = true;
        syncChangedParams();
        QVERIFY(gMac.sendQueue.isEmpty());
        QCOMPARE(int(gMac.data.auxSourceData.auxSource), 3);
        // The record of what was sent still has the default source, so it does not claim that the
        // unit holds 3.
        QCOMPARE(gMac.dataSent.auxSourceData.auxSource, gMac.dataDefault.auxSourceData.auxSource);
    }

    void textsFollowTheLanguage()
    {
        AssistSourceDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QString("Mix source"));
        QCOMPARE(dialog.findChild<QLabel *>("lbTitle")->text(), QString("Message"));
        QCOMPARE(dialog.findChild<QPushButton *>("pushButton_5")->text(), QString("OFF"));
        auto *label = dialog.findChild<QLabel *>("label_5");
        // The marker is no text of the dialog. It survives updateUI while the language stays the
        // same and is replaced once the language has changed, so texts are rewritten only on a
        // change.
        label->setText("marker");
        dialog.updateUI();
        QCOMPARE(label->text(), QString("marker"));
        gMac.var.language = 2;
        dialog.updateUI();
        QCOMPARE(label->text(), QString("Dämpfung der Hauptquelle"));
        QCOMPARE(dialog.findChild<QPushButton *>("pushButton_4")->text(), QString("Player"));
    }
};

QTEST_MAIN(TestAssistSource)
#include "tst_assistsource.moc"
