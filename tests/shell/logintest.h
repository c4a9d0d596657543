#pragma once

#include "shell/pcclass.h"
#include "sentrequests.h"

#include "cloud/platmgr.h"
#include "fakeplatform.h"
#include "foundation/classcontext.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "logcapture.h"
#include "messageboxwatcher.h"
#include "shell/shellclock.h"
#include "testenv.h"

#include <QApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <chrono>
#include <memory>

// What the login window's tests share: a throw-away application and data directory whose
// server.ini points the cloud client at a fake platform on loopback, a fixed day, and a record of
// the requests in the order they were sent. Create it in initTestCase, before anything asks the
// data directory or the cloud client.
struct LoginTest
{
    // Tuesday 5 March 2024, 10:00: the sample timetable's third lesson is under way.
    static QDateTime now() { return QDateTime(QDate(2024, 3, 5), QTime(10, 0)); }

    LoginTest()
    {
        QVERIFY(platform.listen());
        env.setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), platform.baseUrl());
        PlatMgr *mgr = PlatMgr::instance();
        sent = std::make_unique<SentRequests>(mgr);
        // Long enough for a loaded machine.
        mgr->setReplyTimeout(std::chrono::seconds(20));
        mgr->setClock([] { return now(); });
        ShellClock::setSource([] { return now().date(); });
    }

    // Back to a logged-out program with nothing configured and no window open.
    void reset()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        if (PlatMgr::instance()->loggedIn())
            PlatMgr::instance()->logout();
        // Requests still on their way land before the next test begins.
        QTest::qWait(50);
        platform.clearFaults();
        platform.clearRequests();
        sent->clear();
        Settings *settings = Settings::instance();
        PcClass(*settings).clear();
        settings->saveUsedAccounts({});
        settings->setLastLoginType(0);
        settings->setLoginTimeUseSelect(0);
        settings->setLoginTimeUseMy(50);
        ClassContext::instance()->reset();
        PlatMgr::instance()->setAgentAccount(QString());
    }

    // The sample teacher's login object with the given schools, staff id and business ids.
    static QJsonObject teacherObject(int userId, int schools, int sid)
    {
        QJsonObject o = FakePlatform::fixtureObject(QStringLiteral("teacher_wangli.json"));
        o.insert(QStringLiteral("userId"), userId);
        o.insert(QStringLiteral("sid"), sid);
        QJsonArray ids;
        QJsonArray names;
        const QStringList schoolNames{QStringLiteral("示范小学"), QStringLiteral("示范小学北校区")};
        for (int i = 0; i < schools; ++i) {
            ids.append(QString::number(9 + i));
            names.append(schoolNames.value(i));
        }
        o.insert(QStringLiteral("childrenSchoolIds"), ids);
        o.insert(QStringLiteral("childrenSchoolNames"), names);
        return o;
    }

    // An agent's login object: no teacher, acting for the sample teacher when `mayIssue`.
    static QJsonObject agentObject(int userId, bool mayIssue)
    {
        QJsonObject o = teacherObject(userId, 1, 0);
        o.insert(QStringLiteral("isTeacher"), 0);
        o.insert(QStringLiteral("userAgentBusinessIds"), mayIssue ? QJsonArray{1} : QJsonArray{2});
        return o;
    }

    // The requests sent since the last clear, as pathsOf() gives them.
    QStringList sentPaths() const { return pathsOf(sent->urls()); }

    // Request addresses as "path" (below the base), with the key of a user data request
    // ("/user/data.htm?key=seat_101_0"); the cloud client's own follow-ups of a login (term range,
    // app menu) and the picture downloads are left out.
    static QStringList pathsOf(const QList<QUrl> &urls)
    {
        QStringList out;
        for (const QUrl &url : urls) {
            QString path = url.path();
            for (const QString &prefix :
                 {QStringLiteral("/edu/quindo/cmd/client"), QStringLiteral("/edu/quindo/cmd"),
                  QStringLiteral("/edu/quindo/client")}) {
                if (path.startsWith(prefix)) {
                    path = path.mid(prefix.size());
                    break;
                }
            }
            if (path == QLatin1String("/school/term/date/range.htm") ||
                path == QLatin1String("/app/menu.htm") || path.startsWith(QLatin1String("/upload/")))
                continue;
            if (path == QLatin1String("/user/data.htm"))
                path += QStringLiteral("?key=") + QUrlQuery(url).queryItemValue(QStringLiteral("key"));
            out.append(path);
        }
        return out;
    }

    TestEnv env;
    FakePlatform platform;
    std::unique_ptr<SentRequests> sent;
};

// The parts every login window test keeps: the fake platform with its data directory, the
// message boxes that opened and the log written. A test class derives from it (after QObject),
// makes them in initTestCase and empties them before each test.
class LoginRig
{
protected:
    // With the program's pictures, at 96 dpi on a screen 1920 pixels wide.
    void startRig()
    {
        Q_INIT_RESOURCE(answer);
        setScaleRates(96, 1920);
        mTest = std::make_unique<LoginTest>();
        mBoxes = std::make_unique<MessageBoxWatcher>();
        mLog = std::make_unique<LogCapture>();
    }

    void clearRig()
    {
        mTest->reset();
        mBoxes->clear();
        mLog->clear();
    }

    std::unique_ptr<LoginTest> mTest;
    std::unique_ptr<MessageBoxWatcher> mBoxes;
    std::unique_ptr<LogCapture> mLog;
};

// A named part of a window; a warning names the part that is missing.
template <typename T = QWidget> T *part(const QWidget *window, const char *name)
{
    T *w = window->findChild<T *>(QLatin1String(name));
    if (!w)
        qWarning() << "no widget" << name;
    return w;
}

inline void click(const QWidget *window, const char *name)
{
    QTest::mouseClick(part(window, name), Qt::LeftButton);
}

#include "shell/schoolselectdialog.h"

#include <QComboBox>
#include <QPointer>
#include <QTimer>

// Answers the school choice as soon as it shows, from the event loop of its exec(): picks the
// entry at `index` and presses OK, or presses Escape without picking. Keeps what it saw.
class SchoolDialogAnswerer : public QObject
{
public:
    enum Action { PressOk, PressEscape };

    explicit SchoolDialogAnswerer(Action action, int index = 0) : mAction(action), mIndex(index)
    {
        connect(&mTimer, &QTimer::timeout, this, &SchoolDialogAnswerer::look);
        mTimer.start(20);
    }

    QStringList titles;
    QList<QStringList> names;

private:
    void look()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<SchoolSelectDialog *>(w);
            if (!dialog || !dialog->isVisible() || mHandled.contains(dialog))
                continue;
            mHandled.append(dialog);
            titles.append(dialog->windowTitle());
            auto *box = dialog->findChild<QComboBox *>(QStringLiteral("comboBox"));
            QStringList shown;
            for (int i = 0; i < box->count(); ++i)
                shown.append(box->itemText(i));
            names.append(shown);
            if (mAction == PressEscape) {
                QTest::keyClick(dialog, Qt::Key_Escape);
            } else {
                box->setCurrentIndex(mIndex);
                QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("btnOK")), Qt::LeftButton);
            }
        }
    }

    Action mAction;
    int mIndex;
    QTimer mTimer;
    QList<QPointer<SchoolSelectDialog>> mHandled;
};
