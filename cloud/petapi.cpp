// Pets: the school's pet settings, the pet catalogue with its pictures, and the students' pets
// (adoption, exchange, levels, finished pets).
#include "cloud/petapi.h"

#include "cloud/adoptedpet.h"
#include "cloud/downloadapi.h"
#include "cloud/petcatalogue.h"
#include "cloud/petdata.h"
#include "cloud/petimages.h"
#include "cloud/petlevelupdate.h"
#include "cloud/petstore.h"
#include "cloud/platformarea.h"
#include "cloud/platmgr.h"
#include "foundation/qreplytimeout.h"
#include "foundation/storedfile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>

namespace {

QStringList decimalTexts(const QList<int> &numbers)
{
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    return texts;
}

} // namespace

PetApi::PetApi(PlatMgr &client)
    : mArea(std::make_unique<PlatformArea>(client, *this)), mPets(std::make_unique<PetStore>())
{
}

PetApi::~PetApi() = default;

bool PetApi::outcomeUncertain() const
{
    return mArea->outcomeUncertain();
}

const PetConfig &PetApi::petConfig() const
{
    return mPets->config;
}

const QMap<int, PetData *> &PetApi::petsById() const
{
    return mPets->petsById;
}

const QMap<int, AdoptedPet *> &PetApi::adoptedPets() const
{
    return mPets->adoptedPets;
}

// ---- Settings and catalogue ---------------------------------------------------------------------

void PetApi::get_pet_config(int classGroupId)
{
    mArea->sendGet(mArea->url(PlatformArea::Base::Platform, QStringLiteral("/school/pet/config.htm"),
                              {{QStringLiteral("groupId"), QString::number(classGroupId)}}),
                   &PetApi::onGetPetConfigFinished);
}

void PetApi::onGetPetConfigFinished(QReplyTimeout *guard)
{
    PlatformArea::ReplyRules rules{QStringLiteral("pet config")};
    rules.checkSession = false;
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, rules, &PetApi::get_pet_config_result, &reply))
        return;
    mPets->config.update(reply.object.value(QLatin1String("data")).toObject());
    Q_EMIT get_pet_config_result(ReplyCode::Success, QString());
}

void PetApi::get_pet_list()
{
    mArea->sendGet(mArea->url(PlatformArea::Base::Platform, QStringLiteral("/school/pet/list.htm")),
                   &PetApi::onGetPetListFinished);
}

void PetApi::onGetPetListFinished(QReplyTimeout *guard)
{
    qInfo() << "onGetPetListFinished";
    if (!guard->isTimeout())
        qDebug().noquote() << replyExcerpt(guard->peekAll());

    PlatformArea::ReplyRules rules{QStringLiteral("pet list result")};
    rules.checkSession = false;
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, rules, &PetApi::get_pet_list_result, &reply, false, 0))
        return;

    QDir().mkpath(PetImages::folder());

    // The stored catalogue tells which pictures changed since it was fetched.
    QHash<int, QDateTime> oldTimes;
    const QString listPath = PetCatalogue::listPath();
    QFile stored(listPath);
    if (stored.open(QIODevice::ReadOnly))
        oldTimes = PetCatalogue::pictureTimes(stored.readAll());
    stored.close();

    // Written whole and checked on disk, so a failed write keeps the previous catalogue and its times.
    QString why;
    if (!StoredFile::replace(listPath, reply.body, &why)) {
        qWarning().noquote() << QStringLiteral("write pet list failed: ") + listPath;
        StoredFile::tellNotWritten(listPath, why);
    }

    PetCatalogue catalogue;
    catalogue.read(reply.object, oldTimes);
    mPets->petsById = catalogue.petsById;
    PetCatalogue::setCurrentTypes(catalogue.petTypes);
    for (AdoptedPet *adopted : qAsConst(mPets->adoptedPets))
        adopted->pet = mPets->petsById.value(adopted->petId);

    for (const DownloadTask &task : qAsConst(catalogue.downloads))
        mArea->client().downloads()->enqueueDownload(task);
    const int dlndCount = mArea->client().downloads()->queuedDownloads();
    qInfo().noquote().nospace() << "dlndCount: " << dlndCount;
    if (!mArea->client().downloads()->isDownloading())
        mArea->client().downloads()->startNextDownload();
    Q_EMIT get_pet_list_result(ReplyCode::Success, QString(), catalogue.downloadPetZip, dlndCount);
}

int PetApi::student_pet_points(int sid) const
{
    return mPets->petPointsBySid.value(sid, 0);
}

// ---- The students' pets -------------------------------------------------------------------------

