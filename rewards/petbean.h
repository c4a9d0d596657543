#pragma once

#include <QString>

class PetData;

// What one student's pet card shows. The pet page builds it from the roster, the student's pet
// record and the growth arithmetic, hands it to the card and takes it back to change it; the
// level-up and finished-pet overlays are given copies.
struct PetBean
{
    int sid = 0;
    QString name;
    // 1 a boy, any other value a girl.
    int sex = 0;
    int level = 0;
    // Points inside the current level; negative when the student's points fell below what the
    // pet has consumed (an ill pet where the school has illness on).
    int curScore = 0;
    // What the current level needs.
    int maxScore = 0;
    // Pets the student has raised to the end.
    int growCompleteCount = 0;
    // Non-zero when the current pet is fully raised.
    int growStatus = 0;
    // The current pet, from the catalogue, whose entries are never freed; null before the
    // student's first adoption.
    PetData *pet = nullptr;
    // The student's available pet points.
    int petPoints = 0;
};
