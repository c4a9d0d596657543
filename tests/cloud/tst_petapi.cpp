// The pet family against the fake platform: settings, the catalogue with its picture archive and
// pictures in a real data directory, the students' pets, and the pet helper's look-ups.
#include "cloudtest.h"

#include "cloud/adoptedpet.h"
#include "cloud/downloadapi.h"
#include "cloud/petapi.h"
#include "cloud/petcatalogue.h"
#include "cloud/petconfig.h"
#include "cloud/petdata.h"
#include "cloud/petlevelupdate.h"
#include "cloud/pettype.h"
#include "cloud/platmgr.h"
#include "fakeplatform.h"
#include "foundation/datadir.h"
#include "rewards/petmgr.h"
#include "sampleschool.h"
#include "testenv.h"
#include "testwaits.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Every file under a folder, relative to it.
QStringList filesUnder(const QString &folder)
{
    // QDirIterator promises no order, so the list is sorted to come out the same on every run. The
    // folder must be passed without a trailing slash, since its length plus one character is cut
    // from each path.
    QStringList files;
    // Hidden files are listed too, so a stray dot file would also show up in the checks that
    // compare the folder's contents.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(folder.size() + 1);
    files.sort();
    return files;
}

} // namespace

// Each test drives a real PlatMgr client over HTTP against a FakePlatform on a local port. It then
// checks three sides: the arguments of the result signal, the requests the fake recorded, and what
// the client holds in memory or in the data directory. Qt Test runs the slots in declaration
// order, and a slot ending in _data supplies the rows for the slot of the same name.
class TestPlatMgrPets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Qt Test calls init() and cleanup() around every test and also around every data row, so each
    // failure row starts with its own fake and a newly logged-in client.
    void init();
    void cleanup();

    void config();
    void configFailures_data();
    void configFailures();
    void catalogueFirstRun();
    void catalogueAgainFetchesNothing();
    void catalogueUpdateReplacesOnlyWhatChanged();
    void hostilePetName();
    void catalogueFailures_data();
    void catalogueFailures();
    void classPets();
    void adoption();
    void exchange();
    void levelUpload();
    void history();
    void studentFailures_data();
    void studentFailures();
    void catalogueRelinksRecords();
    void logoutSwitchesPetsOff();
    void petMgrReadsTheClient();

private:
    QString pictures() const { return mEnv->dataFile(QStringLiteral("pet/pet_image")); }
    // The sample catalogue as the fake serves it, for tests that change it.
    QJsonObject sampleCatalogue() const;
    // Replaces the body for the catalogue path only; the archive and the single pictures keep
    // coming from the fake's own content.
    void serveCatalogue(const QJsonObject &catalogue);
    // Sends the catalogue request and returns its result.
    QList<QVariant> fetchCatalogue();
    // Waits until the download queue has settled every task.
    bool downloadsSettle();
    // Asks for a class's pets and returns the arguments of the result signal, or an empty list
    // when no signal came in time.
    QList<QVariant> classPetsOf(int classId);

    // Members are destroyed in reverse order, so the client goes before the platform it talks to,
    // and the data directory goes last.
    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<FakePlatform> mPlatform;
    std::unique_ptr<PlatMgr> mMgr;
};

void TestPlatMgrPets::initTestCase()
{
    // Made once for the whole run, so files in the data directory survive from one test to the
    // next unless init() removes them.
    mEnv = std::make_unique<TestEnv>();
}

// A fresh fake (its students' pets as the sample has them) for every test.
void TestPlatMgrPets::init()
{
    mPlatform = std::make_unique<FakePlatform>();
    // A port of its own each time: one given up between tests could be taken meanwhile by
    // another test running alongside.
    QVERIFY(mPlatform->listen());
    // The port changes with every fake, so the address in the settings has to be rewritten before
    // the client is created and logs in.
    mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), mPlatform->baseUrl());
    // Pictures and the list left by the previous test would count as already stored, and the
    // numbers of queued downloads expected below, such as 17 on a first run, would no longer hold.
    QDir(mEnv->dataFile(QStringLiteral("pet"))).removeRecursively();
    mMgr = CloudTest::newClient();
    QVERIFY(CloudTest::login(*mMgr));
    // Drops the login's own requests, so that a test looking through the recorded requests sees
    // just what it caused.
    mPlatform->clearRequests();
}

void TestPlatMgrPets::cleanup()
{
    // The client is destroyed while the fake still listens, and the short wait runs the event loop
    // so that pending disconnects and deferred deletions are handled before the server disappears.
    mMgr.reset();
    QTest::qWait(50);
    mPlatform.reset();
    // The type list is reached through static calls and does not go away with the client. Without
    // this the next test would start with the types of the previous catalogue.
    PetMgr::setPetTypes({});
}

QJsonObject TestPlatMgrPets::sampleCatalogue() const
{
    // The fixture holds {base} where the platform's address belongs. It is filled in here because
    // the port is known only once the fake is listening.
    return QJsonDocument::fromJson(FakePlatform::fixture(QStringLiteral("petlist.json"))
                                       .replace("{base}", mPlatform->baseUrl().toUtf8()))
        .object();
}

void TestPlatMgrPets::serveCatalogue(const QJsonObject &catalogue)
{
    mPlatform->setBody(FakePlatform::Platform, QStringLiteral("/school/pet/list.htm"),
                       QJsonDocument(catalogue).toJson(QJsonDocument::Compact));
}

