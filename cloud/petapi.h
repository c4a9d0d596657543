#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class PlatMgr;
class PlatformArea;
class QReplyTimeout;

struct AdoptedPet;
struct PetConfig;
class PetData;
struct PetLevelUpdate;

class PetStore;

// Pets: the school's pet settings, the pet catalogue and its pictures, the students' pets, their
// adoption, change, level and history. What is read here is the store's own, valid until the next
// reply of the same request (or a logout) changes it.
class PetApi : public QObject
{
    Q_OBJECT
public:
    explicit PetApi(PlatMgr &client);
    ~PetApi() override;

    // While a failure of a request is emitted: whether the platform may have acted on it all the
    // same (PlatMgr::outcomeUncertain()).
    bool outcomeUncertain() const;

    // The school's pet settings, the pet catalogue and its pictures, the students' pets.
    void get_pet_config(int classGroupId);
    void get_pet_list();
    // The student's available pet points, 0 when the badge counts named none.
    int student_pet_points(int sid) const;
    void get_pet_adopt_list(int classId);
    // Pairs the i-th student with the i-th pet.
    void adopt_pet(const QStringList &sids, const QStringList &petIds);
    void change_pet(int sid, int adoptId, int newPetId);
    void update_pet_level(const QList<PetLevelUpdate> &updates);
    void get_pet_history(int sid);
    // The school's pet settings (all 0 until the platform sent them).
    const PetConfig &petConfig() const;
    // The current catalogue; PetMgr::petData reads it.
    const QMap<int, PetData *> &petsById() const;
    // One record per student of the class last asked for; PetMgr::adoptedPet reads it.
    const QMap<int, AdoptedPet *> &adoptedPets() const;

Q_SIGNALS:
    // The pet archive's download: bytes received of the whole.
    void pet_zip_dlnd_progress(qlonglong size, qlonglong totalSize);
    void get_pet_config_result(int code, QString msg);
    void get_pet_list_result(int code, QString msg, bool downloadPetZip, int dlndCount);
    void get_pet_adopt_list_result(int code, QString msg, int classId);
    void adopt_pet_result(int code, QString msg, QStringList sidList);
    void change_pet_result(int code, QString msg, int sid);
    void update_pet_level_result(int code, QString msg, QStringList adoptIdList);
    void get_pet_history_result(int code, QString msg, int sid, QStringList petIdList);

private:
    // Builds, sends and takes the family's requests (cloud/platformarea.h).
    const std::unique_ptr<PlatformArea> mArea;
    friend class PlatMgr;
    // The badge counts carry the students' pet points.
    friend class BadgeApi;

    void onGetPetConfigFinished(QReplyTimeout *guard);
    void onGetPetListFinished(QReplyTimeout *guard);
    void onGetPetAdoptListFinished(QReplyTimeout *guard, int classId);
    void onAdoptPetFinished(QReplyTimeout *guard, const QStringList &sids);
    void onChangePetFinished(QReplyTimeout *guard, int sid, int newPetId);
    void onUpdatePetLevelFinished(QReplyTimeout *guard, const QStringList &sids);
    void onGetPetHistoryFinished(QReplyTimeout *guard, int sid);

    const std::unique_ptr<PetStore> mPets;
};
