/*
 * Drives one shared UIMMIX page by clicks, by calls to its recOpt method and by changes to gMac,
 * then compares the model's bytes, the cells' texts and the gold styling. Grid rows are mix
 * sources and columns are outputs; object names count both from 1, while the model and recOpt
 * count from 0. The selection lives in gMac.var.outCh and gMac.var.curMixSource and shows on the
 * page only as style sheets, which the helpers read back. Before each test row init() resets the
 * model and clears the selection, except for the construction test, which has to run first to see
 * the page as built.
 */
#include "InputsTestUtil.h"
#include "ModelFixture.h"
#include "inputs/UIMixItemI.h"
#include "mixer/UIMMIX.h"

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Style of a highlighted row button or column label. A selected cell uses the same color as a
// border instead, so isSelected() looks for a different string.
constexpr char kGold[] = "color:#CBAF87";

// Row and column count from 1, so source 7 on output 3 is cellAt(page, 8, 4). A position outside
// the grid gives null.
UIMixItemI *cellAt(QWidget &page, int row, int column)
{
    return page.findChild<UIMixItemI *>(QString("M%1_CH_%2").arg(row).arg(column));
}

// Reads the style of the cell's inner group box, so it tests what the user sees and not what the
// model holds.
bool isSelected(UIMixItemI *cell)
{
    return cell->findChild<QGroupBox *>("groupBox")->styleSheet().contains("border-color:#CBAF87");
}

// Searches the whole grid, hidden cells included, so comparing the result with a one-cell list
// also proves that no earlier selection stayed gold.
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
    // The anchored pattern takes just the numbered row buttons and column labels, leaving out
    // other widgets that might be gold.
    for (QWidget *w : page.findChildren<QWidget *>(QRegularExpression("^(btnMCH|lbch)_\\d+$")))
        if (w->styleSheet().contains(kGold))
            names << w->objectName();
    // Sorting makes the result independent of the order of the widget tree. It is plain string
    // order, so expected lists put "btnMCH" names before "lbch" names.
    names.sort();
    return names;
}

// Reports a selection as a cell would: ch is the output and id the source, both from 0. The method
// is found by name at run time, so renaming it or changing its int arguments fails here, not in
// the build. A failed QVERIFY leaves only this helper; the calling test goes on, already marked as
// failed.
void select(UIMMIX &page, int ch, int id)
{
    QVERIFY(QMetaObject::invokeMethod(&page, "recOpt", Q_ARG(int, ch), Q_ARG(int, id)));
}

// The field is named shutdownDelay, but the coaxial/optical switch on this page toggles it.
int masterByte7()
{
    MutexLock lock(gMac.modelMutex);
    return gMac.data.masterData.shutdownDelay;
}

} // namespace

class TestUIMMIX : public QObject {
    Q_OBJECT

private slots:
    // A page costs seconds to build, minutes under the sanitizers: the tests
    // share one, and the first looks at what its construction left.
    void initTestCase()
    {
        initScreenTests();
        resetScreenTest();
        // Nonzero on purpose: the first test can then tell that construction itself set both to 0.
        gMac.var.outCh = 5;
        gMac.var.curMixSource = 9;
        // Has no parent, so cleanupTestCase() must delete it.
        shared = new UIMMIX(nullptr);
        // Copied now because later resets and selections overwrite both variables.
        builtOutCh = gMac.var.outCh;
        builtSource = gMac.var.curMixSource;
    }
    void cleanupTestCase() { delete shared; }
    void init()
    {
        // Comparing with a QByteArray compares the characters; two plain char pointers would
        // compare addresses.
        if (QTest::currentTestFunction() == QByteArray("constructionShowsTenRowsByEightColumns"))
            return;
        // Resetting the model does not undo the page's own selection, hence the extra report
        // below. It uses -2 because one selection case reports -1, -1, which would otherwise count
        // as a repeat.
        resetScreenTest();
        // Forget the last selection, so each case's first report goes through.
        select(*shared, -2, -2);
    }

