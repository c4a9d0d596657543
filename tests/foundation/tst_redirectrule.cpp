#include "foundation/redirectrule.h"

#include <QtTest>

class TestRedirectRule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void next_data()
    {
        QTest::addColumn<QString>("answered");
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("followed");
        QTest::addColumn<QString>("target"); // empty: refused
        QTest::newRow("absolute") << "http://a.test/p/1.png"
                                  << "http://b.test/x.png" << 0 << "http://b.test/x.png";
        QTest::newRow("relative name") << "http://a.test/p/1.png"
                                       << "2.png" << 0 << "http://a.test/p/2.png";
        QTest::newRow("relative path") << "https://a.test/p/1.png"
                                       << "/q/2.png" << 0 << "https://a.test/q/2.png";
        QTest::newRow("dot dot") << "http://a.test/p/s/1.png"
                                 << "../2.png" << 0 << "http://a.test/p/2.png";
        QTest::newRow("scheme relative keeps https") << "https://a.test/1.png"
                                                     << "//b.test/2.png" << 0 << "https://b.test/2.png";
        QTest::newRow("upgrade") << "http://a.test/1.png"
                                 << "https://a.test/1.png" << 0 << "https://a.test/1.png";
        QTest::newRow("downgrade") << "https://a.test/1.png"
                                   << "http://a.test/1.png" << 0 << "";
        QTest::newRow("downgrade in upper case") << "https://a.test/1.png"
                                                 << "HTTP://a.test/1.png" << 0 << "";
        QTest::newRow("fifth redirect") << "http://a.test/1"
                                        << "2" << 4 << "http://a.test/2";
        QTest::newRow("sixth redirect") << "http://a.test/1"
                                        << "2" << 5 << "";
        QTest::newRow("local file") << "http://a.test/1"
                                    << "file:///etc/passwd" << 0 << "";
        QTest::newRow("ftp") << "http://a.test/1"
                             << "ftp://a.test/1" << 0 << "";
        QTest::newRow("empty") << "http://a.test/1"
                               << "" << 0 << "";
    }
    void next()
    {
        QFETCH(QString, answered);
        QFETCH(QString, location);
        QFETCH(int, followed);
        QFETCH(QString, target);
        QString why;
        const QUrl result = RedirectRule::next(QUrl(answered), QUrl(location), followed, &why);
        QCOMPARE(result.toString(), target);
        QCOMPARE(why.isEmpty(), !target.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRedirectRule)
#include "tst_redirectrule.moc"
