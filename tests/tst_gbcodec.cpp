/*
 * Checks the conversion of preset names, encoded as GB2312 and decoded as GBK, and that an unknown
 * codec gives null.
 */
#include "model/GbCodec.h"

#include <QtTest>

class TestGbCodec : public QObject {
    Q_OBJECT

private slots:
    void missingCodecIsLoggedNotFatal()
    {
        // Must come before the lookup: Qt Test fails the case if this exact debug message never
        // arrives.
        QTest::ignoreMessage(QtDebugMsg, "缺少文本编码 no-such-codec");
        QCOMPARE(findCodec("no-such-codec"), nullptr);
    }

    void presetNameRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Two bytes per ideograph: C4E3, then BAC3.
        QTest::newRow("ideographs") << "你好" << QByteArray::fromHex("C4E3BAC3");
        QTest::newRow("ascii") << "Rock 1" << QByteArray("Rock 1");
        QTest::newRow("empty") << "" << QByteArray();
    }
    void presetNameRoundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QVERIFY(gb2312Codec() && gbkCodec());
        QCOMPARE(encodeGb2312(name), bytes);
        QCOMPARE(decodeGbk(bytes), name);
    }
};

QTEST_GUILESS_MAIN(TestGbCodec)
#include "tst_gbcodec.moc"
