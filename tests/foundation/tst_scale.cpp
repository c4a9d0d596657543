/*
 * Checks how sizes and fonts scale with screen width and dpi, and how Chinese characters map to
 * pinyin initials. The data functions feed rows to the test of the same name. The scaling helpers
 * take no rate of their own: they read what setScaleRates last stored, so a test sets the rates
 * first and puts back 96 dpi and 1920 afterwards.
 */
#include "foundation/globals.h"
#include "foundation/scale.h"

#include <QtTest>

class TestScale : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rates_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<float>("rate");
        // 800 and 801 pin the step: 800 itself still gets the lowest rate.
        QTest::newRow("800") << 800 << 0.588f;
        QTest::newRow("801") << 801 << 0.75f;
        QTest::newRow("1024") << 1024 << 0.75f;
        QTest::newRow("1366") << 1366 << 0.9f;
        QTest::newRow("1680") << 1680 << 0.9f;
        // Here the rate is proportional: 1800 / 1920 = 0.9375.
        QTest::newRow("1800") << 1800 << 0.9375f;
        QTest::newRow("1920") << 1920 << 1.0f;
        QTest::newRow("2560") << 2560 << float(2560.0 / 1920.0);
    }
    void rates()
    {
        QFETCH(int, width);
        QFETCH(float, rate);
        // QCOMPARE compares floats with a relative tolerance, not bit for bit.
        QCOMPARE(screenScaleRateForWidth(width), rate);
    }

    void helpers_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<QString>("function");
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("expected");
        QTest::newRow("1920 int") << 1920 << 96.0 << "int" << 123 << 123;
        // Font sizes come out one above the truncated product: 16 gives 17 here, and 14.4 gives 15
        // at 1366.
        QTest::newRow("1920 font px") << 1920 << 96.0 << "px" << 16 << 17;
        QTest::newRow("1920 font pt") << 1920 << 96.0 << "pt" << 12 << 13;
        QTest::newRow("1366 font px") << 1366 << 96.0 << "px" << 16 << 15;
        // 0.9f is slightly below 0.9: a float product rounds to 36, a double one would truncate to
        // 35.
        QTest::newRow("1366 int 40 in float") << 1366 << 96.0 << "int" << 40 << 36;
        QTest::newRow("800 int") << 800 << 96.0 << "int" << 100 << 58;
        QTest::newRow("1024 int") << 1024 << 96.0 << "int" << 10 << 7;
        QTest::newRow("2560 int 16") << 2560 << 96.0 << "int" << 16 << 21;
        QTest::newRow("2560 int 300") << 2560 << 96.0 << "int" << 300 << 400;
        // Higher dpi shrinks points: 12 * 96 / 144 = 8, then one more.
        QTest::newRow("144 dpi font pt") << 1920 << 144.0 << "pt" << 12 << 9;
        // Truncation, not floor: -13.5 becomes -13.
        QTest::newRow("negative truncates to zero") << 1366 << 96.0 << "int" << -15 << -13;
    }
    void helpers()
    {
        QFETCH(int, width);
        QFETCH(double, dpi);
        QFETCH(QString, function);
        QFETCH(int, input);
        QFETCH(int, expected);
        setScaleRates(dpi, width);
        // Any name other than "int" or "px" is tested as points.
        const int got = function == "int"  ? scaledInt(input)
                        : function == "px" ? scaledFontPixelSize(input)
                                           : scaledFontPointSize(input);
        QCOMPARE(got, expected);
        setScaleRates(96, 1920);
    }

    void rectAndSize()
    {
        setScaleRates(96, 1366);
        QCOMPARE(scaledSize(QSize(40, 100)), QSize(36, 90));
        // The position scales along with the size.
        QCOMPARE(scaledRect(QRect(10, 20, 40, 100)), QRect(9, 18, 36, 90));
        setScaleRates(96, 1920);
    }

    void pinyinTable()
    {
        // Both ends count, giving 20902 entries.
        QCOMPARE(g_pinyinInitialTable.size(), 0x9FA5 - 0x4E00 + 1);
        for (QChar c : g_pinyinInitialTable)
            QVERIFY(c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        const QString names = QStringLiteral("中国李王张刘陈杨赵黄周吴");
        QCOMPARE(QString(pinyinInitial(names[0])) + pinyinInitial(names[1]), QStringLiteral("ZG"));
        QString initials;
        for (QChar c : names)
            initials += pinyinInitial(c);
        QCOMPARE(initials, QStringLiteral("ZGLWZLCYZHZW"));
        QVERIFY(pinyinInitial(QLatin1Char('A')).isNull());
        // One past the table's last character: null, not a read beyond its end.
        QVERIFY(pinyinInitial(QChar(0x9FA6)).isNull());
        QCOMPARE(pinyinInitial(QChar(0x9FA5)).isNull(), false);
    }
};

QTEST_GUILESS_MAIN(TestScale)
#include "tst_scale.moc"
