#pragma once

#include "rewards/petbean.h"
#include "rewards/petmgr.h"

#include <QList>

class PetApi;
class PetData;
struct PetLevelUpdate;
struct Student;

// What the class-pet page decides without a screen, over the cloud client's pet family: each
// student's card as first built and as the points move, whether a student may adopt, what a
// chosen pet asks of the platform, and what its replies make of a card. The page shows the
// cards, the boxes and the overlays; the level uploads it collects go up through upload().
class PetPage
{
public:
    explicit PetPage(PetApi &pets);

    // The card of a student for the grid's first build: points, the pet record and the level the
    // points pay for. A level that differs from the stored one is added to `updates`.
    PetBean firstCard(const Student &student, QList<PetLevelUpdate> *updates) const;

    // What became of a card after the points were read again.
    enum class Refresh {
        Unchanged, // same points: the card stays as it is
        Changed,   // new points, the same level (or no growing pet)
        LeveledUp  // the pet rose a level: its upload is added to `updates`
    };
    Refresh refresh(PetBean &card, QList<PetLevelUpdate> *updates) const;

    enum class Adoption {
        Allowed,
        NotTeacher,  // a stand-in teacher may not adopt
        TooFewPoints // no growing pet to replace, and the points are under the adoption base
    };
    Adoption mayAdopt(int sid, bool isTeacher) const;
    // The points an adoption needs.
    int adoptionBase() const;

    // The teacher chose `pet` for the student: a growing pet is replaced, otherwise the student
    // adopts. Sends the request; false when `pet` is null (nothing sent).
    bool choose(int sid, const PetData *pet);

    // The platform made the adoption: the record and the card start from the adoption base and
    // grow with the student's points. False, nothing changed, without a pet record. The level
    // to store goes to `update`.
    bool adopted(PetBean &card, PetLevelUpdate *update) const;
    // The platform replaced the student's pet: the card shows the new one. False without a record.
    bool replaced(PetBean &card) const;
    // After a level upload: true, with the card marked, when the student's pet is now fully raised.
    bool finished(PetBean &card) const;

    // Sends the level uploads, if any; returns whether it sent.
    bool upload(const QList<PetLevelUpdate> &updates);

private:
    PetApi &mPets;
    PetMgr mMgr;
};
