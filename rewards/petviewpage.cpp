/*
 * Passes each call on unchanged to one PetView, which is also the QObject parent and must not be
 * null. The page deletes this adapter with its other children, so mPage needs no check.
 */
#include "rewards/petviewpage.h"

#include "rewards/petview.h"

PetViewPage::PetViewPage(PetView *page) : QObject(page), mPage(page) {}

QWidget *PetViewPage::pageWidget()
{
    return mPage;
}

void PetViewPage::setMultiSelectMode(bool on)
{
    mPage->setMultiSelectMode(on);
}

void PetViewPage::clearSelection()
{
    mPage->clearSelection();
}

void PetViewPage::selectAll(bool on)
{
    mPage->selectAll(on);
}

void PetViewPage::emitSelectedStudents()
{
    mPage->emitSelectedStudents();
}

void PetViewPage::refreshPetData()
{
    mPage->refreshPetData();
}

void PetViewPage::startAnimation()
{
    mPage->startAnimation();
}

void PetViewPage::stopAnimation()
{
    mPage->stopAnimation();
}
