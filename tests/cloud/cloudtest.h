#pragma once

#include "logcapture.h"
#include "testwaits.h"

#include "cloud/platmgr.h"
#include "fakeplatform.h"
#include "shell/sessionlogin.h"
#include "testenv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <memory>

// What the cloud client's tests share: a throw-away application and data directory whose
// server.ini points at a fake platform on loopback. Create it in initTestCase, before anything
// asks the data directory.
// The login windows shown when the platform ends a session, as the shell shows them: plain
// widgets, kept in the list set by recordLoginWindows() for the test to look at (every client
// newClient() makes from then on) and deleted by deleteLoginWindows().
inline QList<QPointer<QWidget>> *&loginWindowsRecord()
{
    static QList<QPointer<QWidget>> *record = nullptr;
    return record;
}

inline void recordLoginWindows(QList<QPointer<QWidget>> &windows)
{
    loginWindowsRecord() = &windows;
}

inline void followLoginWindows(PlatMgr &mgr)
{
    QList<QPointer<QWidget>> *windows = loginWindowsRecord();
    if (!windows)
        return;
    SessionLogin::follow(mgr, [windows] {
        auto *w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        windows->append(w);
        return w;
    });
}

struct CloudTest
{
    CloudTest()
    {
        QVERIFY(platform.listen());
        env.setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), platform.baseUrl());
    }

    // Logs `mgr` in; false when the login did not succeed.
    static bool login(PlatMgr &mgr, const QString &user = QString::fromLatin1(FakePlatform::kTeacher),
                      const QString &password = QString::fromLatin1(FakePlatform::kPassword))
    {
        QSignalSpy result(&mgr, &PlatMgr::login_result);
        mgr.login(user, password);
        return result.wait(kSignalWaitMs) && result.first().at(0).toInt() == 0;
    }

    // A cloud client of a test's own, with a reply time-out long enough for a loaded machine
    // (tests that wait for a time-out shorten it) and, given `now`, its clock read from there.
    static std::unique_ptr<PlatMgr> newClient(const QDateTime *now = nullptr)
    {
        auto mgr = std::make_unique<PlatMgr>();
        mgr->setReplyTimeout(std::chrono::seconds(5));
        followLoginWindows(*mgr);
        if (now)
            mgr->setClock([now] { return *now; });
        return mgr;
    }

    // Logs `mgr` in and waits until the login's own follow-up requests are answered, then forgets
    // the requests so far, so that a test sees only its own; false when the login failed or did
    // not settle.
    bool logInSettled(PlatMgr &mgr)
    {
        if (!login(mgr) || !QTest::qWaitFor([&mgr] { return !mgr.termBegin().isEmpty(); }, 5000))
            return false;
        platform.clearRequests();
        return true;
    }

    // Sends a request and returns the first answer of `signal` (of the client or one of its
    // request families), or nothing within 3 s.
    template <typename Sender, typename Signal, typename Request>
    static QList<QVariant> firstAnswer(Sender &sender, Signal signal, Request request)
    {
        QSignalSpy spy(&sender, signal);
        request();
        return spy.wait(kSignalWaitMs) ? spy.first() : QList<QVariant>();
    }

    TestEnv env;
    FakePlatform platform;
};

// Keeps every log message while it lives (and still passes them on), so a test can tell what
// the program wrote to its log.

// A file's bytes, or "<missing>" when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Writes the bytes to the file, making its folder.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

inline void deleteLoginWindows(QList<QPointer<QWidget>> &windows)
{
    for (const QPointer<QWidget> &w : qAsConst(windows))
        delete w.data();
    windows.clear();
}