QList<QVariant> TestPlatMgrPets::fetchCatalogue()
{
    // The spy must exist before the request is sent. The four arguments it catches are the code,
    // the message, whether the archive is being fetched, and how many downloads were queued.
    QSignalSpy spy(mMgr->pets(), &PetApi::get_pet_list_result);
    mMgr->pets()->get_pet_list();
    // An empty list on time-out makes the caller's QCOMPARE fail with a clear difference, whereas
    // first() on an empty spy would stop the program.
    return spy.wait(kSignalWaitMs) ? spy.first() : QList<QVariant>();
}

bool TestPlatMgrPets::downloadsSettle()
{
    // The spy starts watching only now, so earlier state signals are not seen. If none arrives the
    // function returns false, which is why it belongs after a catalogue that queued downloads and
    // not after one that queued nothing.
    QSignalSpy state(mMgr->downloads(), &DownloadApi::file_download_state);
    // The signal's first argument is 0 once nothing is left to do. The isEmpty() test comes first
    // because last() on an empty spy is not allowed.
    const auto idle = [&state] { return !state.isEmpty() && state.last().at(0).toInt() == 0; };
    // Each round ends early when a signal arrives, so 100 rounds of 50 ms give an upper limit of
    // about five seconds.
    for (int i = 0; i < 100 && !idle(); ++i)
        state.wait(50);
    // Nothing may follow the last settled task.
    QTest::qWait(100);
    // Looks at the newest state once more: a task that started during the extra wait would have
    // left a value other than 0.
    return idle() && state.last().at(0).toInt() == 0;
}

QList<QVariant> TestPlatMgrPets::classPetsOf(int classId)
{
    // As in fetchCatalogue(), the spy is connected before the request, and a time-out yields an
    // empty list that fails the caller's comparison.
    QSignalSpy spy(mMgr->pets(), &PetApi::get_pet_adopt_list_result);
    mMgr->pets()->get_pet_adopt_list(classId);
    return spy.wait(kSignalWaitMs) ? spy.first() : QList<QVariant>();
}

// ---- Settings -----------------------------------------------------------------------------------

void TestPlatMgrPets::config()
{
    QSignalSpy spy(mMgr->pets(), &PetApi::get_pet_config_result);
    mMgr->pets()->get_pet_config(101);
    QVERIFY(spy.wait(kSignalWaitMs));
    // Success is reported as code 0 with an empty message; the settings themselves are not in the
    // signal and are read from petConfig().
    QCOMPARE(spy.first(), (QList<QVariant>{0, QString()}));
    QCOMPARE(mPlatform->last(FakePlatform::Platform, QStringLiteral("/school/pet/config.htm")).rawQuery,
             QByteArray("groupId=101"));

    const PetConfig &c = mMgr->pets()->petConfig();
    // Gathering the fields into a list checks them in one comparison. The hunger switch is 0 while
    // its threshold is still 3, so the threshold is read even when the switch is off.
    QCOMPARE((QList<int>{c.enablePet, c.enableReplace, c.enableIllness, c.enableHunger, c.hungerThreshold,
                         c.hungerExceptHoliday}),
             (QList<int>{1, 1, 1, 0, 3, 1}));
    QCOMPARE(c.adoptRule.score, 5);
    // The size is checked before at(0) to at(2) are used, because QCOMPARE leaves the test on
    // failure and so keeps a short list from being indexed out of range.
    QCOMPARE(c.growRules.size(), 3);
    QCOMPARE((QList<int>{c.growRules.at(0).score, c.growRules.at(1).score, c.growRules.at(2).score}),
             (QList<int>{10, 20, 30}));
}

void TestPlatMgrPets::configFailures_data()
{
    // A delay of -1 marks the time-out row: the test then also shortens the client's reply
    // time-out, so the row does not have to sit through the normal one.
    QTest::addColumn<int>("delay");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("msg");
    // Code 2 stands for a time-out, and code 1 for a reply that is empty or cannot be parsed, the
    // message telling those two apart. Any other code is the platform's own, passed on with its
    // message.
    QTest::newRow("time-out") << -1 << QByteArray("{}") << 2 << QStringLiteral("网络超时");
    QTest::newRow("empty") << 0 << QByteArray("") << 1 << QStringLiteral("网络连接失败");
    QTest::newRow("not JSON") << 0 << QByteArray("<html>") << 1 << QStringLiteral("数据格式错误");
    QTest::newRow("platform code") << 0 << QByteArray(R"({"code":3001,"msg":"未开通"})") << 3001
                                   << QStringLiteral("未开通");
    // Settings do not check the session: -2 comes back to the caller and nobody is logged out.
    QTest::newRow("session invalid") << 0 << QByteArray(R"({"code":-2,"msg":"登录失效"})") << -2
                                     << QStringLiteral("登录失效");
}

void TestPlatMgrPets::configFailures()
{
    QFETCH(int, delay);
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(QString, msg);
    // The first request succeeds and fills the settings. Without it, the checks at the end could
    // not tell settings that were kept from settings that were never loaded.
    QSignalSpy spy(mMgr->pets(), &PetApi::get_pet_config_result);
    mMgr->pets()->get_pet_config(101);
    QVERIFY(spy.wait(kSignalWaitMs));
    // The time-out is shortened only after the good request, so a slow machine cannot make that
    // one fail as well.
    if (delay < 0)
        mMgr->setReplyTimeout(300ms);
    mPlatform->setDelay(FakePlatform::Platform, QStringLiteral("/school/pet/config.htm"), delay);
    mPlatform->setBody(FakePlatform::Platform, QStringLiteral("/school/pet/config.htm"), body);
    mMgr->pets()->get_pet_config(101);
    QVERIFY(spy.wait(kSignalWaitMs));
    // Entry 0 is the successful request above; entry 1 is the failure under test.
    QCOMPARE(spy.at(1), (QList<QVariant>{code, msg}));
    // A failed reply must leave the earlier settings in place: the switch is still 1 and all three
    // grow rules are still there.
    QCOMPARE(mMgr->pets()->petConfig().enablePet, 1);
    QCOMPARE(mMgr->pets()->petConfig().growRules.size(), 3);
    QVERIFY(mMgr->loggedIn());
}

