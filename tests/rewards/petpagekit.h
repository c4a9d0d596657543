#pragma once

// What the tests of the pet page share: the sample teacher logged in at the fake platform with
// its pet school (base 5; levels need 10, 20, 30), the class's roster, the students' points and
// pets served as the platform would send them, and a page built inside a host window.
#include "cloud/adoptedpet.h"
#include "cloud/badgeapi.h"
#include "cloud/petapi.h"
#include "cloud/platmgr.h"
#include "foundation/classcontext.h"
#include "foundation/studentdata.h"
#include "petwindowkit.h"
#include "rewards/petitem.h"
#include "rewards/petview.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QScrollArea>

namespace PetPageKit {

// One student's current pet as the class's pet list reply carries it.
struct ServedPet
{
    int sid;
    int adoptId;
    int petId;
    int level;
    int costScore;
    int growStatus = 0;
    int growCompleteCount = 0;
};

inline const QString kAdoptListPath = QStringLiteral("/school/pet/bysid/adopt/list.htm");
inline const QString kLevelPath = QStringLiteral("/school/pet/update/level.htm");
inline const QString kAdoptPath = QStringLiteral("/school/pet/adopt.htm");
inline const QString kReplacePath = QStringLiteral("/school/pet/replace.htm");
inline const QString kBadgeCountPath = QStringLiteral("/student/badgecount.htm");

inline QList<int> rosterSids()
{
    QList<int> sids;
    for (const Student &s : qAsConst(StudentData::instance()->students))
        sids << s.sid;
    return sids;
}

// The class's pets: every student of the roster, those without a pet listed without "lastPet".
inline QByteArray adoptListBody(const QList<ServedPet> &pets)
{
    QMap<int, ServedPet> bySid;
    for (const ServedPet &p : pets)
        bySid.insert(p.sid, p);
    QJsonArray datas;
    for (int sid : rosterSids()) {
        QJsonObject entry{{QStringLiteral("sid"), sid}};
        if (bySid.contains(sid)) {
            const ServedPet &p = bySid.value(sid);
            entry.insert(QStringLiteral("growCompleteCount"), p.growCompleteCount);
            entry.insert(QStringLiteral("lastPet"),
                         QJsonObject{{QStringLiteral("adoptId"), p.adoptId},
                                     {QStringLiteral("petId"), p.petId},
                                     {QStringLiteral("level"), p.level},
                                     {QStringLiteral("costScore"), p.costScore},
                                     {QStringLiteral("growStatus"), p.growStatus}});
        } else {
            entry.insert(QStringLiteral("growCompleteCount"), 0);
        }
        datas.append(entry);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("datas"), datas}})
        .toJson(QJsonDocument::Compact);
}

class Fixture : public PetWindowKit::Fixture
{
public:
    Fixture()
    {
        QList<Student> students;
        StudentData::instance()->parseStudentList(FakePlatform::fixture(QStringLiteral("students_101.json")),
                                                  students);
        StudentData::instance()->setStudents(students);
        ClassContext::instance()->classId = QStringLiteral("101");
        ClassContext::instance()->className = QStringLiteral("三年级一班");
        QSignalSpy config(PlatMgr::instance()->pets(), &PetApi::get_pet_config_result);
        PlatMgr::instance()->pets()->get_pet_config(101);
        [&] { QVERIFY(config.wait(10000)); }();
    }

    // The class's badge counts with these pet points (0 for everybody else), fetched as the
    // roster does; a page on show follows them.
    void setPoints(const QMap<int, int> &points)
    {
        QJsonArray datas;
        for (int sid : rosterSids()) {
            datas.append(QJsonObject{{QStringLiteral("sid"), sid},
                                     {QStringLiteral("empName"), StudentData::instance()->nameBySid(sid)},
                                     {QStringLiteral("availablePetPoints"), points.value(sid)}});
        }
        platform()->setBody(
            FakePlatform::Platform, kBadgeCountPath,
            QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("datas"), datas}})
                .toJson(QJsonDocument::Compact));
        QSignalSpy result(PlatMgr::instance()->badges(), &BadgeApi::get_badge_count_result);
        PlatMgr::instance()->badges()->get_badge_count(QStringLiteral("101"));
        [&] { QVERIFY(result.wait(10000)); }();
        [&] { QCOMPARE(result.first().at(0).toInt(), 0); }();
    }

    void servePets(const QList<ServedPet> &pets)
    {
        platform()->setBody(FakePlatform::Platform, kAdoptListPath, adoptListBody(pets));
    }
};

// A page inside a host window, shown and loaded.
class Page
{
public:
    explicit Page(QSize size = QSize(1400, 900))
    {
        host = std::make_unique<QWidget>();
        host->resize(size);
        view = new PetView(FeatureServices::ofProgram(), host.get());
        view->setGeometry(host->rect());
        host->show();
        view->show();
    }
    ~Page()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->inherits("PetLevelUpView"))
                delete w;
        }
    }
    bool load()
    {
        view->refreshPetData();
        QElapsedTimer timer;
        timer.start();
        while (view->isInitializing() && timer.elapsed() < 20000)
            QTest::qWait(20);
        return !view->isInitializing();
    }
    PetItem *card(int sid) const { return view->item(sid); }
    // Scrolls the grid until the student's card is in view: only cards in view bob.
    void scrollTo(int sid) const
    {
        auto *area = view->findChild<QScrollArea *>(QStringLiteral("studentArea"));
        QTRY_VERIFY(area->widget()->height() > 0);
        area->ensureWidgetVisible(card(sid), 0, 0);
    }

    std::unique_ptr<QWidget> host;
    PetView *view = nullptr;
};

// The level-up overlays on screen.
inline QList<QWidget *> levelUpViews()
{
    QList<QWidget *> views;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("PetLevelUpView") && w->isVisible())
            views << w;
    }
    return views;
}

// Whether a card's picture bobs or waits to start bobbing.
inline bool bobbing(PetItem *card)
{
    return card->isAnimating();
}

// The values of the level requests in the order sent, "adoptId:level:costScore" per pet.
inline QStringList levelRequests(FakePlatform *platform)
{
    QStringList requests;
    for (const FakePlatform::Request &r : platform->requests(FakePlatform::Platform, kLevelPath)) {
        QStringList pets;
        const auto pairs = r.pairs();
        for (int i = 0; i + 2 < pairs.size(); i += 3)
            pets << pairs.at(i).second + QLatin1Char(':') + pairs.at(i + 1).second + QLatin1Char(':') +
                        pairs.at(i + 2).second;
        requests << pets.join(QLatin1Char(' '));
    }
    return requests;
}

} // namespace PetPageKit
