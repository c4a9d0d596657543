#pragma once

#include "roster/rosterpetpage.h"

#include <QObject>

class PetView;

// The pet page as the roster drives it. A child of the page, so it goes with it.
class PetViewPage : public QObject, public RosterPetPage
{
    Q_OBJECT
public:
    explicit PetViewPage(PetView *page);

    QWidget *pageWidget() override;
    void setMultiSelectMode(bool on) override;
    void clearSelection() override;
    void selectAll(bool on) override;
    void emitSelectedStudents() override;
    void refreshPetData() override;
    void startAnimation() override;
    void stopAnimation() override;

private:
    PetView *mPage;
};