// ---- Catalogue ----------------------------------------------------------------------------------

// The first catalogue fetches the archive and unpacks it; every picture it names is then found
// where the pet helper looks, and the single pictures queued behind it need no request.
void TestPlatMgrPets::catalogueFirstRun()
{
    // Connected before the catalogue is requested, because the archive download starts as soon as
    // the reply has been handled.
    QSignalSpy progress(mMgr->pets(), &PetApi::pet_zip_dlnd_progress);
    // The expected count is 1 archive, 1 egg and 3 times 5 pictures, which makes 17. The single
    // pictures are queued even though the archive contains them; their tasks finish without a
    // request because the files exist by then.
    const QList<QVariant> result = fetchCatalogue();
    // Archive, egg and five pictures of each of three pets.
    QCOMPARE(result, (QList<QVariant>{0, QString(), true, 17}));
    QVERIFY(downloadsSettle());

    // The stored list must equal the served bytes exactly, so the expected text is built from the
    // fixture rather than by writing parsed JSON out again, which could change spacing or key
    // order.
    const QByteArray served = FakePlatform::fixture(QStringLiteral("petlist.json"))
                                  .replace("{base}", mPlatform->baseUrl().toUtf8());
    QCOMPARE(readFile(PetCatalogue::listPath()), served);
    QCOMPARE(readFile(PetCatalogue::archivePath()), mPlatform->petArchive());
    QVERIFY(!progress.isEmpty());
    // The last progress signal must report the received bytes and the total, both equal to the
    // size of the archive.
    QCOMPARE(progress.last().at(0).toLongLong(), qint64(mPlatform->petArchive().size()));
    QCOMPARE(progress.last().at(1).toLongLong(), qint64(mPlatform->petArchive().size()));

    // One request for the archive and none for a path under /pet/image/ shows that the pictures
    // checked below were unpacked and not downloaded one by one.
    QCOMPARE(mPlatform->count(FakePlatform::Platform, QStringLiteral("/pet/zip/pets.zip")), 1);
    for (const FakePlatform::Request &r : mPlatform->requests())
        QVERIFY2(!r.path.startsWith(QLatin1String("/pet/image/")), qPrintable(r.path));

    QCOMPARE(readFile(PetMgr::eggImagePath()), FakePlatform::petPicture(QStringLiteral("egg")));
    // value() returns null for an unknown id, so the pointer is checked before its name is read.
    const PetData *dragon = mMgr->pets()->petsById().value(11);
    QVERIFY(dragon);
    QCOMPARE(dragon->name, QStringLiteral("小火龙"));
    // The second argument selects the picture: "3" is a level, while "-1" is the illness picture,
    // whose file name ends in _illness instead of a number.
    QCOMPARE(readFile(PetMgr::petImagePath(dragon, QStringLiteral("3"))), FakePlatform::petPicture("11_3"));
    QCOMPARE(readFile(PetMgr::petImagePath(dragon, QStringLiteral("-1"))), FakePlatform::petPicture("11_-1"));
    QVERIFY(
        PetMgr::petImagePath(dragon, QStringLiteral("-1")).endsWith(QStringLiteral("/小火龙_illness.png")));
    // Nothing half-written is left behind.
    for (const QString &file : filesUnder(mEnv->dataFile(QStringLiteral("pet"))))
        QVERIFY2(!file.endsWith(QLatin1String("_tmp")), qPrintable(file));

    // The three pets fall into two types: two under the first and pet 21 under type 2. The last
    // check compares pointers, so the types and petsById() share the same PetData objects.
    const QList<PetType *> types = PetMgr::petTypes();
    QCOMPARE(types.size(), 2);
    QCOMPARE(types.at(0)->typeName, QStringLiteral("龙"));
    QCOMPARE(types.at(0)->pets.size(), 2);
    QCOMPARE(types.at(1)->type, 2);
    QCOMPARE(types.at(1)->pets.first(), mMgr->pets()->petsById().value(21));
}

void TestPlatMgrPets::catalogueAgainFetchesNothing()
{
    // This first round only fills the data directory; its result is checked in
    // catalogueFirstRun().
    fetchCatalogue();
    QVERIFY(downloadsSettle());
    // Clearing the record here means the single request counted at the end is the second catalogue
    // request itself. The wait before that count gives an unwanted download time to show up.
    mPlatform->clearRequests();
    QCOMPARE(fetchCatalogue(), (QList<QVariant>{0, QString(), false, 0}));
    QTest::qWait(100);
    QCOMPARE(mPlatform->requests().size(), 1);
}