void PetApi::get_pet_adopt_list(int classId)
{
    mArea->sendGet(mArea->url(PlatformArea::Base::Platform,
                              QStringLiteral("/school/pet/bysid/adopt/list.htm"),
                              {{QStringLiteral("classId"), QString::number(classId)}}),
                   [this, classId](QReplyTimeout *guard) { onGetPetAdoptListFinished(guard, classId); });
}

void PetApi::onGetPetAdoptListFinished(QReplyTimeout *guard, int classId)
{
    PlatformArea::ReplyRules rules{QStringLiteral("pet adopt list result")};
    rules.checkSession = false;
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, rules, &PetApi::get_pet_adopt_list_result, &reply, classId))
        return;

    // Records of the previous class stay alive: the pet page may still hold them.
    mPets->adoptedPets.clear();
    const QJsonArray datas = reply.object.value(QLatin1String("datas")).toArray();
    for (const QJsonValue &value : datas) {
        const QJsonObject entry = value.toObject();
        AdoptedPet *adopted = mPets->newAdoptedPet();
        adopted->sid = jsonInt(entry.value(QLatin1String("sid")));
        adopted->growCompleteCount = jsonInt(entry.value(QLatin1String("growCompleteCount")));
        const QJsonObject lastPet = entry.value(QLatin1String("lastPet")).toObject();
        adopted->adoptId = jsonInt(lastPet.value(QLatin1String("adoptId")));
        adopted->level = jsonInt(lastPet.value(QLatin1String("level")));
        adopted->petId = jsonInt(lastPet.value(QLatin1String("petId")));
        adopted->growStatus = jsonInt(lastPet.value(QLatin1String("growStatus")));
        adopted->costScore = jsonInt(lastPet.value(QLatin1String("costScore")));
        adopted->pet = mPets->petsById.value(adopted->petId);
        qDebug().noquote().nospace() << "pet adopt sid: " << adopted->sid << " adoptId: " << adopted->adoptId;
        qDebug().noquote().nospace() << "student adopted pet sid: " << adopted->sid
                                     << " petId: " << adopted->petId << " adoptId: " << adopted->adoptId
                                     << " level: " << adopted->level << " costScore: " << adopted->costScore
                                     << " growStatus: " << adopted->growStatus
                                     << " growCompleteCount: " << adopted->growCompleteCount;
        mPets->adoptedPets.insert(adopted->sid, adopted);
    }
    Q_EMIT get_pet_adopt_list_result(ReplyCode::Success, QString(), classId);
}

void PetApi::adopt_pet(const QStringList &sids, const QStringList &petIds)
{
    mArea->sendGet(mArea->url(PlatformArea::Base::Platform, QStringLiteral("/school/pet/adopt.htm"),
                              {{QStringLiteral("sid"), sids.join(QLatin1Char(','))},
                               {QStringLiteral("petId"), petIds.join(QLatin1Char(','))}}),
                   [this, sids](QReplyTimeout *guard) { onAdoptPetFinished(guard, sids); });
}

void PetApi::onAdoptPetFinished(QReplyTimeout *guard, const QStringList &sids)
{
    PlatformArea::ReplyRules rules{QStringLiteral("adopt pet")};
    rules.checkSession = false;
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, rules, &PetApi::adopt_pet_result, &reply, sids))
        return;

    const QJsonArray datas = reply.object.value(QLatin1String("datas")).toArray();
    for (const QJsonValue &value : datas) {
        const QJsonObject entry = value.toObject();
        const int sid = jsonInt(entry.value(QLatin1String("sid")));
        const int petId = jsonInt(entry.value(QLatin1String("petId")));
        const int adoptId = jsonInt(entry.value(QLatin1String("adoptId")));
        AdoptedPet *adopted = mPets->adoptedPets.value(sid);
        const bool renewed = adopted != nullptr;
        if (!adopted) {
            adopted = mPets->newAdoptedPet();
            adopted->sid = sid;
            mPets->adoptedPets.insert(sid, adopted);
        }
        // A student who finished a pet keeps the points spent and the count of finished pets.
        adopted->level = 1;
        adopted->petId = petId;
        adopted->adoptId = adoptId;
        adopted->growStatus = 0;
        adopted->pet = mPets->petsById.value(petId);
        qInfo().noquote().nospace() << (renewed ? "renew" : "new") << " adopt pet sid: " << sid
                                    << " petId: " << petId << " adoptId: " << adoptId;
    }
    Q_EMIT adopt_pet_result(ReplyCode::Success, QString(), sids);
}