    void constructionShowsTenRowsByEightColumns()
    {
        UIMMIX &page = *shared;
        int visible = 0;
        // The page has not been shown yet, so isVisible() would be false for every cell.
        // isVisibleTo() tells whether a cell would appear once the page does.
        for (UIMixItemI *cell : page.findChildren<UIMixItemI *>())
            visible += cell->isVisibleTo(&page) ? 1 : 0;
        // All 29 rows of 16 cells exist, 464 in total, though only 10 by 8 of them are visible.
        QCOMPARE(page.findChildren<UIMixItemI *>().size(), 464);
        QCOMPARE(visible, 80);
        // The last visible cell and its first hidden neighbours below and to the right pin the
        // edges of the visible block.
        QVERIFY(cellAt(page, 10, 8)->isVisibleTo(&page));
        QVERIFY(!cellAt(page, 11, 1)->isVisibleTo(&page));
        QVERIFY(!cellAt(page, 1, 9)->isVisibleTo(&page));
        QVERIFY(!page.findChild<QLabel *>("lbch_9")->isVisibleTo(&page));
        QVERIFY(!page.findChild<QPushButton *>("btnOCSelect")->isVisibleTo(&page));
        QVERIFY(!page.findChild<QLabel *>("lbCol")->isVisibleTo(&page));
        // Both started at 5 and 9 in initTestCase(), so 0 here comes from the constructor.
        QCOMPARE(builtOutCh, 0);
        QCOMPARE(builtSource, 0);
        QCOMPARE(selectedCells(page), QList<UIMixItemI *>{cellAt(page, 1, 1)});
        QCOMPARE(highlighted(page), (QStringList{"btnMCH_1", "lbch_1"}));
        // Row 23 and column 16 lie outside the visible block, yet their texts are set.
        QCOMPARE(page.findChild<QPushButton *>("btnMCH_23")->text(), QString("天空声道前左"));
        QCOMPARE(page.findChild<QLabel *>("lbch_16")->text(), QString("OUT16"));
    }