// Pet 12's pictures changed after the archive was built: only they are fetched again, and they
// replace the stored ones; pet 11 changed before the archive and its stored pictures stay.
void TestPlatMgrPets::catalogueUpdateReplacesOnlyWhatChanged()
{
    fetchCatalogue();
    QVERIFY(downloadsSettle());
    const PetData *dragon = mMgr->pets()->petsById().value(11);
    const QString picture11 = PetMgr::petImagePath(dragon, QStringLiteral("1"));
    const QString picture12 = PetMgr::petImagePath(mMgr->pets()->petsById().value(12), QStringLiteral("1"));
    // Marker text that no real picture contains shows afterwards whether a file was replaced or
    // left alone.
    writeFile(picture11, "stored 11");
    writeFile(picture12, "stored 12");

    // The times are set around the archive's 2024-02-01: pet 12 gets 2024-03-01, which is later,
    // and pet 11 gets 2024-01-15, which is earlier. So pet 12 alone needs its single pictures on
    // top of the archive.
    QJsonObject catalogue = sampleCatalogue();
    QJsonArray pets = catalogue.value(QLatin1String("datas")).toArray();
    for (int i = 0; i < pets.size(); ++i) {
        QJsonObject pet = pets.at(i).toObject();
        if (pet.value(QLatin1String("id")).toInt() == 12)
            pet.insert(QStringLiteral("imageUpdateTime"), QStringLiteral("2024-03-01 08:00:00"));
        if (pet.value(QLatin1String("id")).toInt() == 11)
            pet.insert(QStringLiteral("imageUpdateTime"), QStringLiteral("2024-01-15 08:00:00"));
        // toObject() returns a copy, so the changed pet has to be put back into the array, and
        // later the array into the catalogue.
        pets.replace(i, pet);
    }
    catalogue.insert(QStringLiteral("datas"), pets);
    catalogue.insert(QStringLiteral("petZip"),
                     QJsonObject{{"imageUpdateTime", "2024-02-01 08:00:00"},
                                 {"url", mPlatform->baseUrl() + "/pet/zip/pets.zip"}});
    serveCatalogue(catalogue);
    // The requests of the first catalogue are dropped, so the list compared below holds just the
    // update's downloads.
    mPlatform->clearRequests();

    // The archive is fetched again (it is newer), then pet 12's five pictures with force.
    QCOMPARE(fetchCatalogue(), (QList<QVariant>{0, QString(), true, 6}));
    QVERIFY(downloadsSettle());
    // The filter leaves out the catalogue request under /school/. The comparison is also one of
    // order: the archive has to come first, since pictures fetched before it could be overwritten
    // by older ones from the archive.
    QStringList fetched;
    for (const FakePlatform::Request &r : mPlatform->requests()) {
        if (r.path.startsWith(QLatin1String("/pet/")))
            fetched << r.path;
    }
    QCOMPARE(fetched, (QStringList{"/pet/zip/pets.zip", "/pet/image/12_1.png", "/pet/image/12_2.png",
                                   "/pet/image/12_3.png", "/pet/image/12_4.png", "/pet/image/12_-1.png"}));
    QCOMPARE(readFile(picture12), FakePlatform::petPicture("12_1"));
    // The archive holds pet 11's pictures, so its unpacking brought them back as well.
    QCOMPARE(readFile(picture11), FakePlatform::petPicture("11_1"));

    // Without a newer archive, a changed pet's pictures replace what is stored.
    writeFile(picture11, "stored 11");
    writeFile(picture12, "stored 12");
    // Now pet 11 moves to 2024-04-01, past the archive's time, while pet 12 keeps the time it had
    // in the previous catalogue. The archive itself is unchanged, so the flag is false and the
    // count is pet 11's five pictures.
    for (int i = 0; i < pets.size(); ++i) {
        QJsonObject pet = pets.at(i).toObject();
        if (pet.value(QLatin1String("id")).toInt() == 11)
            pet.insert(QStringLiteral("imageUpdateTime"), QStringLiteral("2024-04-01 08:00:00"));
        pets.replace(i, pet);
    }
    catalogue.insert(QStringLiteral("datas"), pets);
    serveCatalogue(catalogue);
    QCOMPARE(fetchCatalogue(), (QList<QVariant>{0, QString(), false, 5}));
    QVERIFY(downloadsSettle());
    QCOMPARE(readFile(picture11), FakePlatform::petPicture("11_1"));
    // Pet 12's marker survives because its time did not change between the two catalogues, so its
    // stored file is not fetched again.
    QCOMPARE(readFile(picture12), QByteArray("stored 12"));
}

// A pet whose name would climb out of the picture folder is refused: no request for its
// pictures, no file anywhere outside, and it is not offered; the other pets are unaffected.
void TestPlatMgrPets::hostilePetName()
{
    QJsonObject catalogue = sampleCatalogue();
    // Without an archive every picture has to be fetched singly: the egg and 3 times 5 pictures
    // make the 16 expected below.
    catalogue.remove(QStringLiteral("petZip"));
    QJsonArray pets = catalogue.value(QLatin1String("datas")).toArray();
    // The added pet is complete apart from its name, so the name is the one reason to refuse it.
    // It borrows the address of pet 11's first picture, and a count of 1 for that path therefore
    // means only pet 11 asked for it.
    pets.append(QJsonObject{
        {"id", 66},
        {"name", "../../x"},
        {"type", 1},
        {"typeName", "龙"},
        {"maxLevel", 4},
        {"imageUpdateTime", "2024-01-01 08:00:00"},
        {"levelUrls",
         QJsonArray{QJsonObject{{"level", "1"}, {"url", mPlatform->baseUrl() + "/pet/image/11_1.png"}}}}});
    catalogue.insert(QStringLiteral("datas"), pets);
    serveCatalogue(catalogue);

    // A snapshot of the whole data directory, not just the pet folder, so a file written anywhere
    // else inside it is noticed too.
    const QStringList before = filesUnder(mEnv->dataDir());
    QCOMPARE(fetchCatalogue(), (QList<QVariant>{0, QString(), false, 16}));
    QVERIFY(downloadsSettle());
    QVERIFY(!mMgr->pets()->petsById().contains(66));
    QCOMPARE(mMgr->pets()->petsById().size(), 3);
    QCOMPARE(mPlatform->count(FakePlatform::Platform, QStringLiteral("/pet/image/11_1.png")), 1);
    // Only the catalogue and the pictures under the picture folder are new.
    QStringList added = filesUnder(mEnv->dataDir());
    // Taking the earlier files away leaves what this catalogue created.
    for (const QString &file : before)
        added.removeOne(file);
    for (const QString &file : qAsConst(added))
        QVERIFY2(file == QLatin1String("pet/list.json") || file.startsWith(QLatin1String("pet/pet_image/")),
                 qPrintable(file));
    // The stored list and the 16 pictures make 17 files; one more or one fewer fails here even if
    // its path looks right.
    QCOMPARE(added.size(), 17);
    // These are the places "../../x" with level 1 would lead to: pet/x1.png when climbing from a
    // folder inside the picture folder, and x1.png when climbing from the picture folder itself.
    QVERIFY(!QFileInfo::exists(mEnv->dataFile(QStringLiteral("pet/x1.png"))));
    QVERIFY(!QFileInfo::exists(mEnv->dataFile(QStringLiteral("x1.png"))));
}

