#pragma once

// What the badge picker's tests share: a throw-away data directory, the fake platform on
// loopback with a logged-in client (PlatMgr::instance()), a badge list and a frequently used
// list served by the fake, and the screen height the pop-ups measure against.

#include "cloud/badgeapi.h"
#include "cloud/platmgr.h"
#include "fakeplatform.h"
#include "foundation/settings.h"
#include "sampleschool.h"
#include "testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <chrono>

namespace badgefixture {

inline QJsonObject reason(int id, const QString &title, int points, int min = -999, int max = 999,
                          const QString &remark = QString())
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("remark"), remark},
            {QStringLiteral("bonuspoint"), points},
            {QStringLiteral("minBonuspoint"), min},
            {QStringLiteral("maxBonuspoint"), max},
            {QStringLiteral("questionEnable"), 0}};
}

inline QJsonObject badge(const QString &base, int id, const QString &name, int prop, const QString &picture,
                         const QJsonArray &reasons)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("prop"), prop},
            {QStringLiteral("bonuspoint"), reasons.first().toObject().value(QLatin1String("bonuspoint"))},
            {QStringLiteral("imgUrl"), base + QStringLiteral("/upload/badge/") + picture},
            {QStringLiteral("res"), reasons}};
}

// The school's badges, praise (prop 0) and needs improvement (1, 2) interleaved, so that a
// page's tiles do not count from 0 in the list:
//   0 认真听讲 (1)  1 作业未交 (4)  2 积极发言 (2)  3 五个理由 (6)  4 上课说话 (5)  5 乐于助人 (3)
inline QJsonArray standardBadges(const QString &base)
{
    return {
        badge(base, 1, QStringLiteral("认真听讲"), 0, QStringLiteral("praise_listen.png"),
              {reason(11, QStringLiteral("认真听讲"), 1, 1, 5, QStringLiteral("上课专心听讲")),
               reason(12, QStringLiteral("积极思考"), 2)}),
        badge(base, 4, QStringLiteral("作业未交"), 1, QStringLiteral("improve_homework.png"),
              {reason(41, QStringLiteral("作业未交"), -1, -5, -1, QStringLiteral("按时完成作业"))}),
        badge(base, 2, QStringLiteral("积极发言"), 0, QStringLiteral("praise_speak.png"),
              {reason(21, QStringLiteral("积极发言"), 2, 1, 10, QStringLiteral("回答问题声音响亮")),
               reason(22, QStringLiteral("主动举手回答问"), 1)}),
        badge(base, 6, QStringLiteral("五个理由"), 0, QStringLiteral("praise_help.png"),
              {reason(61, QStringLiteral("上课很专心"), 1), reason(62, QStringLiteral("积极举手回答问"), 2),
               reason(63, QStringLiteral("帮同学解决学习上的各种难题"), 3),
               reason(64, QStringLiteral("按时完成"), 1), reason(65, QStringLiteral("主动打扫教室"), 2)}),
        badge(base, 5, QStringLiteral("上课说话"), 2, QStringLiteral("improve_talk.png"),
              {reason(51, QStringLiteral("上课说话"), -2, -5, 5)}),
        badge(base, 3, QStringLiteral("乐于助人"), 0, QStringLiteral("praise_help.png"),
              {reason(31, QStringLiteral("乐于助人"), 3, 0, 10, QStringLiteral("主动帮助同学")),
               reason(32, QStringLiteral("超出范围"), 12, 0, 10)}),
    };
}

inline QJsonObject stored(int badgeId, int resId, const QString &title, int points,
                          const QString &remark = QString())
{
    return {{QStringLiteral("badgeId"), badgeId},      {QStringLiteral("resId"), resId},
            {QStringLiteral("resTitle"), title},       {QStringLiteral("resRemark"), remark},
            {QStringLiteral("resBounsPoint"), points}, {QStringLiteral("type"), 0}};
}

// Frequent pairs whose points need each size and colour of the points circle.
inline QJsonArray pointsStored()
{
    return {stored(1, 11, QStringLiteral("认真听讲"), -2), stored(1, 12, QStringLiteral("积极思考"), 0),
            stored(2, 21, QStringLiteral("积极发言"), 100), stored(3, 31, QStringLiteral("乐于助人"), 1000)};
}

} // namespace badgefixture

class BadgeFixture
{
public:
    static constexpr int kSchool = 12;

    BadgeFixture() : env(0)
    {
        QVERIFY(platform.listen());
        env.setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), platform.baseUrl());
    }

    QString userDataKey() const { return QStringLiteral("badge%1").arg(kSchool); }

    bool login()
    {
        PlatMgr *mgr = PlatMgr::instance();
        mgr->setReplyTimeout(std::chrono::seconds(10));
        Settings::instance()->setSchoolId(kSchool);
        return logInSampleTeacher(mgr);
    }

    // Serves the list and has the client load it.
    bool loadBadges(const QJsonArray &badges)
    {
        platform.setBody(FakePlatform::Platform, QStringLiteral("/badge/list.htm"),
                         QJsonDocument(QJsonObject{{QStringLiteral("code"), 0},
                                                   {QStringLiteral("msg"), QString()},
                                                   {QStringLiteral("datas"), badges}})
                             .toJson(QJsonDocument::Compact));
        QSignalSpy result(PlatMgr::instance()->badges(), &BadgeApi::get_badge_list_result);
        PlatMgr::instance()->badges()->get_badge_list(QStringLiteral("101"));
        return result.wait(15000) && result.first().at(0).toInt() == 0;
    }
    bool loadStandardBadges() { return loadBadges(badgefixture::standardBadges(platform.baseUrl())); }

    // Stores the teacher's frequent pairs on the fake and has the client load them.
    bool loadUsed(const QJsonArray &stored)
    {
        platform.setUserData(userDataKey(),
                             QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
        QSignalSpy result(PlatMgr::instance()->badges(), &BadgeApi::get_used_badge_result);
        PlatMgr::instance()->badges()->get_used_badge(kSchool);
        return result.wait(15000) && result.first().at(0).toInt() == 0;
    }

    // A load that fails: the client then holds no stored list it could add to.
    bool failUsedLoad()
    {
        platform.setCode(FakePlatform::Platform, QStringLiteral("/user/data.htm"), 1, QStringLiteral("失败"));
        QSignalSpy result(PlatMgr::instance()->badges(), &BadgeApi::get_used_badge_result);
        PlatMgr::instance()->badges()->get_used_badge(kSchool);
        const bool failed = result.wait(15000) && result.first().at(0).toInt() != 0;
        platform.clearFaults();
        return failed;
    }

    // The uploads of the frequent list (POSTs to the user data), in order.
    QList<FakePlatform::Request> usedUploads() const
    {
        QList<FakePlatform::Request> out;
        for (const FakePlatform::Request &r :
             platform.requests(FakePlatform::Platform, QStringLiteral("/user/data.htm"))) {
            if (r.method == "POST")
                out << r;
        }
        return out;
    }

    // The configured screen height; the usable height is 40 design units less.
    static void setScreenHeight(int height)
    {
        {
            QSettings ini(Settings::instance()->settingsFile(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("screen/height"), height);
            ini.sync();
        }
        Settings::instance()->reloadScreenSize();
    }

    TestEnv env;
    FakePlatform platform;
};
