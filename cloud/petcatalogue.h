#pragma once

#include "foundation/downloadtask.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>

class PetData;
struct PetType;
class QJsonObject;

// Reads the platform's pet catalogue: the pets grouped by type, and which pictures must be
// fetched. A picture is fetched when its file is missing, and fetched again when the platform
// says it changed since the catalogue stored last time; the picture archive carries every
// picture, so a picture that changed before the archive was built is only fetched when missing.
//
// A pet whose type name or name would put its pictures outside the picture folder is refused
// (logged, left out of the catalogue), and so is a single picture whose level text would.
class PetCatalogue
{
public:
    // Keys of the archive's and the egg's times in a picture-time table.
    static constexpr int kArchiveKey = -1;
    // The download tag of the picture archive: its progress is reported as it arrives.
    static constexpr char kPetZipTag[] = "pet_zip";
    static constexpr int kEggKey = -2;

    // "<data>/pet/list.json": the last catalogue reply, byte for byte.
    static QString listPath();
    // "<data>/pet/petZip.zip": the picture archive.
    static QString archivePath();

    // The picture times of a stored catalogue: each pet's under its id, the archive's under
    // kArchiveKey and the egg's under kEggKey. Empty (and a warning) when the text does not parse.
    static QHash<int, QDateTime> pictureTimes(const QByteArray &list);

    // The process's current catalogue grouped by type, replaced as a whole after each catalogue
    // reply; the pet windows read it. GUI thread only.
    static const QMap<int, PetType *> &currentTypes();
    static void setCurrentTypes(const QMap<int, PetType *> &types);

    // Reads a catalogue reply against the picture times of the previous one. The PetData and
    // PetType records belong to the process, one per pet id (and per repeat of the id within a
    // reply) and one per type: a later catalogue updates them in place, so a pointer a window
    // keeps from an older catalogue stays valid, and a reply makes records only for pets and
    // types never seen before.
    void read(const QJsonObject &reply, const QHash<int, QDateTime> &oldTimes);
    // At most this many pet records and as many type records in one run: a pet whose record would
    // be one more (an id, repeat or type never seen before) is refused, so that replies naming
    // ever new ids cannot grow the process without end.
    static constexpr int kMaxRecords = 4096;

    // Pets in reply order, by id (a repeated id keeps the last), and by type.
    QList<PetData *> pets;
    QMap<int, PetData *> petsById;
    QMap<int, PetType *> petTypes;
    // In the order they are to be fetched: archive, egg, then each pet's pictures.
    QList<DownloadTask> downloads;
    // The archive is among the downloads.
    bool downloadPetZip = false;

private:
    // How often each pet id came in this reply so far.
    QHash<int, int> mRepeats;

    bool readArchive(const QJsonObject &petZip, const QHash<int, QDateTime> &oldTimes, QDateTime *zipTime);
    void readEgg(const QJsonObject &egg, const QHash<int, QDateTime> &oldTimes, bool zipChanged,
                 const QDateTime &zipTime);
    void readPet(const QJsonObject &entry, const QHash<int, QDateTime> &oldTimes, bool zipChanged,
                 const QDateTime &zipTime);
    void queueIfMissing(const QString &url, const QString &path, const QString &tag);
    // The process's record of the pet id, or of the type; null when it would be one past
    // kMaxRecords.
    static PetData *pooledPet(int id, int repeat);
    static PetType *pooledType(int type);
};
