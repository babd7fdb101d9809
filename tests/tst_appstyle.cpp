// The program's style draws group-box frames, button panels and item texts
// with exactly Fusion's pixels.

#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QtTest>

#include <memory>

#include "ImageTestUtil.h"
#include "common/AppStyle.h"

namespace {

// Paints the group-box frame straight through the given style, with no style sheet or window
// involved. The image is four pixels larger each way and the frame starts at (2, 2), so pixels
// drawn outside its rectangle land in the margin and count in the comparison: a 13 by 16 frame
// gets a 17 by 20 image.
QImage frameDrawing(QStyle *style, QGroupBox *box, const QSize &size, const QColor &background,
                    QImage::Format format)
{
    QImage image(size + QSize(4, 4), format);
    image.fill(background);
    QPainter painter(&image);
    QStyleOptionFrame option;
    // initFrom takes the palette and state from the box but also its own rectangle at the origin,
    // so the rectangle must be set after it.
    option.initFrom(box);
    option.rect = QRect(QPoint(2, 2), size);
    // The box goes along as the widget because the frame option has no field for a title or a
    // check box; the titled and checkable rows reach the style only through it.
    style->drawPrimitive(QStyle::PE_FrameGroupBox, &option, &painter, box);
    return image;
}

} // namespace

class TestAppStyle : public QObject
{
    Q_OBJECT

    std::unique_ptr<QStyle> fusion{QStyleFactory::create("Fusion")};
    // Both styles are owned here, since setStyle takes no ownership, and they must outlive the
    // widgets that use them.
    std::unique_ptr<QStyle> app{new AppStyle};

private slots:
    void frameMatchesFusion_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("checkable");