void PetApi::change_pet(int sid, int adoptId, int newPetId)
{
    mArea->sendGet(
        mArea->url(PlatformArea::Base::Platform, QStringLiteral("/school/pet/replace.htm"),
                   {{QStringLiteral("adoptId"), QString::number(adoptId)},
                    {QStringLiteral("newPetId"), QString::number(newPetId)}}),
        [this, sid, newPetId](QReplyTimeout *guard) { onChangePetFinished(guard, sid, newPetId); });
}

void PetApi::onChangePetFinished(QReplyTimeout *guard, int sid, int newPetId)
{
    PlatformArea::ReplyRules rules{QStringLiteral("change pet")};
    rules.checkSession = false;
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, rules, &PetApi::change_pet_result, &reply, sid))
        return;

    if (AdoptedPet *adopted = mPets->adoptedPets.value(sid)) {
        qInfo().noquote().nospace() << "change pet data sid: " << sid << " newPetId : " << newPetId;
        adopted->petId = newPetId;
        adopted->pet = mPets->petsById.value(newPetId);
    }
    Q_EMIT change_pet_result(ReplyCode::Success, QString(), sid);
}

void PetApi::update_pet_level(const QList<PetLevelUpdate> &updates)
{
    PlatformParams query;
    QList<int> sids;
    for (const PetLevelUpdate &update : updates) {
        query << PlatformParam(QStringLiteral("adoptId"), QString::number(update.adoptId))
              << PlatformParam(QStringLiteral("level"), QString::number(update.level))
              << PlatformParam(QStringLiteral("costScore"), QString::number(update.costScore));
        sids << update.sid;
    }
    const QStringList sidTexts = decimalTexts(sids);
    mArea->sendGet(
        mArea->url(PlatformArea::Base::Platform, QStringLiteral("/school/pet/update/level.htm"), query),
        [this, sidTexts](QReplyTimeout *guard) { onUpdatePetLevelFinished(guard, sidTexts); });
}

void PetApi::onUpdatePetLevelFinished(QReplyTimeout *guard, const QStringList &sids)
{
    if (!guard->isTimeout())
        qDebug().noquote() << replyExcerpt(guard->peekAll());
    PlatformArea::ReplyRules rules{QStringLiteral("update pet level")};
    rules.checkSession = false;
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, rules, &PetApi::update_pet_level_result, &reply, sids))
        return;

    const QJsonArray datas = reply.object.value(QLatin1String("datas")).toArray();
    for (const QJsonValue &value : datas) {
        const QJsonObject entry = value.toObject();
        const int adoptId = jsonInt(entry.value(QLatin1String("adoptId")));
        // The map runs in ascending sid order, so the first record with the adoption wins.
        for (AdoptedPet *adopted : qAsConst(mPets->adoptedPets)) {
            if (adopted->adoptId != adoptId)
                continue;
            adopted->level = jsonInt(entry.value(QLatin1String("level")));
            adopted->costScore = jsonInt(entry.value(QLatin1String("costScore")));
            adopted->growStatus = jsonInt(entry.value(QLatin1String("growStatus")));
            if (adopted->growStatus != 0)
                ++adopted->growCompleteCount;
            qInfo().noquote().nospace()
                << "update stPetData sid : " << adopted->sid << " adoptId: " << adoptId
                << " level: " << adopted->level << " costScore: " << adopted->costScore
                << " growStauts: " << adopted->growStatus
                << " growCompleteCount: " << adopted->growCompleteCount;
            break;
        }
    }
    Q_EMIT update_pet_level_result(ReplyCode::Success, QString(), sids);
}

void PetApi::get_pet_history(int sid)
{
    mArea->sendGet(mArea->url(PlatformArea::Base::Platform, QStringLiteral("/school/pet/adopt/list.htm"),
                              {{QStringLiteral("sid"), QString::number(sid)},
                               {QStringLiteral("growStatus"), QStringLiteral("1")}}),
                   [this, sid](QReplyTimeout *guard) { onGetPetHistoryFinished(guard, sid); });
}

void PetApi::onGetPetHistoryFinished(QReplyTimeout *guard, int sid)
{
    PlatformArea::ReplyRules rules{QStringLiteral("student pet adopt list result")};
    rules.checkSession = false;
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, rules, &PetApi::get_pet_history_result, &reply, sid, QStringList()))
        return;

    QStringList petIds;
    const QJsonArray datas = reply.object.value(QLatin1String("datas")).toArray();
    for (const QJsonValue &value : datas)
        petIds << QString::number(jsonInt(value.toObject().value(QLatin1String("petId"))));
    qInfo().noquote() << QStringLiteral("pet history : ") + petIds.join(QLatin1Char(','));
    Q_EMIT get_pet_history_result(ReplyCode::Success, QString(), sid, petIds);
}
