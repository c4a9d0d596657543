/*
 * Checks how a name is turned into the capitals used for its pinyin initials. The table of names
 * covers mixed letters, digits, punctuation and the edges of the ideograph range, where a
 * character without an initial is dropped. A second test then walks the whole range one character
 * at a time.
 */
#include "roster/pinyininitials.h"

#include <QtTest>

class TestPinyinInitials : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("letters upper-cased, digit kept, space dropped") << "Ab3 c"
                                                                        << "AB3C";
        QTest::newRow("empty name") << ""
                                    << "";
        QTest::newRow("Chinese name") << "张伟"
                                      << "ZW";
        QTest::newRow("lü reading gives L") << QString::fromUtf8("绿") << "L";
        QTest::newRow("punctuation only") << QString::fromUtf8("·、。!?-_") << "";
        QTest::newRow("punctuation between letters") << QString::fromUtf8("Tom·李") << "TOML";
        QTest::newRow("first ideograph") << QString(QChar(0x4E00)) << "Y";
        QTest::newRow("last ideograph of the table") << QString(QChar(0x9FA5)) << "Y";
        QTest::newRow("ideograph past the table") << QString(QChar(0x9FA6)) << "";
        // Stored as a surrogate pair, so the function sees two code units, neither of them inside
        // the table's range.
        QTest::newRow("ideograph outside the basic plane") << QString::fromUcs4(U"\U00020000") << "";
        QTest::newRow("just below the ideographs") << QString(QChar(0x4DFF)) << "";
        QTest::newRow("full-width letter and digit") << QString::fromUtf8("Ａ１") << "";
        QTest::newRow("accented letter") << QString::fromUtf8("élan") << "LAN";
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(pinyinInitials(name), initials);
    }

    // Every ideograph the table covers gives exactly one capital, never I or V (no Mandarin
    // syllable starts with them; 绿 lǜ must not give V).
    void everyIdeographGivesOneCapital()
    {
        const QString forbidden = QStringLiteral("IV");
        // Covers 20902 characters. The bound lies well below the largest ushort, so the counter
        // cannot wrap.
        for (ushort u = 0x4E00; u <= 0x9FA5; ++u) {
            const QString initial = pinyinInitials(QString(QChar(u)));
            // The size is tested first, so at(0) is never reached on an empty result. The first
            // bad character ends the test and is named in the message.
            if (initial.size() != 1 || initial.at(0) < QLatin1Char('A') || initial.at(0) > QLatin1Char('Z') ||
                forbidden.contains(initial))
                QFAIL(qPrintable(QStringLiteral("U+%1 gives \"%2\"").arg(u, 4, 16).arg(initial)));
        }
    }
};

QTEST_APPLESS_MAIN(TestPinyinInitials)
#include "tst_pinyininitials.moc"
