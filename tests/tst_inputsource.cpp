/*
 * Drives InputSourceDialog by clicking its buttons by name and checks three results together: the
 * row that is checked, the source held in the program's shared state, and how often updateSource
 * is emitted. Each test builds its own dialog on top of that state, and the tests of storing
 * finish by clicking OK or cancel. Because the state is global, it is reset before every test and
 * every data row.
 */
#include "InputsTestUtil.h"
#include "ModelFixture.h"
#include "inputs/InputSourceDialog.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

namespace {



} // namespace

class TestInputSource : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initScreenTests(); }
    void init() { resetScreenTest(); }

    void showsAndStoresTheSource_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("Bluetooth kept") << 2 << 2 << "" << 2;
        // The source number is not always the row number: source 0 shows as row 4, while source 4
        // expects 0, no row checked, and OK must then leave the 4 in place.
        QTest::newRow("coaxial has no row, kept") << 4 << 0 << "" << 4;
        QTest::newRow("optical row") << 0 << 4 << "" << 0;
        QTest::newRow("USB drive chosen") << 1 << 1 << "radioButton_5" << 5;
        QTest::newRow("low-level chosen") << 4 << 0 << "radioButton_3" << 3;
        QTest::newRow("high-level chosen, the first row") << 2 << 2 << "radioButton_1" << 1;
        QTest::newRow("USB drive shown, the last row") << 5 << 5 << "" << 5;
        QTest::newRow("caption button chooses nothing") << 2 << 2 << "pushButton_1" << 2;
    }
    void showsAndStoresTheSource()
    {
        QFETCH(int, stored);
        QFETCH(int, row);
        QFETCH(QString, button);
        QFETCH(int, result);
        setInputSource(stored);
        InputSourceDialog dialog(nullptr);
        QCOMPARE(checkedRow(dialog), row);
        dialog.show();
        // Attached before the clicks, so the count of 1 below also covers rows that choose
        // nothing: OK emits once even when the source stays the same.
        QSignalSpy updated(&dialog, &InputSourceDialog::updateSource);
        if (!button.isEmpty())
            click(dialog, button);
        click(dialog, "BtnOK");
        QCOMPARE(inputSource(), result);
        QCOMPARE(updated.count(), 1);
        QVERIFY(dialog.isHidden());
        QVERIFY(!gMac.var.isSourceChanged);
    }

    void cancelStoresNothing()
    {
        setInputSource(2);
        InputSourceDialog dialog(nullptr);
        dialog.show();
        QSignalSpy updated(&dialog, &InputSourceDialog::updateSource);
        // Row 4 stands for source 0, so a choice stored despite the cancel would read 0 instead of
        // 2.
        click(dialog, "radioButton_4");
        click(dialog, "BtnCannel");
        QCOMPARE(inputSource(), 2);
        QCOMPARE(updated.count(), 0);
        QVERIFY(dialog.isHidden());
    }

    // The source changes elsewhere between showings; OK stores what is shown then.
    void showingRefreshesTheChoice()
    {
        setInputSource(1);
        InputSourceDialog dialog(nullptr);
        setInputSource(3);
        dialog.show();
        QCOMPARE(checkedRow(dialog), 3);
        click(dialog, "BtnOK");
        QCOMPARE(inputSource(), 3);
    }

    void textsFollowTheLanguage()
    {
        InputSourceDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QString("Main source"));
        QCOMPARE(dialog.findChild<QPushButton *>("pushButton_5")->text(), QString("U Disk"));
        gMac.var.language = 2;
        // The dialog already exists when the language changes, so this call has to rewrite its
        // texts.
        dialog.updateUI();
        QCOMPARE(dialog.findChild<QPushButton *>("pushButton_4")->text(), QString("Optisch"));
        QCOMPARE(dialog.findChild<QPushButton *>("BtnCannel")->text(), QString("Abbrechen"));
    }
};

QTEST_MAIN(TestInputSource)
#include "tst_inputsource.moc"
