#pragma once

// The roster windows against the fake platform: a 1920 × 1080 screen, the sample school's class
// 101 (forty students) chosen, and a teacher, or an agent acting for one, logged in.

#include "cloud/petapi.h"
#include "cloud/petconfig.h"
#include "cloud/platmgr.h"
#include "cloud/teacherinfo.h"
#include "fakeplatform.h"
#include "foundation/classcontext.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "sampleschool.h"
#include "testenv.h"

#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <chrono>
#include <memory>

class RosterCloud
{
public:
    // An account whose login makes the teacher another teacher's agent (isTeacher 0).
    static constexpr const char *kAgent = "agentwang";

    RosterCloud()
    {
        mEnv = std::make_unique<TestEnv>(0);
        // Read once, when the settings are first asked for.
        QSettings settings(mEnv->dataFile(QStringLiteral("settings.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("screen/width"), 1920);
        settings.setValue(QStringLiteral("screen/height"), 1080);
        settings.sync();
        setScaleRates(96, 1920);
        mPlatform = std::make_unique<FakePlatform>();
        if (!mPlatform->listen())
            qFatal("the fake platform does not listen");
        QJsonObject agent = FakePlatform::fixtureObject(QStringLiteral("teacher_wangli.json"));
        agent.insert(QStringLiteral("userName"), QString::fromLatin1(kAgent));
        agent.insert(QStringLiteral("isTeacher"), 0);
        mPlatform->addAccount(QString::fromLatin1(kAgent), QString::fromLatin1(FakePlatform::kPassword),
                              agent);
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), mPlatform->baseUrl());
        PlatMgr::instance()->setReplyTimeout(std::chrono::seconds(10));
        Settings::instance()->setSchoolId(9);

        chooseSampleClass();
    }

    FakePlatform &platform() { return *mPlatform; }
    TestEnv &env() { return *mEnv; }

    // Logs in as the sample teacher or as the agent, unless that login is the current one.
    bool login(bool agent)
    {
        PlatMgr *mgr = PlatMgr::instance();
        const QString name =
            agent ? QString::fromLatin1(kAgent) : QString::fromLatin1(FakePlatform::kTeacher);
        if (mgr->loggedIn() && mgr->teacherInfo().userName == name)
            return true;
        if (mgr->loggedIn())
            mgr->logout();
        QSignalSpy result(mgr, &PlatMgr::login_result);
        mgr->login(name, QString::fromLatin1(FakePlatform::kPassword));
        return result.wait(15000) && result.first().at(0).toInt() == 0 &&
               (mgr->teacherInfo().isTeacher == 0) == agent;
    }

    // Loads the school's pet settings, with pets on or off.
    bool setPets(bool enabled)
    {
        const QString path = QStringLiteral("/school/pet/config.htm");
        mPlatform->clearFaults();
        if (!enabled)
            mPlatform->setBody(FakePlatform::Platform, path,
                               R"({"code":0,"msg":"","data":{"enablePet":0,"growRule":[]}})");
        PlatMgr *mgr = PlatMgr::instance();
        QSignalSpy result(mgr->pets(), &PetApi::get_pet_config_result);
        mgr->pets()->get_pet_config(101);
        const bool answered = result.wait(15000);
        mPlatform->clearFaults();
        return answered && result.first().at(0).toInt() == 0 &&
               (mgr->pets()->petConfig().enablePet != 0) == enabled;
    }

    // The requests to the path, in the order the platform received them.
    QList<FakePlatform::Request> sent(const QString &path) const
    {
        return mPlatform->requests(FakePlatform::Platform, path);
    }

private:
    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<FakePlatform> mPlatform;
};
