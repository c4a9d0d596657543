#pragma once

// What the tests of the pet windows share: a data directory, the fake platform on loopback with
// the sample teacher logged in, catalogues and growth tables served to the real cloud client, and
// pictures drawn where the pet folders expect them.
#include "cloud/petapi.h"
#include "cloud/petconfig.h"
#include "cloud/petdata.h"
#include "cloud/platmgr.h"
#include "fakeplatform.h"
#include "rewards/petmgr.h"
#include "sampleschool.h"
#include "testenv.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace PetWindowKit {

// One pet of a catalogue reply.
struct CataloguePet
{
    int id;
    QString name;
    int type;
    QString typeName;
};

// The pets of a catalogue whose types are numbered as given, each type's pets named after it.
inline QList<CataloguePet> petsOfTypes(const QList<QPair<int, int>> &typesAndCounts)
{
    QList<CataloguePet> pets;
    for (const auto &[type, count] : typesAndCounts) {
        const QString typeName = QStringLiteral("类%1").arg(type);
        for (int i = 1; i <= count; ++i)
            pets << CataloguePet{type * 100 + i, QStringLiteral("宠%1_%2").arg(type).arg(i), type, typeName};
    }
    return pets;
}

// A picture of one colour with a dark dot in its middle, so that a test tells it from others.
inline void drawPicture(const QString &path, const QColor &colour, int side = 120)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(side * 0.1, side * 0.15, side * 0.8, side * 0.8));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(side * 0.3, side * 0.35, side * 0.14, side * 0.14));
    p.drawEllipse(QRectF(side * 0.56, side * 0.35, side * 0.14, side * 0.14));
    p.end();
    QVERIFY(image.save(path));
}

class Fixture
{
public:
    // Logs the sample teacher in at the fake platform; logLevel as TestEnv takes it.
    explicit Fixture(int logLevel = 0)
    {
        mEnv = std::make_unique<TestEnv>(logLevel);
        mPlatform = std::make_unique<FakePlatform>();
        QVERIFY(mPlatform->listen());
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), mPlatform->baseUrl());
        QVERIFY(logInSampleTeacher(PlatMgr::instance(), 10000));
    }
    ~Fixture()
    {
        PlatMgr::instance()->logout();
        QTest::qWait(100);
    }

    FakePlatform *platform() const { return mPlatform.get(); }
    TestEnv *env() const { return mEnv.get(); }

    // Serves the catalogue, in the order given, and lets the cloud client read it.
    void loadCatalogue(const QList<CataloguePet> &pets)
    {
        QJsonArray datas;
        for (const CataloguePet &pet : pets) {
            datas.append(QJsonObject{{QStringLiteral("id"), pet.id},
                                     {QStringLiteral("name"), pet.name},
                                     {QStringLiteral("type"), pet.type},
                                     {QStringLiteral("typeName"), pet.typeName},
                                     {QStringLiteral("maxLevel"), 8},
                                     {QStringLiteral("levelUrls"), QJsonArray()}});
        }
        const QJsonObject reply{{QStringLiteral("code"), 0}, {QStringLiteral("datas"), datas}};
        mPlatform->setBody(FakePlatform::Platform, QStringLiteral("/school/pet/list.htm"),
                           QJsonDocument(reply).toJson(QJsonDocument::Compact));
        QSignalSpy result(PlatMgr::instance()->pets(), &PetApi::get_pet_list_result);
        PlatMgr::instance()->pets()->get_pet_list();
        QVERIFY(result.wait(10000));
        QCOMPARE(result.first().at(0).toInt(), 0);
    }

    // Serves the school's settings with the adoption rule's score and the growth rules' scores
    // (rule i from level i to i + 1).
    void loadGrowRules(int adoptScore, const QList<int> &scores)
    {
        QJsonArray rules{QJsonObject{{QStringLiteral("low"), 0},
                                     {QStringLiteral("high"), 1},
                                     {QStringLiteral("score"), adoptScore},
                                     {QStringLiteral("num"), 0}}};
        for (int i = 0; i < scores.size(); ++i) {
            rules.append(QJsonObject{{QStringLiteral("low"), i + 1},
                                     {QStringLiteral("high"), i + 2},
                                     {QStringLiteral("score"), scores.at(i)},
                                     {QStringLiteral("num"), i + 1}});
        }
        QJsonObject data{{QStringLiteral("enablePet"), 1}, {QStringLiteral("growRule"), rules}};
        const QJsonObject reply{{QStringLiteral("code"), 0}, {QStringLiteral("data"), data}};
        mPlatform->setBody(FakePlatform::Platform, QStringLiteral("/school/pet/config.htm"),
                           QJsonDocument(reply).toJson(QJsonDocument::Compact));
        QSignalSpy result(PlatMgr::instance()->pets(), &PetApi::get_pet_config_result);
        PlatMgr::instance()->pets()->get_pet_config(101);
        QVERIFY(result.wait(10000));
        QCOMPARE(result.first().at(0).toInt(), 0);
        QCOMPARE(PlatMgr::instance()->pets()->petConfig().growRules.size(), scores.size());
    }

private:
    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<FakePlatform> mPlatform;
};

} // namespace PetWindowKit
