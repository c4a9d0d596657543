// Which pet pictures the catalogue fetches, judged against the stored catalogue and the files in
// a real data directory, and how the pets are grouped.
#include "cloud/petcatalogue.h"
#include "cloud/petconfig.h"
#include "cloud/petdata.h"
#include "cloud/pettype.h"
#include "rewards/petmgr.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

// Three moments, in order.
const char *const T1 = "2024-01-01 08:00:00";
const char *const T2 = "2024-02-01 08:00:00";
const char *const T3 = "2024-03-01 08:00:00";

QJsonObject petEntry(int id, const QString &typeName, const QString &name, int type, const QString &time,
                     const QStringList &levels = {QStringLiteral("1")})
{
    QJsonArray urls;
    for (const QString &level : levels)
        urls.append(QJsonObject{{"level", level}, {"url", "http://127.0.0.1:9/p/" + name + level + ".png"}});
    return QJsonObject{{"id", id},         {"name", name},
                       {"type", type},     {"typeName", typeName},
                       {"maxLevel", 5},    {"imageUpdateTime", time},
                       {"levelUrls", urls}};
}

// A catalogue reply: archive and egg times (empty: the entry is left out), and pets.
QJsonObject replyWith(const QString &zipTime, const QString &eggTime, const QJsonArray &pets)
{
    QJsonObject reply{{"code", 0}, {"msg", ""}, {"datas", pets}};
    if (!zipTime.isEmpty())
        reply.insert("petZip",
                     QJsonObject{{"imageUpdateTime", zipTime}, {"url", " http://127.0.0.1:9/all.zip "}});
    if (!eggTime.isEmpty())
        reply.insert("egg", QJsonObject{{"imageUpdateTime", eggTime}, {"url", "http://127.0.0.1:9/egg.png"}});
    return reply;
}

QByteArray bytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("png");
}

} // namespace

class TestPetCatalogue : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

    QString petFolder() const { return mEnv->dataFile(QStringLiteral("pet")); }

    // The downloads as "what[!]" items, "!" marking a forced one.
    static QString summary(const PetCatalogue &catalogue)
    {
        QStringList items;
        for (const DownloadTask &task : catalogue.downloads) {
            QString what = task.tag == QLatin1String("pet_zip")  ? QStringLiteral("zip")
                           : task.path == PetMgr::eggImagePath() ? QStringLiteral("egg")
                                                                 : QFileInfo(task.path).completeBaseName();
            items << what + (task.forceUpdate ? QStringLiteral("!") : QString());
        }
        return items.join(QLatin1Char(','));
    }

