// What every program takes for a web address, and what it takes for a file here.
#include "common/webaddress.h"

#include <QtTest>

class TestWebAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decides_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("web");
        QTest::newRow("http") << "http://127.0.0.1:8080/paper.htm?id=1" << true;
        // The scheme is matched without regard to case.
        QTest::newRow("https, upper case") << "HTTPS://127.0.0.1/a.mp4" << true;
        // A scheme with nothing after its slashes names no host, so it does not count.
        QTest::newRow("no host") << "http://" << false;
        QTest::newRow("empty") << "" << false;
        // "http:/" inside a path must not count, only an address that begins with it.
        QTest::newRow("absolute path") << "/home/teacher/http:/a.html" << false;
        // The scheme alone is not enough either: without the two slashes this is a file name.
        QTest::newRow("relative path named like an address") << "http:a.html" << false;
        QTest::newRow("local file address") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/a.html" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
    }

    void decides()
    {
        QFETCH(QString, location);
        QFETCH(bool, web);
        QCOMPARE(isWebAddress(location), web);
    }
};

// Only strings are compared, so no application object is needed.
QTEST_APPLESS_MAIN(TestWebAddress)
#include "tst_webaddress.moc"
