#include "InputsTestUtil.h"
#include "ModelFixture.h"
#include "inputs/UIMixItemI.h"
#include "pages/UIMMIX.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

constexpr char kGold[] = "color:#CBAF87";

UIMixItemI *cellAt(QWidget &page, int row, int column)
{
    return page.findChild<UIMixItemI *>(QString("M%1_CH_%2").arg(row).arg(column));
}

bool isSelected(UIMixItemI *cell)
{
    return cell->findChild<QGroupBox *>("groupBox")->styleSheet().contains("border-color:#CBAF87");
}

QList<UIMixItemI *> selectedCells(QWidget &page)
{
    QList<UIMixItemI *> cells;
    for (UIMixItemI *cell : page.findChildren<UIMixItemI *>())
        if (isSelected(cell))
            cells << cell;
    return cells;
}

// Names of the row buttons and column labels shown in gold.
QStringList highlighted(QWidget &page)
{
    QStringList names;
    for (QWidget *w : page.findChildren<QWidget *>(QRegularExpression("^(btnMCH|lbch)_\\d+$")))
        if (w->styleSheet().contains(kGold))
            names << w->objectName();
    names.sort();
    return names;
}

void select(UIMMIX &page, int ch, int id)
{
    QVERIFY(QMetaObject::invokeMethod(&page, "recOpt", Q_ARG(int, ch), Q_ARG(int, id)));
}

int masterByte7()
{
    std::lock_guard<std::mutex> lock(gMac.modelMutex);
    return gMac.data.masterData.shutdownDelay;
}

} // namespace

class TestUIMMIX : public QObject {
    Q_OBJECT

private slots:
    // A page costs seconds to build: the cases that do not look at the state
    // construction leaves share one.
    void initTestCase()
    {
        initScreenTests();
        shared = new UIMMIX(nullptr);
    }
    void cleanupTestCase() { delete shared; }
    void init()
    {
        resetScreenTest();
        // Forget the last selection, so each case's first report goes through.
        select(*shared, -2, -2);
    }

    void constructionShowsTenRowsByEightColumns()
    {
        gMac.var.outCh = 5;
        gMac.var.curMixSource = 9;
        UIMMIX page(nullptr);
        int visible = 0;
        for (UIMixItemI *cell : page.findChildren<UIMixItemI *>())
            visible += cell->isVisibleTo(&page) ? 1 : 0;
        QCOMPARE(page.findChildren<UIMixItemI *>().size(), 464);
        QCOMPARE(visible, 80);
        QVERIFY(cellAt(page, 10, 8)->isVisibleTo(&page));
        QVERIFY(!cellAt(page, 11, 1)->isVisibleTo(&page));
        QVERIFY(!cellAt(page, 1, 9)->isVisibleTo(&page));
        QVERIFY(!page.findChild<QLabel *>("lbch_9")->isVisibleTo(&page));
        QVERIFY(!page.findChild<QPushButton *>("btnOCSelect")->isVisibleTo(&page));
        QVERIFY(!page.findChild<QLabel *>("lbCol")->isVisibleTo(&page));
        QCOMPARE(int(gMac.var.outCh), 0);
        QCOMPARE(int(gMac.var.curMixSource), 0);
        QCOMPARE(selectedCells(page), QList<UIMixItemI *>{cellAt(page, 1, 1)});
        QCOMPARE(highlighted(page), (QStringList{"btnMCH_1", "lbch_1"}));
        QCOMPARE(page.findChild<QPushButton *>("btnMCH_23")->text(), QString("天空声道前左"));
        QCOMPARE(page.findChild<QLabel *>("lbch_16")->text(), QString("OUT16"));
    }

