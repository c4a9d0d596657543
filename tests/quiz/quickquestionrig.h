#pragma once

// The quick question against the fake station and the fake platform: a 1920 × 1080 screen, the
// wired station link on loopback, the sample teacher logged in during the timetable's third
// lesson, class 101 (forty students with the virtual cards C0DE0001..C0DE0040) chosen with its
// teams and badges loaded. Create it in initTestCase, before anything asks the data directory.

#include "badgeword.h"
#include "cloud/badgeapi.h"
#include "cloud/classdataapi.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "cloud/resultuploadline.h"
#include "cloud/team.h"
#include "cloud/teaminfo.h"
#include "cloud/teammember.h"
#include "fakeplatform.h"
#include "fakestation.h"
#include "foundation/classcontext.h"
#include "foundation/menualiasmap.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "sampleschool.h"
#include "shell/featureregistry.h"
#include "shell/teamscoreboard.h"
#include "shell/uploadnotices.h"
#include "station/r2208comunicator.h"
#include "station/tcpdevice.h"
#include "testenv.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <chrono>
#include <memory>

class QuickQuestionRig
{
public:
    // Tuesday 5 March 2024, 10:00: the sample timetable's third lesson ("英语") is under way.
    static QDateTime now() { return QDateTime(QDate(2024, 3, 5), QTime(10, 0)); }

    // What the team-score panel was asked, as a list of words, and the teams' points as the panel
    // would count them (a right answerer's team, found in the class's teams, gains the point).
    struct FakeBoard : TeamScoreBoard
    {
        QStringList calls;
        QMap<int, int> totals;
        void install() { FeatureRegistry::instance()->provideKept<TeamScoreBoard>(*this); }
        void setData(const QList<TeamInfo *> &teams) override
        {
            QStringList names;
            totals.clear();
            for (const TeamInfo *t : teams) {
                names << QStringLiteral("%1:%2=%3").arg(t->teamId).arg(t->teamName).arg(t->totalScore);
                totals.insert(t->teamId, t->totalScore);
            }
            calls << QStringLiteral("setData ") + names.join(QLatin1Char(' '));
        }
        void expand() override { calls << QStringLiteral("expand"); }
        void clearCurrentScores() override { calls << QStringLiteral("clear"); }
        void addScore(int teamId, int delta) override
        {
            calls << QStringLiteral("add %1 %2").arg(teamId).arg(delta);
            if (totals.contains(teamId))
                totals[teamId] += delta;
        }
        void commitScores(const QString &mode) override { calls << QStringLiteral("commit ") + mode; }
        // The panel's own calls and the group competition's lists are not the quick question's.
        void updateData(const QList<TeamInfo *> &, const QString &) override {}
        void contract() override {}
        void reset() override {}
    };

    explicit QuickQuestionRig(int screenWidth = 1920, int screenHeight = 1080)
    {
        {
            QSettings settings(env.dataFile(QStringLiteral("settings.ini")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("screen/width"), screenWidth);
            settings.setValue(QStringLiteral("screen/height"), screenHeight);
            QSettings conf(env.dataFile(QStringLiteral("r2208.conf")), QSettings::IniFormat);
            conf.setValue(QStringLiteral("device/type"), QStringLiteral("NET"));
            conf.setValue(QStringLiteral("device/net_ip"), FakeStation::loopback().toString());
            conf.setValue(QStringLiteral("device/addr"), station.mac());
        }
        setScaleRates(96, screenWidth);

        station.setFinishOnEnd(true);
        QVERIFY(station.listen());
        R2208Comunicator *link = R2208Comunicator::instance();
        auto *tcp = link->findChild<TcpDevice *>();
        QVERIFY(tcp);
        tcp->setStationPort(station.port());
        QVERIFY(link->connectDevice(station.mac()));
        QTRY_COMPARE_WITH_TIMEOUT(link->connectState(), 2, 10000);
        QTRY_VERIFY(station.isConnected());

        QVERIFY(platform.listen());
        env.setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), platform.baseUrl());
        PlatMgr *mgr = PlatMgr::instance();
        mgr->setReplyTimeout(std::chrono::seconds(20));
        mgr->setClock([] { return now(); });
        QVERIFY(login());

        QVERIFY(chooseSampleClass());
        QVERIFY(loadClassData());
        QCOMPARE(mgr->timetable()->current_lesson(), 3);
        // The school calls its badge "红星".
        QVERIFY(useBadgeWord(env.dataFile(QStringLiteral("alias.txt")), QStringLiteral("红星")));
        board.install();
        // The upload line's notices show as the program's shell shows them.
        UploadNotices::follow(*ResultUploadLine::instance());
    }

    ~QuickQuestionRig() { FeatureRegistry::instance()->provide<TeamScoreBoard>(nullptr); }

    // The panel switched to class 102 while a run is on: its students hold the same cards as
    // class 101's (other ids: 101's plus 1000), as the classes sharing a room's card set do. Gives
    // the class and roster to put back.
    struct PanelClass
    {
        QString classId;
        QList<Student> students;
    };
    static PanelClass switchToOtherClass()
    {
        PanelClass before{ClassContext::instance()->classId, StudentData::instance()->students};
        QList<Student> other = before.students;
        for (Student &s : other)
            s.sid += 1000;
        StudentData::instance()->setStudents(other);
        ClassContext::instance()->classId = QStringLiteral("102");
        return before;
    }
    static void switchBack(const PanelClass &before)
    {
        StudentData::instance()->setStudents(before.students);
        ClassContext::instance()->classId = before.classId;
    }

    bool login()
    {
        PlatMgr *mgr = PlatMgr::instance();
        if (mgr->loggedIn())
            return true;
        return logInSampleTeacher(mgr, 20000);
    }

    // The class's timetable, teams and badges, which a logout forgets.
    bool loadClassData()
    {
        PlatMgr *mgr = PlatMgr::instance();
        return load(mgr->timetable(), &LessonApi::get_class_timetable_result,
                    [mgr] {
                        mgr->timetable()->get_class_timetable(QStringLiteral("101"),
                                                              now().toString("yyyy-MM-dd"));
                    }) &&
               load(mgr->classes(), &ClassDataApi::get_team_result,
                    [mgr] { mgr->classes()->get_team(QStringLiteral("101"), 0); }) &&
               load(mgr->badges(), &BadgeApi::get_badge_list_result,
                    [mgr] { mgr->badges()->get_badge_list(QStringLiteral("101")); });
    }

    // `signal` of one of the program's cloud client's request families.
    template <class Family, class... Args, class Request>
    static bool load(Family *family, void (Family::*signal)(Args...), Request request)
    {
        QSignalSpy result(family, signal);
        request();
        return result.wait(20000) && result.first().at(0).toInt() == 0;
    }

    // The station's current question id becomes `qid` (questions started and ended at once,
    // without finish reports); returns when the station has received them all.
    void advanceQidTo(int qid)
    {
        R2208Comunicator *link = R2208Comunicator::instance();
        station.setFinishOnEnd(false);
        const int before = station.commands().size();
        int frames = 0;
        while (link->currentQid() != qid) {
            QVERIFY(link->startSingleChoice());
            QVERIFY(link->endQuestion());
            frames += 2;
        }
        QTRY_COMPARE_WITH_TIMEOUT(station.commands().size(), before + frames, 10000);
        station.setFinishOnEnd(true);
    }

    TestEnv env{0};
    FakeStation station;
    FakePlatform platform;
    FakeBoard board;
};
