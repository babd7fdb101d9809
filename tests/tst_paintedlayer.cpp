// A kept drawing is copied only where drawing it again would leave the same
// pixels, and those are the pixels it copies.

#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

#include "common/PaintedLayer.h"

namespace {

// The image is larger than kArea: QRect's inclusive right() and bottom() put the area's last pixel
// at (129, 74), so x = 130 is still a valid pixel for the test that changes something just outside
// the area.
constexpr QSize kSize(160, 90);
const QRect kArea(10, 5, 120, 70);

// Antialiased translucent lines and text: what blends differently when it is
// composited rather than drawn in place.
void drawScene(QPainter &p)
{
    // Fractional coordinates matter here: a line at x = 12.3 covers its pixel columns only partly,
    // so its pixels depend on what lies beneath. All strokes stay inside kArea.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(102, 102, 102, 180), 1.0));
    for (int k = 0; k < 6; ++k)
        p.drawLine(QPointF(12.3 + k * 17.7, 6), QPointF(12.3 + k * 17.7, 70));
    p.setPen(QPen(QColor("#CBAF87"), 1.4));
    p.drawLine(QPointF(11, 60), QPointF(128, 12.5));
    p.setPen(Qt::white);
    p.drawText(20, 40, "20K -12dB");
}

QImage background(const QString &kind, QImage::Format format)
{
    QImage image(kSize, format);
    if (kind == "noise") {
        // The fixed seed gives the same noise on each call. In the premultiplied format no colour
        // channel may exceed alpha, hence qPremultiply; for RGB32 alpha is forced to 255, which
        // leaves the colours as generated.
        QRandomGenerator random(7);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qPremultiply(random.generate() | (format == QImage::Format_RGB32 ? 0xff000000u : 0u)));
        }
    } else {
        // "clear" is no colour name, so it is mapped by hand. Other kinds go to QColor's parser,
        // where eight digits put alpha first: "#7a2858c2" has alpha 0x7a.
        image.fill(QColor(kind == "clear" ? QColor(Qt::transparent) : QColor(kind)));
    }
    return image;
}

QImage drawnDirectly(const QImage &under)
{
    // The painter detaches this copy from the shared data, so the caller's `under` stays unpainted
    // and can be reused.
    QImage image = under;
    QPainter p(&image);
    drawScene(p);
    return image;
}

// Paints through the layer onto a copy of `under`; counts the drawings.
QImage drawnThrough(PaintedLayer &layer, const QImage &under, const QByteArray &key, int *draws,
                    const std::function<void(QPainter &)> &setUp = {})
{
    QImage image = under;
    QPainter p(&image);
    if (setUp)
        setUp(p);
    // The count goes up only when the layer calls back. It is not reset here, so callers compare
    // running totals across several paints.
    layer.paint(p, kArea, key, [&] {
        ++*draws;
        drawScene(p);
    });
    return image;
}

} // namespace

class TestPaintedLayer : public QObject
{
    Q_OBJECT

private slots:
    void sameBackgroundIsCopiedExactly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("format");
        for (const char *kind : {"#1D2125", "#f0f0f0", "noise"})
            QTest::newRow(kind) << QString(kind) << int(QImage::Format_RGB32);
        QTest::newRow("veiled, premultiplied") << QString("#7a2858c2") << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("clear, premultiplied") << QString("clear") << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("noise, premultiplied") << QString("noise") << int(QImage::Format_ARGB32_Premultiplied);
    }

    void sameBackgroundIsCopiedExactly()
    {
        QFETCH(QString, kind);
        QFETCH(int, format);
        const QImage under = background(kind, QImage::Format(format));
        const QImage expected = drawnDirectly(under);
        PaintedLayer layer;
        int draws = 0;
        // The first paint has nothing kept and must draw; the second must give the same pixels
        // while the count stays at 1.
        QCOMPARE(drawnThrough(layer, under, "k", &draws), expected);
        QCOMPARE(drawnThrough(layer, under, "k", &draws), expected);
        QCOMPARE(draws, 1);
    }

    // One pixel of another background, or another key, draws anew.
    void changeDrawsAgain()
    {
        const QImage under = background("#1D2125", QImage::Format_RGB32);
        QImage touched = under;
        // Blue goes from 0x25 to 0x26 in the area's very last pixel, the smallest change at its
        // far corner.
        touched.setPixel(kArea.right(), kArea.bottom(), qRgb(0x1D, 0x21, 0x26));
        PaintedLayer layer;
        int draws = 0;
        drawnThrough(layer, under, "k", &draws);
        QCOMPARE(drawnThrough(layer, touched, "k", &draws), drawnDirectly(touched));
        QCOMPARE(draws, 2);
        drawnThrough(layer, touched, "other", &draws);
        QCOMPARE(draws, 3);
        // A background differing only outside the area is the same background.
        touched.setPixel(kArea.right() + 1, kArea.bottom(), qRgb(255, 0, 0));
        // The red pixel at (130, 74) is part of the expected image too, so the copy must leave it
        // alone.
        QCOMPARE(drawnThrough(layer, touched, "other", &draws), drawnDirectly(touched));
        QCOMPARE(draws, 3);
    }

    // Scaled, clipped or translucent painting is drawn every time.
    void notOneToOneIsDrawn_data()
    {
        QTest::addColumn<int>("setUp");
        QTest::newRow("scaled") << 0;
        QTest::newRow("clipped") << 1;
        QTest::newRow("translucent") << 2;
        QTest::newRow("half-pixel offset") << 3;
    }

    void notOneToOneIsDrawn()
    {
        QFETCH(int, setUp);
        // Key and background are the same in both paints, so only the painter's state can force
        // the second drawing. Value 3 falls to the last branch.
        const auto prepare = [setUp](QPainter &p) {
            if (setUp == 0)
                p.scale(1.25, 1.25);
            else if (setUp == 1)
                p.setClipRect(kArea.adjusted(2, 2, -2, -2));
            else if (setUp == 2)
                p.setOpacity(0.5);
            else
                p.translate(0.5, 0);
        };
        const QImage under = background("#1D2125", QImage::Format_RGB32);
        PaintedLayer layer;
        int draws = 0;
        drawnThrough(layer, under, "k", &draws, prepare);
        drawnThrough(layer, under, "k", &draws, prepare);
        QCOMPARE(draws, 2);
    }
};

// Drawing text needs the application object that this macro creates.
QTEST_MAIN(TestPaintedLayer)
#include "tst_paintedlayer.moc"
