#pragma once

class QWidget;

// What the roster window asks of its pet page. The page itself lives in the rewards folder above
// the roster, which hands it over through RosterRewards::createPetPage; the roster only ever
// drives it through these calls.
class RosterPetPage
{
public:
    virtual ~RosterPetPage() = default;

    // The page as a widget on the roster's inner panel, to place, show and hide.
    virtual QWidget *pageWidget() = 0;
    // Check boxes on the cards on or off.
    virtual void setMultiSelectMode(bool on) = 0;
    virtual void clearSelection() = 0;
    // Checks or unchecks every card shown.
    virtual void selectAll(bool on) = 0;
    // Hands the checked students to the roster for an award.
    virtual void emitSelectedStudents() = 0;
    // Loads the pet data on the first call and recomputes the pets from the students' points.
    virtual void refreshPetData() = 0;
    // The cards' bobbing pictures, stopped while the page is out of sight or a celebration plays.
    virtual void startAnimation() = 0;
    virtual void stopAnimation() = 0;
};
