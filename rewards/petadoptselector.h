#pragma once

#include "foundation/maskwidget.h"

#include <QList>

class PetData;
class QPushButton;

// The dialog in which the teacher picks a pet for a student to adopt: the school's catalogue, one
// tab per pet type (no tab row when there is only one type), each pet as a card with its level-1
// picture and name. A tapped card is reported through pet_select and the dialog closes; the close
// button and a tap on the dimmed area outside close it without a choice. The adoption itself is
// the opener's business. Deletes itself on close.
class PetAdoptSelector : public MaskWidget
{
    Q_OBJECT
public:
    // studentName: the student the pet is chosen for, shown in the title.
    PetAdoptSelector(const QString &studentName, QWidget *parent = nullptr);

Q_SIGNALS:
    // The catalogue's own entry, which outlives the dialog.
    void pet_select(PetData *petData);

public Q_SLOTS:
    // Moves the highlight to the type button at index; the page follows through the mapper.
    void onPetTypeSelect(int index);
    // A card was clicked; petData is its catalogue entry.
    void onPetSelect(QObject *petData);

private:
    void buildContent(const QString &studentName);

    QPushButton *mCurrentTypeButton = nullptr;
    QList<QPushButton *> mTypeButtons;
};