    // The page's widgets are found by name: the frame, the 29 rows in order
    // with their oddly numbered layouts, and the header below the scroll area.
    void formTree()
    {
        UIMMIX &page = *shared;
        // The cells' own forms reuse layout names: reach each layout through its widget.
        const auto layoutOf = [](QWidget *widget, const char *name) {
            // Gives null for a missing widget, a missing layout or a different name, so the
            // caller's one QVERIFY covers all three.
            QLayout *layout = widget ? widget->layout() : nullptr;
            return layout && layout->objectName() == name ? layout : nullptr;
        };
        auto *gbCon = page.findChild<QGroupBox *>("gbCon", Qt::FindDirectChildrenOnly);
        auto *gbOutCh = page.findChild<QGroupBox *>("gbOutCh");
        QVERIFY(gbCon && gbOutCh);
        auto *contents = page.findChild<QWidget *>("scrollAreaWidgetContents");
        auto *rows = qobject_cast<QVBoxLayout *>(layoutOf(contents, "verticalLayout_3"));
        QVERIFY(rows);
        QCOMPARE(rows->spacing(), 18);
        QCOMPARE(rows->count(), 29);
        // Number in the layout name of each row, indexed by row - 1; 0 stands for the name without
        // a suffix. Row 5 is "horizontalLayout_30". Numbers 5 and 31 are absent because the header
        // and the switch cell use them.
        const int layoutNumber[29] = {0,  2,  3,  4,  30, 29, 28, 8,  15, 27, 26, 25, 24, 17, 18,
                                      23, 22, 21, 20, 19, 7,  6,  9,  10, 13, 12, 14, 16, 11};
        for (int n = 1; n <= 29; ++n) {
            auto *box = qobject_cast<QGroupBox *>(rows->itemAt(n - 1)->widget());
            QVERIFY(box);
            QCOMPARE(box->objectName(), QString("gbMixCh_%1").arg(n));
            QCOMPARE(box->parentWidget()->objectName(), QString("scrollAreaWidgetContents"));
            QVERIFY(box->title().isEmpty());
            QLayout *row = box->layout();
            const int k = layoutNumber[n - 1];
            QCOMPARE(row->objectName(), k ? QString("horizontalLayout_%1").arg(k) : QString("horizontalLayout"));
            // One row button followed by 16 cells. With the button at index 0, the cell of column
            // c sits at index c.
            QCOMPARE(row->count(), 17);
            QCOMPARE(row->contentsMargins(), QMargins(6, 0, 6, 0));
            if (n == 8 || n == 29)
                QCOMPARE(row->spacing(), 6);
            auto *button = qobject_cast<QPushButton *>(row->itemAt(0)->widget());
            QVERIFY(button);
            QCOMPARE(button->objectName(), QString("btnMCH_%1").arg(n));
            QCOMPARE(button->minimumWidth(), 120);
            for (int c = 1; c <= 16; ++c) {
                QWidget *cell = row->itemAt(c)->widget();
                QCOMPARE(cell, cellAt(page, n, c));
                QCOMPARE(cell->parentWidget(), box);
                QCOMPARE(cell->maximumSize(), QSize(600, 200));
                QVERIFY(cell->minimumWidth() == 60 && cell->minimumHeight() >= 20);
            }
        }
        auto *frame = qobject_cast<QVBoxLayout *>(layoutOf(gbCon, "verticalLayout"));
        QVERIFY(frame);
        // The header is outside the scroll area, so the column labels stay in place while the rows
        // scroll.
        QCOMPARE(frame->count(), 2);
        QCOMPARE(frame->itemAt(0)->widget()->objectName(), QString("scrollArea"));
        QCOMPARE(frame->itemAt(1)->widget()->objectName(), QString("gbOutCh"));
        QCOMPARE(frame->parentWidget()->objectName(), QString("gbCon"));
        QCOMPARE(page.layout()->objectName(), QString("verticalLayout_2"));
        QCOMPARE(page.layout()->itemAt(0)->widget()->objectName(), QString("gbCon"));
        QLayout *header = layoutOf(gbOutCh, "horizontalLayout_5");
        QVERIFY(header);
        // The same 17 slots as a row: the switch box stands where the rows have their button, and
        // the labels follow in column order.
        QCOMPARE(header->count(), 17);
        QCOMPARE(header->itemAt(0)->widget()->objectName(), QString("groupBox"));
        for (int c = 1; c <= 16; ++c) {
            auto *label = qobject_cast<QLabel *>(header->itemAt(c)->widget());
            QVERIFY(label);
            QCOMPARE(label->objectName(), QString("lbch_%1").arg(c));
            QCOMPARE(label->font().pointSize(), 11);
        }
        // Every cell has a "groupBox" too, so the search starts at the header and takes direct
        // children only.
        auto *switchBox = gbOutCh->findChild<QGroupBox *>("groupBox", Qt::FindDirectChildrenOnly);
        QLayout *switchCell = layoutOf(switchBox, "horizontalLayout_31");
        QVERIFY(switchCell);
        QCOMPARE(switchCell->count(), 4);
        // Spacers at both ends hold the label and the button between them.
        QVERIFY(switchCell->itemAt(0)->spacerItem() && switchCell->itemAt(3)->spacerItem());
        QCOMPARE(switchCell->itemAt(1)->widget()->objectName(), QString("lbCol"));
        QCOMPARE(switchCell->itemAt(2)->widget()->objectName(), QString("btnOCSelect"));
        QCOMPARE(page.minimumSize(), QSize(1260, 350));
        QCOMPARE(gbOutCh->maximumHeight(), 60);
    }

