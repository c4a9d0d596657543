#pragma once

#include "foundation/maskwidget.h"
#include "rewards/pethistoryflow.h"
#include "shell/featureservices.h"

#include <QList>

class PetData;

// The pets a student has raised to the end, each standing for one pet badge: the student's name,
// "获得的萌宠徽章(共N个)" and a card per pet with its final picture in a golden frame. The list is
// asked of the platform at construction; until it arrives (or when the request fails) the page
// stays empty. Deletes itself on close.
class PetStarHistory : public MaskWidget
{
    Q_OBJECT
public:
    PetStarHistory(const FeatureServices &services, int sid, QWidget *parent = nullptr);

    // Builds the page. A null entry (a pet the catalogue does not hold) is counted in the title
    // but gets no card.
    void showHistory(const QString &name, const QList<PetData *> &pets);

private:
    // Asks for the student's raised pets and hears the answer.
    PetHistoryFlow mFlow;
};