void TestPlatMgrPets::catalogueFailures_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("msg");
    QTest::newRow("time-out") << -1 << QByteArray("{}") << 2 << QStringLiteral("网络超时");
    QTest::newRow("empty") << 0 << QByteArray("") << 1 << QStringLiteral("网络连接失败");
    QTest::newRow("cut off") << 0 << QByteArray(R"({"code":0,"datas":[)") << 1
                             << QStringLiteral("数据格式错误");
    // The session code -2 is handed back like any other platform code, and the test expects the
    // client to stay logged in.
    QTest::newRow("platform code") << 0 << QByteArray(R"({"code":-2,"msg":"登录失效"})") << -2
                                   << QStringLiteral("登录失效");
}

void TestPlatMgrPets::catalogueFailures()
{
    QFETCH(int, delay);
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(QString, msg);
    // A good catalogue is loaded first so that there is a stored list, a set of pets and a type
    // list which the failure could damage.
    fetchCatalogue();
    QVERIFY(downloadsSettle());
    const QByteArray stored = readFile(PetCatalogue::listPath());
    // The pointer is kept, not just the id, so the later comparison also fails if the pets were
    // thrown away and built again.
    PetData *dragon = mMgr->pets()->petsById().value(11);

    if (delay < 0)
        mMgr->setReplyTimeout(300ms);
    mPlatform->setDelay(FakePlatform::Platform, QStringLiteral("/school/pet/list.htm"), delay);
    mPlatform->setBody(FakePlatform::Platform, QStringLiteral("/school/pet/list.htm"), body);
    // A failure reports no archive and no queued downloads besides its code and message.
    QCOMPARE(fetchCatalogue(), (QList<QVariant>{code, msg, false, 0}));
    // The stored file must keep the earlier bytes; a bad reply written over it would spoil the
    // list kept on disk.
    QCOMPARE(readFile(PetCatalogue::listPath()), stored);
    QCOMPARE(mMgr->pets()->petsById().value(11), dragon);
    QCOMPARE(PetMgr::petTypes().size(), 2);
    QVERIFY(mMgr->loggedIn());
}

// ---- The students' pets -------------------------------------------------------------------------

void TestPlatMgrPets::classPets()
{
    // The catalogue comes first so that the records have pets to point at; the growing->pet check
    // below depends on it.
    fetchCatalogue();
    QCOMPARE(classPetsOf(101), (QList<QVariant>{0, QString(), 101}));
    QCOMPARE(
        mPlatform->last(FakePlatform::Platform, QStringLiteral("/school/pet/bysid/adopt/list.htm")).rawQuery,
        QByteArray("classId=101"));
    // The map is keyed by student id and has an entry for each of the class's 40 students,
    // including those without a pet.
    QCOMPARE(mMgr->pets()->adoptedPets().size(), 40);

    // This student's pet is still growing: level 2, 15 points spent, growStatus 0 and no pet
    // raised so far.
    const AdoptedPet *growing = mMgr->pets()->adoptedPets().value(101001);
    QCOMPARE((QList<int>{growing->sid, growing->adoptId, growing->petId, growing->level, growing->costScore,
                         growing->growStatus, growing->growCompleteCount}),
             (QList<int>{101001, 8001, 11, 2, 15, 0, 0}));
    QCOMPARE(growing->pet, mMgr->pets()->petsById().value(11));
    // This pet is fully raised: level 4 with growStatus 1, and the count of 2 includes an earlier
    // one.
    const AdoptedPet *raised = mMgr->pets()->adoptedPets().value(101002);
    QCOMPARE((QList<int>{raised->level, raised->growStatus, raised->growCompleteCount}),
             (QList<int>{4, 1, 2}));
    // A student who never adopted: a record with nothing in it.
    const AdoptedPet *none = mMgr->pets()->adoptedPets().value(101003);
    QCOMPARE((QList<int>{none->adoptId, none->level, none->petId}), (QList<int>{0, 0, 0}));
    QVERIFY(!none->pet);

    // Another class replaces the records.
    QCOMPARE(classPetsOf(102), (QList<QVariant>{0, QString(), 102}));
    QVERIFY(!mMgr->pets()->adoptedPets().contains(101001));
    // Still 40 and not 80, so the second class took the place of the first instead of being added
    // to it.
    QCOMPARE(mMgr->pets()->adoptedPets().size(), 40);
}

