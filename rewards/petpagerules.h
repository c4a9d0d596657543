#pragma once

#include "rewards/petbean.h"

#include <QList>
#include <QPoint>
#include <QString>

struct AdoptedPet;
class PetMgr;
struct PetLevelUpdate;

// The pet page's rules that need no screen: which record counts as a pet, how a card catches up
// with the student's points, and how many cards fit in a row and where each goes.
class PetPageRules
{
public:
    // The student's current adoption, or null. The cloud client keeps a record also for a
    // student listed without a pet (adoption id 0, no pet); that one counts as no pet anywhere
    // the page reads a record, so that the student adopts instead of replacing adoption 0.
    static AdoptedPet *petRecord(const PetMgr &pets, int sid);
    static bool hasPet(const AdoptedPet *record);

    // Fills the bean from the student's record and points for the grid's first build. A fully
    // raised pet keeps its stored level; a growing one takes the level its points pay for.
    // Returns true, with the update to store, when that level differs from the stored one.
    static bool catchUp(const PetMgr &pets, PetBean &bean, const AdoptedPet *record, PetLevelUpdate *update);
    // A growing pet after the student's points changed: the bean takes the level and scores the
    // points give. Returns true, with the update to store, when the level rose above the stored
    // one. Without a growing pet the bean keeps its level and scores.
    static bool grow(const PetMgr &pets, PetBean &bean, const AdoptedPet *record, PetLevelUpdate *update);

    // Cards of cardWidth that fit beside the filter column, each counted with one spacing. May be
    // 0 on a narrow page.
    static int columns(int pageWidth, int sideWidth, int cardWidth, int spacing);
    // The grid cell (x column, y row) of the n-th card on show; with no column at all every card
    // takes a row of its own.
    static QPoint cell(int n, int columns);
};
