#include "cloud/petcatalogue.h"

#include "cloud/petdata.h"
#include "cloud/petimages.h"
#include "cloud/pettype.h"
#include "cloud/platformapi.h"
#include "foundation/datadir.h"
#include "foundation/jsontext.h"
#include "foundation/pathguard.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <memory>
#include <utility>

namespace {

const QString kPetImageTag = QStringLiteral("pet_image");

QDateTime readTime(const QJsonValue &value)
{
    return QDateTime::fromString(value.toString().trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Whether the picture time `before` is older than `after`. A picture the platform gives no time
// for never counts as changed; one whose earlier time is unknown does.
bool earlier(const QDateTime &before, const QDateTime &after)
{
    return after.isValid() && (!before.isValid() || before < after);
}

} // namespace

QString PetCatalogue::listPath()
{
    return DataDir::instance()->path + QStringLiteral("/pet/list.json");
}

QString PetCatalogue::archivePath()
{
    return DataDir::instance()->path + QStringLiteral("/pet/petZip.zip");
}

QHash<int, QDateTime> PetCatalogue::pictureTimes(const QByteArray &list)
{
    QHash<int, QDateTime> times;
    QJsonParseError error;
    const QJsonDocument document = JsonText::parse(list, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << QStringLiteral("old pet list result parse json error: ") +
                                    error.errorString();
        return times;
    }
    const QJsonObject object = document.object();
    const QJsonArray pets = object.value(QLatin1String("datas")).toArray();
    for (const QJsonValue &pet : pets) {
        const QJsonObject entry = pet.toObject();
        times.insert(jsonInt(entry.value(QLatin1String("id"))),
                     readTime(entry.value(QLatin1String("imageUpdateTime"))));
    }
    if (object.value(QLatin1String("petZip")).isObject())
        times.insert(kArchiveKey,
                     readTime(object.value(QLatin1String("petZip"))[QLatin1String("imageUpdateTime")]));
    if (object.value(QLatin1String("egg")).isObject())
        times.insert(kEggKey, readTime(object.value(QLatin1String("egg"))[QLatin1String("imageUpdateTime")]));
    return times;
}

void PetCatalogue::read(const QJsonObject &reply, const QHash<int, QDateTime> &oldTimes)
{
    QDir().mkpath(PetImages::folder());
    QDateTime zipTime;
    const bool zipChanged = readArchive(reply.value(QLatin1String("petZip")).toObject(), oldTimes, &zipTime);
    readEgg(reply.value(QLatin1String("egg")).toObject(), oldTimes, zipChanged, zipTime);
    const QJsonArray datas = reply.value(QLatin1String("datas")).toArray();
    for (const QJsonValue &entry : datas)
        readPet(entry.toObject(), oldTimes, zipChanged, zipTime);
}

bool PetCatalogue::readArchive(const QJsonObject &petZip, const QHash<int, QDateTime> &oldTimes,
                               QDateTime *zipTime)
{
    *zipTime = readTime(petZip.value(QLatin1String("imageUpdateTime")));
    const QString zipUrl = petZip.value(QLatin1String("url")).toString().trimmed();
    bool zipChanged = oldTimes.contains(kArchiveKey) && earlier(oldTimes.value(kArchiveKey), *zipTime);
    if (zipChanged)
        qInfo() << "pet zip need update";
    if (zipUrl.isEmpty())
        return false;

    const QString zipPath = archivePath();
    if (zipChanged) {
        qInfo() << "add update url of pet zip";
        downloads.append(DownloadTask(zipUrl, zipPath, QLatin1String(kPetZipTag), true));
        downloadPetZip = true;
    } else if (!QFileInfo::exists(zipPath)) {
        qInfo() << "add download url of pet zip";
        downloads.append(DownloadTask(zipUrl, zipPath, QLatin1String(kPetZipTag), false));
        downloadPetZip = true;
    }
    return zipChanged;
}

void PetCatalogue::readEgg(const QJsonObject &egg, const QHash<int, QDateTime> &oldTimes, bool zipChanged,
                           const QDateTime &zipTime)
{
    const QDateTime eggTime = readTime(egg.value(QLatin1String("imageUpdateTime")));
    const QString eggUrl = egg.value(QLatin1String("url")).toString().trimmed();
    qInfo().noquote() << QStringLiteral("egg url:  ") + eggUrl;
    if (eggUrl.isEmpty())
        return;

    const QString eggPath = PetImages::eggPath();
    if (oldTimes.contains(kEggKey) && zipChanged) {
        if (earlier(zipTime, eggTime)) {
            qInfo() << "add update url of egg, updateTime > petZipUpdateTime";
            downloads.append(DownloadTask(eggUrl, eggPath, kPetImageTag, true));
        } else {
            qInfo() << "add download url of egg, updateTime < petZipUpdateTime";
            queueIfMissing(eggUrl, eggPath, kPetImageTag);
        }
    } else if (oldTimes.contains(kEggKey) && earlier(oldTimes.value(kEggKey), eggTime)) {
        qInfo() << "add update url of egg";
        downloads.append(DownloadTask(eggUrl, eggPath, kPetImageTag, true));
    } else {
        qInfo() << "add download url of egg";
        queueIfMissing(eggUrl, eggPath, kPetImageTag);
    }
}

void PetCatalogue::readPet(const QJsonObject &entry, const QHash<int, QDateTime> &oldTimes, bool zipChanged,
                           const QDateTime &zipTime)
{
    const int id = jsonInt(entry.value(QLatin1String("id")));
    const QString name = jsonText(entry.value(QLatin1String("name")));
    const QString typeName = jsonText(entry.value(QLatin1String("typeName")));

    // The pictures are stored under names the platform gives: a pet whose names would put them
    // anywhere but its own folder under the picture folder is refused, not renamed.
    const QString folder = PetImages::folder();
    const QString petFolder = typeName + QLatin1Char('/') + name + QLatin1Char('/');
    QString why;
    if (pathInsideFolder(folder, petFolder + name + QStringLiteral(".png"), &why).isEmpty()) {
        qWarning().noquote().nospace()
            << "pet id: " << id << " refused (" << why << "): " << typeName << "/" << name;
        return;
    }

    // The records live as long as the process: past the bound on them, a pet or type never seen
    // before is refused rather than kept for ever.
    const int type = jsonInt(entry.value(QLatin1String("type")));
    PetData *pet = pooledPet(id, mRepeats.value(id));
    if (!pet || (!petTypes.contains(type) && !pooledType(type))) {
        qWarning().noquote().nospace() << "pet id: " << id << " refused (the run keeps at most "
                                       << kMaxRecords << " pets and types): " << typeName << "/" << name;
        return;
    }
    ++mRepeats[id];
    pet->id = id;
    pet->name = name;
    pet->type = type;
    pet->typeName = typeName;
    pet->maxLevel = jsonInt(entry.value(QLatin1String("maxLevel")));

    const QDateTime petTime = readTime(entry.value(QLatin1String("imageUpdateTime")));
    const bool petChanged = oldTimes.contains(pet->id) && earlier(oldTimes.value(pet->id), petTime);
    if (petChanged)
        qInfo().noquote().nospace() << "pet id: " << pet->id << " need update image";

    const QJsonArray levelUrls = entry.value(QLatin1String("levelUrls")).toArray();
    for (const QJsonValue &value : levelUrls) {
        const QJsonObject levelUrl = value.toObject();
        const QString url = levelUrl.value(QLatin1String("url")).toString();
        if (url.isEmpty())
            continue;
        const QString level = jsonText(levelUrl.value(QLatin1String("level")));
        const QString path = PetImages::petPath(pet, level);
        if (pathInsideFolder(folder, path.mid(folder.size() + 1), &why).isEmpty()) {
            qWarning().noquote().nospace()
                << "pet: " << pet->name << " level: " << level << " refused (" << why << ")";
            continue;
        }
        const QString what = QStringLiteral("url of pet: ") + pet->name + QStringLiteral(" level: ") + level;
        if (petChanged && zipChanged) {
            if (earlier(zipTime, petTime)) {
                qInfo().noquote() << QStringLiteral("add update ") + what +
                                         QStringLiteral(" updateTime > petZipUpdateTime");
                downloads.append(DownloadTask(url, path, kPetImageTag, true));
            } else {
                qInfo().noquote() << QStringLiteral("add update ") + what +
                                         QStringLiteral(" updateTime < petZipUpdateTime");
                queueIfMissing(url, path, kPetImageTag);
            }
        } else if (petChanged) {
            qInfo().noquote() << QStringLiteral("add update ") + what;
            downloads.append(DownloadTask(url, path, kPetImageTag, true));
        } else {
            qInfo().noquote() << QStringLiteral("add download ") + what;
            queueIfMissing(url, path, kPetImageTag);
        }
    }

    pets.append(pet);
    petsById.insert(pet->id, pet);
    PetType *&group = petTypes[pet->type];
    if (!group) {
        group = pooledType(pet->type);
        group->type = pet->type;
        group->typeName = pet->typeName;
        group->pets.clear();
    }
    group->pets.append(pet);
}

PetData *PetCatalogue::pooledPet(int id, int repeat)
{
    static std::map<std::pair<int, int>, std::unique_ptr<PetData>> pool;
    const auto key = std::make_pair(id, repeat);
    auto found = pool.find(key);
    if (found == pool.end()) {
        if (int(pool.size()) >= kMaxRecords)
            return nullptr;
        found = pool.emplace(key, std::make_unique<PetData>()).first;
    }
    return found->second.get();
}

PetType *PetCatalogue::pooledType(int type)
{
    static std::map<int, std::unique_ptr<PetType>> pool;
    auto found = pool.find(type);
    if (found == pool.end()) {
        if (int(pool.size()) >= kMaxRecords)
            return nullptr;
        found = pool.emplace(type, std::make_unique<PetType>()).first;
    }
    return found->second.get();
}

void PetCatalogue::queueIfMissing(const QString &url, const QString &path, const QString &tag)
{
    if (!QFileInfo::exists(path))
        downloads.append(DownloadTask(url, path, tag, false));
}

namespace {
QMap<int, PetType *> &currentTypeMap()
{
    static QMap<int, PetType *> types;
    return types;
}
} // namespace

const QMap<int, PetType *> &PetCatalogue::currentTypes()
{
    return currentTypeMap();
}

void PetCatalogue::setCurrentTypes(const QMap<int, PetType *> &types)
{
    currentTypeMap() = types;
}