// One student who raised a pet before and one who never had one adopt in one request.
void TestPlatMgrPets::adoption()
{
    fetchCatalogue();
    classPetsOf(101);
    // Held across the adoption to check that the existing record is updated in place, so that
    // pointers kept elsewhere stay valid.
    AdoptedPet *raised = mMgr->pets()->adoptedPets().value(101002);

    QSignalSpy spy(mMgr->pets(), &PetApi::adopt_pet_result);
    // The two lists are paired by position: student 101002 takes pet 12 and student 101003 takes
    // pet 21.
    mMgr->pets()->adopt_pet({"101002", "101003"}, {"12", "21"});
    QVERIFY(spy.wait(kSignalWaitMs));
    QCOMPARE(spy.first(), (QList<QVariant>{0, QString(), QStringList{"101002", "101003"}}));
    const FakePlatform::Request r =
        mPlatform->last(FakePlatform::Platform, QStringLiteral("/school/pet/adopt.htm"));
    // The decoded values show plain commas, while the raw query shows each comma sent as %2C, so
    // both forms are pinned down.
    QCOMPARE(r.query.value(QStringLiteral("sid")), QStringLiteral("101002,101003"));
    QCOMPARE(r.query.value(QStringLiteral("petId")), QStringLiteral("12,21"));
    QCOMPARE(r.rawQuery, QByteArray("sid=101002%2C101003&petId=12%2C21"));

    // The same record, restarted at level 1; the points spent and the count of raised pets stay.
    QCOMPARE(mMgr->pets()->adoptedPets().value(101002), raised);
    // The adoption id is compared with the fake's own record because the platform hands out a new
    // one for each adoption; the client has to take it from the reply.
    QCOMPARE((QList<int>{raised->petId, raised->adoptId, raised->level, raised->growStatus, raised->costScore,
                         raised->growCompleteCount}),
             (QList<int>{12, mPlatform->petRecords().value(101002).adoptId, 1, 0, 65, 2}));
    QCOMPARE(raised->pet, mMgr->pets()->petsById().value(12));
    const AdoptedPet *fresh = mMgr->pets()->adoptedPets().value(101003);
    QCOMPARE((QList<int>{fresh->sid, fresh->petId, fresh->level, fresh->growStatus, fresh->costScore}),
             (QList<int>{101003, 21, 1, 0, 0}));
    // The fresh record must carry the id the platform gave this adoption, since later exchanges
    // and level uploads are sent by adoption id.
    QCOMPARE(fresh->adoptId, mPlatform->petRecords().value(101003).adoptId);

    // A student the class list did not have gets a record of its own.
    mMgr->pets()->adopt_pet({"555"}, {"11"});
    QVERIFY(spy.wait(kSignalWaitMs));
    QVERIFY(mMgr->pets()->adoptedPets().contains(555));
}

void TestPlatMgrPets::exchange()
{
    fetchCatalogue();
    classPetsOf(101);
    QSignalSpy spy(mMgr->pets(), &PetApi::change_pet_result);
    // The arguments are the student, the adoption and the new pet. Only the last two are sent; the
    // student id stays with the client, which uses it to find the record and returns it in the
    // signal.
    mMgr->pets()->change_pet(101001, 8001, 21);
    QVERIFY(spy.wait(kSignalWaitMs));
    QCOMPARE(spy.first(), (QList<QVariant>{0, QString(), 101001}));
    QCOMPARE(mPlatform->last(FakePlatform::Platform, QStringLiteral("/school/pet/replace.htm")).rawQuery,
             QByteArray("adoptId=8001&newPetId=21"));
    // An exchange swaps the pet and nothing else: the adoption id 8001, level 2 and the 15 points
    // stay as they were.
    const AdoptedPet *changed = mMgr->pets()->adoptedPets().value(101001);
    QCOMPARE((QList<int>{changed->petId, changed->adoptId, changed->level, changed->costScore}),
             (QList<int>{21, 8001, 2, 15}));
    QCOMPARE(changed->pet, mMgr->pets()->petsById().value(21));

    // A student without a record: success, and nothing is made up.
    mMgr->pets()->change_pet(999, 8001, 12);
    QVERIFY(spy.wait(kSignalWaitMs));
    QCOMPARE(spy.at(1), (QList<QVariant>{0, QString(), 999}));
    QVERIFY(!mMgr->pets()->adoptedPets().contains(999));
    // The second exchange named adoption 8001 as well, which belongs to 101001. That record still
    // has pet 21, so the client looks for the record by student and not by adoption id.
    QCOMPARE(changed->petId, 21);
}

void TestPlatMgrPets::levelUpload()
{
    fetchCatalogue();
    classPetsOf(101);
    QSignalSpy spy(mMgr->pets(), &PetApi::update_pet_level_result);
    // 101001 reaches the last level; 101002's pet was raised already and is raised again.
    mMgr->pets()->update_pet_level({{101001, 8001, 4, 65}, {101002, 8002, 4, 95}});
    QVERIFY(spy.wait(kSignalWaitMs));
    QCOMPARE(spy.first(), (QList<QVariant>{0, QString(), QStringList{"101001", "101002"}}));
    // Each entry is sent as its own adoptId, level and costScore group, in list order. Student ids
    // are not sent; they only come back in the signal.
    QCOMPARE(mPlatform->last(FakePlatform::Platform, QStringLiteral("/school/pet/update/level.htm")).rawQuery,
             QByteArray("adoptId=8001&level=4&costScore=65&adoptId=8002&level=4&costScore=95"));
    // Reaching level 4 turns growStatus from 0 to 1 and raises the count of completed pets from 0
    // to 1.
    const AdoptedPet *first = mMgr->pets()->adoptedPets().value(101001);
    QCOMPARE((QList<int>{first->level, first->costScore, first->growStatus, first->growCompleteCount}),
             (QList<int>{4, 65, 1, 1}));
    // This record already had growStatus 1, yet its count goes from 2 to 3, so a further
    // completion is counted again.
    const AdoptedPet *second = mMgr->pets()->adoptedPets().value(101002);
    QCOMPARE((QList<int>{second->costScore, second->growStatus, second->growCompleteCount}),
             (QList<int>{95, 1, 3}));

    // An adoption nobody holds changes nothing and still succeeds.
    mPlatform->setBody(FakePlatform::Platform, QStringLiteral("/school/pet/update/level.htm"),
                       R"({"code":0,"datas":[{"adoptId":4242,"level":3,"costScore":35,"growStatus":0}]})");
    mMgr->pets()->update_pet_level({{101005, 4242, 3, 35}});
    QVERIFY(spy.wait(kSignalWaitMs));
    // The signal lists the students the caller passed in, whether or not a record was changed.
    QCOMPARE(spy.at(1), (QList<QVariant>{0, QString(), QStringList{"101005"}}));
    QCOMPARE(mMgr->pets()->adoptedPets().value(101001)->level, 4);
    // Student 101005 was named in the request and has a record, but it stays at level 0 because
    // the reply is matched by adoption id, and no record holds 4242.
    QCOMPARE(mMgr->pets()->adoptedPets().value(101005)->level, 0);
}