private Q_SLOTS:
    void initTestCase() { mEnv = std::make_unique<TestEnv>(); }
    void init() { QDir(petFolder()).removeRecursively(); }

    void pictures_data()
    {
        QTest::addColumn<QByteArray>("stored"); // the previous catalogue; empty: none stored
        QTest::addColumn<QString>("zipTime");
        QTest::addColumn<QString>("eggTime");
        QTest::addColumn<QString>("petTime");
        QTest::addColumn<bool>("filesPresent");
        QTest::addColumn<QString>("expected");

        const QJsonArray pet1{petEntry(1, "龙", "火龙", 1, T1)};
        const QByteArray stored = bytes(replyWith(T1, T1, pet1));

        QTest::newRow("first run") << QByteArray() << T1 << T1 << T1 << false << "zip,egg,火龙1";
        QTest::newRow("no list, files present") << QByteArray() << T1 << T1 << T1 << true << "";
        QTest::newRow("stored list unreadable") << QByteArray("{\"datas\":[") << T2 << T2 << T2 << true << "";
        QTest::newRow("unchanged, files present") << stored << T1 << T1 << T1 << true << "";
        QTest::newRow("unchanged, files missing") << stored << T1 << T1 << T1 << false << "zip,egg,火龙1";
        QTest::newRow("pet changed, archive not") << stored << T1 << T1 << T2 << true << "火龙1!";
        QTest::newRow("egg changed, archive not") << stored << T1 << T2 << T1 << true << "egg!";
        QTest::newRow("archive newer than changed pet and egg") << stored << T3 << T2 << T2 << true << "zip!";
        QTest::newRow("archive newer, pictures missing")
            << stored << T3 << T2 << T2 << false << "zip!,egg,火龙1";
        QTest::newRow("pet and egg changed after the archive")
            << stored << T2 << T3 << T3 << true << "zip!,egg!,火龙1!";
        QTest::newRow("archive newer, pet unchanged, picture missing")
            << stored << T2 << T1 << T1 << false << "zip!,egg,火龙1";
        QTest::newRow("older times never force")
            << bytes(replyWith(T2, T2, {petEntry(1, "龙", "火龙", 1, T2)})) << T1 << T1 << T1 << true << "";
        QTest::newRow("stored list without archive and egg")
            << bytes(replyWith("", "", pet1)) << T2 << T2 << T1 << true << "";
    }
    void pictures()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, zipTime);
        QFETCH(QString, eggTime);
        QFETCH(QString, petTime);
        QFETCH(bool, filesPresent);
        QFETCH(QString, expected);

        const QJsonObject reply = replyWith(zipTime, eggTime, {petEntry(1, "龙", "火龙", 1, petTime)});
        PetCatalogue catalogue;
        catalogue.read(reply, QHash<int, QDateTime>());
        if (filesPresent) {
            touch(PetCatalogue::archivePath());
            touch(PetMgr::eggImagePath());
            touch(PetMgr::petImagePath(catalogue.pets.first(), QStringLiteral("1")));
        }

        PetCatalogue second;
        second.read(reply, stored.isEmpty() ? QHash<int, QDateTime>() : PetCatalogue::pictureTimes(stored));
        QCOMPARE(summary(second), expected);
        QCOMPARE(second.downloadPetZip, expected.startsWith(QLatin1String("zip")));
    }

    void downloadTargets()
    {
        const QJsonObject reply = replyWith(T1, T1, {petEntry(7, "猫", "花花", 2, T1, {"1", "-1", "", "2"})});
        QJsonObject withEmptyUrl = reply;
        QJsonArray pets = reply["datas"].toArray();
        QJsonObject pet = pets[0].toObject();
        QJsonArray urls = pet["levelUrls"].toArray();
        urls.append(QJsonObject{{"level", "3"}, {"url", ""}});
        pet["levelUrls"] = urls;
        pets[0] = pet;
        withEmptyUrl["datas"] = pets;

        PetCatalogue catalogue;
        catalogue.read(withEmptyUrl, {});
        QCOMPARE(catalogue.downloads.size(), 6);
        const DownloadTask zip = catalogue.downloads.at(0);
        QCOMPARE(zip.url, QStringLiteral("http://127.0.0.1:9/all.zip"));
        QCOMPARE(zip.path, mEnv->dataFile("pet/petZip.zip"));
        QCOMPARE(zip.tag, QStringLiteral("pet_zip"));
        const DownloadTask egg = catalogue.downloads.at(1);
        QCOMPARE(egg.path, mEnv->dataFile("pet/pet_image/蛋/egg.png"));
        QCOMPARE(egg.tag, QStringLiteral("pet_image"));
        QStringList paths;
        for (int i = 2; i < catalogue.downloads.size(); ++i) {
            QCOMPARE(catalogue.downloads.at(i).tag, QStringLiteral("pet_image"));
            paths << catalogue.downloads.at(i).path.mid(mEnv->dataDir().size());
        }
        QCOMPARE(paths,
                 (QStringList{"/pet/pet_image/猫/花花/花花1.png", "/pet/pet_image/猫/花花/花花_illness.png",
                              "/pet/pet_image/猫/花花/花花.png", "/pet/pet_image/猫/花花/花花2.png"}));
        QCOMPARE(catalogue.downloads.at(3).url, QStringLiteral("http://127.0.0.1:9/p/花花-1.png"));
    }

    void noArchiveUrl()
    {
        QJsonObject reply = replyWith(T1, T1, {});
        reply["petZip"] = QJsonObject{{"imageUpdateTime", T3}, {"url", "  "}};
        PetCatalogue catalogue;
        catalogue.read(reply, PetCatalogue::pictureTimes(bytes(replyWith(T1, T1, {}))));
        QCOMPARE(summary(catalogue), QStringLiteral("egg"));
        QVERIFY(!catalogue.downloadPetZip);
    }

    void pictureTimes()
    {
        const QByteArray list = bytes(replyWith(
            T1, T2,
            {petEntry(4, "龙", "a", 1, QString(" ") + T3 + " "), petEntry(5, "龙", "b", 1, "not a time")}));
        const QHash<int, QDateTime> times = PetCatalogue::pictureTimes(list);
        QCOMPARE(times.size(), 4);
        QCOMPARE(times.value(PetCatalogue::kArchiveKey), QDateTime::fromString(T1, "yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(times.value(PetCatalogue::kEggKey), QDateTime::fromString(T2, "yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(times.value(4), QDateTime::fromString(T3, "yyyy-MM-dd HH:mm:ss"));
        QVERIFY(times.contains(5) && !times.value(5).isValid());
        QVERIFY(PetCatalogue::pictureTimes("not json").isEmpty());
    }

    void groupedByType()
    {
        const QJsonObject reply =
            replyWith(T1, T1,
                      {petEntry(10, "鸟", "小蓝", 3, T1), petEntry(11, "龙", "火龙", 1, T1),
                       petEntry(12, "鸟", "小红", 3, T1), petEntry(10, "鸟", "小蓝二", 3, T1)});
        PetCatalogue catalogue;
        catalogue.read(reply, {});
        QCOMPARE(catalogue.pets.size(), 4);
        QCOMPARE(catalogue.petsById.size(), 3);
        QCOMPARE(catalogue.petsById.value(10)->name, QStringLiteral("小蓝二"));
        QCOMPARE(catalogue.petTypes.keys(), (QList<int>{1, 3}));
        const PetType *birds = catalogue.petTypes.value(3);
        QCOMPARE(birds->typeName, QStringLiteral("鸟"));
        QStringList names;
        for (const PetData *p : birds->pets)
            names << p->name;
        QCOMPARE(names, (QStringList{"小蓝", "小红", "小蓝二"}));
        const PetData *dragon = catalogue.petsById.value(11);
        QCOMPARE(dragon->type, 1);
        QCOMPARE(dragon->typeName, QStringLiteral("龙"));
        QCOMPARE(dragon->maxLevel, 5);
    }

    // Each reply used to make a whole new set of records and drop the last one unfreed. A later
    // catalogue now fills the records of the earlier one: a window's pointer still reads a live
    // pet (with the new name), and only a pet never seen before gets a new record.
    void laterCatalogueUpdatesTheRecordsInPlace()
    {
        PetCatalogue first;
        first.read(replyWith(T1, T1, {petEntry(20, "鸟", "小蓝", 3, T1), petEntry(21, "龙", "火龙", 1, T1)}),
                   {});
        const PetData *held = first.petsById.value(20);
        const PetType *heldType = first.petTypes.value(3);
        QVERIFY(held && heldType);

        PetCatalogue second;
        second.read(replyWith(T1, T1, {petEntry(20, "鸟", "大蓝", 3, T1), petEntry(22, "鸟", "小红", 3, T1)}),
                    {});
        QCOMPARE(second.petsById.value(20), held);
        QCOMPARE(held->name, QStringLiteral("大蓝"));
        QCOMPARE(second.petTypes.value(3), heldType);
        QStringList names;
        for (const PetData *p : heldType->pets)
            names << p->name;
        QCOMPARE(names, (QStringList{"大蓝", "小红"}));
        QVERIFY(second.petsById.value(22) != held);
        QVERIFY(!second.petsById.contains(21));
    }

    // Names from the platform that would put pictures elsewhere are refused, not rewritten:
    // nothing of them is queued and the pet stays out of the catalogue.
    void unsafeNames_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("pets");
        QTest::newRow("name ../../x") << "龙"
                                      << "../../x"
                                      << "1" << 0;
        QTest::newRow("type name ..") << ".."
                                      << "x"
                                      << "1" << 0;
        QTest::newRow("type name absolute-looking") << "/../../../tmp"
                                                    << "x"
                                                    << "1" << 0;
        QTest::newRow("name ..") << "龙"
                                 << ".."
                                 << "1" << 0;
        QTest::newRow("level climbing out") << "龙"
                                            << "x"
                                            << "/../../../../y" << 1;
        QTest::newRow("safe name with a slash") << "龙"
                                                << "a/b"
                                                << "1" << 1;
    }
    void unsafeNames()
    {
        QFETCH(QString, typeName);
        QFETCH(QString, name);
        QFETCH(QString, level);
        QFETCH(int, pets);
        PetCatalogue catalogue;
        catalogue.read(replyWith(QString(), QString(), {petEntry(3, typeName, name, 1, T1, {level})}), {});
        QCOMPARE(catalogue.pets.size(), pets);
        QCOMPARE(catalogue.petsById.size(), pets);
        const QString root = mEnv->dataFile(QStringLiteral("pet/pet_image/"));
        for (const DownloadTask &task : catalogue.downloads)
            QVERIFY2(QDir::cleanPath(task.path).startsWith(root), qPrintable(task.path));
        QCOMPARE(catalogue.downloads.isEmpty(), name.contains(QLatin1String("..")) ||
                                                    typeName.contains(QLatin1String("..")) ||
                                                    level.contains(QLatin1String("..")));
    }

    void config_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("expected"); // settings, adoption rule, then the level table

        QTest::newRow("full") << QByteArray(
                                     R"({"enablePet":1,"enableReplace":1,"enableIllness":0,"enableHunger":1,
            "hungerThreshold":7,"hungerExceptHoliday":1,"growRule":[
            {"low":1,"high":2,"score":10,"num":1},{"low":0,"high":1,"score":5,"num":0},
            {"low":-1,"high":0,"score":99,"num":0},{"low":2,"high":3,"score":20,"num":2}]})")
                              << "1 1 0 1 7 1 | 0-1:5 | 1-2:10 2-3:20";
        QTest::newRow("not numbers read as 0") << QByteArray(R"({"enablePet":true,"enableReplace":"1",
            "hungerThreshold":null,"growRule":[{"low":"0","high":1,"score":5}]})")
                                               << "0 0 0 0 0 0 | 0-1:5 | ";
        QTest::newRow("later adoption rule wins, list order kept") << QByteArray(R"({"growRule":[
            {"low":3,"high":4,"score":30},{"low":0,"high":1,"score":5},{"low":1,"high":2,"score":10},
            {"low":0,"high":1,"score":6}]})") << "0 0 0 0 0 0 | 0-1:6 | 3-4:30 1-2:10";
        // A level that costs nothing would be passed by every pet: the levels end before it.
        QTest::newRow("growth rule of 0 ends the levels") << QByteArray(R"({"growRule":[
            {"low":1,"high":2,"score":10},{"low":2,"high":3,"score":0},{"low":3,"high":4,"score":30},
            {"low":0,"high":1,"score":6}]})") << "0 0 0 0 0 0 | 0-1:6 | 1-2:10";
        QTest::newRow("negative growth rule ends the levels")
            << QByteArray(R"({"growRule":[{"low":1,"high":2,"score":-3}]})") << "0 0 0 0 0 0 | 0-1:5 | ";
        QTest::newRow("no adoption rule keeps the last one")
            << QByteArray(R"({"growRule":[{"low":1,"score":4}]})") << "0 0 0 0 0 0 | 0-1:5 | 1-0:4";
    }
    void config()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, expected);
        PetConfig config;
        config.adoptRule = GrowRule{0, 1, 5, 0};
        config.growRules = {GrowRule{8, 9, 80, 0}};
        config.update(QJsonDocument::fromJson(data).object());
        QStringList table;
        for (const GrowRule &rule : qAsConst(config.growRules))
            table << QStringLiteral("%1-%2:%3").arg(rule.low).arg(rule.high).arg(rule.score);
        const QString actual = QStringLiteral("%1 %2 %3 %4 %5 %6 | %7-%8:%9 | ")
                                   .arg(config.enablePet)
                                   .arg(config.enableReplace)
                                   .arg(config.enableIllness)
                                   .arg(config.enableHunger)
                                   .arg(config.hungerThreshold)
                                   .arg(config.hungerExceptHoliday)
                                   .arg(config.adoptRule.low)
                                   .arg(config.adoptRule.high)
                                   .arg(config.adoptRule.score) +
                               table.join(QLatin1Char(' '));
        QCOMPARE(actual, expected);
    }

    // The records outlive every catalogue, so their number is bounded: replies that name ever new
    // ids (or types) stop making records at the bound, while the pets already kept are read on.
    // Last: it fills the process's records.
    void recordsBoundedForTheRun()
    {
        PetCatalogue kept;
        kept.read(replyWith(T1, T1, {petEntry(30, "鸟", "小绿", 3, T1)}), {});
        const PetData *held = kept.petsById.value(30);
        QVERIFY(held);

        QJsonArray many;
        for (int i = 0; i <= PetCatalogue::kMaxRecords; ++i)
            many.append(petEntry(1000000 + i, "鸟", QStringLiteral("鸟%1").arg(i), 3, T1, {}));
        PetCatalogue flood;
        flood.read(replyWith(T1, T1, many), {});
        QVERIFY(flood.pets.size() < many.size());

        PetCatalogue later;
        later.read(replyWith(T1, T1,
                             {petEntry(30, "鸟", "小绿", 3, T1), petEntry(2000000, "鸟", "新鸟", 3, T1),
                              petEntry(31, "龙", "小龙", 2000001, T1)}),
                   {});
        QCOMPARE(later.petsById.value(30), held);
        QVERIFY(!later.petsById.contains(2000000));
        QVERIFY(!later.petsById.contains(31));
        QCOMPARE(later.pets.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPetCatalogue)
#include "tst_petcatalogue.moc"