    // Which byte of which output record each cell edits; rows 17 to 29 have none.
    void cellEditsItsByte_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // Offset of the byte inside one OutputChannel record, or -1 for a row that edits nothing.
        QTest::addColumn<int>("offset");
        QTest::newRow("high-level 1, OUT3") << 1 << 3 << 264;
        QTest::newRow("row 6") << 6 << 1 << 269;
        // The offsets do not simply follow the rows: rows 1 to 6 start at 264, row 7 jumps to 272,
        // and rows 15 and 16 go back to the skipped 270 and 271.
        QTest::newRow("row 7") << 7 << 1 << 272;
        QTest::newRow("row 10, OUT8") << 10 << 8 << 275;
        QTest::newRow("row 14, hidden") << 14 << 2 << 279;
        QTest::newRow("row 15, hidden") << 15 << 1 << 270;
        QTest::newRow("row 16, hidden") << 16 << 1 << 271;
        // The column picks the record and never shifts the offset: column 16 edits byte 271 of
        // record 15, just as column 1 does in record 0.
        QTest::newRow("row 16 of the last column, hidden") << 16 << 16 << 271;
        QTest::newRow("row 1 of the last column, hidden") << 1 << 16 << 264;
        QTest::newRow("row 17 has none") << 17 << 1 << -1;
        QTest::newRow("row 29 has none") << 29 << 16 << -1;
    }
    void cellEditsItsByte()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, offset);
        // Starts the byte at 0, so the click has to turn it to 100.
        if (offset >= 0)
            setOutputByte(column - 1, offset, 0);
        UIMMIX &page = *shared;
        page.updateUI();
        // Taken after the refresh and before the click. All records are compared, so a write to a
        // wrong output or a neighbouring byte fails as well; for row 10 and column 8 the one byte
        // allowed to change is at 7 * sizeof(OutputChannel) + 275.
        QByteArray expected = outputRecords();
        if (offset >= 0)
            expected[(column - 1) * int(sizeof(OutputChannel)) + offset] = char(100);
        // click() also works on a hidden button, which the rows and columns outside the visible
        // block need.
        cellAt(page, row, column)->findChild<QPushButton *>("btnSW")->click();
        QCOMPARE(outputRecords(), expected);
        page.updateUI();
        // A row without a byte goes back to "0" on refresh, since its click stored nothing.
        QCOMPARE(cellAt(page, row, column)->findChild<QLineEdit *>("leVal")->text(), offset >= 0 ? "100" : "0");
        // A refresh shows what the record holds now.
        if (offset >= 0)
            setOutputByte(column - 1, offset, 37);
        page.updateUI();
        QCOMPARE(cellAt(page, row, column)->findChild<QLineEdit *>("leVal")->text(), offset >= 0 ? "37" : "0");
    }

    void selection_data()
    {
        QTest::addColumn<int>("ch");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QStringList>("gold");
        // Output 3 and source 7 counted from 0 are column 4 and row 8 in the names.
        QTest::newRow("inside") << 3 << 7 << "M8_CH_4" << QStringList{"btnMCH_8", "lbch_4"};
        QTest::newRow("hidden cell") << 12 << 20 << "M21_CH_13" << QStringList{"btnMCH_21", "lbch_13"};
        QTest::newRow("first cell") << 0 << 0 << "M1_CH_1" << QStringList{"btnMCH_1", "lbch_1"};
        QTest::newRow("last cell") << 15 << 28 << "M29_CH_16" << QStringList{"btnMCH_29", "lbch_16"};
        // The two halves are judged separately: output 16 has no column, so no cell or label turns
        // gold, but source 0 still highlights its row button.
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
        // The model keeps 16 bits, so -1 is expected back as 65535.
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
        // A marker: restyling the header would clear this gold, so finding it afterwards shows
        // that the page left its styles alone.
        page.findChild<QLabel *>("lbch_5")->setStyleSheet(kGold);
        // Row 8, column 4 is the cell selected above, so outCh has to return from 9 to 3.
        QTest::mouseClick(cellAt(page, 8, 4)->findChild<QLineEdit *>("leVal"), Qt::LeftButton);
        QCOMPARE(int(gMac.var.outCh), 3);
        QCOMPARE(highlighted(page), (QStringList{"btnMCH_8", "lbch_4", "lbch_5"}));
    }

    void pressingACellSelectsIt()
    {
        UIMMIX &page = *shared;
        // The page must be on screen before a real mouse press is sent to it.
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The press lands on the line edit inside the cell and must still select the cell: row 4
        // and column 6 give source 3 and output 5.
        QTest::mouseClick(cellAt(page, 4, 6)->findChild<QLineEdit *>("leVal"), Qt::LeftButton);
        QCOMPARE(selectedCells(page), QList<UIMixItemI *>{cellAt(page, 4, 6)});
        QCOMPARE(int(gMac.var.outCh), 5);
        QCOMPARE(int(gMac.var.curMixSource), 3);
        // A refresh shows every cell plain and keeps the header.
        page.updateUI();
        QVERIFY(selectedCells(page).isEmpty());
        QCOMPARE(highlighted(page), (QStringList{"btnMCH_4", "lbch_6"}));
    }

    // A refresh after a language change relabels the rows; a second one in
    // the same language sets no text.
    void rowTextsFollowTheLanguage()
    {
        struct Case {
            int language;
            int row;
            QString text;
        };
        // Rows beyond the visible ten are checked too, because hidden rows are relabelled as well.
        // A text may span two lines.
        const QList<Case> cases = {{0, 17, "低电平左"}, {1, 5, "AUX1"}, {1, 9, "Bt-L"}, {1, 23, "Vexil FL"},
                                   {2, 21, "SPDIF L\nSPDIF Koax L"}, {2, 29, "Vexil SUBW R"}};
        UIMMIX &page = *shared;
        page.updateUI();
        // Each language differs from the one before it, so every step is a real change.
        for (const int language : {2, 0, 1}) {
            gMac.var.language = uint16_t(language);
            page.updateUI();
            for (const Case &c : cases) {
                if (c.language == language)
                    QCOMPARE(page.findChild<QPushButton *>(QString("btnMCH_%1").arg(c.row))->text(), c.text);
            }
            auto *button = page.findChild<QPushButton *>("btnMCH_1");
            // Row 1 is in none of the cases above. The marker survives only if the second refresh
            // sets no text, and the next language change replaces it.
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
        // Any nonzero byte shows as optical. The first click makes it 0 and the second makes it 1;
        // the 5 does not come back.
        QTest::newRow("a shutdown delay of 5 s") << 5 << "Optical" << 0 << 1;
    }
    void switchTogglesMasterByte7()
    {
        QFETCH(int, start);
        QFETCH(QString, shown);
        QFETCH(int, first);
        QFETCH(int, second);
        {
            // The braces release the lock before the page refreshes and before masterByte7() takes
            // the same mutex.
            MutexLock lock(gMac.modelMutex);
            gMac.data.masterData.shutdownDelay = uint8_t(start);
        }
        UIMMIX &page = *shared;
        page.updateUI();
        auto *label = page.findChild<QLabel *>("lbCol");
        auto *button = page.findChild<QPushButton *>("btnOCSelect");
        QCOMPARE(label->text(), shown);
        // Icons have no comparison of their own, so both are rendered at one size and compared
        // pixel by pixel.
        const auto image = [](const char *path) { return QIcon(path).pixmap(28, 14).toImage(); };
        QCOMPARE(button->icon().pixmap(28, 14).toImage(), image(start ? ":/images/switchR.png" : ":/images/switchL.png"));
        // No refresh follows, so the click itself has to update the label.
        button->click();
        QCOMPARE(masterByte7(), first);
        QCOMPARE(label->text(), QString(first ? "Optical" : "Coaxial"));
        button->click();
        QCOMPARE(masterByte7(), second);
    }

private:
    UIMMIX *shared = nullptr;
    // Starts at -1, so the 0 the first test expects can come only from initTestCase().
    int builtOutCh = -1;
    int builtSource = -1;
};

QTEST_MAIN(TestUIMMIX)
#include "tst_uimmix.moc"
