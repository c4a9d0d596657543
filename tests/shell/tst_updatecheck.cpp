// The version check against a fake platform on loopback: the two answers, what they announce
// against the installed code, their failures and time-outs, and a check that never overlaps
// another check or a download.
#include "logcapture.h"
#include "updatefixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// A fixture is built per row, the fake platform's answers are changed, and only then does an
// Updater run a check. A check makes two requests in turn: /appversion.htm gives an address, and
// the record read from there carries version_code and version_name. The tests watch the three
// signals a check can end in and count the requests that reached the platform, which shows what
// was not asked. Answers and settings have to be in place before start(), and the fixture is
// declared first so that it outlives the updater.
class TestUpdateCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A row leaves the fault empty to test the comparison of versions, or names the faulty answer
    // first ("url" or "record") and then what is wrong with it. outcome() takes the string apart
    // in that order. The expected results fit an installed code of 5: 6 is new, 5 and 4 are not,
    // and the name has no say.
    void outcome_data()
    {
        QTest::addColumn<QVariant>("code");    // announced version_code; invalid: member missing
        QTest::addColumn<QString>("name");     // announced version_name
        QTest::addColumn<QString>("fault");    // which answer goes wrong, and how
        QTest::addColumn<QString>("expected"); // "new", "none" or "failed"
        QTest::newRow("higher code, lower name") << QVariant(6) << "1.0"
                                                 << ""
                                                 << "new";
        QTest::newRow("equal code, higher name") << QVariant(5) << "9.9"
                                                 << ""
                                                 << "none";
        QTest::newRow("lower code, higher name") << QVariant(4) << "9.9"
                                                 << ""
                                                 << "none";
        // A valid record that lacks version_code counts as no news, not as a failed check.
        QTest::newRow("record without a code") << QVariant() << "9.9"
                                               << ""
                                               << "none";
        QTest::newRow("code other than 0") << QVariant(6) << "6.0"
                                           << "url code 1"
                                           << "failed";
        QTest::newRow("address answer not JSON") << QVariant(6) << "6.0"
                                                 << "url html"
                                                 << "failed";
        QTest::newRow("address answer empty") << QVariant(6) << "6.0"
                                              << "url empty"
                                              << "failed";
        QTest::newRow("address answer without an address") << QVariant(6) << "6.0"
                                                           << "url missing"
                                                           << "failed";
        QTest::newRow("address answer never comes") << QVariant(6) << "6.0"
                                                    << "url silent"
                                                    << "failed";
        // Addresses other than http and https are not followed: nothing is read from them.
        QTest::newRow("address file:") << QVariant(6) << "6.0"
                                       << "url file:///etc/os-release"
                                       << "failed";
        QTest::newRow("address ftp:") << QVariant(6) << "6.0"
                                      << "url ftp://127.0.0.1/version.htm"
                                      << "failed";
        // This address carries its record in itself, with a code above the installed one. No
        // server would be asked if it were followed, so the request count alone could not show it;
        // the failed signal has to.
        QTest::newRow("address data:") << QVariant(6) << "6.0"
                                       << "url data:application/json,%7B%22version_code%22%3A6%7D"
                                       << "failed";
        QTest::newRow("record not JSON") << QVariant(6) << "6.0"
                                         << "record html"
                                         << "failed";
        QTest::newRow("record empty") << QVariant(6) << "6.0"
                                      << "record empty"
                                      << "failed";
        // Valid JSON is not enough. The top level has to be an object: an array fails the check,
        // while an object without a code merely brings no news.
        QTest::newRow("record a JSON array") << QVariant(6) << "6.0"
                                             << "record array"
                                             << "failed";
        QTest::newRow("record never comes") << QVariant(6) << "6.0"
                                            << "record silent"
                                            << "failed";
    }
    void outcome()
    {
        QFETCH(QVariant, code);
        QFETCH(QString, name);
        QFETCH(QString, fault);
        QFETCH(QString, expected);
        UpdateFixture f;
        // Short, so that the rows whose answer never comes fail after half a second, well inside
        // the 10 seconds allowed for a signal below.
        f.checkTimeoutMs = 500;
        // An invalid QVariant stands for a missing member. Inserting its toInt() would announce
        // code 0, which is a different case.
        if (code.isValid())
            f.announced.insert(QStringLiteral("version_code"), code.toInt());
        else
            f.announced.remove(QStringLiteral("version_code"));
        f.announced.insert(QStringLiteral("version_name"), name);
        const QString urlPath = QStringLiteral("/appversion.htm");
        const QString recordPath = QStringLiteral("/version.htm");
        const QString path = fault.startsWith(QLatin1String("url")) ? urlPath : recordPath;
        if (fault == QLatin1String("url code 1"))
            f.platform.setCode(FakePlatform::Platform, urlPath, 1, QStringLiteral("unknown app"));
        else if (fault.endsWith(QLatin1String(" html")))
            f.platform.setBody(FakePlatform::Platform, path, "<html><body>502 Bad Gateway</body></html>");
        else if (fault.endsWith(QLatin1String(" empty")))
            f.platform.setBody(FakePlatform::Platform, path, "");
        else if (fault == QLatin1String("url missing"))
            f.platform.setBody(FakePlatform::Platform, path, R"({"code":0,"msg":"","obj":{}})");
        else if (fault == QLatin1String("record array"))
            f.platform.setBody(FakePlatform::Platform, path, "[6]");
        else if (fault.endsWith(QLatin1String(" silent")))
            f.platform.setDelay(FakePlatform::Platform, path, -1);
        else if (fault.startsWith(QLatin1String("url ")) && fault.contains(QLatin1Char(':')))
            f.platform.setBody(
                FakePlatform::Platform, path,
                QJsonDocument(
                    QJsonObject{{"code", 0}, {"msg", ""}, {"obj", QJsonObject{{"url", fault.mid(4)}}}})
                    .toJson());

        std::unique_ptr<Updater> updater = f.makeUpdater();
        QSignalSpy failed(updater.get(), &Updater::check_version_failed);
        QSignalSpy none(updater.get(), &Updater::no_new_version);
        QSignalSpy found(updater.get(), &Updater::new_version);
        updater->start();
        // The sum ends the wait on whichever signal comes, and the three comparisons below tell
        // which one it was. Two signals at once would push the sum past 1 and fail here.
        QTRY_COMPARE_WITH_TIMEOUT(failed.size() + none.size() + found.size(), 1, 10000);
        QCOMPARE(failed.size(), expected == QLatin1String("failed") ? 1 : 0);
        QCOMPARE(none.size(), expected == QLatin1String("none") ? 1 : 0);
        QCOMPARE(found.size(), expected == QLatin1String("new") ? 1 : 0);
        if (!found.isEmpty()) {
            QCOMPARE(found.first().at(0).toString(), name);
            QCOMPARE(found.first().at(1).toString(), QStringLiteral("修复了若干问题"));
            QCOMPARE(updater->versionName(), name);
        }
        QCOMPARE(updater->state(), int(Updater::Idle));
        // A fault in the first answer has to stop the check before the record is asked for. In the
        // other rows the record is asked for exactly once, even when it never comes, so a time-out
        // brings no retry.
        QCOMPARE(f.platform.count(FakePlatform::Platform, recordPath),
                 fault.startsWith(QLatin1String("url")) ? 0 : 1);
        // The first request asks the configured address as it stands.
        QCOMPARE(f.platform.last(FakePlatform::Platform, urlPath).query.value(QStringLiteral("app")),
                 QStringLiteral("AnswerWindows"));

        // Whatever the outcome, nothing hangs: the next check goes out.
        const int asked = f.platform.count(FakePlatform::Platform, urlPath);
        // The fault is still set, so this check may fail as well. Only its first request matters:
        // it shows that the outcome before it left the updater ready for another start().
        updater->start();
        QTRY_COMPARE_WITH_TIMEOUT(f.platform.count(FakePlatform::Platform, urlPath), asked + 1, 5000);
    }

    void startIgnoredWhileBusy_data()
    {
        QTest::addColumn<QString>("busy");
        QTest::newRow("address asked") << "url";
        QTest::newRow("record asked") << "record";
        QTest::newRow("downloading") << "download";
    }
    // Holds the updater in one phase with an answer that never comes, then compares the request
    // count and the state before and after two more calls of start().
    void startIgnoredWhileBusy()
    {
        QFETCH(QString, busy);
        UpdateFixture f;
        std::unique_ptr<Updater> updater = f.makeUpdater();
        const QString urlPath = QStringLiteral("/appversion.htm");
        if (busy == QLatin1String("download")) {
            QVERIFY(UpdateFixture::check(*updater));
            f.platform.setDelay(FakePlatform::Platform, QStringLiteral("/release/answer_6.zip"), -1);
            updater->download();
            QTRY_COMPARE(f.releaseRequests().size(), 1);
            QCOMPARE(updater->state(), int(Updater::Downloading));
        } else {
            f.platform.setDelay(FakePlatform::Platform,
                                busy == QLatin1String("url") ? urlPath : QStringLiteral("/version.htm"), -1);
            updater->start();
            // Waiting for the record's request makes sure the first answer has been handled.
            // Otherwise start() would be tried while the address is still being asked for, which
            // is the other row.
            if (busy == QLatin1String("record"))
                QTRY_COMPARE(f.platform.count(FakePlatform::Platform, QStringLiteral("/version.htm")), 1);
            else
                QTRY_COMPARE(f.platform.count(FakePlatform::Platform, urlPath), 1);
        }
        // Taken once the updater is held, so the request that got it there is already counted and
        // a rise can only come from the calls below.
        const int asked = f.platform.count(FakePlatform::Platform, urlPath);
        const int state = updater->state();
        updater->start();
        updater->start();
        // A request sent by mistake would arrive within this wait.
        QTest::qWait(300);
        QCOMPARE(f.platform.count(FakePlatform::Platform, urlPath), asked);
        QCOMPARE(updater->state(), state);
        updater->stop();
    }

    // Without upgrade/url the check goes to the platform server that server.ini names, never to
    // the teacher's own PC.
    void defaultAddress_data()
    {
        QTest::addColumn<QString>("baseUrl"); // server.ini's url/base_url; "-": the key missing
        QTest::addColumn<QString>("expected");
        const QString service = QStringLiteral("/edu/quindo/client/appversion.htm?app=AnswerWindows");
        // Only scheme, host and port are taken over. The base's path "/other/api" and its query
        // "x=1" are dropped, and port 1 stays.
        QTest::newRow("scheme, host and port of the base") << "https://127.0.0.1:1/other/api?x=1"
                                                           << "https://127.0.0.1:1" + service;
        QTest::newRow("no port stays without one") << "http://127.0.0.2/edu/quindo/client"
                                                   << "http://127.0.0.2" + service;
        QTest::newRow("no base: none") << "-"
                                       << "";
        QTest::newRow("a base without a host: none") << "not an address"
                                                     << "";
    }
    void defaultAddress()
    {
        QFETCH(QString, baseUrl);
        QFETCH(QString, expected);
        UpdateFixture f;
        // sync() writes the change to disk at once. This object lives until the end of the test,
        // and without the call the updater could still read the old file.
        QSettings version(f.env.appFile(QStringLiteral("version.ini")), QSettings::IniFormat);
        version.remove(QStringLiteral("upgrade/url"));
        version.sync();
        QSettings server(f.env.appFile(QStringLiteral("server.ini")), QSettings::IniFormat);
        if (baseUrl == QLatin1String("-"))
            server.remove(QStringLiteral("url/base_url"));
        else
            server.setValue(QStringLiteral("url/base_url"), baseUrl);
        server.sync();
        LogCapture log;
        std::unique_ptr<Updater> updater = f.makeUpdater();
        updater->start();
        // Read straight after start(), with no event loop in between, so the address has to be
        // built and logged within that call. No server has to answer, which is why the rows can
        // name addresses where nothing listens.
        QVERIFY2(log.contains(QStringLiteral("upgrade url: ") + expected),
                 qPrintable(log.lines().join(QLatin1Char('\n'))));
        updater->stop();
    }

    // The built address reaches the platform's version service itself.
    void defaultAddressReachesThePlatform()
    {
        UpdateFixture f;
        QSettings version(f.env.appFile(QStringLiteral("version.ini")), QSettings::IniFormat);
        version.remove(QStringLiteral("upgrade/url"));
        version.sync();
        f.env.setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), f.platform.baseUrl());
        std::unique_ptr<Updater> updater = f.makeUpdater();
        QSignalSpy found(updater.get(), &Updater::new_version);
        updater->start();
        // The signal needs both answers, so the built address led to the address answer and from
        // there to the record.
        QVERIFY(found.wait(10000));
        QCOMPARE(f.platform.count(FakePlatform::Platform, QStringLiteral("/appversion.htm")), 1);
        updater->stop();
    }
};

// No test here opens a window, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
