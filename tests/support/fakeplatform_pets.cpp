// The sample school's pets: settings, a catalogue of three pets with their pictures and the
// archive of all pictures, and the students' pets kept in memory (adoption, exchange, levels,
// finished pets).
#include "fakeplatform.h"

#include <private/qzipwriter_p.h>

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The fake's growth table has three levels to pass: a pet at level 4 is fully raised.
constexpr int kFullyRaised = 4;

// The JSON form of a pet, used both as lastPet in the class list and in the reply to a level
// update, so a field added here appears in both.
QJsonObject recordObject(const FakePlatform::PetRecord &r)
{
    return QJsonObject{{QStringLiteral("adoptId"), r.adoptId},
                       {QStringLiteral("petId"), r.petId},
                       {QStringLiteral("level"), r.level},
                       {QStringLiteral("costScore"), r.costScore},
                       {QStringLiteral("growStatus"), r.growStatus}};
}

// Reads "11,21" as 11 and 21. Empty parts are skipped, so an empty text gives an empty list, but a
// part that is no number stays in the list as 0 and keeps its position.
QList<int> intList(const QString &text)
{
    QList<int> numbers;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        numbers << part.toInt();
    return numbers;
}

} // namespace

// Works on a copy, since replace() changes the array it is called on. The base address is asked
// for on each call, so the text can be stored with its placeholder and filled in when it is
// served.
QByteArray FakePlatform::withBase(const QByteArray &text) const
{
    return QByteArray(text).replace("{base}", baseUrl().toUtf8());
}