    // Which byte of which output record each cell edits; rows 17 to 29 have none.
    void cellEditsItsByte_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("offset");
        QTest::newRow("high-level 1, OUT3") << 1 << 3 << 264;
        QTest::newRow("row 6") << 6 << 1 << 269;
        QTest::newRow("row 7") << 7 << 1 << 272;
        QTest::newRow("row 10, OUT8") << 10 << 8 << 275;
        QTest::newRow("row 14, hidden") << 14 << 2 << 279;
        QTest::newRow("row 15, hidden") << 15 << 1 << 270;
        QTest::newRow("row 16, hidden") << 16 << 1 << 271;
        QTest::newRow("row 17 has none") << 17 << 1 << -1;
        QTest::newRow("row 29 has none") << 29 << 16 << -1;
    }
    void cellEditsItsByte()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, offset);
        if (offset >= 0)
            setOutputByte(column - 1, offset, 0);
        UIMMIX &page = *shared;
        page.updateUI();
        QByteArray expected = outputRecords();
        if (offset >= 0)
            expected[(column - 1) * int(sizeof(OutputChannel)) + offset] = char(100);
        cellAt(page, row, column)->findChild<QPushButton *>("btnSW")->click();
        QCOMPARE(outputRecords(), expected);
        page.updateUI();
        QCOMPARE(cellAt(page, row, column)->findChild<QLineEdit *>("leVal")->text(), offset >= 0 ? "100" : "0");
    }

    void selection_data()
    {
        QTest::addColumn<int>("ch");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QStringList>("gold");
        QTest::newRow("inside") << 3 << 7 << "M8_CH_4" << QStringList{"btnMCH_8", "lbch_4"};
        QTest::newRow("hidden cell") << 12 << 20 << "M21_CH_13" << QStringList{"btnMCH_21", "lbch_13"};
        QTest::newRow("channel beyond the grid") << 16 << 0 << "" << QStringList{"btnMCH_1"};
        QTest::newRow("source beyond the grid") << 0 << 29 << "" << QStringList{"lbch_1"};
        QTest::newRow("negative") << -1 << -1 << "" << QStringList{};
    }
    void selection()
    {
        QFETCH(int, ch);
        QFETCH(int, id);
        QFETCH(QString, cell);
        QFETCH(QStringList, gold);
        UIMMIX &page = *shared;
        select(page, ch, id);
        QCOMPARE(int(gMac.var.outCh), ch & 0xFFFF);
        QCOMPARE(int(gMac.var.curMixSource), id & 0xFFFF);
        const QList<UIMixItemI *> selected = selectedCells(page);
        if (cell.isEmpty())
            QVERIFY(selected.isEmpty());
        else
            QCOMPARE(selected, QList<UIMixItemI *>{page.findChild<UIMixItemI *>(cell)});
        QCOMPARE(highlighted(page), gold);
    }

    // The cell selected last reports again after another page moved outCh: the
    // model follows it, the page restyles nothing.
    void repeatedReportRestylesNothing()
    {
        UIMMIX &page = *shared;
        select(page, 3, 7);
        gMac.var.outCh = 9;
        page.findChild<QLabel *>("lbch_5")->setStyleSheet(kGold);
        QTest::mouseClick(cellAt(page, 8, 4)->findChild<QLineEdit *>("leVal"), Qt::LeftButton);
        QCOMPARE(int(gMac.var.outCh), 3);
        QCOMPARE(highlighted(page), (QStringList{"btnMCH_8", "lbch_4", "lbch_5"}));
    }

    void pressingACellSelectsIt()
    {
        UIMMIX &page = *shared;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTest::mouseClick(cellAt(page, 4, 6)->findChild<QLineEdit *>("leVal"), Qt::LeftButton);
        QCOMPARE(selectedCells(page), QList<UIMixItemI *>{cellAt(page, 4, 6)});
        QCOMPARE(int(gMac.var.outCh), 5);
        QCOMPARE(int(gMac.var.curMixSource), 3);
        // A refresh shows every cell plain and keeps the header.
        page.updateUI();
        QVERIFY(selectedCells(page).isEmpty());
        QCOMPARE(highlighted(page), (QStringList{"btnMCH_4", "lbch_6"}));
    }

    // The first refresh relabels the rows, in any language; a second one in
    // the same language sets no text.
    void rowTextsFollowTheLanguage()
    {
        struct Case {
            int language;
            int row;
            QString text;
        };
        const QList<Case> cases = {{0, 17, "低电平左"}, {1, 5, "AUX1"}, {1, 9, "Bt-L"}, {1, 23, "Vexil FL"},
                                   {2, 21, "SPDIF L\nSPDIF Koax L"}, {2, 29, ""}};
        for (const int language : {0, 1, 2}) {
            gMac.var.language = uint16_t(language);
            UIMMIX page(nullptr);
            page.updateUI();
            for (const Case &c : cases) {
                if (c.language == language)
                    QCOMPARE(page.findChild<QPushButton *>(QString("btnMCH_%1").arg(c.row))->text(), c.text);
            }
            auto *button = page.findChild<QPushButton *>("btnMCH_1");
            button->setText("marker");
            page.updateUI();
            QCOMPARE(button->text(), QString("marker"));
        }
    }

    void switchTogglesMasterByte7_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("coaxial") << 0 << "Coaxial" << 1 << 0;
        QTest::newRow("optical") << 1 << "Optical" << 0 << 1;
        QTest::newRow("a shutdown delay of 5 s") << 5 << "Optical" << 0 << 1;
    }
    void switchTogglesMasterByte7()
    {
        QFETCH(int, start);
        QFETCH(QString, shown);
        QFETCH(int, first);
        QFETCH(int, second);
        {
            std::lock_guard<std::mutex> lock(gMac.modelMutex);
            gMac.data.masterData.shutdownDelay = uint8_t(start);
        }
        UIMMIX &page = *shared;
        page.updateUI();
        auto *label = page.findChild<QLabel *>("lbCol");
        auto *button = page.findChild<QPushButton *>("btnOCSelect");
        QCOMPARE(label->text(), shown);
        const auto image = [](const char *path) { return QIcon(path).pixmap(28, 14).toImage(); };
        QCOMPARE(button->icon().pixmap(28, 14).toImage(), image(start ? ":/images/switchR.png" : ":/images/switchL.png"));
        button->click();
        QCOMPARE(masterByte7(), first);
        QCOMPARE(label->text(), QString(first ? "Optical" : "Coaxial"));
        button->click();
        QCOMPARE(masterByte7(), second);
    }

private:
    UIMMIX *shared = nullptr;
};

QTEST_MAIN(TestUIMMIX)
#include "tst_uimmix.moc"