        // The veiled colour is translucent, so the frame has to blend with its alpha as well.
        // Filling a premultiplied image scales the colours by 120/255, which turns 40, 90, 200
        // into about 19, 42, 94.
        const QColor dark("#1D2125"), light(Qt::white), veiled(40, 90, 200, 120);
        const int rgb = QImage::Format_RGB32, premultiplied = QImage::Format_ARGB32_Premultiplied,
                  straight = QImage::Format_ARGB32;
        QTest::newRow("page box, dark") << QSize(1091, 467) << dark << rgb << QString() << false;
        QTest::newRow("band column, dark") << QSize(33, 205) << dark << rgb << QString() << false;
        QTest::newRow("odd size, light") << QSize(97, 41) << light << rgb << QString() << false;
        QTest::newRow("grab, veiled") << QSize(300, 120) << veiled << premultiplied << QString() << false;
        QTest::newRow("clear") << QSize(120, 60) << QColor(Qt::transparent) << premultiplied << QString()
                               << false;
        QTest::newRow("straight alpha") << QSize(64, 64) << veiled << straight << QString() << false;
        QTest::newRow("16-bit") << QSize(64, 64) << dark << int(QImage::Format_RGB16) << QString() << false;
        // By the row names the borders take 12 pixels across and 15 down: 13 by 16 leaves one
        // pixel between them, 12 by 15 none, and a width of 8 cannot even hold the borders.
        QTest::newRow("centre one pixel") << QSize(13, 16) << dark << rgb << QString() << false;
        QTest::newRow("no centre") << QSize(12, 15) << dark << rgb << QString() << false;
        QTest::newRow("narrower than the border") << QSize(8, 40) << light << rgb << QString() << false;
        QTest::newRow("titled") << QSize(200, 90) << dark << rgb << QString("Title") << false;
        QTest::newRow("checkable") << QSize(200, 90) << dark << rgb << QString() << true;
    }

    void frameMatchesFusion()
    {
        QFETCH(QSize, size);
        QFETCH(QColor, background);
        QFETCH(int, format);
        QFETCH(QString, title);
        QFETCH(bool, checkable);
        QGroupBox box(title);
        box.setCheckable(checkable);
        box.resize(size);
        const QImage expected = frameDrawing(fusion.get(), &box, size, background, QImage::Format(format));
        const QImage drawn = frameDrawing(app.get(), &box, size, background, QImage::Format(format));
        QVERIFY2(drawn == expected, qPrintable(firstDifference(drawn, expected)));
    }

    // A page's box as the window draws it: its sheet's background, then the frame.
    void styledBoxMatchesFusion_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("page") << QSize(1091, 467);
        QTest::newRow("editor column") << QSize(35, 240);
    }

    void styledBoxMatchesFusion()
    {
        QFETCH(QSize, size);
        QImage shots[2];
        QStyle *styles[2] = {fusion.get(), app.get()};
        for (int i = 0; i < 2; ++i) {
            // Each style gets a new box, so nothing polished into the first widget reaches the
            // second.
            QGroupBox box;
            box.setStyle(styles[i]);
            box.setStyleSheet("QGroupBox{background-color:#12171B;}");
            box.resize(size);
            shots[i] = box.grab().toImage();
        }
        QVERIFY2(shots[1] == shots[0], qPrintable(firstDifference(shots[1], shots[0])));
    }

    // A sheet that gives buttons a background but no border leaves the panel to
    // Fusion, with a new copy of the palette on every paint. Each state is drawn
    // after the others, so a panel kept for one look cannot stand in for another.
    void sheetButtonPanelMatchesFusion_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QSize>("size");
        QTest::newRow("page black") << QString("background-color:#000000;color:#ffffff;") << QSize(33, 14);
        QTest::newRow("wide grey") << QString("background-color:#333333;color:#dddddd;") << QSize(100, 23);
        // The same palette in each state; only its current group differs.
        QTest::newRow("no sheet") << QString() << QSize(60, 23);
    }

    void sheetButtonPanelMatchesFusion()
    {
        QFETCH(QString, sheet);
        QFETCH(QSize, size);
        struct Look {
            bool enabled, down, isDefault;
        };
        // The last two looks repeat the first two. By then the style has drawn disabled, pressed
        // and default panels, so a panel it kept wrongly would show at steps 4 and 5.
        const Look looks[] = {{true, false, false}, {false, false, false}, {true, true, false},
                              {true, false, true},  {true, false, false}, {false, false, false}};
        QStyle *styles[2] = {fusion.get(), app.get()};
        QPalette groups;
        // Distinct colours tell the palette groups apart; if they were equal, a panel drawn for
        // the wrong group would still match.
        groups.setColor(QPalette::Disabled, QPalette::Button, Qt::red);
        groups.setColor(QPalette::Inactive, QPalette::Button, Qt::blue);
        QPushButton buttons[2];
        for (int i = 0; i < 2; ++i) {
            buttons[i].setStyle(styles[i]);
            buttons[i].setPalette(groups);
            buttons[i].setStyleSheet(sheet);
            buttons[i].resize(size);
        }
        int step = 0;
        for (const Look &look : looks) {
            QImage shots[2];
            for (int i = 0; i < 2; ++i) {
                buttons[i].setEnabled(look.enabled);
                buttons[i].setDown(look.down);
                buttons[i].setDefault(look.isDefault);
                shots[i] = buttons[i].grab().toImage();
            }
            // Nothing changed since the last grab, so this paint may reuse a kept panel where the
            // first had to draw it. It is compared with Fusion's image, as an error present in
            // both of the program's own grabs would otherwise pass.
            const QImage again = buttons[1].grab().toImage();
            QVERIFY2(shots[1] == shots[0], qPrintable(QString("look %1 %2").arg(step).arg(firstDifference(shots[1], shots[0]))));
            QVERIFY2(again == shots[0], qPrintable(QString("look %1 again %2").arg(step).arg(firstDifference(again, shots[0]))));
            ++step;
        }
    }
};

QTEST_MAIN(TestAppStyle)
#include "tst_appstyle.moc"