// The same key gives the same pixels each time, so a test can work out the picture it expects. The
// key must not be empty, because its length is the divisor that picks the colour seed below.
QByteArray FakePlatform::petPicture(const QString &key)
{
    // A small picture whose colours follow the key, so that two pictures differ. Painted pixel by
    // pixel: the fake-platform program has no GUI application for fonts.
    const QByteArray seed = key.toUtf8();
    QImage image(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The key's bytes repeat along the diagonals. For "egg", pixel (0,0) takes 'e' (101),
            // which gives red 3737 & 0xff = 153, green 5959 & 0xff = 71 and blue 1313 & 0xff = 33.
            // The masks keep each channel in 0 to 255.
            const int c = seed.at((x + y) % seed.size());
            image.setPixel(x, y, qRgb((c * 37 + x * 8) & 0xff, (c * 59 + y * 8) & 0xff, (c * 13) & 0xff));
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A picture that was set wins over the painted one, even if its bytes are empty, because the test
// is for the key and not for the content. The image routes and the archive both take their
// pictures from here.
QByteArray FakePlatform::servedPetPicture(const QString &key) const
{
    return mPetPictures.contains(key) ? mPetPictures.value(key) : petPicture(key);
}

void FakePlatform::setPetPictures(const QHash<QString, QByteArray> &pictures)
{
    // The pictures replace the whole former set, so a key left out goes back to its painted
    // picture. They must be stored before the archive is built, because the build reads them
    // through servedPetPicture().
    mPetPictures = pictures;
    mPetArchive = buildPetArchive();
}

// Writes the zip into memory: the egg, then a folder for each pet, named by its type and name,
// with one picture for each entry of levelUrls.
QByteArray FakePlatform::buildPetArchive() const
{
    QByteArray zip;
    QBuffer buffer(&zip);
    buffer.open(QIODevice::WriteOnly);
    // Declared after the buffer, so it is destroyed before the device it writes to.
    QZipWriter writer(&buffer);
    writer.addFile(QStringLiteral("蛋/egg.png"), servedPetPicture(QStringLiteral("egg")));
    const QJsonArray pets =
        fixtureObject(QStringLiteral("petlist.json")).value(QLatin1String("datas")).toArray();
    for (const QJsonValue &value : pets) {
        const QJsonObject pet = value.toObject();
        const QString name = pet.value(QLatin1String("name")).toString();
        const QString folder =
            pet.value(QLatin1String("typeName")).toString() + QLatin1Char('/') + name + QLatin1Char('/');
        const QString id = QString::number(pet.value(QLatin1String("id")).toInt());
        for (const QJsonValue &levelUrl : pet.value(QLatin1String("levelUrls")).toArray()) {
            const QString level = levelUrl.toObject().value(QLatin1String("level")).toString();
            // Only the file name changes for level -1. For a pet with id 11 the picture key is
            // still "11_-1", while the entry's name ends in "_illness.png"; level 2 gives the key
            // "11_2" and a name ending in "2.png".
            const QString file = name + (level == QLatin1String("-1") ? QStringLiteral("_illness") : level);
            writer.addFile(folder + file + QStringLiteral(".png"),
                           servedPetPicture(id + QLatin1Char('_') + level));
        }
    }
    // close() writes the zip's central directory at its end; without it the bytes don't yet form a
    // complete archive.
    writer.close();
    return zip;
}

// The handlers below share three maps keyed by student id. Adopting puts a new record in place of
// the old, an exchange changes only the record's pet, and a level update may also add to the count
// and history that the two list routes read.
void FakePlatform::addSamplePets()
{
    mPetArchive = buildPetArchive();
    routeFixture(Platform, QStringLiteral("/school/pet/config.htm"), QStringLiteral("petconfig.json"), true);
    route(
        Platform, QStringLiteral("/school/pet/list.htm"),
        [this](const Request &) {
            Reply reply;
            reply.body = withBase(fixture(QStringLiteral("petlist.json")));
            return reply;
        },
        true);

    // Every picture the catalogue names, and the archive of them all.
    const QJsonObject catalogue = fixtureObject(QStringLiteral("petlist.json"));
    // These keys are formed as in buildPetArchive(), "egg" or id_level, and the two must stay in
    // step: the key is both the name in the picture's path and what servedPetPicture() looks up.
    QStringList keys{QStringLiteral("egg")};
    for (const QJsonValue &value : catalogue.value(QLatin1String("datas")).toArray()) {
        const QJsonObject pet = value.toObject();
        for (const QJsonValue &levelUrl : pet.value(QLatin1String("levelUrls")).toArray())
            keys << QString::number(pet.value(QLatin1String("id")).toInt()) + QLatin1Char('_') +
                        levelUrl.toObject().value(QLatin1String("level")).toString();
    }
    for (const QString &key : qAsConst(keys)) {
        // The key is captured by value, since the list it comes from is gone when a request
        // arrives. The picture is looked up on each request, so one set later is served without
        // new routes.
        route(Platform, QStringLiteral("/pet/image/%1.png").arg(key), [this, key](const Request &) {
            Reply reply;
            reply.contentType = "image/png";
            reply.body = servedPetPicture(key);
            return reply;
        });
    }
    route(Platform, QStringLiteral("/pet/zip/pets.zip"), [this](const Request &) {
        Reply reply;
        reply.contentType = "application/zip";
        reply.body = petArchive();
        return reply;
    });

    // Two students of class 101 have pets; the second raised one to the end already.
    mPetRecords.insert(101001, {8001, 11, 2, 15, 0});
    mPetRecords.insert(101002, {8002, 21, 4, 65, 1});
    // The count matches the two pets in the history below. Pet 21 is in the history and also still
    // the student's current record, at level 4 with status 1.
    mGrowCompleteCount.insert(101002, 2);
    mPetHistory.insert(101002, {QStringLiteral("12"), QStringLiteral("21")});

    route(
        Platform, QStringLiteral("/school/pet/bysid/adopt/list.htm"),
        [this](const Request &r) {
            const QString classId = r.value(QStringLiteral("classId"));
            const QJsonArray students = fixtureObject(QStringLiteral("students_%1.json").arg(classId))
                                            .value(QLatin1String("datas"))
                                            .toArray();
            QJsonArray datas;
            for (const QJsonValue &value : students) {
                const int sid = value.toObject().value(QLatin1String("sid")).toInt();
                QJsonObject entry{{QStringLiteral("sid"), sid},
                                  {QStringLiteral("growCompleteCount"), mGrowCompleteCount.value(sid)}};
                // A student without a pet gets no lastPet at all, while growCompleteCount is there
                // for everyone, 0 when nothing is counted.
                if (mPetRecords.contains(sid))
                    entry.insert(QStringLiteral("lastPet"), recordObject(mPetRecords.value(sid)));
                datas.append(entry);
            }
            return Reply::code(0, QString(), {{QStringLiteral("datas"), datas}});
        },
        true);
    route(
        Platform, QStringLiteral("/school/pet/adopt.htm"),
        [this](const Request &r) {
            const QList<int> sids = intList(r.value(QStringLiteral("sid")));
            const QList<int> petIds = intList(r.value(QStringLiteral("petId")));
            // The two lists are paired by position: sid=101001,101002 with petId=11,12 gives the
            // first student pet 11. Lists of unequal length are refused before any record changes.
            if (sids.isEmpty() || sids.size() != petIds.size())
                return Reply::code(1201, QStringLiteral("参数错误"));
            QJsonArray datas;
            for (int i = 0; i < sids.size(); ++i) {
                // The new pet starts at level 1, but takes over the score of the student's former
                // pet (0 without one), so the old record must be read before the insert overwrites
                // it. After that the former adoptId matches nothing.
                PetRecord record{mNextAdoptId++, petIds.at(i), 1, mPetRecords.value(sids.at(i)).costScore, 0};
                mPetRecords.insert(sids.at(i), record);
                datas.append(QJsonObject{{QStringLiteral("sid"), sids.at(i)},
                                         {QStringLiteral("petId"), record.petId},
                                         {QStringLiteral("adoptId"), record.adoptId}});
            }
            return Reply::code(0, QString(), {{QStringLiteral("datas"), datas}});
        },
        true);
    route(
        Platform, QStringLiteral("/school/pet/replace.htm"),
        [this](const Request &r) {
            const int adoptId = r.value(QStringLiteral("adoptId")).toInt();
            // The map is keyed by student, so an adoptId has to be searched for. The loop takes
            // references so that the change reaches the stored record; its level, score and
            // adoptId stay as they are.
            for (PetRecord &record : mPetRecords) {
                if (record.adoptId == adoptId) {
                    record.petId = r.value(QStringLiteral("newPetId")).toInt();
                    return Reply::code(0);
                }
            }
            return Reply::code(1202, QStringLiteral("没有该宠物"));
        },
        true);
    route(
        Platform, QStringLiteral("/school/pet/update/level.htm"),
        [this](const Request &r) {
            QJsonArray datas;
            const QList<QPair<QString, QString>> pairs = r.pairs();
            // Parameters are taken by position in groups of three, adoptId, level, costScore, and
            // their names aren't checked. An incomplete last group is left out: with 7 pairs, the
            // groups at 0 and 3 are read and the seventh pair is ignored.
            for (int i = 0; i + 2 < pairs.size(); i += 3) {
                const int adoptId = pairs.at(i).second.toInt();
                for (auto it = mPetRecords.begin(); it != mPetRecords.end(); ++it) {
                    if (it->adoptId != adoptId)
                        continue;
                    it->level = pairs.at(i + 1).second.toInt();
                    it->costScore = pairs.at(i + 2).second.toInt();
                    // The status is derived from the level and not taken from the request: level 3
                    // gives 0, level 4 gives 1.
                    it->growStatus = it->level >= kFullyRaised ? 1 : 0;
                    if (it->growStatus) {
                        ++mGrowCompleteCount[it.key()];
                        mPetHistory[it.key()].append(QString::number(it->petId));
                    }
                    // Added after the changes, so the reply shows the new values. An adoptId that
                    // matches no record adds nothing, and the reply's code is still 0.
                    datas.append(recordObject(*it));
                }
            }
            return Reply::code(0, QString(), {{QStringLiteral("datas"), datas}});
        },
        true);
    route(
        Platform, QStringLiteral("/school/pet/adopt/list.htm"),
        [this](const Request &r) {
            QJsonArray datas;
            // Only finished pets are in the history, hence the fixed growStatus of 1. A student
            // without a history gets an empty list.
            for (const QString &petId : mPetHistory.value(r.value(QStringLiteral("sid")).toInt()))
                datas.append(
                    QJsonObject{{QStringLiteral("petId"), petId.toInt()}, {QStringLiteral("growStatus"), 1}});
            return Reply::code(0, QString(), {{QStringLiteral("datas"), datas}});
        },
        true);
}