void TestPlatMgrPets::history()
{
    // No catalogue or class list is loaded beforehand; the history consists of pet ids as strings
    // and does not need either.
    QSignalSpy spy(mMgr->pets(), &PetApi::get_pet_history_result);
    mMgr->pets()->get_pet_history(101002);
    QVERIFY(spy.wait(kSignalWaitMs));
    QCOMPARE(spy.first(), (QList<QVariant>{0, QString(), 101002, QStringList{"12", "21"}}));
    // growStatus=1 in the query limits the answer to pets that were fully raised.
    QCOMPARE(mPlatform->last(FakePlatform::Platform, QStringLiteral("/school/pet/adopt/list.htm")).rawQuery,
             QByteArray("sid=101002&growStatus=1"));
    mMgr->pets()->get_pet_history(101003);
    QVERIFY(spy.wait(kSignalWaitMs));
    // A student who raised none gets success with an empty list, not an error.
    QCOMPARE(spy.at(1), (QList<QVariant>{0, QString(), 101003, QStringList()}));
}

// Every student request hands its context back with a failure and changes no record.
void TestPlatMgrPets::studentFailures_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("msg");
    // A QVariant column, because the context differs by request: a class id, a list of student ids
    // or a single student id.
    QTest::addColumn<QVariant>("context");
    const QByteArray denied = R"({"code":1301,"msg":"积分不足"})";
    QTest::newRow("class pets time-out")
        << "class pets" << -1 << QByteArray("{}") << 2 << "网络超时" << QVariant(101);
    QTest::newRow("class pets code") << "class pets" << 0 << denied << 1301 << "积分不足" << QVariant(101);
    QTest::newRow("adoption empty") << "adoption" << 0 << QByteArray() << 1 << "网络连接失败"
                                    << QVariant(QStringList{"101001"});
    QTest::newRow("adoption code") << "adoption" << 0 << denied << 1301 << "积分不足"
                                   << QVariant(QStringList{"101001"});
    QTest::newRow("exchange not JSON")
        << "exchange" << 0 << QByteArray("<html/>") << 1 << "数据格式错误" << QVariant(101001);
    QTest::newRow("exchange session invalid")
        << "exchange" << 0 << QByteArray(R"({"code":-2,"msg":"登录失效"})") << -2 << "登录失效"
        << QVariant(101001);
    QTest::newRow("levels time-out") << "levels" << -1 << QByteArray("{}") << 2 << "网络超时"
                                     << QVariant(QStringList{"101001"});
    QTest::newRow("history code") << "history" << 0 << denied << 1301 << "积分不足" << QVariant(101002);
}

void TestPlatMgrPets::studentFailures()
{
    QFETCH(QString, request);
    QFETCH(int, delay);
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(QString, msg);
    QFETCH(QVariant, context);
    // The good class list is loaded before any failure is set up, so there are 40 records that a
    // failing request could wrongly change.
    classPetsOf(101);
    AdoptedPet *record = mMgr->pets()->adoptedPets().value(101001);
    // The values are copied out because the record is updated in place; comparing the pointer
    // alone would miss a changed field.
    const QList<int> before{record->petId, record->adoptId, record->level, record->costScore,
                            record->growStatus};

    // Makes one path fail as the row says. It is called inside each branch, just before the
    // request, so that only the path under test is affected.
    const auto fail = [&](const QString &path) {
        if (delay < 0)
            mMgr->setReplyTimeout(300ms);
        mPlatform->setDelay(FakePlatform::Platform, path, delay);
        mPlatform->setBody(FakePlatform::Platform, path, body);
    };
    QList<QVariant> result;
    if (request == QLatin1String("class pets")) {
        fail(QStringLiteral("/school/pet/bysid/adopt/list.htm"));
        // The same class is requested again; a failing reply must not empty the list that is
        // already loaded.
        result = classPetsOf(101);
    } else if (request == QLatin1String("adoption")) {
        fail(QStringLiteral("/school/pet/adopt.htm"));
        QSignalSpy spy(mMgr->pets(), &PetApi::adopt_pet_result);
        mMgr->pets()->adopt_pet({"101001"}, {"12"});
        QVERIFY(spy.wait(kSignalWaitMs));
        result = spy.first();
    } else if (request == QLatin1String("exchange")) {
        fail(QStringLiteral("/school/pet/replace.htm"));
        QSignalSpy spy(mMgr->pets(), &PetApi::change_pet_result);
        mMgr->pets()->change_pet(101001, 8001, 12);
        QVERIFY(spy.wait(kSignalWaitMs));
        result = spy.first();
    } else if (request == QLatin1String("levels")) {
        fail(QStringLiteral("/school/pet/update/level.htm"));
        QSignalSpy spy(mMgr->pets(), &PetApi::update_pet_level_result);
        mMgr->pets()->update_pet_level({{101001, 8001, 3, 35}});
        QVERIFY(spy.wait(kSignalWaitMs));
        result = spy.first();
    } else {
        fail(QStringLiteral("/school/pet/adopt/list.htm"));
        QSignalSpy spy(mMgr->pets(), &PetApi::get_pet_history_result);
        mMgr->pets()->get_pet_history(101002);
        QVERIFY(spy.wait(kSignalWaitMs));
        result = spy.first();
        // The history signal has a fourth argument, the pet list. It must be empty on failure and
        // is then cut off, so that all requests share the three-part comparison of code, message
        // and context below.
        QCOMPARE(result.value(3).toStringList(), QStringList());
        result = result.mid(0, 3);
    }
    QCOMPARE(result, (QList<QVariant>{code, msg, context}));
    // The pointer is compared before the fields are read through it, because a replaced record
    // could leave it dangling.
    QCOMPARE(mMgr->pets()->adoptedPets().value(101001), record);
    QCOMPARE(
        (QList<int>{record->petId, record->adoptId, record->level, record->costScore, record->growStatus}),
        before);
    QCOMPARE(mMgr->pets()->adoptedPets().size(), 40);
    QVERIFY(mMgr->loggedIn());
}

// A new catalogue points every record at its own pets; a pet no longer offered leaves none.
void TestPlatMgrPets::catalogueRelinksRecords()
{
    fetchCatalogue();
    classPetsOf(101);
    AdoptedPet *record = mMgr->pets()->adoptedPets().value(101001);
    // Kept to compare with the link after the next catalogue, which serves the same pets again.
    PetData *before = record->pet;
    QVERIFY(before);

    fetchCatalogue();
    QVERIFY(record->pet);
    QCOMPARE(record->pet, mMgr->pets()->petsById().value(11));
    // The later catalogue fills the same record in place (it used to make a new one and leak the
    // old), so a pointer kept from the earlier catalogue still reads a live pet.
    QCOMPARE(record->pet, before);
    QCOMPARE(before->name, QStringLiteral("小火龙"));

    QJsonObject catalogue = sampleCatalogue();
    QJsonArray pets = catalogue.value(QLatin1String("datas")).toArray();
    // Takes pet 11 out of the offer, the pet that student 101001 holds.
    pets.removeFirst();
    catalogue.insert(QStringLiteral("datas"), pets);
    serveCatalogue(catalogue);
    fetchCatalogue();
    // The link must become null, as the pet is no longer in the catalogue, but the record keeps
    // the id 11 and so still tells which pet the student has.
    QVERIFY(!record->pet);
    QCOMPARE(record->petId, 11);
}

void TestPlatMgrPets::logoutSwitchesPetsOff()
{
    QSignalSpy spy(mMgr->pets(), &PetApi::get_pet_config_result);
    mMgr->pets()->get_pet_config(101);
    QVERIFY(spy.wait(kSignalWaitMs));
    // Confirms that the pets were switched on, so that the 0 after logout is a real change and not
    // a default value.
    QCOMPARE(mMgr->pets()->petConfig().enablePet, 1);
    mMgr->logout();
    QCOMPARE(mMgr->pets()->petConfig().enablePet, 0);
    // The exchange switch and the adopt rule keep their loaded values after logout; code that asks
    // whether pets are available has to look at enablePet.
    QCOMPARE(mMgr->pets()->petConfig().enableReplace, 1);
    QCOMPARE(mMgr->pets()->petConfig().adoptRule.score, 5);
}

// The pet helper answers from the program's one cloud client.
void TestPlatMgrPets::petMgrReadsTheClient()
{
    // This test uses the shared client instead of mMgr, because it checks PetMgr against
    // PlatMgr::instance(), whose data starts out empty here.
    PlatMgr *client = PlatMgr::instance();
    QVERIFY(logInSampleTeacher(client));
    // Before anything has been fetched, both look-ups return null, so callers have to check the
    // result.
    QVERIFY(!PetMgr(*PlatMgr::instance()->pets()).petData(11));
    QVERIFY(!PetMgr(*PlatMgr::instance()->pets()).adoptedPet(101001));

    QSignalSpy list(client->pets(), &PetApi::get_pet_list_result);
    client->pets()->get_pet_list();
    QVERIFY(list.wait(kSignalWaitMs));
    QSignalSpy pets(client->pets(), &PetApi::get_pet_adopt_list_result);
    client->pets()->get_pet_adopt_list(101);
    QVERIFY(pets.wait(kSignalWaitMs));

    // Two equal nulls would also pass this comparison, so the next check makes sure that a pet was
    // really found.
    QCOMPARE(PetMgr(*PlatMgr::instance()->pets()).petData(11), client->pets()->petsById().value(11));
    QVERIFY(PetMgr(*PlatMgr::instance()->pets()).petData(11));
    QVERIFY(!PetMgr(*PlatMgr::instance()->pets()).petData(99));
    QCOMPARE(PetMgr(*PlatMgr::instance()->pets()).adoptedPet(101001), client->pets()->adoptedPets().value(101001));
    // The student's record and the direct look-up lead to the same PetData object, not to two
    // copies.
    QCOMPARE(PetMgr(*PlatMgr::instance()->pets()).adoptedPet(101001)->pet, PetMgr(*PlatMgr::instance()->pets()).petData(11));
    QVERIFY(!PetMgr(*PlatMgr::instance()->pets()).adoptedPet(7));
    // The shared client is not reset by cleanup(), so it is logged out here, and the wait lets its
    // remaining traffic finish while the fake platform is still running.
    client->logout();
    QTest::qWait(100);
}

// Supplies main() and runs every test slot. The .moc include after it is required because the
// class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestPlatMgrPets)
#include "tst_petapi.moc"
